#pragma once

// Sample peak, true peak and integrated loudness (EBU R128) of decoded
// audio, with the first and last time each whole dB level is reached.

#include "Classes/Objects/InstanceObject.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/BassHandle.h"

class TBassDecodeStream;

// The same measurement over a decoding channel of the audio layer, read to
// its end from where it stands (the pre-pass of the normalising plug-ins).
class ILoudnessChannelAnalyzer : public virtual IInterface
{
    KV_INTERFACE_ID("{5B8E3C27-9A14-4F6D-B032-7E1A6C4D9F85}")
public:
    // Raises EBassAudio when the channel cannot be read.
    virtual void AnalyzeChannel(TBassHandle iChannel, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) = 0;

protected:
    ~ILoudnessChannelAnalyzer() override = default;
};

class TBassLoudnessAnalyzer : public TInstanceObject, public virtual ILoudnessAnalyzer, public virtual ILoudnessChannelAnalyzer
{
    KV_CLASS(TBassLoudnessAnalyzer, TInstanceObject)

public:
    explicit TBassLoudnessAnalyzer(IInstanceData* iInstance);

    // Raises Exception "BASS_StreamCreateFile: Error %s" for audio that
    // cannot be decoded; ioResult is then left as it was.
    void AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) override;
    // iStream must be at its start.
    void AnalyzeStream(TBassDecodeStream& iStream, TLoudnessInfo& ioResult, IProgressIndicator* iProgress);
    void AnalyzeChannel(TBassHandle iChannel, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) override;

protected:
    ~TBassLoudnessAnalyzer() override = default;
};
