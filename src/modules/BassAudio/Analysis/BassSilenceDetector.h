#pragma once

// Silence detection on a channel of the audio layer. The render path only
// copies the channel's audio into a tap; a thread of the detector reads it,
// runs the detector's state machine and posts MSG_SILENCE_ALARM when the
// audio has stayed below the threshold for the alarm duration and
// MSG_SILENCE_OK when it comes back, each with [AlarmParameter].

#include "Classes/Messaging/KestrovaTypes.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/DSP/SilenceDetector.h"

#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class IInstanceData;
class TSimpleThread;

struct TBassSilenceDetectorSettings
{
    // dBFS.
    float ThresholdLevel = -30.0f;
    // Seconds.
    double AlarmDuration = 0.0;
    // 0 posts nothing.
    TMessageHandle AlarmMessageHandle = 0;
    QVariant AlarmParameter;
};

class TBassSilenceDetector
{
public:
    // From the channel's current position on. Raises EBassAudio when the
    // channel's format or position cannot be read or the tap not be set.
    TBassSilenceDetector(IInstanceData* iInstance, TBassHandle iChannel, TBassSilenceDetectorSettings iSettings);
    // Stops the thread, then removes the tap.
    ~TBassSilenceDetector();
    TBassSilenceDetector(const TBassSilenceDetector&) = delete;
    TBassSilenceDetector& operator=(const TBassSilenceDetector&) = delete;

    bool IsSilence() const { return fIsSilence.load(); }

private:
    void ReadLoop();
    void Post(TSilenceTransition iTransition) const;

    IInstanceData* fInstance;
    TBassSilenceDetectorSettings fSettings;
    std::optional<TSilenceDetectorState> fState;
    std::atomic<bool> fIsSilence{false};
    struct TTapOwner
    {
        TBassHandle Channel = 0;
        TBassHandle Tap = 0;
        ~TTapOwner();
    } fTap;
    // Declared last: it stops first, while the tap still exists.
    std::unique_ptr<TSimpleThread> fThread;
};
