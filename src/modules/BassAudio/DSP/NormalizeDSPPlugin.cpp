/*
 * Turns measured levels of a file into one constant gain for the volume effect. Preprocess stores
 * the measurement in fLoudnessInfo, and each concrete class supplies ComputeGain, which sets the
 * target against the level it cares about. The stored parameter stays the target level;
 * AdjustParameterValue swaps in the linear factor when the value is adjusted. GetGain reports the
 * same gain in dB.
 */
#include "modules/BassAudio/DSP/NormalizeDSPPlugin.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LevelTools.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Analysis/BassLoudnessAnalyzer.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The true peak the loudness normaliser never exceeds.
constexpr double cLoudnessPeakLimit = -1.0;

// The half-decibel margin avoids an exact floating-point comparison: with the unknown level at
// -1000, anything up to -999.5 counts as not measured.
bool IsMeasured(double iLevel)
{
    return iLevel > cUnknownLevel + 0.5;
}

// With levels of 0 the gain before a pre-pass equals the target for both peak classes, e.g. -1 dB
// for a target of -1.
TLoudnessInfo ZeroLevels()
{
    TLoudnessInfo info;
    info.Levels = {0.0, 0.0, 0.0};
    return info;
}

} // namespace

KV_DEFINE_CLASS(TBaseNormalizeDSPPlugin, [](TClassInfoBuilder<TBaseNormalizeDSPPlugin>&) {})

TBaseNormalizeDSPPlugin::TBaseNormalizeDSPPlugin(IInstanceData* iInstance)
    : TBaseBassFXDSPPlugin(iInstance), fLoudnessInfo(ZeroLevels())
{
}

TBaseNormalizeDSPPlugin::~TBaseNormalizeDSPPlugin() = default;

TDSPPluginCapabilities TBaseNormalizeDSPPlugin::GetCapabilities() const
{
    return {pcHandleFile, pcNeedsPreprocessing};
}

void TBaseNormalizeDSPPlugin::DefineTarget(const QString& iDefaultKey, double iDefault, TDSPParameterType iType)
{
    fFXType = cFXVolume;
    fChannelParamPos = 0;
    // Without a configuration the built-in default stands.
    double target = iDefault;
    if (IConfiguration* config = Instance()->GetConfig())
        target = config->ReadFloat(QStringLiteral("Kestrova"), QStringLiteral("Normalization"), iDefaultKey, iDefault);
    // The upper limit is 0, so a target can't ask for a level above full scale.
    fParameterList = {{QStringLiteral("TargetLevel"), Tr("Target level"), iType, -200.0, 0.0, target}};
}

void TBaseNormalizeDSPPlugin::Preprocess(TBassHandle iChannel, IProgressIndicator* iProgress)
{
    TRef<ILoudnessChannelAnalyzer> analyzer;
    // The object is made through the general analyzer interface and then asked for the channel
    // one; a missing factory, a failed creation and a lacking interface all end in the same error
    // below.
    if (IFactory* factory = Instance()->GetFactory())
        analyzer = Query<ILoudnessChannelAnalyzer>(factory->TryCreateObject(ILoudnessAnalyzer::InterfaceID(), 0));
    if (!analyzer)
        throw EMessage(Tr("No loudness analyzer is available for %1").arg(GetCaption()));
    // The analysis fills a local copy, so if it raises, the levels of an earlier run stay in
    // place.
    TLoudnessInfo info;
    analyzer->AnalyzeChannel(iChannel, info, iProgress);
    {
        // The slow analysis runs before this scope, which covers just the assignment. The target
        // is unchanged, but the gain derived from it is not, hence the change mark.
        const TUpdateScope update(*this);
        fLoudnessInfo = info;
        MarkChanged(cdDSPParameters);
    }
    // Tests the gain and not a single level, because the concrete class decides which levels it
    // needs.
    if (!IsMeasured(ComputeGain(GetParameter(0).toDouble()))) {
        if (ISystemLog* log = Instance()->GetSystemLog()) {
            log->Log(lcWarning, Tr("%1: the level of the audio could not be measured (silence?); it is left as it is")
                                    .arg(GetCaption()));
        }
    }
}

TLoudnessInfo TBaseNormalizeDSPPlugin::GetLoudnessInfo() const
{
    return LockedRead(fLoudnessInfo);
}

double TBaseNormalizeDSPPlugin::GetGain() const
{
    return RunInRead([&] {
        // value(0) yields an empty variant if there is no parameter yet, which counts as a target
        // of 0.
        const double gain = ComputeGain(fParameters.value(0).toDouble());
        return IsMeasured(gain) ? gain : 0.0;
    });
}

