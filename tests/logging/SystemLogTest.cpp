/*
 * Tests TSystemLog through its public calls: numbering, the entry limit, settings, debug
 * categories, formatting, announcements and the files of the persistent log. CreateLog gives each
 * log a root folder, a configuration and a fake instance of its own, and the fixture holds on to
 * them until the test ends. Bus() refers to the newest log, so a test uses it after CreateLog.
 * Files are written by a worker, so tests that expect lines poll with a deadline, while the
 * entries in memory are checked straight after the call.
 */
#include "logging/SystemLog.h"

#include "logging/LoggingEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/LogEntryFormats.h"
#include "Foundation/PersistentStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the warnings Qt reports while it is installed (one at a time).
class TWarningCounter
{
public:
    // The count is shared by all counters, so it goes back to 0 here. That happens before the
    // handler is installed, so a warning that arrives right after the installation is not wiped
    // out.
    TWarningCounter()
    {
        sCount = 0;
        fPrevious = qInstallMessageHandler(&Handle);
    }
    // Qt's message handler is process-wide: without putting the previous one back, later tests in
    // the same run would still report to Handle. A copy would put it back a second time, hence the
    // deleted copy operations.
    ~TWarningCounter() { qInstallMessageHandler(fPrevious); }
    TWarningCounter(const TWarningCounter&) = delete;
    TWarningCounter& operator=(const TWarningCounter&) = delete;

    int Count() const { return sCount.load(); }

private:
    // Static because Qt takes a plain function pointer. It runs in whichever thread reports, which
    // is why the count is atomic. Nothing is passed on to fPrevious, so messages of all types stay
    // out of the test output meanwhile.
    static void Handle(QtMsgType iType, const QMessageLogContext&, const QString&)
    {
        if (iType == QtWarningMsg)
            ++sCount;
    }

    static inline std::atomic<int> sCount{0};
    QtMessageHandler fPrevious = nullptr;
};

const QString cCategory = QStringLiteral("systemlog");
const QString cSection = QStringLiteral("SystemLog");

class SystemLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterLoggingEnumerationTables();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(fDir.isValid());
    }

    // A log on a root folder and configuration of its own in the temporary
    // folder, configured with iKeys (key, value, key, value ...).
    TRef<TSystemLog> CreateLog(bool iPersistent, const QStringList& iKeys = {}, const QString& iPrefix = {})
    {
        // The number keeps the logs of one test apart, as the table tests create one per row. The
        // trailing slash matters, because names are simply appended: root1/ gives root1/config and
        // root1/Log.
        const QString root = fDir.filePath(QStringLiteral("root%1/").arg(++fLogCount));
        const QString configFolder = root + QStringLiteral("config");
        EXPECT_TRUE(QDir().mkpath(configFolder));
        fConfigs.append(MakeRef<TIniFileConfiguration>(configFolder));
        // Takes the keys in pairs and ignores a last key without a value: with three strings, i =
        // 2 fails 3 < 3. The values are written before the log is created, so it finds them from
        // the start.
        for (qsizetype i = 0; i + 1 < iKeys.size(); i += 2)
            fConfigs.last()->WriteString(cCategory, cSection, iKeys[i], iKeys[i + 1]);
        // The log is created with the bare address of its instance. Holding the instances by
        // pointer keeps that address valid when the vector grows with the next CreateLog.
        fInstances.push_back(std::make_unique<TFakeInstanceData>());
        fInstances.back()->SetRootFolder(root);
        fInstances.back()->SetConfig(fConfigs.last().Get());
        return MakeInstanceObject<TSystemLog>(fInstances.back().get(), TSystemLogConfig{iPersistent, iPrefix});
    }

    IMessageDispatcher& Bus() const { return fInstances.back()->Dispatcher(); }

    // Polls until iDone holds; false when it did not within 10 s.
    static bool WaitUntil(const std::function<bool()>& iDone)
    {
        // The steady clock does not jump when the system time is set. The condition is tested
        // before the deadline, so one that already holds returns at once, without sleeping.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!iDone()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The lines of the folder's files in file-name order once they hold at
    // least iCount lines (or whatever they hold after 10 s).
    static QStringList WaitForFileLines(const QString& iFolder, qsizetype iCount)
    {
        // The result of the wait is dropped on purpose: after a timeout the caller still gets the
        // lines that are there, and its comparison then shows what is missing.
        WaitUntil([&] { return FileLines(iFolder).size() >= iCount; });
        return FileLines(iFolder);
    }

    // A folder that does not exist gives an empty list, so this can be polled before the worker
    // has created anything. Files that cannot be opened are skipped.
    static QStringList FileLines(const QString& iFolder)
    {
        QStringList lines;
        const QDir dir(iFolder);
        // The file names carry ISO dates, so sorting by name is sorting by day. Should a test run
        // across midnight, the earlier day's lines still come first.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Latin-1 maps each byte to one character, so no byte is lost or merged in decoding.
            // Skipping empty parts drops the empty piece behind the final line end.
            const QString text = QString::fromLatin1(file.readAll());
            lines += text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }

    static QList<qint64> SeqNos(const TSystemLogEntryArray& iEntries)
    {
        QList<qint64> result;
        for (const TSystemLogEntry& entry : iEntries)
            result.append(entry.SeqNo);
        return result;
    }

    // Members are destroyed in reverse order: the instances go first, then the configurations, and
    // the folder is removed last, when nothing refers to its files any more.
    QTemporaryDir fDir;
    int fLogCount = 0;
    QList<TRef<TIniFileConfiguration>> fConfigs;
    std::vector<std::unique_ptr<TFakeInstanceData>> fInstances;
};

