/*
 * Appends log entries below a temporary directory and compares the resulting files byte for byte.
 * The writer object holds only a file name prefix; the folder comes with each Append call, and the
 * entry's own timestamp selects the file. Every entry becomes one JSON object on a line ended by
 * CR LF.
 */
#include "logging/DailyLogFile.h"

#include "logging/LoggingEnumerationTables.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class DailyLogFileTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with an unusable
    // directory.
    void SetUp() override
    {
        RegisterLoggingEnumerationTables();
        ASSERT_TRUE(fDir.isValid());
    }

    static TSystemLogEntry Entry(const TDateTimeParts& iParts, const QString& iMessage,
                                 TLogCategory iLevel = lcStatus)
    {
        TSystemLogEntry entry;
        entry.Timestamp = TDateTime::Encode(iParts);
        entry.LogLevel = iLevel;
        entry.LogMessage = iMessage;
        return entry;
    }

    std::string ReadFile(const QString& iFolder, const QString& iName) const
    {
        // The file is opened without text translation, so the CR LF endings reach the comparison
        // unchanged. A missing file yields a readable marker instead of an empty string.
        QFile file(QDir(iFolder).filePath(iName));
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    QString Folder(const QString& iRelative) const { return fDir.filePath(iRelative); }

    QTemporaryDir fDir;
};

TEST_F(DailyLogFileTest, AppendsOneJSONLinePerEntryCreatingTheFolders)
{
    const TDailyLogFile file{QString()};
    // None of these three levels exists yet, so the first Append has to create the whole path.
    const QString folder = Folder(QStringLiteral("a/b/Log"));
    file.Append(folder, Entry({2024, 3, 7, 14, 5, 9, 120}, QStringLiteral("Loading module Core...")));
    TSystemLogEntry withData = Entry({2024, 3, 7, 14, 5, 10, 0}, QStringLiteral("Disk low"), lcWarning);
    // Data appears in the line only when it is set, as the first entry shows. The number 5 is
    // written as 5.0.
    withData.Data = CreatePersistentObject()->SetNumber(QStringLiteral("Free"), 5);
    file.Append(folder, withData);

    EXPECT_EQ(ReadFile(folder, QStringLiteral("2024-03-07.log")),
              "{\"Timestamp\":\"2024-03-07T14:05:09.120\",\"Level\":\"Status\",\"Message\":\"Loading module Core...\"}"
              "\r\n"
              "{\"Timestamp\":\"2024-03-07T14:05:10.000\",\"Level\":\"Warning\",\"Message\":\"Disk low\","
              "\"Data\":{\"Free\":5.0}}\r\n");
}

TEST_F(DailyLogFileTest, EachEntryGoesIntoTheFileOfItsOwnDate)
{
    // Each row uses a folder of its own, named after the row, so the listing below holds only that
    // row's files.
    struct TRow
    {
        const char* Name;
        QString Prefix;
        QString BeforeMidnight;
        QString AfterMidnight;
    };
    const TRow rows[] = {
        {"playout", QString(), QStringLiteral("2024-03-07.log"), QStringLiteral("2024-03-08.log")},
        {"importer", QStringLiteral("AutoImporter-"), QStringLiteral("AutoImporter-2024-03-07.log"),
         QStringLiteral("AutoImporter-2024-03-08.log")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TDailyLogFile file(row.Prefix);
        const QString folder = Folder(QString::fromLatin1(row.Name));
        // The two entries are one millisecond apart but fall on different dates, so they must end
        // up in two files.
        file.Append(folder, Entry({2024, 3, 7, 23, 59, 59, 999}, QStringLiteral("late")));
        file.Append(folder, Entry({2024, 3, 8, 0, 0, 0, 0}, QStringLiteral("early")));

        // Sorting by name puts the earlier date first, and the full listing also proves that no
        // other file was created.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
                  (QStringList{row.BeforeMidnight, row.AfterMidnight}));
        EXPECT_EQ(ReadFile(folder, row.BeforeMidnight),
                  "{\"Timestamp\":\"2024-03-07T23:59:59.999\",\"Level\":\"Status\",\"Message\":\"late\"}\r\n");
        EXPECT_EQ(ReadFile(folder, row.AfterMidnight),
                  "{\"Timestamp\":\"2024-03-08T00:00:00.000\",\"Level\":\"Status\",\"Message\":\"early\"}\r\n");
    }
}

TEST_F(DailyLogFileTest, AMessageWithLineBreaksStaysOneLine)
{
    const TDailyLogFile file{QString()};
    const QString folder = Folder(QStringLiteral("Log"));
    file.Append(folder, Entry({2024, 3, 7, 8, 0, 0, 0}, QStringLiteral("one\r\ntwo\tcaf\u00E9")));

    EXPECT_EQ(ReadFile(folder, QStringLiteral("2024-03-07.log")),
              "{\"Timestamp\":\"2024-03-07T08:00:00.000\",\"Level\":\"Status\","
              "\"Message\":\"one\\u000D\\u000Atwo\\u0009caf\\u00E9\"}\r\n");
}

TEST_F(DailyLogFileTest, AFolderThatCannotBeMadeRaises)
{
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the test runs with.
    QFile blocker(Folder(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const TDailyLogFile file{QString()};
    EXPECT_THROW(file.Append(Folder(QStringLiteral("plain-file/Log")),
                             Entry({2024, 3, 7, 8, 0, 0, 0}, QStringLiteral("lost"))),
                 EInOutError);
}

} // namespace
