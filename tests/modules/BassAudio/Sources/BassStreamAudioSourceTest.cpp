/*
 * Feeds a stream audio source from a generated tone and checks starting and stopping, the
 * connection timeout, the silence alarm, the delay line and the song titles in the play log. The
 * tone data doubles as the sender of connection and title messages, so no network is involved and
 * a test decides when a loss or a title is reported. These messages reach the source
 * asynchronously, so Drain must come between sending them and checking their effect.
 */
#include "modules/BassAudio/Sources/BassStreamAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/BassAudio/Sources/BassStreamData.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A steady tone whose connection messages the test sends.
class TObservableToneData : public TBassSineStreamData
{
    KV_CLASS(TObservableToneData, TBassSineStreamData)

public:
    TObservableToneData(IInstanceData* iInstance, int iSampleRate)
        : TBassSineStreamData(iInstance, 1000, -6, iSampleRate)
    {
    }

    bool HasDynamicTitle() const override { return true; }
    QString GetDynamicTitle() const override { return QStringLiteral("Now"); }

    // The notification is sent inside RunInUpdate, as is the one in ConnectionLost, so the test
    // sends both the same way.
    void SongTitle(const QString& iTitle)
    {
        RunInUpdate([&] { NotifyObservers(MSG_STREAMDATA_SONGTITLE, {QVariant(iTitle)}, nullptr); });
    }

    void ConnectionLost(quint64 iMilliseconds)
    {
        RunInUpdate([&] { NotifyObservers(MSG_STREAMDATA_CONNECTIONLOST, {QVariant(iMilliseconds)}, nullptr); });
    }
};
KV_DEFINE_CLASS(TObservableToneData, [](TClassInfoBuilder<TObservableToneData>&) {})

// Keeps the titles its tickets were given.
class TTitleLogger final : public ILogger
{
public:
    // Writes into the title list of its logger through a reference, so the logger has to outlive
    // its tickets.
    class TTicket final : public TRefCounted, public ILoggingTicket
    {
    public:
        explicit TTicket(QStringList& ioTitles) : fTitles(ioTitles) {}
        IPlaylistItem* GetItem() const override { return nullptr; }
        QString GetUniqueID() const override { return QString(); }
        void SetCurrentTitle(const QString& iValue) override { fTitles.append(iValue); }

    private:
        ~TTicket() override = default;
        QStringList& fTitles;
    };

    // The logger is a local variable of the test that uses it, so counting references must not
    // delete it.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}
    TRef<ILoggingTicket> StartLog(IPlaylistItem*, quint8, bool) override { return MakeRef<TTicket>(Titles); }

    QStringList Titles;
};

class BassStreamAudioSourceTest : public SourceTestBase
{
protected:
    // The source is released before the data that feeds it, and both before the base class is torn
    // down.
    void TearDown() override
    {
        fSource = nullptr;
        fData = nullptr;
        SourceTestBase::TearDown();
    }

    // May be called repeatedly in one test. The new data replaces the fixture's reference first,
    // and the former source goes when the new one is assigned. fData keeps the concrete type,
    // through which tests send their messages.
    TBassStreamAudioSource& Make(qint32 iTimeout, double iDelay = 0, double iSilence = 0)
    {
        fData = MakeInstanceObject<TObservableToneData>(&fInstance, fRate);
        const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        fSource = MakeInstanceObject<TBassStreamAudioSource>(&fInstance, item, TRef<IStreamData>(fData.Get()),
                                                              iTimeout, iDelay, 0.0, iSilence);
        fSource->AddObserver(fObserver.Handle());
        fSource->Attach(fSink.Get());
        return *fSource;
    }

    // Waits until every message sent so far has reached the source.
    void Drain()
    {
        // The source answers a marker message with an observer message carrying the same number.
        // As messages are handled in order, the answer shows that those sent earlier are done.
        // Counting down gives -1, -2 and so on, so an answer to an earlier Drain is not mistaken
        // for this one.
        const int probe = --fProbe;
        fInstance.Dispatcher().PostMessage(fSource->GetMessageHandle(), 0, MSG_BASS_MARKERSYNC, {QVariant(probe)},
                                           nullptr);
        ASSERT_TRUE(WaitForMessage(fObserver, MSG_AUDIOSOURCE_MARKER, QVariant(probe)));
    }

    // Counts over the recorder's whole life, not since the last Make. A test that makes several
    // sources has to compare with an earlier count.
    int EndsOfFile() const { return int(fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).size()); }

    TRef<TObservableToneData> fData;
    TRef<TBassStreamAudioSource> fSource;
    TPostRecorder fObserver{fInstance.Dispatcher()};
    int fProbe = 0;
};

} // namespace

TEST_F(BassStreamAudioSourceTest, SilentUntilStartedAndLiveAtOnceWhenStarted)
{
    TBassStreamAudioSource& source = Make(0);
    EXPECT_TRUE(source.GetCapabilities().Contains(ascDynamicTitle));
    EXPECT_EQ(source.GetDynamicTitle(), QStringLiteral("Now"));
    // The sink is rendered while the source is attached but not started, which must give complete
    // silence.
    EXPECT_EQ(StatValue(SoxStat(Render(0.2, QStringLiteral("before.wav"))), "Maximum amplitude"), 0.0);
    source.Start();
    EXPECT_EQ(fSink->GetActiveSourceCount(), 1);
    // The tone is at -6 dB, about 0.501 of full scale, so a tolerance of 0.01 around 0.5 holds.
    EXPECT_NEAR(StatValue(SoxStat(Render(0.5)), "Maximum amplitude"), 0.5, 0.01);
    source.Stop();
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
    EXPECT_EQ(StatValue(SoxStat(Render(0.2, QStringLiteral("after.wav"))), "Maximum amplitude"), 0.0);
}

