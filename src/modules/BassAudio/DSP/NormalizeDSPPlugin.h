#pragma once

// Normalisation of a whole file with one constant gain (file chains only):
// the pre-pass measures the file (the factory's loudness analyzer), then
// the volume effect applies target minus measured level: the sample peak
// (dBFS), the true peak (dBTP), or the integrated loudness (LUFS) limited
// so that the true peak stays at or below -1 dBTP. A level the analysis
// could not measure (-1000, e.g. digital silence) gives no gain (0 dB) and
// a warning, never +1000 dB. Before any pre-pass the levels are 0.
//
// The default target is read from configuration category "Kestrova",
// section "Normalization" (PeakTargetLevel 0, TruePeakTargetLevel -1,
// LoudnessTargetLevel -23) each time a plug-in is made.

#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/DSP/BaseBassFXDSPPlugin.h"

class TBaseNormalizeDSPPlugin : public TBaseBassFXDSPPlugin, public virtual IFileDSPPlugin
{
    KV_CLASS(TBaseNormalizeDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TBaseNormalizeDSPPlugin(IInstanceData* iInstance);

    // pcHandleFile and pcNeedsPreprocessing.
    TDSPPluginCapabilities GetCapabilities() const override;
    // Raises EMessage when the factory has no loudness analyzer for
    // channels; errors of the analysis pass through.
    void Preprocess(TBassHandle iChannel, IProgressIndicator* iProgress) override;

    TLoudnessInfo GetLoudnessInfo() const;
    // The gain in dB the current target and measurement give.
    double GetGain() const;

protected:
    ~TBaseNormalizeDSPPlugin() override;

    // The gain in dB from the target; cUnknownLevel when a level it needs
    // was not measured.
    virtual double ComputeGain(double iTarget) const = 0;
    // Replaces the target by the linear gain.
    void AdjustParameterValue(qint32 iIndex, QVariant& ioValue) const override;
    // The target parameter with its default read from the configuration.
    void DefineTarget(const QString& iDefaultKey, double iDefault, TDSPParameterType iType);

    TLoudnessInfo fLoudnessInfo;
};

class TNormalizePeakDSPPlugin : public TBaseNormalizeDSPPlugin
{
    KV_CLASS(TNormalizePeakDSPPlugin, TBaseNormalizeDSPPlugin)

public:
    explicit TNormalizePeakDSPPlugin(IInstanceData* iInstance);

protected:
    ~TNormalizePeakDSPPlugin() override;
    void DefineParameters() override;
    double ComputeGain(double iTarget) const override;
};

class TNormalizeTruePeakDSPPlugin : public TBaseNormalizeDSPPlugin
{
    KV_CLASS(TNormalizeTruePeakDSPPlugin, TBaseNormalizeDSPPlugin)

public:
    explicit TNormalizeTruePeakDSPPlugin(IInstanceData* iInstance);

protected:
    ~TNormalizeTruePeakDSPPlugin() override;
    void DefineParameters() override;
    double ComputeGain(double iTarget) const override;
};

class TNormalizeLoudnessDSPPlugin : public TBaseNormalizeDSPPlugin
{
    KV_CLASS(TNormalizeLoudnessDSPPlugin, TBaseNormalizeDSPPlugin)

public:
    explicit TNormalizeLoudnessDSPPlugin(IInstanceData* iInstance);

protected:
    ~TNormalizeLoudnessDSPPlugin() override;
    void DefineParameters() override;
    double ComputeGain(double iTarget) const override;
};
