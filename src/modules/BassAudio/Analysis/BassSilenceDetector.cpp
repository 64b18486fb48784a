/*
 * Watches one channel for silence on a thread of its own. The constructor measures the channel,
 * sets the state machine and tap up from that, and starts the thread last. From then on ReadLoop
 * alone feeds the state machine, while other threads learn the result through the atomic flag or
 * the posted message.
 */
#include "BassSilenceDetector.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/SimpleThread.h"
#include "modules/BassAudio/BassErrors.h"

#include <utility>
#include <vector>

namespace {

// Audio the tap holds for a late reader.
constexpr double cTapSeconds = 2.0;
// The reader's longest wait for audio, so it sees a stop request soon.
constexpr uint32_t cReadTimeoutMs = 50;

} // namespace

TBassSilenceDetector::TBassSilenceDetector(IInstanceData* iInstance, TBassHandle iChannel,
                                           TBassSilenceDetectorSettings iSettings)
    : fInstance(iInstance), fSettings(std::move(iSettings))
{
    TAlChannelInfo info;
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(iChannel, info));
    const qint64 bytesPerSecond = AlChannelSecondsToBytes(iChannel, 1.0);
    BassCheck(QStringLiteral("BASS_ChannelSeconds2Bytes"), bytesPerSecond > 0);
    const qint64 position = AlChannelGetPosition(iChannel);
    BassCheck(QStringLiteral("BASS_ChannelGetPosition"), position >= 0);
    // Must exist before the thread starts, since ReadLoop dereferences it without a check.
    fState.emplace(fSettings.ThresholdLevel, fSettings.AlarmDuration, bytesPerSecond, position);
    fTap.Channel = iChannel;
    // The tap size is in bytes: stereo float audio at 48 kHz gives 384000 bytes per second, so
    // 768000 here.
    fTap.Tap = AlChannelSetTap(iChannel, static_cast<uint32_t>(double(bytesPerSecond) * cTapSeconds));
    BassCheck(QStringLiteral("BASS_ChannelSetDSP"), fTap.Tap != 0);
    fThread = std::make_unique<TSimpleThread>(true, [this] { ReadLoop(); }, QStringLiteral("SilenceDetector"));
    // Starting is a separate step after the assignment because ReadLoop itself reads fThread.
    fThread->Start();
}

// Defined here, where TSimpleThread is a complete type, as the unique_ptr needs.
TBassSilenceDetector::~TBassSilenceDetector() = default;

TBassSilenceDetector::TTapOwner::~TTapOwner()
{
    // Zero means the constructor failed before a tap was set, so there is nothing to remove.
    if (Tap != 0)
        AlChannelRemoveTap(Channel, Tap);
}

void TBassSilenceDetector::ReadLoop()
{
    // A tenth of a second of stereo audio at 48 kHz per read.
    std::vector<float> buffer(9600);
    const uint32_t bytes = static_cast<uint32_t>(buffer.size() * sizeof(float));
    while (!fThread->IsTerminated()) {
        const qint64 read = AlTapRead(fTap.Tap, buffer.data(), bytes, cReadTimeoutMs);
        if (read <= 0)
            continue;
        // Process takes a count of floats, not bytes: a full read of 38400 bytes is 9600 values.
        fState->Process(buffer.data(), qsizetype(read / qint64(sizeof(float))),
                        [this](TSilenceTransition iTransition) {
                            // Readers woken by the message see the new state.
                            fIsSilence = iTransition == TSilenceTransition::Alarm;
                            Post(iTransition);
                        });
    }
}

void TBassSilenceDetector::Post(TSilenceTransition iTransition) const
{
    // Without a handle the transition still reaches IsSilence, as the flag is set before this
    // call.
    if (fSettings.AlarmMessageHandle == 0 || iTransition == TSilenceTransition::None)
        return;
    const TMessageType type = iTransition == TSilenceTransition::Alarm ? MSG_SILENCE_ALARM : MSG_SILENCE_OK;
    fInstance->GetMessageDispatcher()->PostMessage(fSettings.AlarmMessageHandle, 0, type,
                                                   {fSettings.AlarmParameter}, nullptr);
}
