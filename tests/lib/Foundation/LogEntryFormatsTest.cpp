#include "Foundation/LogEntryFormats.h"

#include "DateTimeTestSupport.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"

#include <QLocale>

#include <string>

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

TEST_F(LogEntryFormatsTest, JSONTextIsOneCompactASCIILine)
{
    struct TRow
    {
        const char* Name;
        QString Message;
        std::string MessageJSON;
    };
    const TRow rows[] = {
        {"plain", QStringLiteral("Loading module Core..."), R"("Loading module Core...")"},
        {"line break and tab", QStringLiteral("a\r\nb\tc"), R"("a\u000D\u000Ab\u0009c")"},
        {"other controls", QStringLiteral("\b\f\x01\x1F"), R"("\u0008\u000C\u0001\u001F")"},
        {"beyond ASCII", QStringLiteral("caf\u00E9 \u20AC"), R"("caf\u00E9 \u20AC")"},
        // An escaped backslash followed by a letter is no control escape.
        {"backslash and quote", QStringLiteral(R"(C:\new "x")"), R"("C:\\new \"x\"")"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TSystemLogEntry entry;
        entry.Timestamp = TDateTime::Encode({2024, 3, 7, 14, 5, 9, 120});
        entry.LogLevel = lcStatus;
        entry.LogMessage = row.Message;
        EXPECT_EQ(LogEntryToJSONText(entry).toStdString(),
                  R"({"Timestamp":"2024-03-07T14:05:09.120","Level":"Status","Message":)" + row.MessageJSON + "}");
    }
}

TEST_F(LogEntryFormatsTest, JSONTextNestsTheDataLast)
{
    TSystemLogEntry entry = Entry(true);
    entry.Data->SetString(QStringLiteral("Note"), QStringLiteral("\n"));
    EXPECT_EQ(LogEntryToJSONText(entry).toStdString(),
              R"({"Timestamp":"2024-03-05T14:07:09.250","Level":"Warning","Message":"Disk low",)"
              R"("Data":{"Free":5.0,"Note":"\u000A"}})");
}

} // namespace
