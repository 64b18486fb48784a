/*
 * Describes two gain effects as data for the shared effect base class. Each constructor
 * initializes the parameters, and DefineParameters supplies the effect type, the channel position
 * and a table of parameters. An entry holds key, translated caption, scale, lowest value, highest
 * value and default.
 */
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TAmplificationDSPPlugin, [](TClassInfoBuilder<TAmplificationDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Amplification")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Amplification")));
})

TAmplificationDSPPlugin::TAmplificationDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // yet reach this class's overrides.
    InitializeParameters();
}

TAmplificationDSPPlugin::~TAmplificationDSPPlugin() = default;

void TAmplificationDSPPlugin::DefineParameters()
{
    fFXType = cFXVolume;
    fChannelParamPos = 0;
    // The gain runs from -200 to 60 dB and starts at 0 dB, which changes nothing.
    fParameterList = {{QStringLiteral("Volume"), Tr("Volume"), ptDBAsLinear, -200.0, 60.0, 0.0}};
}

QString TAmplificationDSPPlugin::GetDefaultCaption() const
{
    // Index 0 is the Volume entry, so it must stay first in the list. A value of 6 gives "6.00";
    // with no value stored yet, the caption shows "0.00".
    return QStringLiteral("%1 - %2 dB")
        .arg(TBaseBassFXDSPPlugin::GetDefaultCaption())
        .arg(fParameters.value(0).toDouble(), 0, 'f', 2);
}

KV_DEFINE_CLASS(TDynamicAmplificationDSPPlugin, [](TClassInfoBuilder<TDynamicAmplificationDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DynamicAmplification")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dynamic amplification (AGC)")));
})

TDynamicAmplificationDSPPlugin::TDynamicAmplificationDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance)
{
    InitializeParameters();
}

TDynamicAmplificationDSPPlugin::~TDynamicAmplificationDSPPlugin() = default;

TDSPPluginCapabilities TDynamicAmplificationDSPPlugin::GetCapabilities() const
{
    // Narrows the base class's answer, which includes files, to match the single interface
    // registered above.
    return {pcHandleStream};
}

void TDynamicAmplificationDSPPlugin::DefineParameters()
{
    fFXType = cFXDamp;
    // This is the index just past the five entries below, whereas the volume effect uses 0. Check
    // it again whenever an entry is added or removed.
    fChannelParamPos = 5;
    fParameterList = {
        {QStringLiteral("Target"), Tr("Target level"), ptDBAsLinear, -200.0, 0.0, -0.5},
        {QStringLiteral("Quiet"), Tr("Quiet level"), ptDBAsLinear, -200.0, 0.0, -30.0},
        {QStringLiteral("Rate"), Tr("Adjustment rate"), ptLinear, 0.0, 1.0, 0.01},
        {QStringLiteral("Gain"), Tr("Amplification level"), ptDBAsLinear, -200.0, 60.0, 0.0},
        {QStringLiteral("Delay"), Tr("Delay"), ptLinear, 0.0, 10.0, 0.35},
    };
}
