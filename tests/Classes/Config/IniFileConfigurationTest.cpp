/*
 * Checks the INI store from the text of its files to its caching, locking and file permissions.
 * Each category is one file, loaded into a cached document on first use; reads and writes then
 * work on that document until a flush, a release or the store's destruction saves it. Many tests
 * therefore write with one store, let it go and read with a second one, which has to start from
 * the file. Others edit the file behind the store's back to show which of the two answers. Each
 * test has its own temporary folder.
 */
#include "Classes/Config/IniFileConfiguration.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/LocalSettings.h"
#include "Support/ScopedLocale.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>
#include <optional>

namespace {

const QString cCategory = QStringLiteral("preferences");

// The argument may belong to a temporary reference in the caller's expression, which lives until
// that expression ends; the returned list is independent of it.
QStringList Lines(const IStrings& iList)
{
    return iList.ToStringArray();
}

TRef<IConfigValues> ValuesOf(const QStringList& iLines)
{
    return MakeRef<TConfigStringList>(iLines);
}

class IniFileConfigurationTest : public ::testing::Test
{
protected:
    // Local settings are shared by the whole process. Without this, the redirects loaded by one
    // test would move the files of the tests after it.
    void TearDown() override { FinalizeLocalSettings(); }

    // Ends with a slash, so file names can be appended directly.
    QString Folder() const { return fDir.path() + u'/'; }
    QString FileOf(const QString& iCategory) const { return Folder() + iCategory + QStringLiteral(".ini"); }
    // Each call gives a store with an empty cache, which has to read the file again.
    TRef<IConfiguration> NewStore() const { return MakeRef<TIniFileConfiguration>(fDir.path()); }

