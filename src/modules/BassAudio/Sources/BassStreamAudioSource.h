#pragma once

// TBassStreamAudioSource plays one client stream of a shared live signal
// (a network stream, a record device, a test tone). The client stream runs
// all the time (in the no-audio mixer while no sink takes it), silent until
// started, so a start is live at once; starting fades it in, pausing and
// stopping mute it. A lost connection and silence can end playback.

#include "modules/BassAudio/Sources/BassAudioSource.h"

#include <memory>
#include <vector>

class IStreamData;
class TBassSilenceDetector;

// A fixed delay line on a channel: what leaves it is what entered it the
// delay earlier (silence at first). The buffer is made with the line, the
// render path only reads and writes it.
class TBassDelayLine
{
public:
    // Raises EBassAudio when the DSP cannot be set.
    TBassDelayLine(TBassHandle iChannel, double iDelay);
    ~TBassDelayLine();
    TBassDelayLine(const TBassDelayLine&) = delete;
    TBassDelayLine& operator=(const TBassDelayLine&) = delete;

private:
    static void Process(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser);

    TBassHandle fChannel;
    TBassHandle fDsp = 0;
    std::vector<float> fBuffer;
    size_t fPosition = 0;
};

class TBassStreamAudioSource : public TBaseBassAudioSource
{
    KV_CLASS(TBassStreamAudioSource, TBaseBassAudioSource)

public:
    // iTimeout in seconds: -1 ends playback as soon as the connection is
    // lost, 0 never, n after n seconds without a connection. iDelay,
    // iFadeIn and iSilenceDetection in seconds (0: none).
    TBassStreamAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TRef<IStreamData> iStreamData,
                           qint32 iTimeout, double iDelay, double iFadeIn, double iSilenceDetection);

    // None, plus ascDynamicTitle when the signal carries titles.
    TAudioSourceCapabilities GetCapabilities() const override;
    bool IsSilence() const;

protected:
    // Gives the client stream back to the stream data.
    ~TBassStreamAudioSource() override;
    void AfterConstruction() override;
    void BeforeDestroy() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoAttach(IAudioSink* iSink) override;
    void DoDetach(IAudioSink* iSink) override;
    void DoStart() override;
    void DoPause() override;
    void DoStop() override;
    QString DoGetDynamicTitle() const override;

private:
    // Mutes the stream and uncounts it; the stream keeps running.
    void Deactivate();
    void JoinMixer(IAudioSink* iSink);

    TRef<IStreamData> fStreamData;
    TRef<IAudioSink> fNoAudioSink;
    const qint32 fTimeout;
    const double fDelay;
    const double fFadeIn;
    const double fSilenceDetection;
    bool fIsActive = false;
    bool fTimeoutSent = false;
    bool fIsSilence = false;
    quint32 fSilenceSeq = 0;
    std::unique_ptr<TBassDelayLine> fDelayLine;
    std::unique_ptr<TBassSilenceDetector> fSilenceDetector;
};
