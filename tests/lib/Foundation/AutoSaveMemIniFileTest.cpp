/*
 * Checks TAutoSaveMemIniFile against real files in a temporary folder: what it reads from given
 * bytes, and which bytes it leaves behind. Tests usually write a file or start without one, change
 * the document through its calls, and compare the file after Save or after the object's scope has
 * ended. Destruction saves pending changes, so the inner scopes are part of the tests: the file
 * may be compared only once they have closed. Failure cases check the raised exception, the
 * changed flag and what is left on disk.
 */
#include "Foundation/AutoSaveMemIniFile.h"

#include "Foundation/Exceptions.h"
#include "Support/SmallTmpfs.h"
#include "Support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

using TValues = QList<std::pair<QString, QString>>;

// Encodes by hand, mark first, so the result does not depend on the byte order of the machine. The
// euro sign 20AC becomes AC 20 in little endian and 20 AC in big endian.
QByteArray Utf16(const QString& iText, bool iLittleEndian)
{
    QByteArray bytes = iLittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : iText) {
        const char low = static_cast<char>(c.unicode() & 0xFF);
        const char high = static_cast<char>(c.unicode() >> 8);
        bytes.append(iLittleEndian ? low : high);
        bytes.append(iLittleEndian ? high : low);
    }
    return bytes;
}

// The owner, group and others bits of a file as an octal mode (Qt keeps
// them in three nibbles, with the current user's bits in between).
int ModeOf(const QString& iFilename)
{
    // Mode 0644 arrives as hex 6044, possibly with user bits in the third nibble from the right,
    // which the shifts skip: 6, 4 and 4 are then packed into three bits each.
    const int flags = QFileInfo(iFilename).permissions().toInt();
    return ((flags >> 12) & 7) << 6 | ((flags >> 4) & 7) << 3 | (flags & 7);
}

// The inverse of ModeOf, leaving the current user's nibble zero: 0740 becomes hex 7040.
QFileDevice::Permissions PermissionsOfMode(int iMode)
{
    return QFileDevice::Permissions::fromInt((iMode >> 6 & 7) << 12 | (iMode >> 3 & 7) << 4 | (iMode & 7));
}

class AutoSaveMemIniFileTest : public ::testing::Test
{
protected:
    QString PathOf(const char* iName) const { return fDir.filePath(QString::fromLatin1(iName)); }

    // Each test gets a fixture of its own and so an empty folder, which is removed with it.
    QTemporaryDir fDir;
};

TEST_F(AutoSaveMemIniFileTest, SavesTheGoldenLayoutAndReadsItBack)
{
    // Fixes the layout byte for byte: UTF-8 mark, CRLF line ends, keys in the order written and a
    // blank line after each section, the last one included. Quotes and the multiline prefix are
    // plain text here, neither added nor stripped.
    const QByteArray golden =
        "\xEF\xBB\xBF"
        "[General]\r\n"
        "Name=Studio \xC3\xA9\r\n"
        "Padded=\" two spaces  \"\r\n"
        "Empty=\r\n"
        "\r\n"
        "[Notes]\r\n"
        "Text=**multiline**first,\"second line\",\r\n"
        "\r\n";
    const QString filename = PathOf("golden.ini");
    {
        TAutoSaveMemIniFile ini(filename);
        ini.WriteString(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("Studio \u00E9"));
        ini.WriteString(QStringLiteral("General"), QStringLiteral("Padded"), QStringLiteral("\" two spaces  \""));
        ini.WriteString(QStringLiteral("General"), QStringLiteral("Empty"), QString());
        ini.WriteString(QStringLiteral("Notes"), QStringLiteral("Text"), QStringLiteral("**multiline**first,\"second line\","));
        ini.Save();
        EXPECT_FALSE(ini.GetChanged());
    }
    EXPECT_EQ(ReadTestFile(filename), golden);

    TAutoSaveMemIniFile reread(filename);
    EXPECT_FALSE(reread.GetChanged());
    EXPECT_EQ(reread.ReadSections(), (QStringList{QStringLiteral("General"), QStringLiteral("Notes")}));
    EXPECT_EQ(reread.ReadSectionValues(QStringLiteral("General")),
              (TValues{{QStringLiteral("Name"), QStringLiteral("Studio \u00E9")},
                       {QStringLiteral("Padded"), QStringLiteral("\" two spaces  \"")},
                       {QStringLiteral("Empty"), QString()}}));
    // Section and key are spelled in another case than in the file; a failed lookup would show as
    // the "-" default.
    EXPECT_EQ(reread.ReadString(QStringLiteral("notes"), QStringLiteral("TEXT"), QStringLiteral("-")),
              QStringLiteral("**multiline**first,\"second line\","));
}