    // Outlives the stores created in a test body, which may still save into the folder when they
    // are destroyed.
    QTemporaryDir fDir;
};

TEST_F(IniFileConfigurationTest, WritesTheGoldenFileAndReadsItBack)
{
    // The file starts with a UTF-8 byte order mark, uses CRLF and ends each section with a blank
    // line. Quotes protect outer spaces, and a value that already has quotes gets a second pair,
    // so reading can strip one pair and return the original. Several lines become one
    // comma-separated line behind a marker: "first", "second line" and an empty third line give
    // first,"second line", with nothing after the last comma.
    const QByteArray golden =
        "\xEF\xBB\xBF"
        "[General]\r\n"
        "Name=Studio A\r\n"
        "Padded=\" two spaces  \"\r\n"
        "Quoted=\"\"q\"\"\r\n"
        "Empty=\r\n"
        "Volume=-12\r\n"
        "Gain=0.5\r\n"
        "Enabled=on\r\n"
        "Color=#FF0000\r\n"
        "Password=base64:c2VjcmV0\r\n"
        "\r\n"
        "[Notes]\r\n"
        "Text=**multiline**first,\"second line\",\r\n"
        "TitleFontName=Sans\r\n"
        "TitleFontSize=10\r\n"
        "TitleFontStyle=B\r\n"
        "\r\n";
    const QString general = QStringLiteral("General");
    const QString text = QStringLiteral("first\r\nsecond line\r\n\r\n");
    const TFontData font{QStringLiteral("Sans"), 10, fsBold, 0x00FF00};
    {
        // Floats are written with "." whatever the locale.
        std::optional<TScopedLocale> german(std::in_place, QLocale(QLocale::German, QLocale::Germany));
        TRef<IConfiguration> store = NewStore();
        store->WriteString(cCategory, general, QStringLiteral("Name"), QStringLiteral("Studio A"));
        store->WriteString(cCategory, general, QStringLiteral("Padded"), QStringLiteral(" two spaces  "));
        store->WriteString(cCategory, general, QStringLiteral("Quoted"), QStringLiteral("\"q\""));
        store->WriteString(cCategory, general, QStringLiteral("Empty"), QString());
        store->WriteInteger(cCategory, general, QStringLiteral("Volume"), -12);
        store->WriteFloat(cCategory, general, QStringLiteral("Gain"), 0.5);
        store->WriteOnOff(cCategory, general, QStringLiteral("Enabled"), true);
        // Red is the low byte of the number but comes first in the text, so 0x0000FF is written as
        // #FF0000.
        store->WriteColor(cCategory, general, QStringLiteral("Color"), 0x0000FF);
        store->WritePassword(cCategory, general, QStringLiteral("Password"), QStringLiteral("secret"));
        store->WriteString(cCategory, QStringLiteral("Notes"), QStringLiteral("Text"), text);
        // With false the colour is left out, so the file has no TitleFontColor key.
        store->WriteFont(cCategory, QStringLiteral("Notes"), QStringLiteral("Title"), font, false);
        // The writes above ran under the German locale; the flush and the reads below do not.
        german.reset();
        EXPECT_FALSE(QFile::exists(FileOf(cCategory))) << "nothing is written before the flush";
        store->Flush();
        EXPECT_EQ(ReadTestFile(FileOf(cCategory)), golden);
    }

    // The first store is gone by now, so these values can come only from the file.
    TRef<IConfiguration> store = NewStore();
    // Keys are found without regard to case, as are sections further down.
    EXPECT_EQ(store->ReadString(cCategory, general, QStringLiteral("padded"), QString()), QStringLiteral(" two spaces  "));
    EXPECT_EQ(store->ReadString(cCategory, general, QStringLiteral("Quoted"), QString()), QStringLiteral("\"q\""));
    // A key with an empty value counts as present, so the default is not used.
    EXPECT_EQ(store->ReadString(cCategory, general, QStringLiteral("Empty"), QStringLiteral("default")), QString());
    EXPECT_EQ(store->ReadInteger(cCategory, general, QStringLiteral("Volume"), 0), -12);
    EXPECT_DOUBLE_EQ(store->ReadFloat(cCategory, general, QStringLiteral("Gain"), 0), 0.5);
    EXPECT_TRUE(store->ReadOnOff(cCategory, general, QStringLiteral("Enabled"), false));
    EXPECT_EQ(store->ReadColor(cCategory, general, QStringLiteral("Color"), 0), 0x0000FF);
    EXPECT_EQ(store->ReadPassword(cCategory, general, QStringLiteral("Password"), QString()), QStringLiteral("secret"));
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("Notes"), QStringLiteral("Text"), QString()), text);
    // Each field differs from the saved font. Name, size and style are replaced, while the colour,
    // which was not saved, keeps its old value.
    TFontData read{QStringLiteral("Old"), 8, fsItalic, 0x123456};
    store->ReadFont(cCategory, QStringLiteral("Notes"), QStringLiteral("Title"), read);
    EXPECT_EQ(read, (TFontData{QStringLiteral("Sans"), 10, fsBold, 0x123456}));
    EXPECT_EQ(Lines(*store->ReadSectionValues(cCategory, QStringLiteral("notes"))),
              (QStringList{QStringLiteral("Text=") + text, QStringLiteral("TitleFontName=Sans"),
                           QStringLiteral("TitleFontSize=10"), QStringLiteral("TitleFontStyle=B")}));
}

// Exactly "on" and "true" in lower case read as true, and any other value in the table reads as
// false, even when the default is true. The default matters only for an absent key.
TEST_F(IniFileConfigurationTest, OnOffReadingTable)
{
    // The capitalised variants need key names of their own: a key "On" would be the same key as
    // "on".
    WriteTestFile(FileOf(cCategory), "[S]\non=on\ntrue=true\nCapOn=On\nCapTrue=TRUE\nOne=1\nOff=off\nEmpty=\nQuoted=\"on\"\n");
    TRef<IConfiguration> store = NewStore();
    struct Row
    {
        const char* Key;
        bool Default;
        bool Expected;
    };
    // For the keys that exist, the default is the opposite of the expected result, so a read that
    // wrongly fell back to it would fail. The absent key is tried with both defaults.
    const Row rows[] = {
        {"on", false, true},     {"true", false, true},  {"CapOn", true, false}, {"CapTrue", true, false},
        {"One", true, false},    {"Off", true, false},   {"Empty", true, false}, {"Quoted", false, true},
        {"Absent", true, true},  {"Absent", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key);
        EXPECT_EQ(store->ReadOnOff(cCategory, QStringLiteral("S"), QString::fromLatin1(row.Key), row.Default),
                  row.Expected);
    }
}

