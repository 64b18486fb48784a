/*
 * Exercises the clipboard helpers against the application's real Qt clipboard: naming formats,
 * encoding text as bytes, and putting and getting text, XML and JSON. Access goes through a scoped
 * object that opens the clipboard and closes it when its block ends. Reads, writes and emptying
 * need it open, while asking whether a format is present does not. Several tests therefore write
 * in an inner block and inspect the result after it.
 */
#include "Classes/Persistence/ClipboardAccess.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Each test starts from a clipboard holding only plain text.
class ClipboardAccessTest : public testing::Test
{
protected:
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }

    const TClipboardFormat fFormat = RegisterClipboardFormatName(QStringLiteral("Kestrova Test"));
};

TEST(ClipboardFormatTest, NamesMapToMIMETypes)
{
    // The name is lower-cased, runs of spaces and hyphens become one hyphen, and the ends are
    // trimmed. So "  Kestrova -- Drag Source " ends in "kestrova-drag-source" behind the fixed
    // prefix.
    const struct
    {
        const char* Name;
        const char* Format;
    } rows[] = {
        {"Kestrova Sample", "application/x-kestrova-kestrova-sample"},
        {"Kestrova Sample JSON", "application/x-kestrova-kestrova-sample-json"},
        {"  Kestrova -- Drag Source ", "application/x-kestrova-kestrova-drag-source"},
        {"FileNameMapW", "application/x-kestrova-filenamemapw"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RegisterClipboardFormatName(QString::fromUtf8(row.Name)), QString::fromUtf8(row.Format));
    }
    // Trimming leaves nothing of this name, and an empty format name is refused.
    EXPECT_THROW(RegisterClipboardFormatName(QStringLiteral(" - ")), EAssertionFailed);
}

TEST(ClipboardFormatTest, TextsTravelAsZeroTerminatedUTF16)
{
    EXPECT_EQ(StringToGlobalMemory(QString()), QByteArray(2, '\0'));
    // Three units of two bytes, low byte first: 41 00, E9 00 and the closing 00 00. The length 6
    // is given because the literal holds zeros that would otherwise end it early.
    EXPECT_EQ(StringToGlobalMemory(QStringLiteral("Aé")), QByteArray("A\0\xE9\0\0\0", 6));
    EXPECT_EQ(GlobalMemoryToString(QByteArray(2, '\0')), QString());
    // Reading stops at the first zero unit, so the C behind it is not part of the text.
    EXPECT_EQ(GlobalMemoryToString(QByteArray("A\0B\0\0\0C\0", 8)), QStringLiteral("AB"));
    // A block without its zero ends at its last whole unit.
    EXPECT_EQ(GlobalMemoryToString(QByteArray("A\0B", 3)), QStringLiteral("A"));
    // The middle character lies beyond U+FFFF and takes two UTF-16 units, so the round trip must
    // keep a surrogate pair together.
    const QString text = QStringLiteral("x\U0001F600y");
    EXPECT_EQ(GlobalMemoryToString(StringToGlobalMemory(text)), text);
}

TEST_F(ClipboardAccessTest, TextsComeBackUnderTheirFormats)
{
    {
        // The block closes the clipboard before the checks below look at it through Qt.
        const TOpenedClipboard clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        ClipboardEmpty();
        ClipboardSetText(ClipboardTextFormat(), QStringLiteral("plain"));
        // An empty text is still an entry: it travels as its two-byte terminator, so the format is
        // offered afterwards.
        ClipboardSetText(fFormat, QString());
    }
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(fFormat), QByteArray(2, '\0'));
    EXPECT_TRUE(ClipboardHasFormat(fFormat));
    EXPECT_TRUE(ClipboardHasFormat(ClipboardTextFormat()));

    const TOpenedClipboard clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    EXPECT_EQ(ClipboardGetText(ClipboardTextFormat()), QStringLiteral("plain"));
    EXPECT_EQ(ClipboardGetText(fFormat), QString());
}

TEST_F(ClipboardAccessTest, PuttingWithoutEmptyingKeepsWhatIsThere)
{
    {
        const TOpenedClipboard clipboard;
        // No ClipboardEmpty comes first, so the plain text from SetUp has to survive beside the
        // new format.
        ClipboardSetText(fFormat, QStringLiteral("added"));
    }
    const TOpenedClipboard clipboard;
    EXPECT_EQ(ClipboardGetText(ClipboardTextFormat()), QStringLiteral("before"));
    EXPECT_EQ(ClipboardGetText(fFormat), QStringLiteral("added"));
}

TEST_F(ClipboardAccessTest, OpeningOnlyToReadLeavesTheClipboardAlone)
{
    {
        const TOpenedClipboard clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        // Open already.
        EXPECT_FALSE(ClipboardOpen());
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ClipboardAccessTest, AFormatNobodyPutIsNotOffered)
{
    const TClipboardFormat unused = RegisterClipboardFormatName(QStringLiteral("Kestrova Unused"));
    EXPECT_FALSE(ClipboardHasFormat(unused));
    const TOpenedClipboard clipboard;
    try {
        ClipboardGetText(unused);
        ADD_FAILURE() << "no exception";
    } catch (const EClipboardError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot read clipboard data: 0"));
    }
}

TEST_F(ClipboardAccessTest, ClosedClipboardRefusesReadsAndWrites)
{
    // Nothing in this test opens the clipboard, so the calls must fail on their precondition
    // rather than touch it.
    EXPECT_THROW(ClipboardGetText(fFormat), EAssertionFailed);
    EXPECT_THROW(ClipboardSetText(fFormat, QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(ClipboardEmpty(), EAssertionFailed);
}

TEST_F(ClipboardAccessTest, DocumentsAndValueTreesAreParsedFromTheirFormat)
{
    const TClipboardFormat json = RegisterClipboardFormatName(QStringLiteral("Kestrova Test JSON"));
    const TOpenedClipboard clipboard;
    ClipboardEmpty();
    ClipboardSetText(fFormat, QStringLiteral("<Sample Count=\"5\"/>"));
    ClipboardSetText(json, QStringLiteral("{\"Count\":5}"));
    EXPECT_EQ(ClipboardGetXMLDocument(fFormat)->GetDocumentElement()->GetAttribute(QStringLiteral("Count")),
              QStringLiteral("5"));
    EXPECT_EQ(ClipboardGetPersistentStorage(json)->AsObject()->FindInteger(QStringLiteral("Count"), 0), 5);

    // Putting a format again within the same opening replaces its text, and the next read already
    // sees the new one.
    ClipboardSetText(json, QStringLiteral("{broken"));
    EXPECT_THROW(ClipboardGetPersistentStorage(json), EJSONError);
    ClipboardSetText(fFormat, QStringLiteral("<broken"));
    EXPECT_THROW(ClipboardGetXMLDocument(fFormat), EXMLDocError);
}

} // namespace