TEST_F(AutoSaveMemIniFileTest, ReadingDetectsTheEncodingFromTheByteOrderMark)
{
    // Both characters take one byte in Windows-1252 but two and three in UTF-8, so picking the
    // wrong decoder changes the text.
    const QString text = QStringLiteral("[S]\r\nKey=\u00E9\u20AC\r\n");
    struct Row
    {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    };
    // In the last row the UTF-8 bytes C3 A9 E2 82 AC are each read as one Windows-1252 character,
    // with 82 giving U+201A. Valid UTF-8 is thus not guessed without its mark.
    const Row rows[] = {
        {"utf-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QStringLiteral("\u00E9\u20AC")},
        {"utf-16le", Utf16(text, true), QStringLiteral("\u00E9\u20AC")},
        {"utf-16be", Utf16(text, false), QStringLiteral("\u00E9\u20AC")},
        // Without a mark the bytes are Windows-1252: E9 is e acute, 80 the euro sign.
        {"8-bit", QByteArray("[S]\r\nKey=\xE9\x80\r\n"), QStringLiteral("\u00E9\u20AC")},
        {"utf-8 without mark", text.toUtf8(), QStringLiteral("\u00C3\u00A9\u00E2\u201A\u00AC")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString filename = PathOf("encoded.ini");
        WriteTestFile(filename, row.Bytes);
        TAutoSaveMemIniFile ini(filename);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QString()), row.Expected);
    }
}

TEST_F(AutoSaveMemIniFileTest, ReadingFollowsTheLineRules)
{
    const QString filename = PathOf("hand-written.ini");
    // Mixes LF, CRLF and a lone CR, which ends the first Key line, and leaves the last line
    // without any end. Blanks are put around the section name, the key and the value to show which
    // are trimmed.
    WriteTestFile(filename,
              "Orphan=before any section\n"
              "  [ First ]  \r\n"
              "  Key  =  value with inner  spaces \t\r"
              "; Commented=1\n"
              "\n"
              "Bare\r\n"
              "key=second occurrence\r\n"
              "Split=a=b\n"
              "=no name\n"
              "[first]\n"
              "Key=repeated section\n"
              "Other=repeated section\n"
              "[Second]\n"
              "Key=2");
    TAutoSaveMemIniFile ini(filename);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    // Lines are listed as they stand: a repeated key and a line with an empty name both stay, and
    // Split is cut at its first equals sign only. The second [first] block adds nothing, since its
    // name matches without case.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("FIRST")),
              (TValues{{QStringLiteral("Key"), QStringLiteral("value with inner  spaces")},
                       {QStringLiteral("key"), QStringLiteral("second occurrence")},
                       {QStringLiteral("Split"), QStringLiteral("a=b")},
                       {QString(), QStringLiteral("no name")}}));
    // Of the two matching lines, the lookup takes the first.
    EXPECT_EQ(ini.ReadString(QStringLiteral("first"), QStringLiteral("KEY"), QString()),
              QStringLiteral("value with inner  spaces"));
    // A line without an equals sign is no value, keys of a repeated section are ignored, and so
    // are lines before the first section.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("First"), QStringLiteral("Bare")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("First"), QStringLiteral("Other")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("First"), QStringLiteral("Orphan")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Second"), QStringLiteral("Key"), QString()), QStringLiteral("2"));
    // Skipped and untidy lines do not count as a change, so just reading such a file gives no
    // cause to rewrite it.
    EXPECT_FALSE(ini.GetChanged());
}

