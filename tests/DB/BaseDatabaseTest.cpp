/*
 * Drives the shared database base class through two scripted sources and checks states, log lines
 * and exceptions. TTestDatabase counts the hook calls, and its tests mostly run connect passes or
 * synchronous connects themselves. TClockedDatabase leaves the work to the background connect
 * thread and replaces that thread's pause, so retries run on the fixture's fake clock. Both write
 * to the one log of the fixture's fake instance, which Logged() returns in order. A background
 * pass can slip in between two test steps, so several checks ask for a minimum or poll with a time
 * limit rather than expect an exact count.
 */
#include "DB/BaseDatabase.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "DB/DBExceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// A source whose connect, alive check and reverse lookup a test steers.
class TTestDatabase final : public TBaseAutoLockingDatabase
{
    KV_CLASS(TTestDatabase, TBaseAutoLockingDatabase)

public:
    using TBaseAutoLockingDatabase::TBaseAutoLockingDatabase;
    using TBaseDatabase::ConnectPass;

    // Depends on Name, which is still empty when the object is made, so anything that asked early
    // keeps "test:" without a name.
    QString GetUniqueID() const override { return QStringLiteral("test:") + Name; }

    bool ConnectFails = false;
    bool Alive = true;
    int Connects = 0;
    int Closes = 0;
    int Ticks = 0;
    QList<TDateTime> SlotsAsked;
    QString Name;

protected:
    // Protected, so a test can't put the object on the stack or delete it; it holds one through
    // TRef.
    ~TTestDatabase() override = default;

    void DoConnect() override
    {
        ++Connects;
        if (ConnectFails)
            throw EDBBackendException(QStringLiteral("refused"));
    }
    void DoCloseConnection() override { ++Closes; }
    bool DoCheckConnectionAlive() override { return Alive; }
    void DoConnectedTick() override { ++Ticks; }
    TRef<IPlaylist> DoGetPlaylist(TDateTime iSlot, int iSubPlaylist) override
    {
        // The slot is noted before the base class handles it, so the list shows what was asked for
        // whatever the base then returns.
        SlotsAsked.append(iSlot);
        return TBaseAutoLockingDatabase::DoGetPlaylist(iSlot, iSubPlaylist);
    }
    TRef<IPlaylistItem> DoReverseLookup(const QString&) override { throw EMessage(QStringLiteral("broken")); }
};

// The two attributes feed different getters: the class ID comes back from GetID(), the description
// from GetCaption() and in the log lines until a custom caption is set.
KV_DEFINE_CLASS(TTestDatabase, [](TClassInfoBuilder<TTestDatabase>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestDatabase")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test source")));
})

TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute)
{
    // The last two parts are zero, so times built here fall on whole minutes.
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, 0, 0});
}

class BaseDatabaseTest : public ::testing::Test
{
protected:
    BaseDatabaseTest()
    {
        fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
        fInstance.SetFactory(fFactory.get());
    }
    // The instance holds only a raw pointer to the factory. It is cleared here because fFactory,
    // declared last, is destroyed before fInstance, which would otherwise keep a dangling pointer
    // for a moment.
    ~BaseDatabaseTest() override { fInstance.SetFactory(nullptr); }

    TRef<TTestDatabase> NewDatabase() { return MakeInstanceObject<TTestDatabase>(&fInstance); }

    // Keeps the order of the log, which the tests rely on when they look at the line right after a
    // given one.
    QStringList Logged() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }

    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

