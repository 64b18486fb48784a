#include "DB/GUI/Forms/Admin/SimpleAuthEntryForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TSimpleAuthEntryForm::TSimpleAuthEntryForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                                           TEditPermissionsEvent iOnEditPermissions, TSimpleAuthDialogHooks iHooks)
    : QDialog(iOwner)
    , fManager(iManager)
    , fID(iID)
    , fConnection(iManager.CreateDBConnection())
    , fPermissions(iManager.CloneDefaultPermissions())
    , fOnEditPermissions(std::move(iOnEditPermissions))
    , fHooks(std::move(iHooks))
{
    edName = new QLineEdit(this);
    edDescription = new QLineEdit(this);
}

TSimpleAuthEntryForm::~TSimpleAuthEntryForm() = default;

QGroupBox* TSimpleAuthEntryForm::NewPermissionsGroup(QWidget* iParent, const QString& iAccessCaption)
{
    auto* permissions = new QGroupBox(SimpleAuthTr("Permissions"), iParent);
    auto* layout = new QHBoxLayout(permissions);
    cbAccess = new QCheckBox(iAccessCaption, permissions);
    btEditPermissions = new QPushButton(SimpleAuthTr("Edit Permissions..."), permissions);
    layout->addWidget(cbAccess, 1);
    layout->addWidget(btEditPermissions);
    connect(cbAccess, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(btEditPermissions, &QPushButton::clicked, this, [this] { EditPermissions(); });
    return permissions;
}

void TSimpleAuthEntryForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    UpdateButtons();
    if (fID <= 0)
        edName->setFocus();
}

void TSimpleAuthEntryForm::LoadEntry(const TAuthEntryKind& iKind)
{
    const TAuthEntryRow row = ReadAuthEntry(*fConnection, iKind, fID, fManager.ScopeID());
    edName->setText(row.Name);
    edDescription->setText(row.Description);
    fHasScope = row.HasScope;
    fPermissions = LoadAuthPermissions(fManager, row.Permissions);
    cbAccess->setChecked(fHasScope);
}

void TSimpleAuthEntryForm::UpdateButtons()
{
    btEditPermissions->setEnabled(cbAccess->isChecked() && bool(fOnEditPermissions));
}

void TSimpleAuthEntryForm::EditPermissions()
{
    if (fOnEditPermissions && cbAccess->isChecked())
        fOnEditPermissions(this, fPermissions);
}
