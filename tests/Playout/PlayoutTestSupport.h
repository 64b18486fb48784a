#pragma once

// What tests of source and player controls share: items that play a WAV
// file made by sox through the engine's file source, sinks for the
// factory's playback routing on the tests' mixer, played on the no-audio
// device paced by the test's clock or rendered offline into a WAV file (no
// clock of the system paces anything), and waits for messages.

#include "Playout/PlayoutEnumerationTables.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/EnumHelpers.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/NoAudioDevice.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QFile>

#include <algorithm>
#include <cmath>


// A cueable item playing one file.
class TTestFileItem : public TFakePlaylistItem
{
    KV_CLASS(TTestFileItem, TFakePlaylistItem)

public:
    TTestFileItem(IInstanceData* iInstance, IFactory* iFactory, QString iPath)
        : TFakePlaylistItem(iInstance, TPlaylistItemCapabilities{picCueable, picPlayable}), fFactory(iFactory),
          fPath(std::move(iPath))
    {
    }

    TRef<IAudioSource> BuildSource(TAudioPurpose) override { return fFactory->CreateFileAudioSource(this, fPath); }
    TRef<IEnvelope> GetVolumeEnvelope() override { return {}; }
    // The effective end is the file's end (the fake's duration, set by the source control).
    double GetEffectiveDisplayEnd() const override { return GetDuration(); }

protected:
    ~TTestFileItem() override = default;

private:
    IFactory* fFactory;
    QString fPath;
};
inline KV_DEFINE_CLASS(TTestFileItem, [](TClassInfoBuilder<TTestFileItem>&) {})

// A playback routing node's sink: the mixer of the no-audio device.
class TTestPlaybackSink : public TBassMixer, public virtual IPlaybackSink
{
    KV_CLASS(TTestPlaybackSink, TBassMixer)

public:
    using TBassMixer::TBassMixer;

protected:
    ~TTestPlaybackSink() override = default;
};
inline KV_DEFINE_CLASS(TTestPlaybackSink, [](TClassInfoBuilder<TTestPlaybackSink>& b) {
    b.Implements<IPlaybackSink>();
})

class PlayoutTestBase : public SourceTestBase
{
protected:
    void SetUp() override
    {
        RegisterPlayoutEnumerationTables();
        SourceTestBase::SetUp();
        fLogicEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
        fInstance.SetLogicEngine(fLogicEngine.get());
    }

    void TearDown() override
    {
        fNoAudioOutput = nullptr;
        fNoAudio = nullptr;
        fInstance.SetLogicEngine(nullptr);
        fLogicEngine = {};
        SourceTestBase::TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        ioConstructors.VirtualMixer = [this](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            fRoutingIDs.append(iRoutingID);
            return MakeInstanceObject<TTestPlaybackSink>(iInstance, fMixerChannel, 1);
        };
    }

    TRef<TTestFileItem> MakeItem(double iSeconds, const QString& iName = QStringLiteral("tone.wav"))
    {
        return MakeInstanceObject<TTestFileItem>(&fInstance, fFactory.get(), MakeTone(iName, iSeconds, 440, -6));
    }

    // A stereo float WAV of constant level: an item's frames are found in
    // the mix by their value.
    QString MakeLevelFile(const QString& iName, double iSeconds, float iLevel)
    {
        const QString path = Path(iName);
        const quint32 frames = quint32(std::llround(iSeconds * fRate));
        QByteArray data;
        const auto put32 = [&](quint32 iValue) { data.append(reinterpret_cast<const char*>(&iValue), 4); };
        const auto put16 = [&](quint16 iValue) { data.append(reinterpret_cast<const char*>(&iValue), 2); };
        data.append("RIFF");
        put32(36 + frames * 8);
        data.append("WAVEfmt ");
        put32(16);
        put16(3); // IEEE float
        put16(2);
        put32(quint32(fRate));
        put32(quint32(fRate) * 8);
        put16(8);
        put16(32);
        data.append("data");
        put32(frames * 8);
        for (quint32 frame = 0; frame < 2 * frames; ++frame)
            data.append(reinterpret_cast<const char*>(&iLevel), 4);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // Plays iSeconds of the mixer on the no-audio device, paced by the
    // test's clock in 50 ms pulls (no system clock involved), and lets the
    // layer's syncs reach their handlers. Tests that measure the audio
    // itself render it into a WAV file instead (Render).
    void PlayFor(double iSeconds)
    {
        if (!fNoAudio) {
            fNoAudio = MakeInstanceObject<TBassNoAudioSinkProvider>(
                &fInstance, TNoAudioPacing{[this] { return fNoAudioClock; }, false});
            fNoAudioOutput = fNoAudio->Open();
        }
        ASSERT_TRUE(AlMixerAddChannel(fNoAudioOutput->GetHandle(), fMixerChannel, 0));
        const quint64 end = fNoAudioClock + quint64(std::llround(iSeconds * 1000));
        while (fNoAudioClock < end) {
            fNoAudioClock = std::min(fNoAudioClock + 50, end);
            fNoAudio->Pull();
        }
        AlMixerRemoveChannel(fMixerChannel);
        EXPECT_TRUE(AlSyncFlush(10000));
    }

    static bool Seen(const TPostRecorder& iRecorder, TMessageType iType)
    {
        for (const TMessageRec& message : iRecorder.Messages())
            if (message.MessageType == iType)
                return true;
        return false;
    }

    // Waits until iCondition holds; false after 10 s.
    template <class F>
    static bool WaitFor(F&& iCondition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!iCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Lets messages in flight arrive, for checks that something did not happen.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    TOwnedInstanceObject<TLogicEngine> fLogicEngine;
    QStringList fRoutingIDs;
    quint64 fNoAudioClock = 1000;
    TRef<TBassNoAudioSinkProvider> fNoAudio;
    TRef<IAudioSink> fNoAudioOutput;
};