TEST_F(BaseDatabaseTest, ConnectPassesRetryFailuresAndReconnectALostConnectionInTheSamePass)
{
    const TRef<TTestDatabase> database = NewDatabase();
    database->ConnectFails = true;
    // Idle while off: the background thread runs no connect.
    database->ConnectPass();
    EXPECT_EQ(database->Connects, 0);

    // Switching on only asks for a connection; a pass makes it. ConnectFails is still set, so the
    // state stays dsConnecting even if the background thread has already tried.
    database->SetActive(true);
    EXPECT_EQ(database->GetState(), dsConnecting);
    // Two failing passes give at least two error lines, the minimum checked further down, and
    // neither one switches the database off.
    database->ConnectPass();
    database->ConnectPass();
    EXPECT_EQ(database->GetState(), dsConnecting);

    database->ConnectFails = false;
    database->ConnectPass();
    EXPECT_EQ(database->GetState(), dsConnected);
    // A pass of the background thread may have connected and ticked first.
    EXPECT_GE(database->Ticks, 1);

    // Alive stays false, so a further background pass would find the connection lost again. The
    // checks below therefore look at the first loss in the log.
    database->Alive = false;
    database->ConnectPass();
    EXPECT_EQ(database->GetState(), dsConnected) << "reconnected before the wait";

    // The background thread may have run a pass of its own meanwhile.
    const QStringList logged = Logged();
    EXPECT_EQ(logged.first(), QStringLiteral("Connecting to Test source"));
    EXPECT_GE(logged.count(QStringLiteral("Error connecting to Test source: refused")), 2);
    const qsizetype lost = logged.indexOf(QStringLiteral("Lost connection to Test source: connection lost"));
    // indexOf gives -1 when the line is missing, and lost + 1 would then point at the first log
    // line, so the test must stop here.
    ASSERT_GE(lost, 0);
    // The lines are neighbours: no "Connecting to" line and no error come between the loss and the
    // new connection. value() gives an empty string past the end, so a missing line fails the
    // check instead of reading out of range.
    EXPECT_EQ(logged.value(lost + 1), QStringLiteral("Connected to Test source"));

    database->SetActive(false);
    EXPECT_EQ(database->GetState(), dsDisconnected);
    // This one close belongs to SetActive(false); the lost connection did not call
    // DoCloseConnection.
    EXPECT_EQ(database->Closes, 1);
}

// The connect thread's pauses on the instance's clock: each pause moves the
// clock on by what the thread asked for and notes the log lines so far.
class TClockedDatabase final : public TBaseAutoLockingDatabase
{
    KV_CLASS(TClockedDatabase, TBaseAutoLockingDatabase)

public:
    // The test passes the same fake twice: the base class takes it as the instance interface,
    // while fClock keeps the concrete type, which offers SetNow and the log entries. fClock is not
    // owned and must outlive the connect thread.
    TClockedDatabase(IInstanceData* iInstance, TFakeInstanceData* iClock)
        : TBaseAutoLockingDatabase(iInstance)
        , fClock(iClock)
    {
    }
    QString GetUniqueID() const override { return QStringLiteral("clocked"); }

    // One call of WaitForNextPass: the milliseconds the thread wanted to wait, and the number of
    // connect errors logged by then.
    struct TPause
    {
        quint32 Timeout;
        qsizetype Errors;
    };
    // Returns a copy made under the lock, because the connect thread may append while the test is
    // reading.
    QList<TPause> Pauses() const
    {
        const std::lock_guard guard(fLock);
        return fPauses;
    }
    // Atomic because the test's thread sets these flags while the connect thread reads them, and
    // the counter goes the other way.
    std::atomic<bool> Fails{true};
    std::atomic<bool> Alive{true};
    std::atomic<int> Connects{0};

protected:
    ~TClockedDatabase() override = default;

    void DoConnect() override
    {
        ++Connects;
        if (Fails)
            throw EDBBackendException(QStringLiteral("refused"));
    }
    void DoCloseConnection() override {}
    // Reading the flag also sets it back to true, so one "Alive = false" gives exactly one loss:
    // the next check returns false and the one after it true. With a plain read every later pass
    // would lose the connection again.
    bool DoCheckConnectionAlive() override { return Alive.exchange(true); }
    // Stands in for the thread's real pause. The lock covers only the counting and the append, so
    // Pauses() is not held up during the wait below.
    void WaitForNextPass(TSimpleThread& iThread, quint32 iTimeout) override
    {
        {
            const std::lock_guard guard(fLock);
            qsizetype errors = 0;
            for (const TFakeLogEntry& entry : fClock->SystemLog().Entries())
                errors += entry.Message.startsWith(QStringLiteral("Error connecting to")) ? 1 : 0;
            fPauses.append({iTimeout, errors});
        }
        // The clock's value counts days, so milliseconds are divided by the 86,400,000 in a day: a
        // pause of 5000 moves it on by about 0.0000579.
        fClock->SetNow(TDateTime(fClock->FakeNow().Value() + iTimeout / 86400000.0));
        // A short real pause, so the test's own thread gets its turn.
        iThread.WaitForEvent(2);
    }

private:
    TFakeInstanceData* fClock;
    mutable std::mutex fLock;
    QList<TPause> fPauses;
};

KV_DEFINE_CLASS(TClockedDatabase, [](TClassInfoBuilder<TClockedDatabase>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Clocked source")));
})

