/*
 * Builds playlists of tones at given offsets, renders them through a multi audio source and checks
 * both the sound and the play log. ToneItem makes an item, Add places it in the playlist, and Make
 * creates the source from the playlist as it stands, so items are added first. A journal stands in
 * for the play logger: it notes a start when a ticket is handed out and a stop when the ticket is
 * destroyed. Log entries can lag behind the audio, so tests call Drain after rendering before they
 * compare the journal.
 */
#include "modules/BassAudio/Sources/BassMultiAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The play logger: "start <title> <region>" and "stop <title>" (a ticket's
// last reference going) in order.
class TJournal
{
public:
    // Entries may be added on another thread than the one on which the test reads them, hence the
    // lock here and in Entries.
    void Add(const QString& iEntry)
    {
        QMutexLocker lock(&fLock);
        fEntries.append(iEntry);
    }
    // Returns a copy made under the lock, so the caller can go through it while further entries
    // arrive.
    QStringList Entries() const
    {
        QMutexLocker lock(&fLock);
        return fEntries;
    }

private:
    mutable QMutex fLock;
    QStringList fEntries;
};

// Holds plain pointers to the journal and the item and keeps neither alive. Both must outlast the
// ticket, since the destructor still reads the item's title. The fixture's TearDown takes care of
// this by releasing the source before the playlist.
class TJournalTicket final : public TRefCounted, public ILoggingTicket
{
public:
    TJournalTicket(TJournal* iJournal, IPlaylistItem* iItem) : fJournal(iJournal), fItem(iItem) {}
    IPlaylistItem* GetItem() const override { return fItem; }
    QString GetUniqueID() const override { return QString(); }
    void SetCurrentTitle(const QString&) override {}

private:
    // The stop entry is written here because the end of a log is signalled by letting the ticket
    // go, not by a call. Being private, the destructor cannot be run by an ordinary delete from
    // outside.
    ~TJournalTicket() override
    {
        // The journal is null for the container's ticket, whose end is not noted.
        if (fJournal)
            fJournal->Add(QStringLiteral("stop ") + fItem->GetTitle());
    }

    TJournal* fJournal;
    IPlaylistItem* fItem;
};

// Journals the items of the container, not the container's own play.
class TJournalLogger final : public ILogger
{
public:
    explicit TJournalLogger(TJournal& iJournal) : fJournal(iJournal) {}
    // Reference counting does nothing because the logger is a member of the fixture, which decides
    // its lifetime. A Release that deleted it would free memory that was never allocated on its
    // own.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    TRef<ILoggingTicket> StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward) override
    {
        // A ticket is still returned for the container, so the source gets a valid one, but
        // without a journal it leaves no stop entry either.
        if (iItem->GetTitle() == QStringLiteral("Container"))
            return MakeRef<TJournalTicket>(nullptr, iItem);
        // An item titled News in region 0 gives "start News 0", with " quiet" added when
        // iForceNoForward is set. The expected lists have no such ending, so they also check that
        // the flag was off.
        fJournal.Add(QStringLiteral("start %1 %2%3")
                         .arg(iItem->GetTitle())
                         .arg(iRegion)
                         .arg(iForceNoForward ? QStringLiteral(" quiet") : QString()));
        return MakeRef<TJournalTicket>(&fJournal, iItem);
    }

private:
    TJournal& fJournal;
};

class BassMultiAudioSourceTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        fInstance.SetLogger(&fLogger);
        fItems = fFactory->CreateMultiPlaylist();
        fContainer = MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picCueable});
        fContainer->SetTitle(QStringLiteral("Container"));
    }

    // The source goes first, and with it any open tickets, which still need the items and the
    // journal. The logger is taken out of the instance before the base class is torn down, since
    // the instance only borrows it from this fixture.
    void TearDown() override
    {
        fSource = nullptr;
        fItems = nullptr;
        fContainer = nullptr;
        fInstance.SetLogger(nullptr);
        SourceTestBase::TearDown();
    }

    // A file item over a sox tone kept in memory.
    TRef<TFakeFilePlaylistItem> ToneItem(const QString& iTitle, double iSeconds, int iFrequency)
    {
        // The title doubles as the file name, so two items of one test need different titles.
        // EXPECT is used for opening the file because ASSERT cannot stand in a function that
        // returns a value.
        QFile file(MakeTone(iTitle + QStringLiteral(".wav"), iSeconds, iFrequency, -6.0206));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
        data->Append(bytes.constData(), qint32(bytes.size()));
        auto item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        item->SetDuration(iSeconds);
        item->SetAudioData(data);
        item->SetVolumeEnvelope(MakeInstanceObject<TEnvelope>(&fInstance));
        return item;
    }

    // Region 0 is the one that Make renders; another number places an item that counts for the
    // playlist but is not heard.
    void Add(IPlaylistItem* iItem, double iOffset, quint8 iRegion = 0)
    {
        fItems->AddItem(iItem, iOffset, false, iRegion, 0, nullptr);
    }

    // Throws when the factory refuses the playlist, in which case fSource keeps its former value.
    // With iFailsafe set, an item that cannot be opened is accepted as silence instead.
    TBassMultiAudioSource& Make(bool iFailsafe = false)
    {
        TSetOfByte regions;
        regions.set(0);
        fSource = QueryForced<TBassMultiAudioSource>(
            fFactory->CreateMultiAudioSource(fContainer.Get(), fItems.Get(), regions, apOnAir, iFailsafe));
        // Logging has to be switched on before Start, or the journal would stay empty.
        fSource->SetOptions({asoLogging});
        fSource->Attach(fSink.Get());
        return *fSource;
    }

    // Waits until the journal holds iCount entries (item events come from
    // the audio's syncs through two queues), and a moment more for any
    // entry too many.
    void Drain(qsizetype iCount)
    {
        // A failed assertion ends this helper, not the test, so the journal is still compared
        // afterwards and shows what was missing.
        ASSERT_TRUE(AlSyncFlush(10000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fJournal.Entries().size() < iCount && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // sox statistics of [iFrom, iFrom + iLength) of a rendered file.
    static QString StatOf(const QString& iFile, double iFrom, double iLength)
    {
        return RunTool(QStringLiteral("sox"), {iFile, QStringLiteral("-n"), QStringLiteral("remix"), QStringLiteral("1"),
                                               QStringLiteral("trim"), QString::number(iFrom),
                                               QString::number(iLength), QStringLiteral("stat")});
    }

    // The journal is declared before the logger that refers to it, so it is constructed earlier
    // and destroyed later.
    TJournal fJournal;
    TJournalLogger fLogger{fJournal};
    TRef<IMultiPlaylist> fItems;
    TRef<TFakePlaylistItem> fContainer;
    TRef<TBassMultiAudioSource> fSource;
};

} // namespace

TEST_F(BassMultiAudioSourceTest, BulletinRendersItsItemsAtTheirOffsetsWithStartAndStopInOrder)
{
    // Opener, then the news over a bed that starts with it, then the closer.
    Add(ToneItem(QStringLiteral("Opener"), 1.0, 500).Get(), 0.0);
    Add(ToneItem(QStringLiteral("News"), 2.0, 1000).Get(), 1.0);
    Add(ToneItem(QStringLiteral("Closer"), 1.0, 2000).Get(), 3.0);
    TBassMultiAudioSource& source = Make();
    // The last item starts at 3.0 s and lasts 1.0 s, which gives 4.0 s.
    EXPECT_NEAR(source.GetDuration(), 4.0, 1e-3);
    source.Start();
    EXPECT_EQ(fSink->GetActiveSourceCount(), 1);
    // One second more than the duration is rendered, to show silence after the end and to let the
    // source finish.
    const QString rendered = Render(5.0);
    const struct
    {
        double From;
        double Length;
        double Frequency;
    } parts[] = {{0.05, 0.9, 500}, {1.05, 1.9, 1000}, {3.05, 0.9, 2000}};
    // Each window starts 0.05 s after its item and ends 0.05 s before the item does, so the
    // neighbouring tone at a boundary cannot disturb the frequency. The tolerance is 2 percent, 10
    // Hz at 500 Hz.
    for (const auto& part : parts) {
        SCOPED_TRACE(part.From);
        const QString stat = StatOf(rendered, part.From, part.Length);
        EXPECT_NEAR(StatValue(stat, "Rough   frequency"), part.Frequency, part.Frequency * 0.02) << stat.toStdString();
        EXPECT_NEAR(StatValue(stat, "Maximum amplitude"), 0.5, 0.01);
    }
    EXPECT_EQ(StatValue(StatOf(rendered, 4.01, 0.9), "Maximum amplitude"), 0.0);
    // Three items with a start and a stop each make six entries.
    Drain(6);
    EXPECT_EQ(fJournal.Entries(), (QStringList{"start Opener 0", "stop Opener", "start News 0", "stop News",
                                              "start Closer 0", "stop Closer"}));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
}

TEST_F(BassMultiAudioSourceTest, PauseAndResumeCloseAndReopenTheTickets)
{
    Add(ToneItem(QStringLiteral("Bed"), 3.0, 300).Get(), 0.0);
    Add(ToneItem(QStringLiteral("Voice"), 2.0, 1200).Get(), 0.5);
    TBassMultiAudioSource& source = Make();
    source.Start();
    Render(1.0);
    // At 1.0 s both items sound: Bed runs from 0 to 3.0 s and Voice from 0.5 to 2.5 s. Two starts
    // and no stop are due.
    Drain(2);
    EXPECT_EQ(fJournal.Entries(), (QStringList{"start Bed 0", "start Voice 0"}));
    source.Pause();
    // Read straight after Pause, without Drain: the tickets must be closed by the time the call
    // returns. mid(2) skips the two starts already checked.
    EXPECT_EQ(fJournal.Entries().mid(2), (QStringList{"stop Bed", "stop Voice"}));
    EXPECT_NEAR(source.GetPosition(), 1.0, 0.02);
    source.Start();
    EXPECT_EQ(fJournal.Entries().mid(4), (QStringList{"start Bed 0", "start Voice 0"}));
    // Both items are playing again, and the title expected is that of Voice, which lies at the
    // later offset.
    EXPECT_EQ(source.GetDynamicTitle(), QStringLiteral("Voice"));
}

TEST_F(BassMultiAudioSourceTest, PositionIntoAnItemStartsItThereAndSkipsEndedItems)
{
    Add(ToneItem(QStringLiteral("First"), 1.0, 500).Get(), 0.0);
    Add(ToneItem(QStringLiteral("Second"), 2.0, 1000).Get(), 1.0);
    TBassMultiAudioSource& source = Make();
    // 2.0 s is past the end of First, at 1.0 s, and 1.0 s into Second, which runs from 1.0 to 3.0
    // s. First must not appear in the journal at all.
    source.SetPosition(2.0);
    EXPECT_NEAR(source.GetPosition(), 2.0, 1e-6);
    source.Start();
    const QString rendered = Render(1.5);
    // One second of the second item is left.
    EXPECT_NEAR(StatValue(StatOf(rendered, 0.02, 0.96), "Rough   frequency"), 1000.0, 20.0);
    EXPECT_EQ(StatValue(StatOf(rendered, 1.01, 0.4), "Maximum amplitude"), 0.0);
    Drain(2);
    EXPECT_EQ(fJournal.Entries(), (QStringList{"start Second 0", "stop Second"}));
}

TEST_F(BassMultiAudioSourceTest, OffsetsForNavigation)
{
    Add(ToneItem(QStringLiteral("A"), 1.0, 500).Get(), 0.0);
    Add(ToneItem(QStringLiteral("B"), 1.0, 500).Get(), 1.5);
    Add(ToneItem(QStringLiteral("C"), 1.0, 500).Get(), 3.0);
    // A spans 0 to 1.0 s, B 1.5 to 2.5 s and C 3.0 to 4.0 s, with gaps between them. At 2.0 s the
    // position is inside B, whose start is the previous offset, 1.5.
    TBassMultiAudioSource& source = Make();
    source.SetPosition(2.0);
    EXPECT_DOUBLE_EQ(source.FindPreviousOffset(0, 0), 1.5);
    EXPECT_DOUBLE_EQ(source.FindPreviousOffset(0, 5), 0.0);
    EXPECT_DOUBLE_EQ(source.FindNextOffset(0, 0.5), 2.5);
    // Items are counted from 0, so 2 is C.
    EXPECT_DOUBLE_EQ(source.GetItemOffset(2), 3.0);
    source.SetPosition(3.5);
    // At 3.5 s the position is inside the last item and no later start exists. The result is the
    // end of C, 3.0 + 1.0 = 4.0.
    EXPECT_DOUBLE_EQ(source.FindNextOffset(0, 0), 4.0);
}

TEST_F(BassMultiAudioSourceTest, ItemsOfOtherRegionsCountButAreNotRendered)
{
    Add(ToneItem(QStringLiteral("Main"), 1.0, 500).Get(), 0.0);
    Add(ToneItem(QStringLiteral("Regional"), 3.0, 700).Get(), 0.0, 1);
    TBassMultiAudioSource& source = Make();
    // The regional item sets the duration of 3.0 s although it is not heard; Main alone would give
    // 1.0 s.
    EXPECT_NEAR(source.GetDuration(), 3.0, 1e-3);
    // No channel is opened for the item of region 1, so its handle is 0.
    EXPECT_EQ(source.Multiplexer().GetItemInfo(1).Channel, 0u);
    source.Start();
    Render(1.5);
    // Two entries are awaited for Main. The extra moment that Drain waits gives a wrong entry for
    // Regional time to show up.
    Drain(2);
    EXPECT_EQ(fJournal.Entries(), (QStringList{"start Main 0", "stop Main"}));
}

TEST_F(BassMultiAudioSourceTest, EmptyViewAndUnreadableItems)
{
    try {
        Make();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Playlist must not be empty."));
    }
    // This item has a title, a length and an envelope but no audio data, so opening it fails. The
    // title is needed because the error message quotes it.
    auto broken = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
    broken->SetTitle(QStringLiteral("Broken"));
    broken->SetDuration(1.0);
    broken->SetVolumeEnvelope(MakeInstanceObject<TEnvelope>(&fInstance));
    Add(broken.Get(), 0.0);
    try {
        Make();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot handle item \"Broken\": BASS_StreamCreateFile: ")))
            << e.Message().toStdString();
    }
    // Failsafe: silence of the item's length, with a warning.
    TBassMultiAudioSource& source = Make(true);
    EXPECT_NEAR(source.GetDuration(), 1.0, 1e-3);
    bool warned = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        warned = warned
            || (entry.Category == lcWarning && entry.Message.startsWith(QStringLiteral("Error opening item \"Broken\": ")));
    EXPECT_TRUE(warned);
}

TEST_F(BassMultiAudioSourceTest, LoopingStartsAgainAtTheBeginningWithoutStopping)
{
    Add(ToneItem(QStringLiteral("Only"), 1.0, 500).Get(), 0.0);
    TBassMultiAudioSource& source = Make();
    source.SetOptions({asoLogging, asoLoop});
    source.Start();
    // Renders 0.2 s beyond the end of the 1.0 s item, so that the loop is triggered.
    Render(1.2);
    // The end is handled on the source's queue: it goes back to 0 and plays on.
    ASSERT_TRUE(AlSyncFlush(10000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the position to drop back from near the end. On a timeout the loop ends and the
    // checks below fail.
    while (source.GetPosition() > 0.5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_LT(source.GetPosition(), 0.5);
    // The source must still deliver sound after the jump, not just report a playing state and an
    // early position.
    Render(0.5, QStringLiteral("again.wav"));
    EXPECT_NEAR(StatValue(SoxStat(Path(QStringLiteral("again.wav"))), "Maximum amplitude"), 0.5, 0.01);
}