TEST_F(SystemLogTest, SequenceNumbersStartAtZero)
{
    const TRef<TSystemLog> log = CreateLog(false);
    // -1 stands for "no entry yet", since 0 is already the number of the first entry.
    EXPECT_EQ(log->GetFirstSeqNo(), -1);
    EXPECT_EQ(log->GetLastSeqNo(), -1);
    EXPECT_TRUE(log->GetEntries(0).isEmpty());

    log->Log(lcInfo, QStringLiteral("first"));
    EXPECT_EQ(log->GetFirstSeqNo(), 0);
    EXPECT_EQ(log->GetLastSeqNo(), 0);
    const TSystemLogEntryArray entries = log->GetEntries(0);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].SeqNo, 0);
    EXPECT_EQ(entries[0].LogLevel, lcInfo);
    EXPECT_EQ(entries[0].LogMessage, QStringLiteral("first"));
    EXPECT_GT(entries[0].Timestamp.Value(), 0.0);
}

TEST_F(SystemLogTest, TheLimitDropsTheOldestEntries)
{
    struct TRow
    {
        const char* Name;
        QString Limit;
        QList<qint64> Kept;
        qint64 FirstSeqNo;
    };
    // Five entries get the numbers 0 to 4. Limit 3 leaves 2, 3 and 4. With limit 0 nothing is left
    // and the first number becomes 5, one past the last, which stays 4: dropping entries never
    // gives numbers back.
    const TRow rows[] = {
        {"limit 3", QStringLiteral("3"), {2, 3, 4}, 2},
        {"limit 0 keeps nothing", QStringLiteral("0"), {}, 5},
        {"a negative limit counts as 0", QStringLiteral("-2"), {}, 5},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSystemLog> log = CreateLog(false, {QStringLiteral("Limit"), row.Limit});
        for (int i = 0; i < 5; ++i)
            log->Log(lcInfo, QString::number(i));
        EXPECT_EQ(SeqNos(log->GetEntries(0)), row.Kept);
        EXPECT_EQ(log->GetFirstSeqNo(), row.FirstSeqNo);
        EXPECT_EQ(log->GetLastSeqNo(), 4);
    }
}

TEST_F(SystemLogTest, GetEntriesStartsAtTheGivenNumber)
{
    const TRef<TSystemLog> log = CreateLog(false, {QStringLiteral("Limit"), QStringLiteral("3")});
    for (int i = 0; i < 5; ++i)
        log->Log(lcInfo, QString::number(i));

    struct TRow
    {
        qint64 StartSeq;
        QList<qint64> Expected;
    };
    // The log holds 2, 3 and 4 here. A start before the oldest kept entry (0 or 1) gives all that
    // is left, a start inside gives the rest from there on, and a start past the end (5 or 9)
    // gives an empty list, not an error.
    const TRow rows[] = {{0, {2, 3, 4}}, {1, {2, 3, 4}}, {3, {3, 4}}, {4, {4}}, {5, {}}, {9, {}}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.StartSeq);
        EXPECT_EQ(SeqNos(log->GetEntries(row.StartSeq)), row.Expected);
    }
}