TEST_F(BassStreamAudioSourceTest, TimeoutEndsPlaybackOncePerStart)
{
    // The timeout is in seconds and the loss in milliseconds. With 5, a loss of 4999 ms is borne
    // and one of 5000 ms ends playback. -1 ends it at the first report, even with 0 ms, and 0
    // means no timeout, so even 600000 ms changes nothing.
    const struct
    {
        qint32 Timeout;
        quint64 Lost;
        int Ends;
    } cases[] = {{-1, 0, 1}, {5, 4999, 0}, {5, 5000, 1}, {0, 600000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Timeout);
        SCOPED_TRACE(c.Lost);
        // The recorder still holds the messages of the earlier cases, so the difference is what
        // this case added.
        const int before = EndsOfFile();
        TBassStreamAudioSource& source = Make(c.Timeout);
        source.Start();
        // The same report twice: a timeout ends playback once.
        fData->ConnectionLost(c.Lost);
        fData->ConnectionLost(c.Lost);
        Drain();
        EXPECT_EQ(EndsOfFile() - before, c.Ends);
        EXPECT_EQ(source.IsPlaying(), c.Ends == 0);
    }
}

TEST_F(BassStreamAudioSourceTest, SilenceAlarmOfAnEarlierStartIsIgnored)
{
    // The last argument turns on silence detection with 5.0 s. No silence is rendered; the alarms
    // are posted by hand with the number of a start.
    TBassStreamAudioSource& source = Make(0, 0, 5.0);
    source.Start();
    source.Stop();
    source.Start();
    // The first start sent number 1, the second 2.
    fInstance.Dispatcher().PostMessage(source.GetMessageHandle(), 0, MSG_SILENCE_ALARM, {QVariant(1u)}, nullptr);
    // The alarm must have been handled before the state is read, or the check would pass without
    // testing anything.
    Drain();
    EXPECT_TRUE(source.IsPlaying());
    fInstance.Dispatcher().PostMessage(source.GetMessageHandle(), 0, MSG_SILENCE_ALARM, {QVariant(2u)}, nullptr);
    Drain();
    EXPECT_FALSE(source.IsPlaying());
    // Besides stopping, the source must remember that silence was the cause.
    EXPECT_TRUE(source.IsSilence());
}

TEST_F(BassStreamAudioSourceTest, DelayLinePlaysTheStreamLateAndKeepsRunningWhileStopped)
{
    TBassStreamAudioSource& source = Make(0, 0.5);
    source.Start();
    const QString rendered = Render(1.0);
    // Measures 0 to 0.49 s, just short of the 0.5 s delay, where the line has nothing to give yet.
    // The second measurement starts at 0.51 s and runs to the end, so the change itself lies in
    // neither.
    const QString start = RunTool(QStringLiteral("sox"), {rendered, QStringLiteral("-n"), QStringLiteral("trim"),
                                                          QStringLiteral("0"), QStringLiteral("0.49"),
                                                          QStringLiteral("stat")});
    const QString late = RunTool(QStringLiteral("sox"), {rendered, QStringLiteral("-n"), QStringLiteral("trim"),
                                                         QStringLiteral("0.51"), QStringLiteral("stat")});
    EXPECT_EQ(StatValue(start, "Maximum amplitude"), 0.0) << start.toStdString();
    EXPECT_NEAR(StatValue(late, "Maximum amplitude"), 0.5, 0.01) << late.toStdString();
    // Stopped and started again: the line is full, the tone is there at once.
    source.Stop();
    // The stream has to keep flowing into the delay line during this render. If the line stood
    // still or were emptied by Stop, the restart would not sound at once.
    Render(0.2, QStringLiteral("stopped.wav"));
    source.Start();
    EXPECT_NEAR(StatValue(SoxStat(Render(0.2, QStringLiteral("again.wav"))), "Maximum amplitude"), 0.5, 0.01);
}

TEST_F(BassStreamAudioSourceTest, SongTitlesReachThePlayLogWhilePlaying)
{
    TTitleLogger logger;
    fInstance.SetLogger(&logger);
    TBassStreamAudioSource& source = Make(0);
    source.SetOptions({asoLogging});
    fData->SongTitle(QStringLiteral("Before"));
    // Without this wait the title could be handled after Start and land in the log.
    Drain();
    source.Start();
    fData->SongTitle(QStringLiteral("Artist - Song"));
    // Without this wait Stop could come first, and the title would be missing from the log.
    Drain();
    source.Stop();
    fData->SongTitle(QStringLiteral("After"));
    Drain();
    EXPECT_EQ(logger.Titles, QStringList{QStringLiteral("Artist - Song")});
    // The source and its tickets must go before the local logger does, and the instance must not
    // keep a pointer to it. TearDown would be too late, as the logger ends with this function.
    fSource = nullptr;
    fInstance.SetLogger(nullptr);
}
