// The whole road of a RODECaster fader: python3-rtmidi sends on a JACK
// server (dummy driver), the MIDI module's JACK layer receives, the remote
// maps, the remote controller runs the commands and real players play on
// the no-audio device.

#include "modules/Rodecaster/RodecasterRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Support/JackMidiPeer.h"
#include "Classes/ObjectTestSupport.h"

#include <optional>
#include "modules/Rodecaster/RodecasterEnumerationTables.h"
#include "modules/WindowsMidi/WindowsMidiModule.h"

namespace {

class RodecasterJackTest : public TRemotePlayoutTestBase
{
protected:
    void ReleaseRemote() override
    {
        fRemote.Reset();
        fRecorder.reset();
        if (fMidi)
            fMidi->Finalize();
        fMidi.Reset();
    }

    // The module finds the peer's port; the remote listens to it.
    void StartRemote(const TRodecasterProRemoteConfigData& iData)
    {
        RegisterRodecasterEnumerationTables();
        fMidi = MakeInstanceObject<TWindowsMidiModule>(&fInstance);
        fMidi->Initialize();
        fModules->Add(fMidi.Get());
        const QStringList devices = fMidi->GetInputDevices()->ToStringArray();
        const int device = int(devices.indexOf(QStringLiteral("Rode:out")));
        ASSERT_GE(device, 0) << devices.join(',').toStdString();
        fRemote = MakeInstanceObject<TRodecasterProRemote>(&fInstance);
        fRemote->SetConfigData(iData);
        fRemote->SetInputDevice(device);
        fRecorder.emplace(fInstance.Dispatcher());
        fRemote->AddObserver(fRecorder->Handle());
        fController->Add(static_cast<IRemote*>(fRemote.Get()));
        ASSERT_TRUE(WaitFor([&] { return fRemote->GetActive(); }));
    }

    TPlayerState State(int iPlayer) const { return fControl->Player(iPlayer)->GetSnapshot().State; }

    // The commands the remote handed on, for the messages of failures.
    QString Commands() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_REMOTE_COMMAND))
            result.append(message.Data.value(0).toString());
        return result.join(u',');
    }

    // Goes after the fixture's tear-down has closed the module's JACK
    // ports: a server with clients still on it does not end in time.
    std::optional<TJackMidiPeer> fPeer;
    std::optional<TPostRecorder> fRecorder;
    TRef<TWindowsMidiModule> fMidi;
    TRef<TRodecasterProRemote> fRemote;
};

TEST_F(RodecasterJackTest, AFaderOnAnUnmutedChannelStartsItsPlayerAndMutePausesIt)
{
    TJackMidiPeer& peer = fPeer.emplace();
    ASSERT_TRUE(peer.IsReady()) << peer.Log().toStdString();
    TRodecasterProRemoteConfigData data;
    data.PlayerConfig.At(0, 0).Fader = 1;
    StartRemote(data);
    TPlaybackControl& control = *fControl;
    Add(control, {Tone(QStringLiteral("Jingle"), 20.0), Tone(QStringLiteral("Bed"), 20.0, 660)});
    ASSERT_TRUE(WaitFor([&] { return State(0) == psLoaded && State(1) == psLoaded; }));

    // Muted at switch-on: the fader alone starts nothing.
    ASSERT_TRUE(peer.Send({0xB0, 15, 40}));
    ASSERT_TRUE(WaitFor([&] { return fRemote->GetFaderState()[0].Level == 40; }));
    ASSERT_TRUE(peer.Send({0xB0, 27, 0}));
    QThread::msleep(200);
    EXPECT_EQ(State(0), psLoaded);

    ASSERT_TRUE(peer.Send({0xB0, 27, 1}));
    ASSERT_TRUE(WaitFor([&] { return State(0) == psPlaying; }));
    const qint64 tenthOfASecond = qint64(fRate) / 10;
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().Rendered.Frame >= tenthOfASecond; }));

    // System-exclusive data changes nothing; MUTE pauses the player again.
    // (One player: a playlist's second start fades its first out.)
    ASSERT_TRUE(peer.Send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    ASSERT_TRUE(peer.Send({0xB0, 27, 1}));
    EXPECT_TRUE(WaitFor([&] { return State(0) == psPaused; }))
        << int(State(0)) << " " << Commands().toStdString();
    EXPECT_TRUE(fRemote->GetFaderState()[0].Mute);
}

} // namespace
