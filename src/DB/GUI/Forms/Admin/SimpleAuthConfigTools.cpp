#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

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
