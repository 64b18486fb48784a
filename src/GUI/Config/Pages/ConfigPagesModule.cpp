/*
 * Registers the settings pages with the program's class system, so that they can be found through
 * the module's attributes instead of being created here. One function lists the page classes, and
 * the module's registration turns each entry into an attribute that announces a form. A page
 * therefore takes part only when its class is in that list and its header is included here. The
 * playlist import dialog is announced in the same way but stands outside the list, so callers of
 * the list function do not see it.
 */
#include "GUI/Config/Pages/ConfigPagesModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/Pages/ActionCommandsConfigPage.h"
#include "GUI/Config/Pages/AudioEditorConfigPage.h"
#include "GUI/Config/Pages/AutoCueConfigPage.h"
#include "GUI/Config/Pages/DataFoldersConfigPage.h"
#include "GUI/Config/Pages/DatabasesConfigPage.h"
#include "GUI/Config/Pages/FileImportConfigPage.h"
#include "GUI/Config/Pages/FileManagementConfigPage.h"
#include "GUI/Config/Pages/GUIConfigPage.h"
#include "GUI/Config/Pages/ItemTypeColorsConfigPage.h"
#include "GUI/Config/Pages/NormalizationConfigPage.h"
#include "GUI/Config/Pages/Options/AutoMixConfigPage.h"
#include "GUI/Config/Pages/Options/BackupRestoreConfigPage.h"
#include "GUI/Config/Pages/Options/CartwallConfigPages.h"
#include "GUI/Config/Pages/Options/CueEditorConfigPage.h"
#include "GUI/Config/Pages/Options/DefaultDirectoriesConfigPage.h"
#include "GUI/Config/Pages/Options/GUIOptionPages.h"
#include "GUI/Config/Pages/Options/HookConfigPage.h"
#include "GUI/Config/Pages/Options/ModulesConfigPage.h"
#include "GUI/Config/Pages/Options/PlaylistImportSettingsConfigForm.h"
#include "GUI/Config/Pages/Options/RegionsConfigPage.h"
#include "GUI/Config/Pages/Options/SMTPConfigPage.h"
#include "GUI/Config/Pages/Options/StandardAttributesConfigPage.h"
#include "GUI/Config/Pages/Options/UpdatePages.h"
#include "GUI/Config/Pages/OptionsConfigPage.h"
#include "GUI/Config/Pages/PasswordsConfigPage.h"
#include "GUI/Config/Pages/RemotesConfigPage.h"
#include "GUI/Config/Pages/SerialPortsConfigPage.h"
#include "GUI/Config/Pages/SettingsConfigPage.h"
#include "GUI/Config/Pages/StandardActionsConfigPage.h"
#include "GUI/Config/Pages/SystemLogConfigPage.h"

// Builds a new list on each call, so a caller may change its copy without affecting the module.
// The entries are class references, not forms: no page is constructed here. Keep the sequence when
// adding a page, because the header promises callers the menu order.
QList<TClass> ConfigPageClasses()
{
    return {ClassOf<TGUIConfigPageForm>(),          ClassOf<TItemTypeColorsConfigPageForm>(),
            ClassOf<TDatabasesConfigPageForm>(),    ClassOf<TRemotesConfigPageForm>(),
            ClassOf<TStandardActionsConfigPageForm>(), ClassOf<TActionCommandsConfigPageForm>(),
            ClassOf<TAudioEditorConfigPageForm>(),  ClassOf<TFileManagementConfigPageForm>(),
            ClassOf<TSettingsConfigPageForm>(),     ClassOf<TAutoCueConfigPageForm>(),
            ClassOf<TNormalizationConfigPageForm>(), ClassOf<TOptionsConfigPageForm>(),
            ClassOf<TSerialPortsConfigPageForm>(),  ClassOf<TPasswordsConfigPageForm>(),
            ClassOf<TSystemLogConfigPageForm>(),    ClassOf<TFileImportConfigPageForm>(),
            ClassOf<TDataFoldersConfigPageForm>(),
            ClassOf<TScreenObjectsConfigPageForm>(), ClassOf<TGlobalProgressBarConfigPageForm>(),
            ClassOf<TBrowserConfigPageForm>(),      ClassOf<TCueEditorConfigPageForm>(),
            ClassOf<TAutoMixConfigPageForm>(),      ClassOf<TCartwallGeneralConfigPageForm>(),
            ClassOf<TCartwallOptionsConfigPageForm>(), ClassOf<TCartwallFavoritesConfigPageForm>(),
            ClassOf<TStandardAttributesConfigPageForm>(), ClassOf<THookConfigPageForm>(),
            ClassOf<TDefaultDirectoriesConfigPageForm>(), ClassOf<TSMTPConfigPageForm>(),
            ClassOf<TModulesConfigPageForm>(),      ClassOf<TBackupRestoreConfigPageForm>(),
            ClassOf<TSoftwareUpdateConfigPageForm>(), ClassOf<TUpgradeConfigPageForm>(),
            ClassOf<TRegionsConfigPageForm>()};
}

// The builder callback describes the module to the class system: its identifier, the mark that
// hides it, and the forms it offers. No widget is created while it runs.
KV_DEFINE_CLASS(TConfigPagesModule, [](TClassInfoBuilder<TConfigPagesModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ConfigPages")));
    b.Attribute(HiddenModuleAttribute());
    // Taking the classes from the shared function keeps the announced pages and the list that
    // callers get identical; a page added there needs no second entry here.
    for (const TClass pageClass : ConfigPageClasses())
        b.Attribute(ProvidesFormAttribute(pageClass, 0));
    // The dialog that the configuration-dialog lookup finds for playlist import settings.
    b.Attribute(ProvidesFormAttribute(ClassOf<TPlaylistImportSettingsConfigForm>(), 0));
})
