/*
 * Sets up the module that owns the connection list: the constructor creates the list and
 * Initialize fills it, so GetBackends offers the configured connections only after Initialize has
 * run.
 */
#include "modules/Nexus/NexusCoreModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusEnumerationTables.h"

KV_DEFINE_CLASS(TNexusCoreModule, [](TClassInfoBuilder<TNexusCoreModule>& b) {
    b.Implements<INexusModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusCore")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus Core Module")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusBackendSettings>(), 0));
})

TNexusCoreModule::TNexusCoreModule(IInstanceData* iInstance)
    : TModule(iInstance), fBackends(MakeInstanceObject<TNexusBackendSettingsList>(iInstance, true))
{
}

TNexusCoreModule::~TNexusCoreModule() = default;

void TNexusCoreModule::Initialize()
{
    TModule::Initialize();
    RegisterNexusEnumerationTables();
    // Without a configuration the list stays as constructed; otherwise the sections are found by
    // the list's own prefix and handed over in one call.
    if (IConfiguration* config = Instance()->GetConfig())
        fBackends->SetConfig(config->ReadMultiSectionValues(cConfigCategory, fBackends->GetSectionPrefix()).Get());
}
