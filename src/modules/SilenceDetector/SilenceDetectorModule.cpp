/*
 * Makes the silence detector plug-in and its configuration form available through class attributes
 * alone.
 */
#include "modules/SilenceDetector/SilenceDetectorModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/SilenceDetector/SilenceDetectorDSPPlugin.h"
#include "modules/SilenceDetector/SilenceDetectorDSPPluginConfigForm.h"

// The interface has to be listed here because the plug-in's DoAttach looks the module up by
// ISilenceDetectorModule and refuses to start without it.
KV_DEFINE_CLASS(TSilenceDetectorModule, [](TClassInfoBuilder<TSilenceDetectorModule>& b) {
    b.Implements<ISilenceDetectorModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SilenceDetector")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Silence Detector")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSilenceDetectorDSPPlugin>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TSilenceDetectorDSPPluginConfigForm>(), 0));
})

TSilenceDetectorModule::TSilenceDetectorModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TSilenceDetectorModule::~TSilenceDetectorModule() = default;
