/*
 * Drives a remote with hand-made messages and checks which hooks it calls and which global states
 * it keeps. TJournalRemote writes each hook call as a line of text and counts handled messages,
 * and Deliver uses that count to wait for the remote's queue. A subclass adds the attribute that
 * makes a remote observe the playout, so both kinds can be compared. UsePlayout supplies fake
 * modules with known starting values and has to run before the remote is created, since the states
 * are read at that point. The last test covers the opposite direction, the commands a remote sends
 * out.
 */
#include "Remotes/Core/BaseRemote.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/VTModuleIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

// What the hooks were called with, one text per call.
class TJournalRemote : public TBaseRemote
{
    KV_CLASS(TJournalRemote, TBaseRemote)

public:
    using TBaseRemote::TBaseRemote;

    // Calls holds the hook texts, while Handled holds the type of each processed message,
    // including those that led to no hook.
    TRecorder<QString> Calls;
    TRecorder<int> Handled;
    TCartwallOnAirMode LastCartwallMode() const { return fLastCartwallOnAirMode; }

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        // The count is added in a destructor, so it happens even when the base class throws on a
        // short message. It also happens after the hooks have run, so once a message is counted,
        // its texts are already in Calls.
        struct TCount
        {
            TRecorder<int>& Handled;
            int Type;
            ~TCount() { Handled.Append(Type); }
        } count{Handled, iMessage.MessageType};
        TBaseRemote::DoProcessMessage(iMessage);
    }
    // The base class stores the state before the text is added. The number in the text is the
    // enumeration value, as in "state 3 0" for gsAutomation1 switched off.
    void SetGlobalState(TRemoteGlobalState iState, bool iValue) override
    {
        TBaseRemote::SetGlobalState(iState, iValue);
        Calls.Append(QStringLiteral("state %1 %2").arg(int(iState)).arg(iValue));
    }
    void DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOld, TPlayerState iNew, TPlayerState iCurrent,
                             IPlaylistItem* iItem, bool iAfterEOFWarning) override
    {
        // The text holds every argument, with the item reduced to 1 or 0 for present or null.
        // "now" is the current state, which can differ from the new state the message reports.
        Calls.Append(QStringLiteral("player %1-%2 %3>%4 now %5 item %6 eof %7")
                         .arg(iPlaylist)
                         .arg(iPlayer)
                         .arg(int(iOld))
                         .arg(int(iNew))
                         .arg(int(iCurrent))
                         .arg(iItem != nullptr)
                         .arg(iAfterEOFWarning));
    }
    void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue) override
    {
        Calls.Append(QStringLiteral("pfl %1-%2 %3").arg(iPlaylist).arg(iPlayer).arg(iValue));
    }
    void DoPlayerEOFWarning(int iPlaylist, int iPlayer) override
    {
        Calls.Append(QStringLiteral("eof %1-%2").arg(iPlaylist).arg(iPlayer));
    }
    void DoCartwallOnAirModeChange(TCartwallOnAirMode iOld, TCartwallOnAirMode iNew) override
    {
        TBaseRemote::DoCartwallOnAirModeChange(iOld, iNew);
        Calls.Append(QStringLiteral("cartwall mode %1>%2").arg(int(iOld)).arg(int(iNew)));
    }
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOld, TPlayerState iNew) override
    {
        Calls.Append(QStringLiteral("cart %1 %2>%3").arg(iPlayer).arg(int(iOld)).arg(int(iNew)));
    }
};

KV_DEFINE_CLASS(TJournalRemote, [](TClassInfoBuilder<TJournalRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("JournalRemote")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Journal")));
})

class TPlayoutJournalRemote : public TJournalRemote
{
    KV_CLASS(TPlayoutJournalRemote, TJournalRemote)

public:
    using TJournalRemote::TJournalRemote;
};

KV_DEFINE_CLASS(TPlayoutJournalRemote, [](TClassInfoBuilder<TPlayoutJournalRemote>& b) {
    // The one difference from the parent class: with this attribute the remote also gets the
    // playout's messages.
    b.Attribute(ObservePlayoutAttribute(true));
})

class TFakeVTModule final : public TModule, public virtual IVTModule
{
public:
    using TModule::TModule;
    // The answers here are empty placeholders, apart from IsStarted, which is what makes
    // gsVTActive start as true.
    TVTOptions GetOptions() const override { return {}; }
    void SetOptions(TVTOptions) override {}
    QString GetOutputFolder() const override { return {}; }
    void SetOutputFolder(const QString&) override {}
    TRef<IFileEncoderSettings> GetFileEncoderSettings() const override { return {}; }
    TProgressBarOptions GetProgressBarOptions() const override { return {}; }
    void SetProgressBarOptions(TProgressBarOptions) override {}
    TRef<IFileDSPPluginList> GetDefaultEffects() const override { return {}; }
    void VTStarted() override {}
    void VTStopped() override {}
    bool IsStarted() const override { return true; }
};

