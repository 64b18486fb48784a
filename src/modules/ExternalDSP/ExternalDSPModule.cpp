/*
 * Announces the three DSP plug-in classes and a configuration form for each through attributes on
 * the module's class; the module object itself only passes its instance data to the base.
 */
#include "modules/ExternalDSP/ExternalDSPModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/BassVSTPlugin.h"
#include "modules/BassAudio/DSP/BassWADSPPlugin.h"
#include "modules/BassAudio/DSP/StereoToolDSPPlugin.h"
#include "modules/ExternalDSP/BassVSTPluginConfigForm.h"
#include "modules/ExternalDSP/BassWADSPPluginConfigForm.h"
#include "modules/ExternalDSP/StereoToolDSPPluginConfigForm.h"

KV_DEFINE_CLASS(TExternalDSPModule, [](TClassInfoBuilder<TExternalDSPModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ExternalDSP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("External DSP plugins")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TStereoToolDSPPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TBassVSTPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TBassWADSPPlugin>(), 0));
    // No line here ties a form to its plug-in. The form's own class definition names the interface
    // it supports, as TBassWADSPPluginConfigForm does with IBassWADSPPlugin.
    b.Attribute(ProvidesFormAttribute(ClassOf<TStereoToolDSPPluginConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassVSTPluginConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassWADSPPluginConfigForm>(), 0));
})

TExternalDSPModule::TExternalDSPModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TExternalDSPModule::~TExternalDSPModule() = default;
