#pragma once

// "User Management": the users and groups of one service's authentication
// database, each page with "Reload", "New", "Edit" and "Delete" and a list
// of name, description and the permission summary. Entries without access
// to the service show in grey italics. A delete removes every row of the
// user or group in one transaction, and the manager forgets the tokens it
// remembered.
//
// GUI thread only.

#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

#include <QDialog>
#include <QList>

class QAction;
class QTabWidget;
class QTreeWidget;

struct TUserInfo
{
    qint64 ID = 0;
    QString Name;
    QString Description;
    // An access row for the manager's scope exists.
    bool HasScope = false;
    TRef<ISimpleAuthPermissions> Permissions;
    QString PermissionsOld;
};

class TSimpleAuthConfigForm : public QDialog
{
public:
    enum TPage
    {
        apUsers,
        apGroups
    };

    TSimpleAuthConfigForm(QWidget* iOwner, TSimpleAuthManager& iManager,
                          TEditPermissionsEvent iOnEditPermissions = {}, TSimpleAuthDialogHooks iHooks = {});
    ~TSimpleAuthConfigForm() override;

    void LoadUsers();
    void LoadGroups();
    // On the page's focused entry; New and Edit run the editor modally
    // (RunEditor replaces that for tests).
    void NewEntry(TPage iPage);
    void EditEntry(TPage iPage);
    void DeleteEntry(TPage iPage);

    const QList<TUserInfo>& Users() const { return fUsers; }
    const QList<TUserInfo>& Groups() const { return fGroups; }
    QTreeWidget* List(TPage iPage) const { return iPage == apUsers ? lvUsers : lvGroups; }
    QAction* EditAction(TPage iPage) const { return fEdit[iPage]; }
    QAction* DeleteAction(TPage iPage) const { return fDelete[iPage]; }
    QTabWidget* Pages() const { return fPages; }

    // Runs a modal editor; true for OK. Default: exec().
    void SetRunEditor(std::function<bool(QDialog& iEditor)> iRun) { fRunEditor = std::move(iRun); }

private:
    QWidget* NewPage(TPage iPage, const QString& iCaption);
    QList<TUserInfo> Load(const QString& iSQL) const;
    void Show(TPage iPage, qint64 iFocusID);
    qint64 FocusedID(TPage iPage) const;
    void Reload(TPage iPage);
    void UpdateActions();
    bool RunEditor(QDialog& iEditor);
    void Guarded(const std::function<void()>& iAction);

    TSimpleAuthManager& fManager;
    const TRef<ISQLConnection> fConnection;
    const TEditPermissionsEvent fOnEditPermissions;
    const TSimpleAuthDialogHooks fHooks;
    QList<TUserInfo> fUsers;
    QList<TUserInfo> fGroups;
    QTabWidget* fPages = nullptr;
    QTreeWidget* lvUsers = nullptr;
    QTreeWidget* lvGroups = nullptr;
    QAction* fEdit[2] = {};
    QAction* fDelete[2] = {};
    std::function<bool(QDialog&)> fRunEditor;
};
