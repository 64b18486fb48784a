/*
 * Checks the backup and restore page and the archive functions behind it against a small
 * configuration tree. The page tests replace the page's file choices, question and messages with
 * prepared answers, click its real buttons and then look at the files and at what was recorded.
 * Other tests call RestoreConfigBackup and SafeRestorePath directly with entries that must be
 * refused. Python's zipfile makes the archives to restore and reads the ones written, so the code
 * under test is not judged by its own reader or writer.
 */
#include "../ConfigPagesTestSupport.h"

#include "Foundation/FileTools.h"
#include "GUI/Config/Pages/Options/BackupRestoreConfigPage.h"
#include "GUI/Config/Pages/Options/ConfigBackup.h"
#include "GUI/Config/Pages/Options/UpdatePages.h"
#include "Support/SmallTmpfs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class BackupRestorePageTest : public ConfigPagesTest
{
protected:
    // Four of these files belong in a backup: the two directly in the config folder and the two
    // standard files in the root. The other two are decoys, a root file without the "standard"
    // name and a file in a subfolder. The entry counts in the tests build on this set.
    void SetUp() override
    {
        ConfigPagesTest::SetUp();
        WriteFileBytes(ConfigFolder() + QStringLiteral("GUI.ini"), "[General]\nClockFormat=tt\n");
        WriteFileBytes(ConfigFolder() + QStringLiteral("StandardAttributes.xml"), "<Attributes/>\n");
        WriteFileBytes(Root() + QStringLiteral("standardHour.kvt"), "template");
        WriteFileBytes(Root() + QStringLiteral("standardEvents.kve"), "events");
        WriteFileBytes(Root() + QStringLiteral("other.kvt"), "not in the backup");
        QDir(ConfigFolder()).mkpath(QStringLiteral("sub"));
        WriteFileBytes(ConfigFolder() + QStringLiteral("sub/deep.ini"), "not in the backup");
    }
    QString Root() const { return fTest.RootFolder(); }

    // A page whose dialogs answer as the test says.
    struct TAnswers
    {
        // Left empty, a backup goes to the name the page proposes, which lets a test check that
        // name.
        QString File;
        bool Yes = true;
        // The three lists and the close counter grow over all clicks of a test, so expected sizes
        // are totals and not counts per click.
        QStringList Questions;
        QStringList Errors;
        QStringList Messages;
        int Closes = 0;
    };
    // The callbacks refer to ioAnswers instead of copying it, so a test can change Yes or File
    // between two clicks. Without a valid iNow the page keeps its own clock.
    void Answer(TBackupRestoreConfigPageForm& ioPage, TAnswers& ioAnswers, const QDateTime& iNow = {})
    {
        ioPage.SelectBackupFile = [&ioAnswers](const QString& iProposed) {
            return ioAnswers.File.isEmpty() ? iProposed : ioAnswers.File;
        };
        ioPage.SelectRestoreFile = [&ioAnswers] { return ioAnswers.File; };
        ioPage.Confirm = [&ioAnswers](const QString& iText, bool iYesIsDefault) {
            // Holds for each question in these tests: the default button must be No, so that a
            // stray Enter overwrites nothing.
            EXPECT_FALSE(iYesIsDefault);
            ioAnswers.Questions.append(iText);
            return ioAnswers.Yes;
        };
        ioPage.ShowError = [&ioAnswers](const QString& iText) { ioAnswers.Errors.append(iText); };
        ioPage.ShowInformation = [&ioAnswers](const QString& iText) { ioAnswers.Messages.append(iText); };
        ioPage.SetOnRequestClose([&ioAnswers](TBaseConfigPageForm*) { ++ioAnswers.Closes; });
        if (iNow.isValid())
            ioPage.Now = [iNow] { return iNow; };
    }
    // The names Python's zipfile reads from an archive, one per line.
    static QStringList ZipNames(const QString& iArchive)
    {
        // testzip() returns None when the entries' checksums match; otherwise the assert ends the
        // script with a nonzero code. Each output line is the name and the compression method, so
        // "config/GUI.ini 8" is a deflated entry.
        const TProcessResult result = RunPython(
            QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                           "for i in z.infolist():\n    print(i.filename, i.compress_type)\n"),
            {iArchive}, 60000);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        return QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
    }
    // An archive made by Python's zipfile: entries (name, text), with
    // iLink the name of a symbolic link entry to "/etc/passwd".
    static void MakeZip(const QString& iArchive, const QStringList& iEntries, const QString& iLink = {})
    {
        // argv[2] is the link name and is passed even when empty, so the entries start at argv[3].
        // They are taken in pairs, and a name without a text would be dropped silently. For the
        // link, create_system 3 marks a Unix entry, whose file mode sits in the upper 16 bits of
        // external_attr; the entry's content is the link's target.
        const TProcessResult result = RunPython(
            QStringLiteral("import sys, zipfile, stat\n"
                           "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                           "args = sys.argv[3:]\n"
                           "for name, text in zip(args[0::2], args[1::2]):\n"
                           "    z.writestr(name, text)\n"
                           "if sys.argv[2]:\n"
                           "    info = zipfile.ZipInfo(sys.argv[2])\n"
                           "    info.create_system = 3\n"
                           "    info.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                           "    z.writestr(info, '/etc/passwd')\n"
                           "z.close()\n"),
            QStringList{iArchive, iLink} + iEntries, 60000);
        // On failure this leaves only the helper, not the test that called it.
        ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    }
};

