/*
 * Describes two compressors as data for the shared effect base class: an effect type, a parameter
 * table and the position of the channel cell. The audio work is done by TCompressorEffect, which
 * reads its cells by position, so the tables must keep its order.
 */
#include "modules/BassAudio/DSP/CompressorDSPPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TCompressorDSPPlugin, [](TClassInfoBuilder<TCompressorDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Compressor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Compressor")));
})

TCompressorDSPPlugin::TCompressorDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // yet reach this class's DefineParameters.
    InitializeParameters();
}

TCompressorDSPPlugin::~TCompressorDSPPlugin() = default;

void TCompressorDSPPlugin::DefineParameters()
{
    fFXType = cFXCompressor;
    // Threshold, attack and release fill cells 0 to 2 and the channel follows in cell 3; the
    // effect refuses a row that does not have exactly four cells.
    fChannelParamPos = 3;
    // The effect takes this threshold as a linear level, so -15 dB corresponds to about 0.178.
    fParameterList = {
        {QStringLiteral("Threshold"), Tr("Threshold"), ptDBAsLinear, -200.0, 0.0, -15.0},
        {QStringLiteral("Attack"), Tr("Attack"), ptLinear, 0.0, 1000.0, 10.0},
        {QStringLiteral("Release"), Tr("Release"), ptLinear, 0.0, 5000.0, 50.0},
    };
}

KV_DEFINE_CLASS(TAdvancedCompressorDSPPlugin, [](TClassInfoBuilder<TAdvancedCompressorDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AdvancedCompressor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Advanced Compressor")));
})

TAdvancedCompressorDSPPlugin::TAdvancedCompressorDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance)
{
    InitializeParameters();
}

TAdvancedCompressorDSPPlugin::~TAdvancedCompressorDSPPlugin() = default;

void TAdvancedCompressorDSPPlugin::DefineParameters()
{
    fFXType = cFXCompressor2;
    fChannelParamPos = 5;
    // Here the effect expects gain and threshold in dB, and it refuses a ratio below 1. With
    // threshold -15 and ratio 3, a steady peak at -3 dB is 12 dB over and is lowered by 8 dB to
    // -11 dB.
    fParameterList = {
        {QStringLiteral("Gain"), Tr("Gain"), ptDB, -60.0, 60.0, 0.0},
        {QStringLiteral("Threshold"), Tr("Threshold"), ptDB, -200.0, 0.0, -15.0},
        {QStringLiteral("Ratio"), Tr("Ratio"), ptLinear, 1.0, 100.0, 3.0},
        {QStringLiteral("Attack"), Tr("Attack"), ptLinear, 0.01, 1000.0, 10.0},
        {QStringLiteral("Release"), Tr("Release"), ptLinear, 0.01, 5000.0, 50.0},
    };
}
