#include "logging/SystemLogInterfaces.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Support/ExternalProcess.h"
#include "logging/LoggingTestSupport.h"
#include "logging/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Records the messages that reach DoLog.
class TRecordingSystemLogInterface : public TBaseSystemLogInterface
{
    KV_CLASS(TRecordingSystemLogInterface, TBaseSystemLogInterface)

public:
    using TBaseSystemLogInterface::TBaseSystemLogInterface;

    QStringList Messages() const
    {
        std::lock_guard lock(fLock);
        return fMessages;
    }

protected:
    void DoLog(const TSystemLogEntry& iEntry) override
    {
        std::lock_guard lock(fLock);
        fMessages.append(iEntry.LogMessage);
    }

private:
    mutable std::mutex fLock;
    QStringList fMessages;
};

KV_DEFINE_CLASS(TRecordingSystemLogInterface, [](TClassInfoBuilder<TRecordingSystemLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Recording")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Recording output")));
})

TSystemLogEntry Entry(TLogCategory iCategory, const QString& iMessage,
                      const QDateTime& iTime = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9, 120)))
{
    TSystemLogEntry entry;
    entry.Timestamp = TDateTime::FromQDateTime(iTime);
    entry.LogLevel = iCategory;
    entry.LogMessage = iMessage;
    return entry;
}

QByteArray ReadFile(const QString& iPath)
{
    QFile file(iPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SystemLogOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fInstance.SetRootFolder(fRoot.path() + u'/');
    }

    template <class T>
    TRef<T> NewOutput(const QStringList& iConfig = {})
    {
        const TRef<T> output = MakeInstanceObject<T>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }

    // Logs the entries and waits until the output's worker took them all.
    static void Feed(TBaseSystemLogInterface& iOutput, const QList<TSystemLogEntry>& iEntries)
    {
        const qint64 before = iOutput.GetProcessedCount();
        for (const TSystemLogEntry& entry : iEntries)
            iOutput.Log(entry);
        ASSERT_TRUE(WaitFor([&] { return iOutput.GetProcessedCount() >= before + iEntries.size(); }, 10000));
    }

    QTemporaryDir fRoot;
};

TEST_F(SystemLogOutputsTest, TheFileOutputWritesEachDayIntoItsOwnFileInTheRootFolder)
{
    const auto output = NewOutput<TFileSystemLogInterface>();
    EXPECT_EQ(output->GetCaption(), QStringLiteral("System Log File (SystemLog-%Y-%M-%D.log)"));
    output->SetActive(true);
    Feed(*output, {Entry(lcInfo, QStringLiteral("Late"), QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59, 999))),
                   Entry(lcWarning, QStringLiteral("Early \u00e9"), QDateTime(QDate(2024, 3, 8), QTime(0, 0))),
                   Entry(lcError, QStringLiteral("Later"), QDateTime(QDate(2024, 3, 8), QTime(9, 30, 1)))});
    output->SetActive(false);

    EXPECT_EQ(ReadFile(fRoot.filePath(QStringLiteral("SystemLog-2024-03-07.log"))),
              QByteArray("2024-03-07 23:59:59\tInformation\tLate\r\n"));
    EXPECT_EQ(ReadFile(fRoot.filePath(QStringLiteral("SystemLog-2024-03-08.log"))),
              QByteArray("2024-03-08 00:00:00\tWarning\tEarly \xE9\r\n2024-03-08 09:30:01\tError\tLater\r\n"));
    EXPECT_TRUE(fInstance.SystemLog().LocalOnlyMessages().isEmpty());
}

TEST_F(SystemLogOutputsTest, TheFileOutputCreatesItsFolderAndReportsWhatItCannotWrite)
{
    const QString folder = fRoot.filePath(QStringLiteral("a/b"));
    const auto output = NewOutput<TFileSystemLogInterface>(
        {QStringLiteral("OutputFolder=") + folder, QStringLiteral("FilenameFormat=%Y.txt")});
    output->SetActive(true);
    Feed(*output, {Entry(lcStatus, QStringLiteral("Up"))});
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/2024.txt")), QByteArray("2024-03-07 14:05:09\tStatus\tUp\r\n"));

    // A file name that is a folder cannot be opened: one local-only error
    // per entry, and the worker goes on.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/2024.log")));
    output->SetFilenameFormat(QStringLiteral("%Y.log"));
    Feed(*output, {Entry(lcStatus, QStringLiteral("One")), Entry(lcStatus, QStringLiteral("Two"))});
    const QStringList errors = fInstance.SystemLog().LocalOnlyMessages();
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot open file"))) << errors[0].toStdString();
    output->SetActive(false);
}