TEST_F(BackupRestorePageTest, TheArchiveHoldsTheConfigFolderAndTheStandardFilesWithSlashes)
{
    // Single-digit parts show the zero padding: 7 March 2026, 9:05:04 becomes 20260307090504 in
    // the archive's name.
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 4));
    TBackupRestoreConfigPageForm page(nullptr, &Instance());
    TAnswers answers;
    Answer(page, answers, now);
    page.BackupButton()->click();
    const QString archive = Root() + QStringLiteral("config-20260307090504.zip");
    ASSERT_TRUE(QFileInfo::exists(archive)) << answers.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(answers.Questions.isEmpty());
    const QStringList names = ZipNames(archive);
    EXPECT_TRUE(names.contains(QStringLiteral("config/GUI.ini 8"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("config/StandardAttributes.xml 8")));
    EXPECT_TRUE(names.contains(QStringLiteral("standardHour.kvt 8")));
    EXPECT_TRUE(names.contains(QStringLiteral("standardEvents.kve 8")));
    // The config folder may hold more files than SetUp wrote, so they are counted. GUI.ini and
    // StandardAttributes.xml are both among the 4 names above and in that count, hence the minus
    // 2: with only those two files there, 4 + 2 - 2 = 4.
    EXPECT_EQ(names.size(), 4 + QDir(ConfigFolder()).entryList(QDir::Files).size() - 2);
    for (const QString& name : names)
        EXPECT_FALSE(name.contains(u'\\') || name.contains(QLatin1String("other")) || name.contains(QLatin1String("sub")))
            << name.toStdString();
    // unzip, as another tool reads it.
    const TProcessResult listing = RunExternal(QStringLiteral("unzip"), {QStringLiteral("-l"), archive}, {}, 60000);
    ASSERT_EQ(listing.ExitCode, 0) << listing.Errors.toStdString();
    EXPECT_TRUE(listing.Output.contains("config/GUI.ini"));
    EXPECT_TRUE(listing.Output.contains("standardHour.kvt"));

    // A second backup in the same second proposes the same name and
    // overwrites only after the question.
    WriteFileBytes(Root() + QStringLiteral("standardNew.kvt"), "new");
    // standardNew.kvt tells the two archives apart: after a No it must be missing from the
    // archive, after a Yes it must be in it.
    answers.Yes = false;
    page.BackupButton()->click();
    ASSERT_EQ(answers.Questions.size(), 1);
    EXPECT_FALSE(ZipNames(archive).contains(QStringLiteral("standardNew.kvt 8")));
    answers.Yes = true;
    page.BackupButton()->click();
    // One question for the refused backup and one for the accepted one; the very first click asked
    // nothing, as no archive existed then.
    EXPECT_EQ(answers.Questions.size(), 2);
    EXPECT_TRUE(ZipNames(archive).contains(QStringLiteral("standardNew.kvt 8")));
    EXPECT_TRUE(answers.Errors.isEmpty());
}

