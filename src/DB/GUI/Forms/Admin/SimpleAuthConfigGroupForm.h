#pragma once

// "Edit Group" / "Create Group": one group's name, description, access to
// the manager's service with its permission set, and its members. All
// changes of one OK are written in one transaction; the membership is
// rewritten from the check list.
//
// GUI thread only.

#include "DB/GUI/Forms/Admin/SimpleAuthEntryForm.h"

class QListWidget;

class TSimpleAuthConfigGroupForm : public TSimpleAuthEntryForm
{
public:
    // iID 0: a new group.
    TSimpleAuthConfigGroupForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                               TEditPermissionsEvent iOnEditPermissions = {}, TSimpleAuthDialogHooks iHooks = {});
    ~TSimpleAuthConfigGroupForm() override;

    void accept() override;

    // Each entry's Qt::UserRole holds the user's ID.
    QListWidget* MemberList() const { return lbMembers; }

private:
    void LoadMembers();
    void Save();

    QListWidget* lbMembers = nullptr;
};