TEST_F(IniFileConfigurationTest, DefaultsPassThroughTheValueEncoding)
{
    TRef<IConfiguration> store = NewStore();
    const QString section = QStringLiteral("S");
    const QString multiLine = QStringLiteral("a\nb");
    // The default is treated like a stored value: it is encoded and decoded again, which turns
    // "a\nb" into CRLF lines and ends the last one as well. ReadStringSafe returns the default
    // untouched.
    EXPECT_EQ(store->ReadString(cCategory, section, QStringLiteral("Absent"), multiLine), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(store->ReadStringSafe(cCategory, section, QStringLiteral("Absent"), multiLine), multiLine);
    EXPECT_EQ(store->ReadString(cCategory, section, QStringLiteral("Absent"), QStringLiteral(" x ")), QStringLiteral(" x "));

    store->WriteString(cCategory, section, QStringLiteral("Present"), QStringLiteral("1"));
    EXPECT_EQ(store->ReadStringSafe(cCategory, section, QStringLiteral("present"), multiLine), QStringLiteral("1"));
    EXPECT_EQ(store->ReadInteger(cCategory, section, QStringLiteral("Absent"), 7), 7);
    EXPECT_EQ(store->ReadColor(cCategory, section, QStringLiteral("Absent"), 5), 5);
    // The INI store knows no predefined colour keys.
    store->WriteString(cCategory, section, QStringLiteral("Named"), QStringLiteral("LightRed"));
    // The text is not understood as a colour, so the default is returned although the key exists.
    EXPECT_EQ(store->ReadColor(cCategory, section, QStringLiteral("Named"), 5), 5);
}

// A value with line breaks is joined into one physical line, so "[Admin]" and "Password=x" remain
// text inside Title instead of becoming lines of the file.
TEST_F(IniFileConfigurationTest, ALineFeedInAValueCannotAddKeysOrSections)
{
    {
        // No flush is needed: the store saves when its last reference goes at the end of this
        // block.
        TRef<IConfiguration> store = NewStore();
        store->WriteString(cCategory, QStringLiteral("S"), QStringLiteral("Title"),
                           QStringLiteral("Song\n[Admin]\nPassword=x"));
    }
    EXPECT_EQ(ReadTestFile(FileOf(cCategory)),
              QByteArray("\xEF\xBB\xBF[S]\r\nTitle=**multiline**Song,[Admin],Password=x\r\n\r\n"));
    TRef<IConfiguration> store = NewStore();
    EXPECT_FALSE(store->SectionExists(cCategory, QStringLiteral("Admin")));
    // The line breaks come back as CRLF, with one more after the last line, so the text is not
    // identical to the one written.
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("S"), QStringLiteral("Title"), QString()),
              QStringLiteral("Song\r\n[Admin]\r\nPassword=x\r\n"));
}

