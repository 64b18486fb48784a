#pragma once

// "Edit Group" / "Create Group": one group's name, description, access to
// the manager's service with its permission set, and its members. All
// changes of one OK are written in one transaction; the membership is
// rewritten from the check list.
//
// GUI thread only.

#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TSimpleAuthConfigGroupForm : public QDialog
{
public:
    // iID 0: a new group.
    TSimpleAuthConfigGroupForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                               TEditPermissionsEvent iOnEditPermissions = {}, TSimpleAuthDialogHooks iHooks = {});
    ~TSimpleAuthConfigGroupForm() override;

    qint64 ID() const { return fID; }
    TRef<ISimpleAuthPermissions> Permissions() const { return fPermissions; }
    void accept() override;
    void EditPermissions();

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QCheckBox* AccessCheck() const { return cbAccess; }
    QPushButton* EditPermissionsButton() const { return btEditPermissions; }
    // Each entry's Qt::UserRole holds the user's ID.
    QListWidget* MemberList() const { return lbMembers; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void LoadGroup();
    void LoadMembers();
    void UpdateButtons();
    void Save();

    TSimpleAuthManager& fManager;
    qint64 fID;
    const TRef<ISQLConnection> fConnection;
    bool fHasScope = false;
    TRef<ISimpleAuthPermissions> fPermissions;
    const TEditPermissionsEvent fOnEditPermissions;
    const TSimpleAuthDialogHooks fHooks;

    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QCheckBox* cbAccess = nullptr;
    QPushButton* btEditPermissions = nullptr;
    QListWidget* lbMembers = nullptr;
};
