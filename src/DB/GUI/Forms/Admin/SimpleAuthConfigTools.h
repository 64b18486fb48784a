#pragma once

// What the user management window and its editors share: the host's
// permission editor, the questions and messages (replaceable so tests can
// answer them), and the statements that remove a user's or a group's rows.
// The authentication tables have no cascading deletes, so dependent rows
// go first.

#include "DB/Auth/UserManagementRunner.h"

#include <QString>

#include <functional>

class QWidget;

struct TSimpleAuthDialogHooks
{
    // A Yes/No question with No as default; true for Yes.
    std::function<bool(QWidget* iParent, const QString& iQuestion)> Ask;
    // A refusal, an error or a notice.
    std::function<void(QWidget* iParent, const QString& iText)> ShowMessage;
    // The text "Copy" puts on the clipboard.
    std::function<void(const QString& iText)> CopyToClipboard;

    bool AskYesNo(QWidget* iParent, const QString& iQuestion) const;
    void Show(QWidget* iParent, const QString& iText) const;
    void Copy(const QString& iText) const;
};

QString SimpleAuthTr(const char* iText);

// What an editor edits: the entry's table, its access table and the key
// column there. Built into the statements, never taken from input.
struct TAuthEntryKind
{
    const char* Table;
    const char* ScopeTable;
    const char* KeyColumn;
};
inline constexpr TAuthEntryKind cAuthUserKind{"auth_users", "auth_user_scopes", "user_id"};
inline constexpr TAuthEntryKind cAuthGroupKind{"auth_groups", "auth_group_scopes", "group_id"};

// An entry with its access row of one scope.
struct TAuthEntryRow
{
    QString Name;
    QString Description;
    bool HasScope = false;
    QString Permissions;
};

// Raises "Invalid user" when the entry does not exist.
TAuthEntryRow ReadAuthEntry(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID);
void UpdateAuthEntryName(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, const QString& iName,
                         const QString& iDescription);
// The access row of the entry: made, or its permissions text replaced.
void InsertAuthScope(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID,
                     const QString& iPermissions);
void UpdateAuthScope(ISQLConnection& iConnection, const TAuthEntryKind& iKind, qint64 iID, qint64 iScopeID,
                     const QString& iPermissions);

// A clone of the manager's default set loaded from a stored text; an
// empty text (no access row, or none stored) keeps the default set.
TRef<ISimpleAuthPermissions> LoadAuthPermissions(const TSimpleAuthManager& iManager, const QString& iText);

// Runs one statement with the given integer parameters.
void ExecuteAuthStatement(ISQLConnection& iConnection, const QString& iSQL,
                          std::initializer_list<std::pair<const char*, qint64>> iParameters);

// Every row of the user (sessions, tokens, access rows, memberships, the
// user) and of the group (memberships, access rows, the group), each in
// one transaction.
void DeleteAuthUser(ISQLConnection& iConnection, qint64 iUserID);
void DeleteAuthGroup(ISQLConnection& iConnection, qint64 iGroupID);
