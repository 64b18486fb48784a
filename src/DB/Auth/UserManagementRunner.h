#pragma once

// How a host below the database dialogs (the REST remote's settings)
// opens the user management window: the window's library registers the
// runner when it is loaded; without one the host offers no entry.
//
// GUI thread only.

#include "DB/Auth/SimpleAuthManager.h"

#include <functional>

class QWidget;

// Edits a permission set in the host's own dialog and replaces it on OK.
using TEditPermissionsEvent = std::function<void(QWidget* iSender, TRef<ISimpleAuthPermissions>& ioPermissions)>;

// Runs the modal window over the manager, which the caller frees afterwards.
using TUserManagementRunner =
    std::function<void(QWidget* iOwner, TSimpleAuthManager& iManager, TEditPermissionsEvent iOnEditPermissions)>;

// An empty runner removes the entry.
void SetUserManagementRunner(TUserManagementRunner iRunner);
TUserManagementRunner UserManagementRunner();
