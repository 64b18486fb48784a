#pragma once

// Sample peak, true peak and integrated loudness (EBU R128) of decoded
// audio, with the first and last time each whole dB level is reached.

#include "Classes/Objects/InstanceObject.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/BassHandle.h"

class TBassDecodeStream;

class TBassLoudnessAnalyzer : public TInstanceObject, public virtual ILoudnessAnalyzer
{
    KV_CLASS(TBassLoudnessAnalyzer, TInstanceObject)

public:
    explicit TBassLoudnessAnalyzer(IInstanceData* iInstance);

    // Raises Exception "BASS_StreamCreateFile: Error %s" for audio that
    // cannot be decoded; ioResult is then left as it was.
    void AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) override;
    // iStream must be at its start.
    void AnalyzeStream(TBassDecodeStream& iStream, TLoudnessInfo& ioResult, IProgressIndicator* iProgress);

protected:
    ~TBassLoudnessAnalyzer() override = default;
};