TEST_F(BaseDatabaseTest, AFailingDatabaseIsRetriedEveryFiveSecondsWithOneLineEach)
{
    fInstance.SetNow(At(2027, 1, 2, 10, 0));
    const TRef<TClockedDatabase> database = MakeInstanceObject<TClockedDatabase>(&fInstance, &fInstance);
    database->SetActive(true);
    QElapsedTimer timer;
    timer.start();
    // Polls because the passes run on another thread; the limit of 30 real seconds keeps a stuck
    // thread from hanging the test.
    while (database->Pauses().size() < 8 && timer.elapsed() < 30000)
        QThread::msleep(5);
    const QList<TClockedDatabase::TPause> pauses = database->Pauses();
    ASSERT_GE(pauses.size(), 8);
    EXPECT_EQ(database->GetState(), dsConnecting);
    // Pauses before the switch-on saw no connect; after it one new line per pass.
    qsizetype first = 0;
    // If no pause saw an error, first ends at the size of the list, and the assertion below stops
    // the test before pauses.at(first) is read.
    while (first < pauses.size() && pauses.at(first).Errors == 0)
        ++first;
    // Leaves at least five pauses to compare. With eight recorded, first may be 3 at most.
    ASSERT_LT(first + 4, pauses.size());
    for (qsizetype index = first; index < pauses.size(); ++index) {
        EXPECT_EQ(pauses.at(index).Timeout, 5000u);
        // The count must rise by exactly one per pause: if the first one saw 1 error, the next
        // three must see 2, 3 and 4. A pass that skips its attempt or logs twice breaks the row.
        EXPECT_EQ(pauses.at(index).Errors, pauses.at(first).Errors + (index - first)) << index;
    }
    // The thread goes on meanwhile: the log only grows.
    EXPECT_GE(Logged().count(QStringLiteral("Error connecting to Clocked source: refused")), pauses.back().Errors);

    // Connected, then lost: the same pass connects again, before its pause.
    database->Fails = false;
    timer.restart();
    while (database->GetState() != dsConnected && timer.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_EQ(database->GetState(), dsConnected);
    // Taken once the state is dsConnected. From here no pass connects again until a loss is
    // reported, which is what makes the exact "connects + 1" below valid.
    const int connects = database->Connects.load();
    const qsizetype pausesBefore = database->Pauses().size();
    database->Alive = false;
    timer.restart();
    // Waits for the second "Connected" line, since the state alone could still be the one from
    // before the loss.
    while (Logged().count(QStringLiteral("Connected to Clocked source")) < 2 && timer.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_EQ(database->Connects.load(), connects + 1);
    const QStringList logged = Logged();
    const qsizetype lost = logged.indexOf(QStringLiteral("Lost connection to Clocked source: connection lost"));
    ASSERT_GE(lost, 0);
    EXPECT_EQ(logged.value(lost + 1), QStringLiteral("Connected to Clocked source"));
    EXPECT_GE(database->Pauses().size(), pausesBefore);
    database->SetActive(false);
}

TEST_F(BaseDatabaseTest, TheConnectThreadConnectsATurnedOnDatabaseAndKeepsItsFirstName)
{
    const TRef<TTestDatabase> database = NewDatabase();
    database->Name = QStringLiteral("later");
    // The thread's name was fixed while Name was empty, so setting Name afterwards does not change
    // it.
    EXPECT_EQ(database->ConnectThreadName(), QStringLiteral("ConnectThread test:"));

    database->SetActive(true);
    QElapsedTimer timer;
    timer.start();
    // No ConnectPass() here: the background thread alone has to bring the state to dsConnected.
    while (database->GetState() != dsConnected && timer.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(database->GetState(), dsConnected);
    EXPECT_TRUE(Logged().contains(QStringLiteral("Connected to Test source")));
}

TEST_F(BaseDatabaseTest, SetActiveSyncConnectsAtOnceOrRaisesAndKeepsTheMessage)
{
    const TRef<TTestDatabase> disabled = NewDatabase();
    disabled->SetEnabled(false);
    EXPECT_THROW(disabled->SetActiveSync(), EMessage);
    EXPECT_EQ(disabled->GetState(), dsDisconnected);
    EXPECT_EQ(disabled->GetErrorMessage(),
              QStringLiteral("Cannot connect to database because connection is disabled."));

    const TRef<TTestDatabase> failing = NewDatabase();
    failing->ConnectFails = true;
    // Unlike SetActive(true), a failed synchronous connect is not left retrying: the backend's own
    // exception reaches the caller, and the database ends up inactive with the message kept.
    EXPECT_THROW(failing->SetActiveSync(), EDBBackendException);
    EXPECT_EQ(failing->GetState(), dsDisconnected);
    EXPECT_EQ(failing->GetErrorMessage(), QStringLiteral("refused"));
    EXPECT_FALSE(failing->GetActive());

    const TRef<TTestDatabase> database = NewDatabase();
    database->SetActiveSync();
    EXPECT_EQ(database->GetState(), dsConnected);
    EXPECT_TRUE(database->GetActive());
    database->SetActiveSync();
    EXPECT_EQ(database->Connects, 1) << "an active database connects no more";
    // The log is shared by all three databases of this test, so none of the synchronous attempts
    // wrote the "Connecting to" line that SetActive(true) causes.
    EXPECT_FALSE(Logged().contains(QStringLiteral("Connecting to Test source")));
    database->SetActive(false);
    EXPECT_EQ(database->Closes, 1);
}

TEST_F(BaseDatabaseTest, AutoLockingOperationsWantAConnectionButReverseLookupNeverRaises)
{
    const TRef<TTestDatabase> database = NewDatabase();
    EXPECT_FALSE(database->ReverseLookup(QStringLiteral("/a.mp3")));
    try {
        database->GetPlaylist(At(2027, 1, 1, 10, 0), 0);
        ADD_FAILURE() << "no exception";
    } catch (const ENotConnected& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Not connected."));
    }
    // Raises ENotConnected here but EDBNotSupported once connected, so the connection is checked
    // before the operation itself.
    EXPECT_THROW(database->ExecuteSQL(QStringLiteral("DELETE FROM x")), ENotConnected);

    database->SetActiveSync();
    EXPECT_FALSE(database->ReverseLookup(QStringLiteral("/a.mp3"))) << "the hook's exception is swallowed";
    EXPECT_FALSE(database->LookupByFilename(QStringLiteral("/a.mp3")));
    EXPECT_EQ(database->SearchItems(QStringLiteral("x"))->GetCount(), 0);
    // This source does not override these operations, so the calls show the base class's answer:
    // it refuses them, while a search gives an empty list.
    EXPECT_THROW(database->CreatePlaylistItem(QStringLiteral("1")), EDBNotSupported);
    EXPECT_THROW(database->LookupByID(QStringLiteral("1")), EDBNotSupported);
    EXPECT_THROW(database->LookupByExternalID(QStringLiteral("1")), EDBNotSupported);
    EXPECT_THROW(database->SavePlaylistItem(nullptr), EDBNotSupported);
    EXPECT_THROW(database->ExecuteSQL(QStringLiteral("DELETE FROM x")), EDBNotSupported);

    // One hour on from 23:30 is 00:30 of the next day, not truncated.
    fInstance.SetNow(At(2026, 12, 31, 23, 30));
    database->GetNextPlaylist(0);
    database->GetCurrentPlaylist(0);
    // Exactly two: the GetPlaylist call refused before the connection never reached the hook.
    ASSERT_EQ(database->SlotsAsked.size(), 2);
    // The tolerance is in days, about 0.09 milliseconds, enough for the rounding when an hour is
    // added as a fraction of a day.
    EXPECT_NEAR(database->SlotsAsked.at(0).Value(), At(2027, 1, 1, 0, 30).Value(), 1e-9);
    EXPECT_NEAR(database->SlotsAsked.at(1).Value(), At(2026, 12, 31, 23, 30).Value(), 1e-9);
}

TEST_F(BaseDatabaseTest, CaptionIdentityAndDefaultLists)
{
    const TRef<TTestDatabase> database = NewDatabase();
    EXPECT_EQ(database->GetCaption(), QStringLiteral("Test source"));
    EXPECT_EQ(database->GetID(), QStringLiteral("TestDatabase"));
    database->SetCustomCaption(QStringLiteral("Studio library"));
    EXPECT_EQ(database->GetCaption(), QStringLiteral("Studio library"));
    // The caption is also written to the database's configuration, not just held in the object.
    EXPECT_EQ(database->GetConfig()->ReadString(QStringLiteral("CustomCaption"), QString()), QStringLiteral("Studio library"));
    EXPECT_EQ(database->GetCapabilities(), TDatabaseCapabilities{});

    const TRef<IStrings> subPlaylists = database->GetSubPlaylists();
    ASSERT_EQ(subPlaylists->GetCount(), 1);
    EXPECT_EQ(subPlaylists->GetItem(0), QStringLiteral("Master Playlist"));
    EXPECT_EQ(subPlaylists->GetData(0), 3600);
    EXPECT_EQ(database->GetStandardAttributes(), database->GetStandardAttributes()) << "its own list";
    EXPECT_EQ(database->GetAutoMixRules()->GetCount(), 0);
    EXPECT_TRUE(Supports<IItemLookup>(database.Get()));
}

} // namespace
