#include "DB/GUI/Forms/Admin/SimpleAuthConfigGroupForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/Exceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TSimpleAuthConfigGroupForm::TSimpleAuthConfigGroupForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                                                       TEditPermissionsEvent iOnEditPermissions,
                                                       TSimpleAuthDialogHooks iHooks)
    : TSimpleAuthEntryForm(iOwner, iID, iManager, std::move(iOnEditPermissions), std::move(iHooks))
{
    setWindowTitle(SimpleAuthTr("Edit Group"));
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages);
    auto* general = new QWidget(pages);
    auto* generalLayout = new QVBoxLayout(general);
    auto* fields = new QFormLayout;
    fields->addRow(SimpleAuthTr("Name:"), edName);
    fields->addRow(SimpleAuthTr("Description:"), edDescription);
    generalLayout->addLayout(fields);
    generalLayout->addWidget(NewPermissionsGroup(general, SimpleAuthTr("Allow group to access this service")));
    auto* members = new QGroupBox(SimpleAuthTr("Members"), general);
    auto* membersLayout = new QVBoxLayout(members);
    lbMembers = new QListWidget(members);
    membersLayout->addWidget(lbMembers);
    generalLayout->addWidget(members, 1);
    pages->addTab(general, SimpleAuthTr("General"));
    AddOKCancelButtons(this, layout);


    if (fID <= 0) {
        setWindowTitle(SimpleAuthTr("Create Group"));
        cbAccess->setChecked(true);
    } else {
        LoadEntry(cAuthGroupKind);
    }
    LoadMembers();
    UpdateButtons();
}

TSimpleAuthConfigGroupForm::~TSimpleAuthConfigGroupForm() = default;

void TSimpleAuthConfigGroupForm::LoadMembers()
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(QStringLiteral(
        "SELECT u.id, u.name, u.description, gm.user_id FROM auth_users u "
        "LEFT JOIN auth_group_members gm ON gm.user_id=u.id AND gm.group_id=:id ORDER BY u.name"));
    select->SetIntByName(QStringLiteral("id"), fID);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    lbMembers->clear();
    while (rows->Next()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(rows->GetString(2), rows->GetString(3)), lbMembers);
        item->setData(Qt::UserRole, rows->GetInt64(1));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(rows->IsNull(4) ? Qt::Unchecked : Qt::Checked);
    }
}

void TSimpleAuthConfigGroupForm::accept()
{
    // No keeps the editor open with its input, as the user editor does.
    if (fID > 0 && fHasScope && !cbAccess->isChecked() &&
        !fHooks.AskYesNo(this, SimpleAuthTr("Are you sure that you want to revoke the permission to use this service?")))
        return;
    try {
        Save();
    } catch (const Exception& error) {
        fHooks.Show(this, error.Message());
        return;
    }
    QDialog::accept();
}

void TSimpleAuthConfigGroupForm::Save()
{
    const qint64 scopeID = fManager.ScopeID();
    const bool access = cbAccess->isChecked();
    auto insertScope = [&](qint64 iGroupID) {
        InsertAuthScope(*fConnection, cAuthGroupKind, iGroupID, scopeID, fPermissions->AsString());
    };
    qint64 groupID = fID;
    ExecuteInTransaction(*fConnection, [&] {
        if (fID <= 0) {
            const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
                QStringLiteral("id"), QStringLiteral("INSERT INTO auth_groups (name, description) VALUES (:name, :description)"));
            insert->SetStringByName(QStringLiteral("name"), edName->text());
            insert->SetStringByName(QStringLiteral("description"), edDescription->text());
            groupID = insert->ExecuteInsert();
            if (access)
                insertScope(groupID);
        } else {
            UpdateAuthEntryName(*fConnection, cAuthGroupKind, fID, edName->text(), edDescription->text());
            ExecuteAuthStatement(*fConnection, QStringLiteral("DELETE FROM auth_group_members WHERE group_id=:group_id"),
                                 {{"group_id", fID}});
            if (fHasScope && !access)
                ExecuteAuthStatement(
                    *fConnection,
                    QStringLiteral("DELETE FROM auth_group_scopes WHERE group_id=:group_id AND scope_id=:scope_id"),
                    {{"group_id", fID}, {"scope_id", scopeID}});
            else if (!fHasScope && access)
                insertScope(fID);
            else if (fHasScope && access) {
                UpdateAuthScope(*fConnection, cAuthGroupKind, fID, scopeID, fPermissions->AsString());
            }
        }
        for (int row = 0; row < lbMembers->count(); ++row) {
            const QListWidgetItem* item = lbMembers->item(row);
            if (item->checkState() == Qt::Checked)
                ExecuteAuthStatement(*fConnection,
                                     QStringLiteral("INSERT INTO auth_group_members (group_id, user_id) "
                                                    "VALUES (:group_id, :user_id)"),
                                     {{"group_id", groupID}, {"user_id", item->data(Qt::UserRole).toLongLong()}});
        }
    });
    fID = groupID;
    // Group rights count in every token check.
    fManager.ForgetCachedTokens();
}
