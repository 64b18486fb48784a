/*
 * Opens the administration dialogs for the database window: each opener builds its form on the
 * stack, runs it modally and reports back with a bool. The console and the user dialog first pass
 * RequireAdministrator, then ask the library for an SQL connection. RegisterDBAdminDialogs hands
 * the openers to the window's dialog registry.
 */
#include "DB/GUI/Window/DBAdminDialogs.h"

#include "DB/Auth/DBPermissions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/GUI/Forms/Admin/DBAdminDumpForm.h"
#include "DB/GUI/Forms/Admin/SimpleAuthConfigForm.h"
#include "DB/GUI/Forms/Admin/SimpleSQLConsoleForm.h"
#include "DB/GUI/Forms/DBPermissionsConfigForm.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "GUI/BaseConfigForm.h"

namespace {

// Returns nothing, so a refusal can stop the calling opener only as an exception. Without a
// permissions object there is no level to check.
void RequireAdministrator(TDBMainForm& iForm)
{
    const TRef<IDBPermissions> permissions = iForm.DBAccess()->GetPermissions();
    if (permissions)
        permissions->RequireUserLevel(iForm.CurrentStation(), dbulAdmin, QString());
}

bool OpenCloneDatabase(TDBMainForm& iForm)
{
    TDBAdminDumpForm form(&iForm, iForm.DBAccess(), iForm.Instance());
    return form.exec() == QDialog::Accepted;
}

bool OpenSQLConsole(TDBMainForm& iForm)
{
    RequireAdministrator(iForm);
    const TRef<ISQLDBAccess> access = QueryForced<ISQLDBAccess>(iForm.DBAccess());
    TSimpleSQLConsoleForm form(&iForm, access->CreateSQLConnection());
    form.exec();
    return true;
}

bool OpenManageUsers(TDBMainForm& iForm)
{
    RequireAdministrator(iForm);
    const TRef<ISQLDBAccess> access = QueryForced<ISQLDBAccess>(iForm.DBAccess());
    // Declared before the form that works on it, so it is destroyed after the form.
    const TRef<TDBSimpleAuthManager> manager =
        MakeRef<TDBSimpleAuthManager>(iForm.Instance(), access->CreateSQLConnection());
    IInstanceData* instance = iForm.Instance();
    TEditPermissionsEvent editPermissions = [instance](QWidget* iSender, TRef<ISimpleAuthPermissions>& ioPermissions) {
        // The dialog edits a clone, and the caller's reference is replaced only on acceptance;
        // cancelling leaves the old permissions untouched.
        const TRef<ISimpleAuthPermissions> edited = ioPermissions->Clone();
        if (TBaseConfigForm::AutoRunForExistingObject(iSender, instance, edited.Get(), nullptr))
            ioPermissions = edited;
    };
    TSimpleAuthConfigForm form(&iForm, *manager, std::move(editPermissions));
    form.exec();
    return true;
}

void RunUserManagement(QWidget* iOwner, TSimpleAuthManager& iManager, TEditPermissionsEvent iOnEditPermissions)
{
    TSimpleAuthConfigForm form(iOwner, iManager, std::move(iOnEditPermissions));
    form.exec();
}

} // namespace

// With false, each entry is overwritten with null.
void RegisterDBAdminDialogs(bool iRegister)
{
    RegisterDBMainFormDialog(dmdCloneDatabase, iRegister ? TDBMainFormDialogOpener(OpenCloneDatabase) : nullptr);
    RegisterDBMainFormDialog(dmdSQLConsole, iRegister ? TDBMainFormDialogOpener(OpenSQLConsole) : nullptr);
    RegisterDBMainFormDialog(dmdManageUsers, iRegister ? TDBMainFormDialogOpener(OpenManageUsers) : nullptr);
    SetUserManagementRunner(iRegister ? TUserManagementRunner(RunUserManagement) : nullptr);
}
