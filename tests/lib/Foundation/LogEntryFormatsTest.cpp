#include "Foundation/LogEntryFormats.h"

#include "DateTimeTestSupport.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class LogEntryFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program builds this table at start-up.
        if (!FindEnumTable(EnumTypeInfo<TLogCategory>()))
            RegisterEnum<TLogCategory>(QStringLiteral("lc"),
                                       {QStringLiteral("Information"), QStringLiteral("Error"),
                                        QStringLiteral("Warning"), QStringLiteral("Status"),
                                        QStringLiteral("Playlist"), QStringLiteral("Debug"),
                                        QStringLiteral("Unknown")});
    }

    static TSystemLogEntry Entry(bool iWithData)
    {
        TSystemLogEntry entry;
        entry.SeqNo = 12;
        entry.Timestamp = TDateTime::Encode({2024, 3, 5, 14, 7, 9, 250});
        entry.LogLevel = lcWarning;
        entry.LogMessage = QStringLiteral("Disk low");
        if (iWithData)
            entry.Data = CreatePersistentObject()->SetNumber(QStringLiteral("Free"), 5);
        return entry;
    }
};

TEST_F(LogEntryFormatsTest, TextLineHasTabSeparatedFields)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(LogEntryToText(Entry(false)).toStdString(), "05/03/2024 14:07:09\tWarning\tDisk low");
    EXPECT_EQ(LogEntryToText(Entry(true)).toStdString(), "05/03/2024 14:07:09\tWarning\tDisk low\t{\"Free\":5.0}");
}

TEST_F(LogEntryFormatsTest, PersistentFormRoundTrips)
{
    const TSystemLogEntry entry = Entry(true);
    TRef<IPersistentObject> object = LogEntryToPersistentStorage(entry);
    EXPECT_EQ(object->GetNamesArray(), (QStringList{QStringLiteral("Timestamp"), QStringLiteral("Level"),
                                                    QStringLiteral("Message"), QStringLiteral("Data")}));
    EXPECT_EQ(object->FindString(QStringLiteral("Timestamp"), QString()), QStringLiteral("2024-03-05T14:07:09.250"));
    EXPECT_EQ(object->FindString(QStringLiteral("Level"), QString()), QStringLiteral("Warning"));
    // The stored data is a copy: later changes to the entry's data do not reach it.
    EXPECT_NE(object->FindValue(QStringLiteral("Data")).Get(), static_cast<IPersistentStorage*>(entry.Data.Get()));

    const TSystemLogEntry read = LogEntryFromPersistentStorage(*object);
    EXPECT_EQ(read.Timestamp, entry.Timestamp);
    EXPECT_EQ(read.LogLevel, lcWarning);
    EXPECT_EQ(read.LogMessage, entry.LogMessage);
    ASSERT_TRUE(read.Data);
    EXPECT_TRUE(read.Data->Equals(*entry.Data));

    TRef<IPersistentObject> withoutData = LogEntryToPersistentStorage(Entry(false));
    EXPECT_FALSE(withoutData->HasName(QStringLiteral("Data")));
    EXPECT_FALSE(LogEntryFromPersistentStorage(*withoutData).Data);
}

TEST_F(LogEntryFormatsTest, UnreadableMembersGiveDefaults)
{
    TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(QStringLiteral("Timestamp"), QStringLiteral("yesterday"))
        ->SetString(QStringLiteral("Level"), QStringLiteral("Fatal"))
        ->SetString(QStringLiteral("Data"), QStringLiteral("not an object"));
    const TSystemLogEntry entry = LogEntryFromPersistentStorage(*object);
    EXPECT_EQ(entry.Timestamp, TDateTime(0));
    EXPECT_EQ(entry.LogLevel, lcUnknown);
    EXPECT_EQ(entry.LogMessage, QString());
    EXPECT_FALSE(entry.Data);
}

} // namespace