void TBaseNormalizeDSPPlugin::AdjustParameterValue(qint32 iIndex, QVariant& ioValue) const
{
    TBaseBassFXDSPPlugin::AdjustParameterValue(iIndex, ioValue);
    if (iIndex != 0)
        return;
    // Unmeasured levels fall back to 0 dB, a factor of 1; passing the unknown marker on would all
    // but mute the file.
    const double gain = ComputeGain(ioValue.toDouble());
    // The row's type is ptDB or ptLUFS: the linear factor goes as it is.
    ioValue = double(DBToLinear(float(IsMeasured(gain) ? gain : 0.0)));
}

// ---- the three classes ----

KV_DEFINE_CLASS(TNormalizePeakDSPPlugin, [](TClassInfoBuilder<TNormalizePeakDSPPlugin>& b) {
    b.Implements<IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NormalizePeak")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("Normalize")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Normalize (Peak)")));
})

TNormalizePeakDSPPlugin::TNormalizePeakDSPPlugin(IInstanceData* iInstance)
    : TBaseNormalizeDSPPlugin(iInstance)
{
    InitializeParameters();
}

TNormalizePeakDSPPlugin::~TNormalizePeakDSPPlugin() = default;

void TNormalizePeakDSPPlugin::DefineParameters()
{
    DefineTarget(QStringLiteral("PeakTargetLevel"), 0.0, ptDB);
}

double TNormalizePeakDSPPlugin::ComputeGain(double iTarget) const
{
    // Target 0 and a peak of -3.5 give +3.5 dB; a target of -3 gives +0.5 dB.
    const double peak = fLoudnessInfo.Levels[ltPeak];
    return IsMeasured(peak) ? iTarget - peak : cUnknownLevel;
}

KV_DEFINE_CLASS(TNormalizeTruePeakDSPPlugin, [](TClassInfoBuilder<TNormalizeTruePeakDSPPlugin>& b) {
    b.Implements<IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NormalizeTruePeak")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("Normalize")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Normalize (True Peak)")));
})

TNormalizeTruePeakDSPPlugin::TNormalizeTruePeakDSPPlugin(IInstanceData* iInstance)
    : TBaseNormalizeDSPPlugin(iInstance)
{
    InitializeParameters();
}

TNormalizeTruePeakDSPPlugin::~TNormalizeTruePeakDSPPlugin() = default;

void TNormalizeTruePeakDSPPlugin::DefineParameters()
{
    DefineTarget(QStringLiteral("TruePeakTargetLevel"), -1.0, ptDB);
}

double TNormalizeTruePeakDSPPlugin::ComputeGain(double iTarget) const
{
    // Target -1 and a true peak of -0.2 give -0.8 dB, so a file that is too hot is turned down.
    const double peak = fLoudnessInfo.Levels[ltTruePeak];
    return IsMeasured(peak) ? iTarget - peak : cUnknownLevel;
}

KV_DEFINE_CLASS(TNormalizeLoudnessDSPPlugin, [](TClassInfoBuilder<TNormalizeLoudnessDSPPlugin>& b) {
    b.Implements<IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NormalizeLoudness")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Normalize (R128 Loudness)")));
})

TNormalizeLoudnessDSPPlugin::TNormalizeLoudnessDSPPlugin(IInstanceData* iInstance)
    : TBaseNormalizeDSPPlugin(iInstance)
{
    InitializeParameters();
}

TNormalizeLoudnessDSPPlugin::~TNormalizeLoudnessDSPPlugin() = default;

void TNormalizeLoudnessDSPPlugin::DefineParameters()
{
    DefineTarget(QStringLiteral("LoudnessTargetLevel"), -23.0, ptLUFS);
}

double TNormalizeLoudnessDSPPlugin::ComputeGain(double iTarget) const
{
    const double loudness = fLoudnessInfo.Levels[ltLoudness];
    const double truePeak = fLoudnessInfo.Levels[ltTruePeak];
    // Both levels are needed: without the true peak the limit could not be kept.
    if (!IsMeasured(loudness) || !IsMeasured(truePeak))
        return cUnknownLevel;
    const double byLoudness = iTarget - loudness;
    const double byPeak = cLoudnessPeakLimit - truePeak;
    // The smaller gain wins. Target -23, loudness -30 and true peak -5 give +7 by loudness but +4
    // by peak, so +4 is used and the file stays quieter than its target. With loudness -18 and
    // true peak -1 it is -5 against 0, so -5.
    return byPeak <= byLoudness ? byPeak : byLoudness;
}