TEST_F(AutoSaveMemIniFileTest, LongAndShortSectionsFindTheFirstLineOfAKeyWithoutCase)
{
    // With the extra key the sections hold 4 and 41 lines; lookups must behave the same at both
    // sizes.
    for (const int keyCount : {3, 40}) {
        SCOPED_TRACE(keyCount);
        // A file per size, as the first document saves itself on destruction and the second must
        // start empty.
        TAutoSaveMemIniFile ini(fDir.filePath(QStringLiteral("keys%1.ini").arg(keyCount)));
        // Starts with a non-ASCII capital, so matching without case has to cover more than A to Z.
        const QString section = QStringLiteral("\u00DCbersicht");
        for (int i = 0; i < keyCount; ++i)
            ini.WriteString(section, QStringLiteral("Key%1").arg(i), QString::number(i));
        ini.WriteString(section, QStringLiteral("\u00C4rger"), QStringLiteral("first"));
        // Both names differ from the line above in case only, so this must replace that value and
        // not add a section or key.
        ini.WriteString(QStringLiteral("\u00FCBERSICHT"), QStringLiteral("\u00E4RGER"), QStringLiteral("replaced"));
        EXPECT_EQ(ini.ReadSectionValues(section).size(), keyCount + 1);
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("\u00E4rger"), QString()), QStringLiteral("replaced"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("KEY%1").arg(keyCount - 1), QString()),
                  QString::number(keyCount - 1));

        // Removing the first two lines moves up the ones behind them. The lookups that follow
        // would miss or hit a wrong line if positions remembered from before were still used.
        ini.DeleteKey(section, QStringLiteral("key0"));
        ini.DeleteKey(section, QStringLiteral("key1"));
        EXPECT_FALSE(ini.ValueExists(section, QStringLiteral("Key1")));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Key2"), QString()), QStringLiteral("2"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("\u00C4rger"), QString()), QStringLiteral("replaced"));
        // The section keeps the spelling of its first write.
        EXPECT_EQ(ini.ReadSections(), QStringList{section});
    }
}

TEST_F(AutoSaveMemIniFileTest, AHandWrittenFileIsUtf8WithMarkAfterItsFirstSave)
{
    const QString filename = PathOf("ansi.ini");
    // E9 without a mark is read as Windows-1252. The second [s] block is not taken into the
    // document, so B is gone for good once the file is saved.
    WriteTestFile(filename, "[S]\nBare\nA=caf\xE9\nA=ignored\n[s]\nB=dropped\n");
    {
        TAutoSaveMemIniFile ini(filename);
        // Matches the first A line, whose name keeps its capital in the saved file. There is no
        // Save call in this block; leaving it writes the file.
        ini.WriteString(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("th\u00E9"));
        ini.WriteString(QStringLiteral("New"), QStringLiteral("C"), QStringLiteral("1"));
    }
    // The first line of a key is replaced in place; the bare key stays bare.
    EXPECT_EQ(ReadTestFile(filename), QByteArray("\xEF\xBB\xBF[S]\r\nBare\r\nA=th\xC3\xA9\r\nA=ignored\r\n\r\n"
                                             "[New]\r\nC=1\r\n\r\n"));
}

TEST_F(AutoSaveMemIniFileTest, ChangesAreTrackedAndSavedOnDestruction)
{
    const QString filename = PathOf("tracked.ini");
    {
        TAutoSaveMemIniFile ini(filename);
        EXPECT_FALSE(ini.GetChanged());
        // Deleting something that is not there leaves the document unchanged.
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("Missing"));
        EXPECT_FALSE(ini.GetChanged());
    }
    EXPECT_FALSE(QFile::exists(filename)) << "an unchanged document writes nothing";

    {
        // Relies on the destructor alone to save; the next block can find key A only if that
        // worked.
        TAutoSaveMemIniFile ini(filename);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("3"));
        EXPECT_TRUE(ini.GetChanged());
    }
    {
        TAutoSaveMemIniFile ini(filename);
        ini.DeleteKey(QStringLiteral("s"), QStringLiteral("Missing"));
        EXPECT_FALSE(ini.GetChanged());
        ini.DeleteKey(QStringLiteral("s"), QStringLiteral("a"));
        EXPECT_TRUE(ini.GetChanged());
        // Clears the changed flag, so the check after EraseSection shows that erasing sets it by
        // itself.
        ini.Save();
        ini.EraseSection(QStringLiteral("t"));
        EXPECT_TRUE(ini.GetChanged());
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("T")));
    }
    // T was erased after the explicit Save, so its absence proves that destruction saved again.
    EXPECT_EQ(ReadTestFile(filename), QByteArray("\xEF\xBB\xBF[S]\r\nB=2\r\n\r\n"));
}