TEST_F(SystemLogOutputsTest, TheFiltersPassTheCategoriesAndMessagesTheyName)
{
    const QList<TSystemLogEntry> entries{Entry(lcPlaylist, QStringLiteral("Start: Song")),
                                         Entry(lcPlaylist, QStringLiteral("Stop: Song (180 seconds)")),
                                         Entry(lcError, QStringLiteral("Restart failed")),
                                         Entry(lcWarning, QStringLiteral("axb"))};
    const struct
    {
        const char* Name;
        QStringList Config;
        QStringList Passed;
    } rows[] = {
        {"everything by default", {}, {"Start: Song", "Stop: Song (180 seconds)", "Restart failed", "axb"}},
        {"anchored must-match", {"MustMatch=^Start"}, {"Start: Song"}},
        {"must-not-match holds back the stop lines", {"MustNotMatch=seconds"}, {"Start: Song", "Restart failed", "axb"}},
        {"categories", {"Categories=Error,Warning"}, {"Restart failed", "axb"}},
        {"case-sensitive", {"MustMatch=start"}, {"Restart failed"}},
        {"an empty match does not count", {"MustMatch=x*"}, {"axb"}},
        {"both", {"MustMatch=S", "MustNotMatch=Stop"}, {"Start: Song"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto output = NewOutput<TRecordingSystemLogInterface>(row.Config);
        output->SetActive(true);
        Feed(*output, entries);
        EXPECT_EQ(output->Messages(), row.Passed);
        output->SetActive(false);
    }
}

TEST_F(SystemLogOutputsTest, AnInvalidPatternIsReportedOnceWhileTheWorkerGoesOn)
{
    const auto output = NewOutput<TRecordingSystemLogInterface>({QStringLiteral("MustNotMatch=([")});
    output->SetActive(true);
    Feed(*output, {Entry(lcInfo, QStringLiteral("a")), Entry(lcInfo, QStringLiteral("b")),
                   Entry(lcInfo, QStringLiteral("c"))});
    EXPECT_TRUE(output->Messages().isEmpty());
    const QStringList errors = fInstance.SystemLog().LocalOnlyMessages();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("MustNotMatch \"([\" is invalid"))) << errors[0].toStdString();

    // Corrected, the output restarts and passes entries again.
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("MustNotMatch=b")}).Get());
    Feed(*output, {Entry(lcInfo, QStringLiteral("a")), Entry(lcInfo, QStringLiteral("b"))});
    EXPECT_EQ(output->Messages(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(fInstance.SystemLog().LocalOnlyMessages().size(), 1);
    output->SetActive(false);
}

TEST_F(SystemLogOutputsTest, ThePersistentLogHandsOnlySharedEntriesToEnabledOutputs)
{
    const TRef<TSystemLog> log = MakeInstanceObject<TSystemLog>(&fInstance, TSystemLogConfig{true, {}});
    const auto output = NewOutput<TRecordingSystemLogInterface>();
    const auto disabled = NewOutput<TRecordingSystemLogInterface>({QStringLiteral("Enabled=off")});
    log->GetLogInterfaces()->Add(output.Get());
    log->GetLogInterfaces()->Add(disabled.Get());
    ASSERT_EQ(log->GetLogInterfaces()->GetCount(), 2);

    log->Log(lcInfo, QStringLiteral("local"), nullptr, true);
    log->Log(lcInfo, QStringLiteral("shared"));
    ASSERT_TRUE(WaitFor([&] { return output->Messages().size() == 1; }));
    EXPECT_EQ(output->Messages(), QStringList{QStringLiteral("shared")});

    // Entries logged while it was off are not delivered later.
    disabled->SetEnabled(true);
    log->Log(lcInfo, QStringLiteral("after"));
    ASSERT_TRUE(WaitFor([&] { return output->Messages().size() == 2 && disabled->Messages().size() == 1; }));
    EXPECT_EQ(disabled->Messages(), QStringList{QStringLiteral("after")});
    log->GetLogInterfaces()->Clear();
}

TEST_F(SystemLogOutputsTest, AnOutputOfALogInMemoryNeverRuns)
{
    const TRef<TSystemLog> log = MakeInstanceObject<TSystemLog>(&fInstance, TSystemLogConfig{false, {}});
    const auto output = NewOutput<TRecordingSystemLogInterface>();
    log->GetLogInterfaces()->Add(output.Get());
    log->Log(lcInfo, QStringLiteral("kept in memory"));
    EXPECT_FALSE(output->GetActive());
    // Log of an output that is off drops the entry.
    output->Log(Entry(lcInfo, QStringLiteral("dropped")));
    EXPECT_EQ(output->GetProcessedCount(), 0);
    EXPECT_TRUE(output->Messages().isEmpty());
}

TEST_F(SystemLogOutputsTest, TheSyslogOutputSendsTheEntryAsJSONWithItsPriority)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("log")));
    const int receiver = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    timeval timeout{10, 0};
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    const auto output =
        NewOutput<TEventLogSystemLogInterface>({QStringLiteral("SyslogSocket=") + QString::fromLocal8Bit(path)});
    EXPECT_EQ(output->GetCaption(), QStringLiteral("System log (syslog)"));
    output->SetActive(true);
    output->Log(Entry(lcWarning, QStringLiteral("Disk \"A\" nearly full\nline\t2 \u00e9")));
    char buffer[65536];
    const ssize_t size = ::recv(receiver, buffer, sizeof buffer, 0);
    output->SetActive(false);
    ::close(receiver);
    ASSERT_GT(size, 0);
    const QByteArray datagram(buffer, size);

    const QByteArray prefix = "<12>Mar  7 14:05:09 Kestrova[" + QByteArray::number(::getpid()) + "]: ";
    ASSERT_TRUE(datagram.startsWith(prefix)) << datagram.toStdString();
    const QByteArray json = datagram.mid(prefix.size());
    EXPECT_EQ(json.indexOf('\n'), -1);
    const TProcessResult check = RunExternal(
        QStringLiteral("jq"),
        {QStringLiteral("-e"), QStringLiteral(R"(.Timestamp == "2024-03-07T14:05:09.120" and .Level == "Warning" )"
                                              R"(and .Message == "Disk \"A\" nearly full\nline\t2 é" and )"
                                              R"((keys | length) == 3)")},
        json);
    EXPECT_EQ(check.ExitCode, 0) << json.toStdString() << check.Errors.toStdString();

    EXPECT_TRUE(TEventLogSystemLogInterface::BuildDatagram(Entry(lcError, QStringLiteral("x")), 7).startsWith("<11>"));
    for (const TLogCategory other : {lcInfo, lcStatus, lcPlaylist, lcDebug})
        EXPECT_TRUE(TEventLogSystemLogInterface::BuildDatagram(Entry(other, QStringLiteral("x")), 7).startsWith("<14>"));
}

TEST_F(SystemLogOutputsTest, AMissingSyslogSocketIsAnErrorOfTheEntry)
{
    const auto output =
        NewOutput<TEventLogSystemLogInterface>({QStringLiteral("SyslogSocket=") + fRoot.filePath(QStringLiteral("none"))});
    output->SetActive(true);
    Feed(*output, {Entry(lcWarning, QStringLiteral("lost"))});
    output->SetActive(false);
    const QStringList errors = fInstance.SystemLog().LocalOnlyMessages();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot send to the syslog socket"))) << errors[0].toStdString();
}

TEST(ExpandEntryTemplateTest, ReplacesLevelTimeAndMessageInThatOrder)
{
    RegisterLoggingEnumerationTables();
    const TSystemLogEntry entry = Entry(lcWarning, QStringLiteral("$LEVEL in the text"));
    const QString time = FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, entry.Timestamp);
    EXPECT_EQ(ExpandEntryTemplate(QStringLiteral("$LEVEL $TIME $MESSAGE $level"), entry),
              QStringLiteral("Warning ") + time + QStringLiteral(" $LEVEL in the text $level"));
}

} // namespace