TEST_F(BackupRestorePageTest, AFailedWriteLeavesTheEarlierArchiveWhole)
{
    // The full disk is a real small file system; where it cannot be mounted the test is skipped,
    // not failed.
    TSmallTmpfs disk(256);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason();
    const QString archive = disk.FilePath(QStringLiteral("backup.zip"));
    WriteConfigBackup(Root(), archive);
    const QByteArray before = ReadFileBytes(archive);
    // Added after the first archive, so a new backup would differ from the old one and a replaced
    // file would show.
    WriteFileBytes(Root() + QStringLiteral("standardNew.kvt"), "new");
    // The next byte written on that disk fails.
    disk.Fill();
    TBackupRestoreConfigPageForm page(nullptr, &Instance());
    TAnswers answers;
    answers.File = archive;
    Answer(page, answers);
    page.BackupButton()->click();
    EXPECT_EQ(answers.Questions.size(), 1);
    ASSERT_EQ(answers.Errors.size(), 1);
    // Byte for byte the same, so the existing archive must not be truncated or overwritten before
    // its replacement is complete.
    EXPECT_EQ(ReadFileBytes(archive), before);
    // The two standard files of SetUp plus the files in the config folder; standardNew.kvt is not
    // counted, as it came after this archive.
    EXPECT_EQ(ZipNames(archive).size(), 2 + QDir(ConfigFolder()).entryList(QDir::Files).size());
}

TEST_F(BackupRestorePageTest, ARestoreReplacesItsEntriesKeepsTheRestAndClosesTheDialog)
{
    QTemporaryDir other;
    const QString archive = other.filePath(QStringLiteral("restore.zip"));
    // The first name uses a backslash, which must be taken as a folder separator, and the last
    // needs a subfolder that does not exist yet.
    MakeZip(archive, {QStringLiteral("config\\GUI.ini"), QStringLiteral("[General]\nClockFormat=restored\n"),
                      QStringLiteral("standardHour.kvt"), QStringLiteral("restored template"),
                      QStringLiteral("config/new/fresh.ini"), QStringLiteral("fresh")});
    TBackupRestoreConfigPageForm page(nullptr, &Instance());
    TAnswers answers;
    answers.File = archive;
    answers.Yes = false;
    Answer(page, answers);
    page.RestoreButton()->click();
    ASSERT_EQ(answers.Questions.size(), 1);
    EXPECT_TRUE(answers.Questions[0].contains(QLatin1String("restore.zip")));
    // After a No nothing is written, and the dialog stays open.
    EXPECT_EQ(ReadFileBytes(ConfigFolder() + QStringLiteral("GUI.ini")), "[General]\nClockFormat=tt\n");
    EXPECT_EQ(answers.Closes, 0);

    answers.Yes = true;
    page.RestoreButton()->click();
    EXPECT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadFileBytes(ConfigFolder() + QStringLiteral("GUI.ini")), "[General]\nClockFormat=restored\n");
    EXPECT_EQ(ReadFileBytes(Root() + QStringLiteral("standardHour.kvt")), "restored template");
    EXPECT_EQ(ReadFileBytes(ConfigFolder() + QStringLiteral("new/fresh.ini")), "fresh");
    // This file and standardEvents.kve are not in the archive: a restore overwrites what it brings
    // and deletes nothing else.
    EXPECT_EQ(ReadFileBytes(ConfigFolder() + QStringLiteral("StandardAttributes.xml")), "<Attributes/>\n");
    EXPECT_EQ(ReadFileBytes(Root() + QStringLiteral("standardEvents.kve")), "events");
    EXPECT_EQ(answers.Messages, QStringList{ConfigImportedText()});
    EXPECT_EQ(answers.Closes, 1);
}