TEST_F(AutoSaveMemIniFileTest, AFailedSaveRaisesNamingTheFileAndKeepsTheChanges)
{
    // The folder is never created, so the file cannot be written there.
    const QString filename = PathOf("missing-folder/unwritable.ini");
    // Held by pointer so that the test decides when the destructor runs, with the failed change
    // still pending.
    auto ini = std::make_unique<TAutoSaveMemIniFile>(filename);
    ini->WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
    try {
        ini->Save();
        ADD_FAILURE() << "nothing raised";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("unwritable.ini"))) << e.what();
    }
    // The change has not reached the disk, so it must still count as unsaved.
    EXPECT_TRUE(ini->GetChanged());
    // Destruction tries once more and only warns.
    ini.reset();
    EXPECT_FALSE(QFile::exists(filename));
}

TEST_F(AutoSaveMemIniFileTest, OnlyRegularFilesAreRead)
{
    // Neither may hang start-up or read until memory runs out.
    const QString fifo = PathOf("fifo.ini");
    // Opening a FIFO for reading normally blocks until a writer comes, and here none does.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = PathOf("zero.ini");
    // Reading /dev/zero never reaches an end. It is given through a link, so a check that looked
    // at the link alone and not its target would not be enough.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& filename : {fifo, zero}) {
        SCOPED_TRACE(filename.toStdString());
        try {
            // The constructor itself has to raise, as it is what reads the file.
            TAutoSaveMemIniFile ini(filename);
            ADD_FAILURE() << "nothing raised";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.Message().contains(filename) && e.Message().contains(QStringLiteral("not a regular file")))
                << e.what();
        }
    }
}

TEST_F(AutoSaveMemIniFileTest, ASaveOnAFullDiskRaisesAndKeepsTheOldFile)
{
    TSmallTmpfs disk;
    // Mounting can fail on the machine running the tests; the case is then skipped with the
    // reason, not failed.
    if (!disk.IsMounted())
        GTEST_SKIP() << "Cannot mount a small tmpfs (" << disk.Reason() << "), so the full-disk case is not tested";
    const QString filename = disk.FilePath(QStringLiteral("settings.ini"));
    const QByteArray old("\xEF\xBB\xBF[S]\r\nA=1\r\n\r\n");
    WriteTestFile(filename, old);
    auto ini = std::make_unique<TAutoSaveMemIniFile>(filename);
    ini->WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    // Comes after the old file is written and loaded, so it is the save that runs out of room.
    disk.Fill();
    try {
        ini->Save();
        ADD_FAILURE() << "nothing raised";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("settings.ini"))) << e.what();
    }
    EXPECT_TRUE(ini->GetChanged());
    // The destructor tries to save again on the still full disk, and that attempt must not harm
    // the old file either.
    ini.reset();
    // The old bytes must survive whole. Truncating the file before writing the new text would
    // leave it empty or cut short.
    EXPECT_EQ(ReadTestFile(filename), old);
}

TEST_F(AutoSaveMemIniFileTest, OwnerOnlySavesTakeAwayGroupAndOthersAndKeepTheOwnersBits)
{
    struct TCase
    {
        const char* Name;
        TIniFileAccess Access;
        int ExistingMode; // -1: no file yet
        int ExpectedMode;
    };
    // Owner-only access keeps the existing mode masked with 0700: 0644 becomes 0600 and 0740
    // becomes 0700, so execute survives for the owner. A new file gets 0600, and the last row
    // shows that a save can also leave 0644 alone.
    const TCase cases[] = {
        {"new.ini", ifaOwnerOnly, -1, 0600},
        {"shared.ini", ifaOwnerOnly, 0644, 0600},
        // The owner's own bits stay as they were.
        {"executable.ini", ifaOwnerOnly, 0740, 0700},
        {"kept.ini", ifaKeepPermissions, 0644, 0644},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString filename = PathOf(c.Name);
        if (c.ExistingMode >= 0) {
            WriteTestFile(filename, QByteArray("[S]\r\n"));
            // Set explicitly because the mode of a newly created file depends on the umask. It
            // happens before the document is opened, so the save meets an existing file with this
            // mode.
            ASSERT_TRUE(QFile::setPermissions(filename, PermissionsOfMode(c.ExistingMode)));
        }
        TAutoSaveMemIniFile ini(filename, c.Access);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Password"), QStringLiteral("base64:c2VjcmV0"));
        ini.Save();
        EXPECT_EQ(ModeOf(filename), c.ExpectedMode);
        // Restricting the mode must not affect the content: the key is added to the existing
        // section or to a new one with the same result, and its value is stored as given.
        EXPECT_EQ(ReadTestFile(filename), QByteArray("\xEF\xBB\xBF[S]\r\nPassword=base64:c2VjcmV0\r\n\r\n"));
    }
}

} // namespace
