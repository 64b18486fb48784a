/*
 * Shows the scripting module's background scripts in the generic object list page and writes them
 * back on saving. The constructor fetches the list once and keeps it in fScripts, so the page and
 * SaveConfig work on the same list object.
 */
#include "modules/Scripting/NotificationScriptsConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

KV_DEFINE_CLASS(TNotificationScriptsConfigPageForm, [](TClassInfoBuilder<TNotificationScriptsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Background Scripts")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TNotificationScriptsConfigPageForm::TNotificationScriptsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // A missing instance and a missing module list both end in the exception below.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    fScripts = modules->Find<IScriptingModule>(true)->GetNotificationScripts();
    SetList(fScripts.Get());
}

TNotificationScriptsConfigPageForm::~TNotificationScriptsConfigPageForm() = default;

void TNotificationScriptsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // Without a configuration to write to, saving does nothing and raises no error.
    if (!config || !fScripts)
        return;
    config->WriteMultiSectionValues(QStringLiteral("scripting"), QStringLiteral("NotificationScript"), fScripts->GetConfig().Get());
}