TEST_F(BackupRestorePageTest, EntriesLeadingOutsideTheRootOrLinksAreNotWritten)
{
    QTemporaryDir outside;
    // The root lies one level inside the temporary folder, so an escaping entry would land where
    // the listing below sees it: "config/../../y" taken from the root ends up beside "root" as
    // "y".
    const QString root = outside.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/config"));
    const QString archive = outside.filePath(QStringLiteral("hostile.zip"));
    const QString absolute = outside.filePath(QStringLiteral("absolute.txt"));
    MakeZip(archive,
            {QStringLiteral("../x"), QStringLiteral("up"), QStringLiteral("config/../../y"), QStringLiteral("up"),
             QStringLiteral("..\\z"), QStringLiteral("up"), absolute, QStringLiteral("absolute"),
             QStringLiteral("config/good.ini"), QStringLiteral("good")},
            QStringLiteral("config/link.ini"));
    const TConfigRestoreResult result = RestoreConfigBackup(root, archive);
    EXPECT_EQ(result.Written, QStringList{QStringLiteral("config/good.ini")});
    // The three names with "..", the absolute path and the link make five. The good entry comes
    // after the four bad paths, so a refusal does not stop the rest from being restored.
    EXPECT_EQ(result.Refused.size(), 5) << result.Refused.join(u'|').toStdString();
    QStringList found;
    // QDir::System also lists broken links, which QDir otherwise leaves out.
    for (const QString& name : QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        found.append(name);
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("hostile.zip"), QStringLiteral("root")}));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("config")});
    EXPECT_EQ(QDir(root + QStringLiteral("/config")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("good.ini")});
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/config/link.ini")).isSymLink());
}

TEST_F(BackupRestorePageTest, ArchivesOverTheCapsAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir outside;
    const QString many = outside.filePath(QStringLiteral("many.zip"));
    const TProcessResult made = RunPython(
        QStringLiteral("import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                       "for i in range(int(sys.argv[2])):\n"
                       "    z.writestr('config/f%d.ini' % i, '')\n"
                       "z.close()\n"
                       "z = zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_DEFLATED)\n"
                       "z.writestr('config/a.ini', 'a')\n"
                       "with z.open('config/huge.bin', 'w', force_zip64=True) as f:\n"
                       "    block = bytes(1 << 20)\n"
                       "    for _ in range(int(sys.argv[4])):\n"
                       "        f.write(block)\n"
                       "z.close()\n"),
        {many, QString::number(cMaxRestoreEntries + 1), outside.filePath(QStringLiteral("huge.zip")),
         QString::number(cMaxRestoreBytes / (1 << 20) + 1)},
        120000);
    // Each archive breaks one cap by the smallest step. The first has one entry too many, all of
    // them empty. The second has whole blocks of 1 << 20 bytes, one more than fit: a cap of 10
    // blocks would give 11. Its zeros deflate to very little, so the size of the archive file does
    // not betray the size of its content.
    ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
    for (const char* name : {"many.zip", "huge.zip"}) {
        SCOPED_TRACE(name);
        const QString root = outside.filePath(QStringLiteral("root"));
        EXPECT_THROW(RestoreConfigBackup(root, outside.filePath(QLatin1String(name))), EConfigBackupError);
        // The huge archive begins with the harmless config/a.ini. A restore that checked while
        // writing would have created it, and the folder, before reaching the cap. As neither run
        // may write anything, both can share one root.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/config")));
    }
}

TEST_F(BackupRestorePageTest, EntryNamesMapToRootRelativePaths)
{
    const struct
    {
        // A C string ends at its first NUL, so a name containing one cannot be a row here and is
        // checked after the loop.
        const char* Name;
        // Empty means the name is refused. That covers paths that climb out or start at a root or
        // drive, and also empty or "." parts: "config/", "config//x", "./x". The "\b" in the last
        // row is a backspace, a control character, not a backslash and a letter.
        const char* Path;
    } rows[] = {{"config\\GUI.ini", "config/GUI.ini"}, {"config/GUI.ini", "config/GUI.ini"},
                {"standard.kvt", "standard.kvt"},      {"../x", ""},
                {"a/../../x", ""},                     {"/etc/passwd", ""},
                {"\\etc\\passwd", ""},                 {"C:\\x", ""},
                {"c:x", ""},                           {"config/", ""},
                {"config//x", ""},                     {"./x", ""},
                {"", ""},                              {"config/x\b", ""}};
    for (const auto& row : rows)
        EXPECT_EQ(SafeRestorePath(QString::fromLatin1(row.Name)), QString::fromLatin1(row.Path)) << row.Name;
    // A NUL would cut the name short of what was checked.
    EXPECT_EQ(SafeRestorePath(QStringLiteral("config/..") + QChar(0) + QStringLiteral("x")), QString());
}

} // namespace