TEST_F(SystemLogTest, SettingsAreReadFromTheConfiguration)
{
    struct TRow
    {
        const char* Name;
        QStringList Keys;
        TSystemLogSettings Expected;
    };
    // Categories are stored as comma-separated names; "All" stands for the full set and "-" for
    // the empty one. In the last row "Fatal" and "Bogus" match no category and are dropped, while
    // the names beside them still count. That row also pins down the values of absent keys: limit
    // 10000, file log on, no folder.
    const TRow rows[] = {
        {"defaults", {}, TSystemLogSettings{}},
        {"every key",
         {QStringLiteral("Limit"), QStringLiteral("50"), QStringLiteral("FileLogEnabled"), QStringLiteral("off"),
          QStringLiteral("FileLogFolder"), QStringLiteral("/var/log/kestrova"), QStringLiteral("FileLogCategories"),
          QStringLiteral("All"), QStringLiteral("DebugLogCategories"), QStringLiteral("-")},
         TSystemLogSettings{50, false, QStringLiteral("/var/log/kestrova"), TEnumSet<TLogCategories>::AllValues(), {}}},
        {"unknown keys are ignored",
         {QStringLiteral("FileLogCategories"), QStringLiteral("Error,Fatal,Debug"),
          QStringLiteral("DebugLogCategories"), QStringLiteral("PlaylistSync,Bogus")},
         TSystemLogSettings{10000, true, QString(), {lcError, lcDebug}, {dlcPlaylistSync}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSystemLog> log = CreateLog(false, row.Keys);
        EXPECT_TRUE(log->GetSettings() == row.Expected);
    }
}

TEST_F(SystemLogTest, DebugLogPassesOnlyTheConfiguredCategories)
{
    // Without keys the debug set lets dlcWASAPI and dlcOther through but neither of the playlist
    // categories used here. Calls that are filtered out must not use up a number, so the last
    // number is still -1 after three of them.
    const TRef<TSystemLog> log = CreateLog(false);
    log->DebugLog(dlcPlaylistCache, QStringLiteral("cache"));
    log->DebugLog(static_cast<TDebugLogCategory>(9), QStringLiteral("out of range"));
    log->DebugLogFmt(dlcPlaylistSync, QStringLiteral("sync %1"), {1});
    EXPECT_EQ(log->GetLastSeqNo(), -1);

    log->DebugLog(dlcWASAPI, QStringLiteral("device"));
    log->DebugLogFmt(dlcOther, QStringLiteral("other %1"), {2});
    TSystemLogSettings settings = log->GetSettings();
    // The set is replaced, not extended: dlcPlaylistCache now passes and dlcWASAPI no longer does.
    // That is why "device again" is missing from the three entries below.
    settings.DebugLogCategories = {dlcPlaylistCache};
    log->SetSettings(settings);
    log->DebugLog(dlcPlaylistCache, QStringLiteral("cache"));
    log->DebugLog(dlcWASAPI, QStringLiteral("device again"));

    const TSystemLogEntryArray entries = log->GetEntries(0);
    ASSERT_EQ(entries.size(), 3);
    for (const TSystemLogEntry& entry : entries)
        EXPECT_EQ(entry.LogLevel, lcDebug);
    EXPECT_EQ(entries[0].LogMessage, QStringLiteral("device"));
    EXPECT_EQ(entries[1].LogMessage, QStringLiteral("other 2"));
    EXPECT_EQ(entries[2].LogMessage, QStringLiteral("cache"));
}

TEST_F(SystemLogTest, LogFmtFillsThePlaceholdersInOnePass)
{
    struct TRow
    {
        const char* Name;
        QString Format;
        QVariantList Args;
        QString Expected;
    };
    // Chained QString::arg calls would fail the third row: "%1 and %2" with "%2" first becomes "%2
    // and %2", and the 3 then replaces both. In the last row %10 has to be read as argument ten,
    // not as %1 followed by a 0.
    const TRow rows[] = {
        {"in order", QStringLiteral("Loading module %1..."), {QStringLiteral("Core")},
         QStringLiteral("Loading module Core...")},
        {"out of order", QStringLiteral("%2 before %1"), {QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("b before a")},
        {"an argument is not filled in again", QStringLiteral("%1 and %2"), {QStringLiteral("%2"), 3},
         QStringLiteral("%2 and 3")},
        {"numbers", QStringLiteral("%1 s, %2 items"), {1.5, 12}, QStringLiteral("1.5 s, 12 items")},
        {"a placeholder without argument stays", QStringLiteral("%1 %3 100%"), {QStringLiteral("x")},
         QStringLiteral("x %3 100%")},
        {"two digits", QStringLiteral("%10%1"), {1, 2, 3, 4, 5, 6, 7, 8, 9, QStringLiteral("ten")},
         QStringLiteral("ten1")},
    };
    const TRef<TSystemLog> log = CreateLog(false);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        log->LogFmt(lcWarning, row.Format, row.Args);
        // The rows share one log, so starting at the last number picks just the newest entry.
        // value(0) gives a default entry if the list is empty, so the row fails instead of reading
        // past the end.
        EXPECT_EQ(log->GetEntries(log->GetLastSeqNo()).value(0).LogMessage, row.Expected);
    }
}

TEST_F(SystemLogTest, EveryEntryIsAnnouncedWithACopy)
{
    const TRef<TSystemLog> log = CreateLog(false);
    TPostRecorder observer(Bus());
    TPostRecorder subscriber(Bus());
    // Two ways to listen are compared: as an observer of this log, and as a subscriber to the
    // message on the bus. Both have to receive the same two messages.
    log->AddObserver(observer.Handle());
    Bus().SubscribeToMessage(subscriber.Handle(), MSG_SYSTEMLOG_LOG);

    const TRef<IPersistentObject> data = CreatePersistentObject()->SetNumber(QStringLiteral("Code"), 7);
    log->Log(lcError, QStringLiteral("boom"), data.Get());
    // The last argument marks the entry as local. That keeps it out of the file, but it is still
    // numbered, kept in memory and announced like any other.
    log->Log(lcInfo, QStringLiteral("local"), nullptr, true);

    for (const TPostRecorder* recorder : {&observer, &subscriber}) {
        const QList<TMessageRec> messages = recorder->MessagesOf(MSG_SYSTEMLOG_LOG);
        ASSERT_EQ(messages.size(), 2);
        QList<TSystemLogEntry> announced;
        for (const TMessageRec& message : messages) {
            EXPECT_EQ(message.Sender, log->GetObjectID());
            EXPECT_TRUE(message.Data.isEmpty());
            // The entry travels in the message's ExtData, wrapped in an object, while the plain
            // Data list stays empty. A receiver has to query for the wrapper to get at it.
            const TRef<IDataWrapper<TSystemLogEntry>> wrapper = Query<IDataWrapper<TSystemLogEntry>>(message.ExtData);
            ASSERT_TRUE(wrapper);
            announced.append(wrapper->GetData());
        }
        EXPECT_EQ(announced[0].SeqNo, 0);
        EXPECT_EQ(announced[0].LogLevel, lcError);
        EXPECT_EQ(announced[0].LogMessage, QStringLiteral("boom"));
        // Compares addresses: the announced entry refers to the same data object that was passed
        // to Log, not to a duplicate of it.
        EXPECT_EQ(announced[0].Data.Get(), data.Get());
        EXPECT_EQ(announced[1].SeqNo, 1);
        EXPECT_EQ(announced[1].LogMessage, QStringLiteral("local"));
    }
    EXPECT_EQ(log->GetEntries(0).size(), 2);
}

TEST_F(SystemLogTest, ThePersistentLogWritesTheFileCategoriesInOrder)
{
    struct TRow
    {
        const char* Name;
        QString Prefix;
        QString FilePrefix;
    };
    // The prefix changes the file name only, not the folder: "AutoImporter" gives a file named
    // AutoImporter-, the ISO date and .log.
    const TRow rows[] = {
        {"playout", QString(), QString()},
        {"importer", QStringLiteral("AutoImporter"), QStringLiteral("AutoImporter-")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSystemLog> log = CreateLog(true, {}, row.Prefix);
        const QString folder = log->GetDefaultFileLogFolder();
        EXPECT_EQ(folder, fInstances.back()->GetRootFolder() + QStringLiteral("Log"));
        EXPECT_EQ(log->GetEffectiveFileLogFolder(), folder);

        // Only the first and the last of these four entries belong in the file: the second is a
        // debug entry, the third is local. As those two sit in the middle, they would already show
        // among the lines once the last one has been written.
        log->Log(lcStatus, QStringLiteral("Loading module Core..."));
        log->DebugLog(dlcWASAPI, QStringLiteral("debug is no file category"));
        log->Log(lcError, QStringLiteral("local only"), nullptr, true);
        // The message contains a line end and a non-ASCII letter. Written raw, the line end would
        // split the entry in two when FileLines cuts the text at CR LF, and the comparison below
        // would fail.
        log->Log(lcPlaylist, QStringLiteral("line\r\nbreak caf\u00E9"));

        const QStringList lines = WaitForFileLines(folder, 2);
        const TSystemLogEntryArray entries = log->GetEntries(0);
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(lines, (QStringList{LogEntryToJSONText(entries[0]), LogEntryToJSONText(entries[3])}));
        // The expected names come from the entries' own time stamps, not from the current date.
        // Normally both are equal and one is removed; if midnight falls between the entries, two
        // files are right.
        QStringList expectedFiles{row.FilePrefix + DateToISO(entries[0].Timestamp) + QStringLiteral(".log"),
                                  row.FilePrefix + DateToISO(entries[3].Timestamp) + QStringLiteral(".log")};
        expectedFiles.removeDuplicates();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expectedFiles);
    }
}

TEST_F(SystemLogTest, WithoutPersistencyNothingReachesTheDisk)
{
    const TRef<TSystemLog> log = CreateLog(false);
    log->Log(lcStatus, QStringLiteral("kept in memory"));
    log->Log(lcError, QStringLiteral("also in memory"));

    // Without persistency there is no worker that could write later.
    EXPECT_FALSE(QDir(log->GetDefaultFileLogFolder()).exists());
    EXPECT_EQ(log->GetEntries(0).size(), 2);
}

TEST_F(SystemLogTest, NewSettingsAreAnnouncedAndUsedByTheNextEntries)
{
    const TRef<TSystemLog> log = CreateLog(true);
    TPostRecorder observer(Bus());
    log->AddObserver(observer.Handle());
    const QString otherFolder = fDir.filePath(QStringLiteral("elsewhere/Log"));

    // Setting what is already set is no change and must not send MSG_CHANGE.
    log->SetSettings(log->GetSettings());
    EXPECT_TRUE(observer.MessagesOf(MSG_CHANGE).isEmpty());

    TSystemLogSettings settings = log->GetSettings();
    settings.EntryLimit = 1;
    settings.FileLogFolder = otherFolder;
    settings.FileLogCategories = {lcDebug};
    log->SetSettings(settings);
    EXPECT_EQ(observer.MessagesOf(MSG_CHANGE).size(), 1);
    EXPECT_TRUE(log->GetSettings() == settings);
    EXPECT_EQ(log->GetEffectiveFileLogFolder(), otherFolder);

    // This entry gets number 0 and goes to no file, because only lcDebug is a file category now.
    // The debug entry gets number 1 and, with a limit of 1, pushes number 0 out of memory.
    log->Log(lcStatus, QStringLiteral("no file category any more"));
    log->DebugLog(dlcAircheck, QStringLiteral("now one"));
    const QStringList lines = WaitForFileLines(otherFolder, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"Message\":\"now one\"")));
    EXPECT_EQ(SeqNos(log->GetEntries(0)), (QList<qint64>{1}));
    // The log was persistent from the start, yet its default folder was never made: a folder comes
    // into being only when an entry is written to it.
    EXPECT_FALSE(QDir(log->GetDefaultFileLogFolder()).exists());
}

