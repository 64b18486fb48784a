/*
 * Describes an echo effect to its base class as an effect type and a table of five parameters; the
 * audio work itself is not done here.
 */
#include "modules/BassAudio/DSP/EchoDelayDSPPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

KV_DEFINE_CLASS(TEchoDelayDSPPlugin, [](TClassInfoBuilder<TEchoDelayDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EchoDelay")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Echo/Delay")));
})

TEchoDelayDSPPlugin::TEchoDelayDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance)
{
    // Called from this constructor because virtual calls reach this class's DefineParameters only
    // once the base constructors are done.
    InitializeParameters();
}

TEchoDelayDSPPlugin::~TEchoDelayDSPPlugin() = default;

void TEchoDelayDSPPlugin::DefineParameters()
{
    fFXType = cFXEcho4;
    // One past the last row: the parameters have indices 0 to 4.
    fChannelParamPos = 5;
    // The descriptions are used as written.
    fParameterList = {
        {QStringLiteral("DryMix"), QStringLiteral("Dry Mix"), ptLinear, -2.0, 2.0, 0.0},
        {QStringLiteral("WetMix"), QStringLiteral("Wet Mix"), ptLinear, -2.0, 2.0, 1.0},
        {QStringLiteral("Feedback"), QStringLiteral("Feedback"), ptLinear, -1.0, 1.0, 0.0},
        {QStringLiteral("Delay"), QStringLiteral("Delay"), ptLinear, 0.0, 60.0, 2.0},
        {QStringLiteral("Stereo"), QStringLiteral("Stereo link"), ptBool, QVariant(), QVariant(), false},
    };
}