class BaseRemoteTest : public TRemoteTest
{
protected:
    void UsePlayout()
    {
        fModules = MakeRef<TModuleList>();
        // Has two players and no playlist, with automation on. It is the engine's only playback
        // control, so playlist 0 exists and playlist 3 does not.
        fControl = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), 2);
        fControl->SetAutomation(true);
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(
                          &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{fControl},
                                                                  MakeRef<TFakeCartwallControl>(oamPFL)))
                          .Get());
        fModules->Add(MakeInstanceObject<TFakeVTModule>(&fInstance).Get());
        // Remotes made from here on take their starting states from these modules.
        fInstance.SetModules(fModules.Get());
    }

    template <class T>
    TRef<T> MakeRunning()
    {
        TRef<T> remote = Make<T>();
        remote->SetActive(true);
        return remote;
    }

    // Posts to the remote and waits until all were handled.
    void Deliver(TJournalRemote& iRemote, const QList<TMessageRec>& iMessages)
    {
        // Remembering the earlier count lets a test call Deliver several times on one remote.
        const qsizetype before = iRemote.Handled.Count();
        for (const TMessageRec& message : iMessages)
            fInstance.Dispatcher().PostMessage(iRemote.GetMessageHandle(), message);
        // Messages that the remote ignores, for example while inactive, are counted as well, so
        // this wait also ends for them.
        ASSERT_TRUE(iRemote.Handled.WaitForCount(before + iMessages.size()));
    }

    static TMessageRec Message(TMessageType iType, const TVariantArray& iData = {})
    {
        return TMessageRec::Create(0, iType, iData, {});
    }

    TRef<TModuleList> fModules;
    TRef<TFakePlaybackControl> fControl;
};

TEST_F(BaseRemoteTest, TheStatesStartFromTheInstanceAndThePlayout)
{
    // On-air and external PFL are set, while plain PFL is left alone, so the checks below can tell
    // the two PFL states apart.
    fInstance.SetOnAir(true);
    fInstance.IncExtPFLCount();
    UsePlayout();
    const TRef<TJournalRemote> remote = Make<TJournalRemote>();
    EXPECT_TRUE(remote->GetGlobalState(gsOnAir));
    EXPECT_FALSE(remote->GetGlobalState(gsPFL));
    EXPECT_TRUE(remote->GetGlobalState(gsExtPFL));
    EXPECT_TRUE(remote->GetGlobalState(gsAutomation1));
    EXPECT_TRUE(remote->GetGlobalState(gsVTActive));
    EXPECT_EQ(remote->LastCartwallMode(), oamPFL);
    // Stored without the hook.
    EXPECT_EQ(remote->Calls.Count(), 0);

    // Without modules there is no playout to ask, so the states start as false and the cartwall
    // mode falls back to oamOnAir.
    fInstance.SetModules(nullptr);
    const TRef<TJournalRemote> bare = Make<TJournalRemote>();
    EXPECT_FALSE(bare->GetGlobalState(gsAutomation1));
    EXPECT_FALSE(bare->GetGlobalState(gsVTActive));
    EXPECT_EQ(bare->LastCartwallMode(), oamOnAir);
}

TEST_F(BaseRemoteTest, APlayoutObserverGetsEveryHookWithTheCurrentPlayerState)
{
    UsePlayout();
    // This state differs from both states named in the message, so the text reveals which source
    // the remote used.
    fControl->Player(1)->SetState(psFading);
    const TRef<TPlayoutJournalRemote> remote = MakeRunning<TPlayoutJournalRemote>();
    const TRef<IInterface> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    // Ten messages give nine texts, because automation of playlist 1 has no global state. In the
    // player messages the second value is the playlist and the third the player: {0, 3, 7, ...}
    // becomes "player 3-7".
    Deliver(*remote, {Message(MSG_PLAYBACKCONTROL_AUTOMATIONOFF, {1}),
                      Message(MSG_PLAYBACKCONTROL_AUTOMATIONOFF, {0}),
                      Message(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 1, psLoaded, psPlaying, QVariant::fromValue(item), true}),
                      Message(MSG_PLAYERCONTROL_STATECHANGE, {0, 3, 7, psLoaded, psPlaying, QVariant(), false}),
                      Message(MSG_PLAYERCONTROL_PFLON, {0, 0, 1}), Message(MSG_PLAYERCONTROL_EOFWARNING, {0, 0, 0}),
                      Message(MSG_CARTWALLCONTROL_ONAIRMODECHANGE, {oamPFL, oamVT}),
                      Message(MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, {3, psPlaying, psEOF}), Message(MSG_VT_STOP),
                      Message(MSG_INSTANCE_PFLON)});
    // In the state texts, 3 is automation, 4 voice tracking and 1 PFL. The cartwall line "2>3" is
    // the step from oamPFL to oamVT.
    EXPECT_EQ(remote->Calls.Items(),
              (QStringList{"state 3 0",
                           // The player's own state, not the message's.
                           QStringLiteral("player 0-1 %1>%2 now %3 item 1 eof 1").arg(int(psLoaded)).arg(int(psPlaying)).arg(int(psFading)),
                           // A playlist the engine does not have: the message's state.
                           QStringLiteral("player 3-7 %1>%2 now %2 item 0 eof 0").arg(int(psLoaded)).arg(int(psPlaying)),
                           "pfl 0-1 1", "eof 0-0", "cartwall mode 2>3",
                           QStringLiteral("cart 3 %1>%2").arg(int(psPlaying)).arg(int(psEOF)), "state 4 0", "state 1 1"}));
    EXPECT_EQ(remote->LastCartwallMode(), oamVT);
}