TEST_F(IniFileConfigurationTest, SectionOverlaysLetTheLastSectionWithTheKeyDecide)
{
    WriteTestFile(FileOf(cCategory), "[A]\nKey=a\nGain=1,5\nOnly=a\n[B]\nKey=b\n[C]\nOther=c\nKey=\n");
    TRef<IConfiguration> store = NewStore();
    const QStringList sections{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Missing")};
    // "Missing" is last in the list but does not exist, so it is skipped and B decides.
    EXPECT_EQ(store->ReadStringEx(cCategory, sections, QStringLiteral("Key"), QStringLiteral("-")), QStringLiteral("b"));
    EXPECT_EQ(store->ReadStringEx(cCategory, sections, QStringLiteral("Only"), QStringLiteral("-")), QStringLiteral("a"));
    EXPECT_EQ(store->ReadStringEx(cCategory, sections, QStringLiteral("None"), QStringLiteral("-")), QStringLiteral("-"));
    // A comma is accepted as decimal separator on reading, although writing uses a point.
    EXPECT_DOUBLE_EQ(store->ReadFloatEx(cCategory, sections, QStringLiteral("Gain"), 0), 1.5);
    EXPECT_EQ(store->ReadIntegerEx(cCategory, sections, QStringLiteral("None"), 3), 3);

    // Merged: a later empty value removes the key.
    const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // "Key=" in C removes the "b" that B had put in place of "a", so Key is gone from the result.
    EXPECT_EQ(Lines(*store->ReadSectionValuesEx(cCategory, all)),
              (QStringList{QStringLiteral("Gain=1,5"), QStringLiteral("Only=a"), QStringLiteral("Other=c")}));
}

TEST_F(IniFileConfigurationTest, NumberedSectionsStopAtTheFirstGap)
{
    WriteTestFile(FileOf(cCategory), "[X0]\nA=0\n[X1]\nA=1\n[X3]\nA=3\n[x5]\nA=5\n[XY0]\nA=y\n[X]\nA=x\n");
    TRef<IConfiguration> store = NewStore();
    TRef<IConfigValuesList> read = store->ReadMultiSectionValues(cCategory, QStringLiteral("X"));
    // X2 does not exist, so reading ends after X0 and X1 and does not reach X3.
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(Lines(*read->GetItem(1)), (QStringList{QStringLiteral("A=1")}));

    TRef<TConfigStringListList> written = MakeRef<TConfigStringListList>();
    written->Add(ValuesOf({QStringLiteral("B=new")}));
    // Writing also removes X3, which lay behind the gap. If it stayed, a later list of three
    // sections would close the gap and bring it back.
    store->WriteMultiSectionValues(cCategory, QStringLiteral("X"), written.Get());
    // Only the prefix followed by digits, compared with case, is replaced.
    EXPECT_EQ(Lines(*store->GetSections(cCategory)),
              (QStringList{QStringLiteral("x5"), QStringLiteral("XY0"), QStringLiteral("X"), QStringLiteral("X0")}));
    EXPECT_EQ(Lines(*store->ReadSectionValues(cCategory, QStringLiteral("X0"))), (QStringList{QStringLiteral("B=new")}));
}

TEST_F(IniFileConfigurationTest, SectionItemsAndSectionValues)
{
    WriteTestFile(FileOf(cCategory), "[Items]\nItem0=first\nItem2=third\n[Values]\nA=1\nB=2\n");
    TRef<IConfiguration> store = NewStore();
    // Item1 is missing, so Item2 is not read.
    EXPECT_EQ(Lines(*store->ReadSectionItems(cCategory, QStringLiteral("Items"))), (QStringList{QStringLiteral("first")}));
    // The old items are replaced as a whole, which also removes Item2. The empty string still gets
    // its key; leaving it out would make a gap and end the next read early.
    store->WriteSectionItems(cCategory, QStringLiteral("Items"),
                             MakeRef<TStringsAdapter>(QStringList{QStringLiteral("x"), QString()}).Get());
    EXPECT_EQ(Lines(*store->ReadSectionValues(cCategory, QStringLiteral("Items"))),
              (QStringList{QStringLiteral("Item0=x"), QStringLiteral("Item1=")}));

    // The section is replaced, so A and B disappear. "bare" has no equals sign and is dropped.
    store->WriteSectionValues(cCategory, QStringLiteral("Values"),
                              MakeRef<TStringsAdapter>(QStringList{QStringLiteral("C= 3"), QStringLiteral("bare"),
                                                                   QStringLiteral("D=4")})
                                  .Get());
    // Appending merges by key: "c=5" matches C without regard to case and changes its value, while
    // the spelling and position of C stay.
    store->AppendSectionValues(cCategory, QStringLiteral("Values"), ValuesOf({QStringLiteral("c=5")}).Get());
    EXPECT_EQ(Lines(*store->ReadSectionValues(cCategory, QStringLiteral("Values"))),
              (QStringList{QStringLiteral("C=5"), QStringLiteral("D=4")}));
    // A missing section gives an empty list, not a null reference.
    EXPECT_EQ(store->ReadSectionValues(cCategory, QStringLiteral("Missing"))->GetCount(), 0);

    // Returned lists are copies.
    TRef<IConfigValues> copy = store->ReadSectionValues(cCategory, QStringLiteral("Values"));
    copy->WriteString(QStringLiteral("D"), QStringLiteral("changed"));
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("Values"), QStringLiteral("D"), QString()), QStringLiteral("4"));
}