TEST_F(SystemLogTest, AFailingFolderIsReportedOnceAndLoggingGoesOn)
{
    QFile blocker(fDir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder below a plain file cannot be created, whatever rights the user running the tests
    // has, so this path fails reliably.
    const QString badFolder = blocker.fileName() + QStringLiteral("/Log");
    const QString goodFolder = fDir.filePath(QStringLiteral("good/Log"));

    // Declared before the log and therefore destroyed after it, so the handler stays installed for
    // as long as the log exists.
    const TWarningCounter warnings;
    const TRef<TSystemLog> log = CreateLog(true);
    TSystemLogSettings settings = log->GetSettings();
    // The second round shows that a successful write arms the report again: three failing entries
    // give one warning per outage, not one per entry and not one for the whole run.
    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        settings.FileLogFolder = badFolder;
        log->SetSettings(settings);
        for (int i = 0; i < 3; ++i)
            log->Log(lcError, QStringLiteral("lost %1").arg(i));
        // The worker reads the folder per entry: switch only once the first
        // entry has failed. Those behind it fail silently or, when the worker
        // is slower, reach the good folder.
        ASSERT_TRUE(WaitUntil([&] { return warnings.Count() >= outage; }));

        settings.FileLogFolder = goodFolder;
        log->SetSettings(settings);
        log->Log(lcInfo, QStringLiteral("recovered"));
        // The good folder keeps its file between the rounds, so round 2 has to find "recovered"
        // twice. It is the last entry of a round; once it is written, the entries before it are
        // done and the warning count is final.
        ASSERT_TRUE(WaitUntil(
            [&] { return FileLines(goodFolder).join(u'|').count(QStringLiteral("recovered")) == outage; }));
        EXPECT_EQ(warnings.Count(), outage);
    }
    // Two rounds of three lost entries and one recovered make 8: an entry that cannot be written
    // to disk is still kept in memory.
    EXPECT_EQ(log->GetEntries(0).size(), 8);
}

} // namespace