TEST_F(BaseRemoteTest, ShortPlayoutMessagesAreRejectedBeforeAnyHook)
{
    const TRef<TPlayoutJournalRemote> remote = MakeRunning<TPlayoutJournalRemote>();
    // Each message is one value short of what its hook needs: six values instead of seven, one
    // instead of two, and none instead of one.
    Deliver(*remote, {Message(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 1, psLoaded, psPlaying, QVariant()}),
                      Message(MSG_CARTWALLCONTROL_ONAIRMODECHANGE, {oamPFL}), Message(MSG_INSTANCE_ONAIRCHANGE)});
    EXPECT_EQ(remote->Calls.Count(), 0);
    // The queue logs each failure after the handler returned.
    for (int attempt = 0; attempt < 200 && LogTexts().size() < 3; ++attempt)
        QThread::msleep(10);
    // The loop above allows up to 2 s for the three entries; stopping here on another number keeps
    // the text check to a complete log.
    ASSERT_EQ(LogTexts().size(), 3);
    for (const QString& text : LogTexts())
        EXPECT_TRUE(text.contains(QStringLiteral("Range check error"))) << text.toStdString();
}

TEST_F(BaseRemoteTest, OnlyARunningRemoteHandlesMessagesAndPlainRemotesSeeOnlyInstanceStates)
{
    // Made without being started, so the first delivery meets an inactive remote.
    const TRef<TJournalRemote> remote = Make<TJournalRemote>();
    // Inactive, then enabled but switched off: nothing is handled.
    Deliver(*remote, {Message(MSG_INSTANCE_ONAIRCHANGE, {true})});
    remote->SetActive(true);
    remote->SetEnabled(false);
    Deliver(*remote, {Message(MSG_INSTANCE_PFLON)});
    EXPECT_EQ(remote->Calls.Count(), 0);
    // The on-air message that came while the remote was inactive has not been stored for later.
    EXPECT_FALSE(remote->GetGlobalState(gsOnAir));

    remote->SetEnabled(true);
    // The instance broadcasts its changes; playout broadcasts do not reach
    // a remote that does not observe the playout.
    const qsizetype before = remote->Handled.Count();
    // The automation message goes out first. If it did reach this remote, it would be queued ahead
    // of the other two and show up among the texts.
    fInstance.Dispatcher().BroadcastMessage(Message(MSG_PLAYBACKCONTROL_AUTOMATIONON, {0}));
    fInstance.Dispatcher().BroadcastMessage(Message(MSG_INSTANCE_ONAIRCHANGE, {true, QStringLiteral("test")}));
    fInstance.Dispatcher().BroadcastMessage(Message(MSG_INSTANCE_EXTPFLON));
    // Waits for two messages and not three, as the automation broadcast is not delivered here. The
    // on-air message carries an extra text after its flag, which the remote accepts.
    ASSERT_TRUE(remote->Handled.WaitForCount(before + 2));
    EXPECT_EQ(remote->Calls.Items(), (QStringList{"state 0 1", "state 2 1"}));
    EXPECT_FALSE(remote->GetGlobalState(gsAutomation1));
}

TEST_F(BaseRemoteTest, CommandsGoToTheObserversAndGlobalStateCommandsHaveTheirTexts)
{
    const TRef<TJournalRemote> remote = Make<TJournalRemote>();
    // An empty command is dropped: the expected list starts with the formatted one.
    remote->ExecuteCommand(QString());
    remote->ExecuteCommandFmt(QStringLiteral("PLAYER %1-%2 START"), {1, 2});
    // Five states, each switched on and off, make ten calls. Just on-air and automation 1 have
    // command texts, so four commands follow; the other three states send nothing.
    for (const TRemoteGlobalState state : {gsOnAir, gsPFL, gsExtPFL, gsAutomation1, gsVTActive}) {
        remote->ExecuteGlobalStateCommand(state, true);
        remote->ExecuteGlobalStateCommand(state, false);
    }
    EXPECT_EQ(Commands(), (QStringList{"PLAYER 1-2 START", "ON AIR", "OFF AIR", "AUTOMATION 1 ON", "AUTOMATION 1 OFF"}));
}

} // namespace