TEST_F(IniFileConfigurationTest, CachedCategoriesAreSavedOnlyWhenFlushedOrReleased)
{
    const QString filename = FileOf(cCategory);
    WriteTestFile(filename, "[S]\nA=1\nB=2\n");
    TRef<IConfiguration> store = NewStore();
    // This first read loads the file into the cache.
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("1"));

    // An edit by another program is not seen while the category is cached,
    // and an unchanged document is not written back.
    WriteTestFile(filename, "[S]\nA=edited\n");
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    store->Flush();
    EXPECT_EQ(ReadTestFile(filename), QByteArray("[S]\nA=edited\n"));

    // Deleting a key changes the cached document, so the next flush writes it out in full. The
    // file then holds A=1 again and the outside edit is lost.
    store->DeleteKey(cCategory, QStringLiteral("S"), QStringLiteral("B"));
    store->Flush();
    EXPECT_EQ(ReadTestFile(filename), QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\n\r\n"));

    WriteTestFile(filename, "[S]\nA=edited\n");
    // Nothing has changed since the last flush, so the release drops the document without writing,
    // and the next read loads the edited file.
    store->ReleaseFile(cCategory);
    EXPECT_EQ(store->ReadString(cCategory, QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("edited"));

    EXPECT_FALSE(store->ConfigExists(QStringLiteral("other")));
    store->WriteString(QStringLiteral("other"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    // ConfigExists looks for the file, so a category that lives only in the cache does not exist
    // yet.
    EXPECT_FALSE(store->ConfigExists(QStringLiteral("other")));
    store->ReleaseAllFiles();
    EXPECT_TRUE(store->ConfigExists(QStringLiteral("other")));

    store->WriteString(QStringLiteral("other"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    // Erasing removes the file and also discards the unsaved A=2.
    store->EraseCategory(QStringLiteral("other"));
    EXPECT_FALSE(store->ConfigExists(QStringLiteral("other")));
    EXPECT_FALSE(store->SectionExists(QStringLiteral("other"), QStringLiteral("S")));
}

// The folder does not exist and the store does not create it, so saving fails. Flush and
// ReleaseFile both raise and keep the document with its changes, so a later flush can succeed once
// the folder is there.
TEST_F(IniFileConfigurationTest, AFailedFlushRaisesAndKeepsTheChanges)
{
    const QString folder = Folder() + QStringLiteral("config");
    TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(folder);
    store->WriteString(cCategory, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_THROW(store->Flush(), EInOutError);
    EXPECT_THROW(store->ReleaseFile(cCategory), EInOutError);
    ASSERT_TRUE(QDir().mkpath(folder));
    store->Flush();
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("/preferences.ini")), QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\n\r\n"));
}

// A redirect names the complete file, while an alias replaces only the base name inside the
// store's folder. $MAJORRELEASE is filled in from the version given on loading: 8 makes db-8.
TEST_F(IniFileConfigurationTest, LocalSettingsRedirectAndAliasCategoryFiles)
{
    QTemporaryDir programFolder;
    const QString redirected = Folder() + QStringLiteral("elsewhere/gui-settings.ini");
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("elsewhere")));
    WriteTestFile(programFolder.filePath(QStringLiteral("LocalSettings.ini")),
              (QStringLiteral("[Default]\nConfigRedirect_gui=%1\nConfigAlias_database=db-$MAJORRELEASE\n"
                              "ConfigAlias_db2=db-$MAJORRELEASE\n")
                   .arg(redirected))
                  .toUtf8());
    TProgramVersion version;
    version.Major = 8;
    // Has to come before the store is used, since the file names below depend on these settings.
    LoadLocalSettings(programFolder.path() + u'/', version, QStringLiteral("studio"));

    TRef<TIniFileConfiguration> store = MakeRef<TIniFileConfiguration>(fDir.path());
    EXPECT_EQ(store->GetIniFileName(QStringLiteral("gui")), redirected);
    EXPECT_EQ(store->GetIniFileName(QStringLiteral("database")), Folder() + QStringLiteral("db-8.ini"));
    // A category without an entry keeps its own name.
    EXPECT_EQ(store->GetIniFileName(QStringLiteral("Kestrova")), Folder() + QStringLiteral("Kestrova.ini"));

    store->WriteString(QStringLiteral("gui"), QStringLiteral("General"), QStringLiteral("Locale"), QStringLiteral("de"));
    // Two categories on one file are independent documents; the last saved wins.
    store->WriteString(QStringLiteral("database"), QStringLiteral("S"), QStringLiteral("From"), QStringLiteral("database"));
    store->WriteString(QStringLiteral("db2"), QStringLiteral("S"), QStringLiteral("From"), QStringLiteral("db2"));
    // The order decides the result: "database" is saved first, then "db2" overwrites the same file
    // with its own document. The sections are not merged.
    store->ReleaseFile(QStringLiteral("database"));
    store->ReleaseFile(QStringLiteral("db2"));
    // Still needed for "gui", which has not been released.
    store->Flush();
    EXPECT_EQ(ReadTestFile(redirected), QByteArray("\xEF\xBB\xBF[General]\r\nLocale=de\r\n\r\n"));
    EXPECT_EQ(ReadTestFile(Folder() + QStringLiteral("db-8.ini")), QByteArray("\xEF\xBB\xBF[S]\r\nFrom=db2\r\n\r\n"));
}

TEST_F(IniFileConfigurationTest, ThreadsShareTheStoreAndDestructionSavesEverything)
{
    {
        TRef<IConfiguration> store = NewStore();
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            // Both captures are copies: each thread holds its own reference to the store, and t
            // keeps the value it had when the thread was started.
            writers.emplace_back([store, t] {
                const QString section = QStringLiteral("Thread%1").arg(t);
                for (int i = 0; i < 200; ++i)
                    store->WriteInteger(cCategory, section, QStringLiteral("Key%1").arg(i), i * t);
            });
        }
        // The threads must be finished before the block ends. Leaving it then drops the last
        // reference, and the store saves all 800 keys.
        for (std::thread& writer : writers)
            writer.join();
    }
    TRef<IConfiguration> store = NewStore();
    EXPECT_EQ(store->GetSections(cCategory)->GetCount(), 4);
    for (int t = 0; t < 4; ++t) {
        TRef<IConfigValues> values = store->ReadSectionValues(cCategory, QStringLiteral("Thread%1").arg(t));
        ASSERT_EQ(values->GetCount(), 200);
        // Thread 3, for example, wrote 199 * 3 = 597. Thread 0 wrote zeros, so the default of -1
        // keeps a missing key from passing as its value.
        EXPECT_EQ(values->ReadInteger(QStringLiteral("Key199"), -1), 199 * t);
    }
}

// The restriction does not depend on how a value was written: it applies to a category with a
// password, to one filled with plain section values and to one without any secret.
TEST_F(IniFileConfigurationTest, EveryFileIsSavedReadableByItsOwnerOnly)
{
    const QString gui = QStringLiteral("gui");
    WriteTestFile(FileOf(gui), QByteArray("[Window]\r\nWidth=800\r\n"));
    // The permissions are set explicitly so that the file starts out readable by others, whatever
    // the umask of the process. Saving has to narrow them and not just keep them.
    ASSERT_TRUE(QFile::setPermissions(FileOf(gui), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        TRef<IConfiguration> store = NewStore();
        store->WritePassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"), QStringLiteral("Admin"),
                             QStringLiteral("secret"));
        // A configuration object hands its password over already encoded.
        store->WriteSectionValues(QStringLiteral("remote"), QStringLiteral("Remote0"),
                                  ValuesOf({QStringLiteral("Password=base64:c2VjcmV0")}).Get());
        store->WriteInteger(gui, QStringLiteral("Window"), QStringLiteral("Width"), 1024);
        store->Flush();
    }
    const QFileDevice::Permissions groupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char* category : {"passwords", "remote", "gui"}) {
        SCOPED_TRACE(category);
        const QFileDevice::Permissions permissions = QFileInfo(FileOf(QString::fromLatin1(category))).permissions();
        EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // A single bit for the group or for others is enough to fail.
        EXPECT_FALSE(permissions & groupAndOthers);
    }
    // A new store finds the new width and not the 800 from the start, so the file with the
    // narrowed permissions also has the new content.
    EXPECT_EQ(NewStore()->ReadInteger(gui, QStringLiteral("Window"), QStringLiteral("Width"), 0), 1024);
}

} // namespace
