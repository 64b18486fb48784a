/*
 * Binds the Nexus module's live connection list to the generic list page. The constructor fetches
 * the list and hands it to the base class; SaveConfig later turns that same list into
 * configuration sections.
 */
#include "modules/Nexus/Forms/NexusBackendsConfigPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusIntf.h"

KV_DEFINE_CLASS(TNexusBackendsConfigPageForm, [](TClassInfoBuilder<TNexusBackendsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Databases\\MusicMaster Nexus")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TNexusBackendsConfigPageForm::TNexusBackendsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // A missing instance and an instance without a module list end in the same exception, so the
    // page is never constructed without a list to show.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    fBackends = modules->Find<INexusModule>(true)->GetBackends();
    SetList(fBackends.Get());
}

TNexusBackendsConfigPageForm::~TNexusBackendsConfigPageForm() = default;

void TNexusBackendsConfigPageForm::SaveConfig()
{
    // Runs first, so GetConfig below sees the list as the base class leaves it.
    TConfigObjectListConfigPageForm::SaveConfig();
    // With no instance or configuration the sections are skipped silently; the base class has
    // already saved by then.
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config || !fBackends)
        return;
    config->WriteMultiSectionValues(TNexusCoreModule::cConfigCategory, fBackends->GetSectionPrefix(),
                                    fBackends->GetConfig().Get());
}
