#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

#include "Foundation/Exceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMessageBox>

QString SimpleAuthTr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

bool TSimpleAuthDialogHooks::AskYesNo(QWidget* iParent, const QString& iQuestion) const
{
    if (Ask)
        return Ask(iParent, iQuestion);
    return QMessageBox::question(iParent, QString(), iQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void TSimpleAuthDialogHooks::Show(QWidget* iParent, const QString& iText) const
{
    if (ShowMessage)
        ShowMessage(iParent, iText);
    else
        QMessageBox::warning(iParent, QString(), iText);
}

void TSimpleAuthDialogHooks::Copy(const QString& iText) const
{
    if (CopyToClipboard)
        CopyToClipboard(iText);
    else
        QApplication::clipboard()->setText(iText);
}

void ExecuteAuthStatement(ISQLConnection& iConnection, const QString& iSQL,
                          std::initializer_list<std::pair<const char*, qint64>> iParameters)
{
    const TRef<ISQLPreparedStatement> statement = iConnection.PrepareStatement(iSQL);
    for (const auto& [name, value] : iParameters)
        statement->SetIntByName(QString::fromLatin1(name), value);
    statement->ExecuteUpdatePrepared();
}

void DeleteAuthUser(ISQLConnection& iConnection, qint64 iUserID)
{
    ExecuteInTransaction(iConnection, [&] {
        for (const char* sql : {"DELETE FROM auth_sessions WHERE user_id=:user_id",
                                "DELETE FROM auth_tokens WHERE user_id=:user_id",
                                "DELETE FROM auth_user_scopes WHERE user_id=:user_id",
                                "DELETE FROM auth_group_members WHERE user_id=:user_id",
                                "DELETE FROM auth_users WHERE id=:user_id"})
            ExecuteAuthStatement(iConnection, QString::fromLatin1(sql), {{"user_id", iUserID}});
    });
}

void DeleteAuthGroup(ISQLConnection& iConnection, qint64 iGroupID)
{
    ExecuteInTransaction(iConnection, [&] {
        for (const char* sql : {"DELETE FROM auth_group_members WHERE group_id=:group_id",
                                "DELETE FROM auth_group_scopes WHERE group_id=:group_id",
                                "DELETE FROM auth_groups WHERE id=:group_id"})
            ExecuteAuthStatement(iConnection, QString::fromLatin1(sql), {{"group_id", iGroupID}});
    });
}

TAuthEntryRow ReadAuthEntry(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID)
{
    const TRef<ISQLPreparedStatement> select = iConnection.PrepareStatement(
        QStringLiteral("SELECT e.name, e.description, s.scope_id, s.permissions FROM %1 e "
                       "LEFT JOIN %2 s ON s.%3=e.id AND s.scope_id=:scope_id WHERE e.id=:id")
            .arg(QLatin1String(iKind.Table), QLatin1String(iKind.ScopeTable), QLatin1String(iKind.KeyColumn)));
    select->SetIntByName(QStringLiteral("scope_id"), iScopeID);
    select->SetIntByName(QStringLiteral("id"), iID);
    const TRef<ISQLResultSet> row = select->ExecuteQueryPrepared();
    if (!row->Next())
        throw Exception(SimpleAuthTr("Invalid user"));
    return {row->GetString(1), row->GetString(2), !row->IsNull(3), row->GetString(4)};
}

void UpdateAuthEntryName(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, const QString& iName,
                         const QString& iDescription)
{
    const TRef<ISQLPreparedStatement> update = iConnection.PrepareStatement(
        QStringLiteral("UPDATE %1 SET name=:name, description=:description WHERE id=:id").arg(QLatin1String(iKind.Table)));
    update->SetStringByName(QStringLiteral("name"), iName);
    update->SetStringByName(QStringLiteral("description"), iDescription);
    update->SetIntByName(QStringLiteral("id"), iID);
    update->ExecuteUpdatePrepared();
}

void InsertAuthScope(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID,
                     const QString& iPermissions)
{
    const TRef<ISQLPreparedStatement> insert = iConnection.PrepareStatement(
        QStringLiteral("INSERT INTO %1 (%2, scope_id, permissions) VALUES (:key, :scope_id, :permissions)")
            .arg(QLatin1String(iKind.ScopeTable), QLatin1String(iKind.KeyColumn)));
    insert->SetIntByName(QStringLiteral("key"), iID);
    insert->SetIntByName(QStringLiteral("scope_id"), iScopeID);
    insert->SetStringByName(QStringLiteral("permissions"), iPermissions);
    insert->ExecuteUpdatePrepared();
}

void UpdateAuthScope(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID,
                     const QString& iPermissions)
{
    const TRef<ISQLPreparedStatement> update = iConnection.PrepareStatement(
        QStringLiteral("UPDATE %1 SET permissions=:permissions WHERE %2=:key AND scope_id=:scope_id")
            .arg(QLatin1String(iKind.ScopeTable), QLatin1String(iKind.KeyColumn)));
    update->SetStringByName(QStringLiteral("permissions"), iPermissions);
    update->SetIntByName(QStringLiteral("key"), iID);
    update->SetIntByName(QStringLiteral("scope_id"), iScopeID);
    update->ExecuteUpdatePrepared();
}

TRef<ISimpleAuthPermissions> LoadAuthPermissions(const TSimpleAuthManager& iManager, const QString& iText)
{
    const TRef<ISimpleAuthPermissions> permissions = iManager.CloneDefaultPermissions();
    if (!iText.isEmpty())
        permissions->FromString(iText);
    return permissions;
}
