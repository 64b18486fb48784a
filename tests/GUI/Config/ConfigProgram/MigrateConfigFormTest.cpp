/*
 * Runs the import of an older configuration root over version folders built in a temporary
 * directory, first through the free functions that find versions, collect files and judge relative
 * paths, then through the dialog. The fixture replaces the dialog's three prompts with lambdas
 * that record their text and answer at once, so no test waits for a user. A test has to write its
 * source tree before it makes the dialog, because the list of older versions is handed over at
 * construction. It then names a source folder, imports, and looks at the target root and the
 * recorded prompts.
 */
#include "GUI/Config/ConfigProgram/MigrateConfigForm.h"

#include "Foundation/FileTools.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

void Put(const QString& iPath, const QByteArray& iText = "x")
{
    // The parent folders come first, so a test can name a nested path in a tree that does not
    // exist yet.
    QDir().mkpath(QFileInfo(iPath).absolutePath());
    WriteFileBytes(iPath, iText);
}

QByteArray Read(const QString& iPath) { return ReadFileBytes(iPath); }

class MigrateConfigTest : public testing::Test
{
protected:
    QString Versions() const { return fVersions.path() + QStringLiteral("/Kestrova"); }
    // The roots end in a slash, so relative names can be appended directly.
    QString Source() const { return Versions() + QStringLiteral("/7.x/"); }
    QString Root() const { return Versions() + QStringLiteral("/8.x/"); }

    // An older root with Windows-style names in its database settings.
    void MakeOlderRoot(const QByteArray& iDatabases)
    {
        Put(Source() + QStringLiteral("config/Kestrova.ini"), "[General]\r\nPlaylistCount=3\r\n");
        Put(Source() + QStringLiteral("config/nested/GUI.ini"));
        Put(Source() + QStringLiteral("standard.kvt"));
        Put(Source() + QStringLiteral("standard2.kvp"));
        Put(Source() + QStringLiteral("standard1.kve"));
        // These two must stay behind: standard3.kvp has a matching name but lies in a subfolder,
        // and notes.txt lies in the root but has no matching name.
        Put(Source() + QStringLiteral("other/standard3.kvp"));
        Put(Source() + QStringLiteral("notes.txt"));
        // Outside config and not a standard file, so it is copied only when the database settings
        // name it.
        Put(Source() + QStringLiteral("sub/db.sqlite"), "database");
        Put(Source() + QStringLiteral("config/database.ini"), iDatabases);
    }

    std::unique_ptr<TMigrateConfigForm> Dialog()
    {
        // The older versions are looked up here, so a source folder made after this call is not in
        // the dialog's list.
        auto form = std::make_unique<TMigrateConfigForm>(nullptr, FindOlderConfigurations(Versions(), Root()), Root());
        form->Confirm = [this](const QString& iText) {
            fQuestions.append(iText);
            return true;
        };
        form->Inform = [this](const QString& iText) { fMessages.append(iText); };
        form->AskCopyError = [this](const QString& iText) {
            fCopyErrors.append(iText);
            // Read when the error occurs, not when the dialog is made, so a test may still change
            // it in between.
            return fCopyAnswer;
        };
        return form;
    }

    QTemporaryDir fVersions;
    QStringList fQuestions;
    QStringList fMessages;
    QStringList fCopyErrors;
    // With abort as the default, an unexpected copy error ends the import, and a test that expects
    // an accepted dialog fails.
    TModalResult fCopyAnswer = mrAbort;
};

TEST_F(MigrateConfigTest, OlderVersionsAreFoldersNamedByAVersionOtherThanTheRoot)
{
    // Numbers are not compared: 8.2 and 9.1beta count although they are not below 8. Backup and
    // x.1 do not begin with a digit, 10 has no dot, and 8.x is the root itself.
    for (const char* name : {"7.x", "8.2", "9.1beta", "8.x", "Backup", "x.1", "10"})
        QDir().mkpath(Versions() + u'/' + QLatin1String(name));
    QStringList names;
    for (const auto& source : FindOlderConfigurations(Versions(), Root()))
        names.append(source.first);
    names.sort();
    EXPECT_EQ(names, (QStringList{"7.x", "8.2", "9.1beta"}));
    // The running version in another letter case and without its delimiter.
    names.clear();
    for (const auto& source : FindOlderConfigurations(Versions(), Versions() + QStringLiteral("/8.X")))
        names.append(source.first);
    EXPECT_FALSE(names.contains(QStringLiteral("8.x")));
}

TEST_F(MigrateConfigTest, ARootWithAConfigurationIsNeverOffered)
{
    QDir().mkpath(Source());
    Put(Root() + QStringLiteral("config/Kestrova.ini"));
    // Would show the dialog (and block) if it were offered.
    EXPECT_FALSE(CheckConfigMigration(Root(), false, Versions()));
    // Now the opposite case: the root has lost its configuration, but there is no older version
    // left to import from.
    QDir(Source()).removeRecursively();
    QFile::remove(Root() + QStringLiteral("config/Kestrova.ini"));
    EXPECT_FALSE(CheckConfigMigration(Root(), false, Versions()));
}

TEST_F(MigrateConfigTest, TheCopyListHoldsConfigurationStandardFilesAndLocalDatabasesOnly)
{
    // Only Database0 is copied. Database1 is an absolute path and Database2 another type, and both
    // are passed over without being reported. Database3 and Database4 climb out of the root:
    // sub/..\..\x enters sub, returns to the root and then goes one above it. Database5 does not
    // exist, so Database6 stands behind a gap and is in neither list.
    MakeOlderRoot("[Database0]\r\nType=KestrovaDBLite\r\nFilename=$DATAFOLDER\\sub\\db.sqlite\r\n"
                  "[Database1]\r\nType=KestrovaDBLite\r\nFilename=/srv/absolute.sqlite\r\n"
                  "[Database2]\r\nType=PostgreSQL\r\nFilename=$DATAFOLDER\\pg.sqlite\r\n"
                  "[Database3]\r\nType=KestrovaDBLite\r\nFilename=$DATAFOLDER\\..\\..\\escape.sqlite\r\n"
                  "[Database4]\r\nType=KestrovaDBLite\r\nFilename=$DATAFOLDER/sub/..\\..\\x\r\n"
                  "[Database6]\r\nType=KestrovaDBLite\r\nFilename=$DATAFOLDER\\after-gap.sqlite\r\n");
    QStringList refused;
    QStringList entries = CollectConfigMigrationFiles(Source(), &refused);
    // The database comes after the configuration and standard files. It is taken off before the
    // sort, which would lose that position.
    EXPECT_EQ(entries.takeLast(), QStringLiteral("sub/db.sqlite"));
    entries.sort();
    // The sort is case-sensitive, so Kestrova.ini comes before database.ini.
    EXPECT_EQ(entries, (QStringList{"config/Kestrova.ini", "config/database.ini", "config/nested/GUI.ini",
                                    "standard.kvt", "standard1.kve", "standard2.kvp"}));
    // Refused names are reported as written in the settings, with their placeholder and mixed
    // separators.
    EXPECT_EQ(refused, (QStringList{"$DATAFOLDER\\..\\..\\escape.sqlite", "$DATAFOLDER/sub/..\\..\\x"}));

    struct TCase
    {
        const char* Entry;
        bool Safe;
    };
    // Both slashes separate parts, on every platform. Two dots count only as a whole part, so a..b
    // is an ordinary name, while a\..\..\x goes down one level and up two. The empty text, "." and
    // the endings "/." and "/" are refused, as they name no file.
    for (const TCase& c : {TCase{"sub/db.sqlite", true}, TCase{"sub\\db.sqlite", true}, TCase{"../x", false},
                           TCase{"a\\..\\..\\x", false}, TCase{"/etc/passwd", false}, TCase{"\\x", false},
                           TCase{"C:\\x", false}, TCase{"", false}, TCase{"a..b/c", true}, TCase{".", false},
                           TCase{"sub/.", false}, TCase{"sub/", false}, TCase{"./x", true}})
        EXPECT_EQ(IsSafeRelativeEntry(QLatin1String(c.Entry)), c.Safe) << c.Entry;
}

TEST_F(MigrateConfigTest, ImportCopiesTheConfigurationAndTheLocalDatabase)
{
    MakeOlderRoot("[Database0]\r\nType=KestrovaDBLite\r\nFilename=$DATAFOLDER\\sub\\db.sqlite\r\n");
    Put(Root() + QStringLiteral("config/Own.ini"), "own");
    const auto dialog = Dialog();
    ASSERT_EQ(dialog->VersionList()->topLevelItemCount(), 1);
    EXPECT_FALSE(dialog->ImportButton()->isEnabled());
    dialog->VersionList()->setCurrentItem(dialog->VersionList()->topLevelItem(0));
    // Picking a version fills in its folder, without the trailing slash that Source() has.
    EXPECT_EQ(dialog->UpgradeFolderEdit()->text(), QDir::cleanPath(Source()));
    ASSERT_TRUE(dialog->ImportButton()->isEnabled());
    dialog->ImportButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(fQuestions.size(), 1);
    EXPECT_TRUE(fQuestions.at(0).contains(QDir::cleanPath(Source())));
    // Compared as bytes, so the line ends have to survive the copy too.
    EXPECT_EQ(Read(Root() + QStringLiteral("config/Kestrova.ini")), "[General]\r\nPlaylistCount=3\r\n");
    EXPECT_EQ(Read(Root() + QStringLiteral("sub/db.sqlite")), "database");
    EXPECT_TRUE(QFileInfo::exists(Root() + QStringLiteral("config/nested/GUI.ini")));
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("other/standard3.kvp")));
    // What the root had stays.
    EXPECT_EQ(Read(Root() + QStringLiteral("config/Own.ini")), "own");
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.at(0).startsWith(QStringLiteral("Configuration imported successfully.\r\r")));
    EXPECT_TRUE(fMessages.at(0).contains(QStringLiteral("sub/db.sqlite")));
}

TEST_F(MigrateConfigTest, AnEmptySourceIsRefusedAndTheDialogStaysOpen)
{
    // The config folder exists but is empty, and readme.txt is no configuration file, so there is
    // nothing to collect.
    QDir().mkpath(Source() + QStringLiteral("config"));
    Put(Source() + QStringLiteral("readme.txt"));
    const auto dialog = Dialog();
    dialog->UpgradeFolderEdit()->setText(Source());
    dialog->ImportClicked();
    EXPECT_EQ(fMessages, QStringList{"Did not find any configuration files in the source folder."});
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(MigrateConfigTest, CopyErrorsAskAbortRetryOrIgnoreAndKeepWhatWasCopied)
{
    // Empty database settings keep sub/db.sqlite out of the copy list, so the only failure is the
    // one arranged below.
    MakeOlderRoot("");
    // A regular file where a target folder has to go: that copy fails.
    Put(Root() + QStringLiteral("config/nested"), "in the way");
    // Deeper, so copied after the failing file.
    const QString later = QStringLiteral("config/other/deep/later.ini");
    Put(Source() + later);
    struct TCase
    {
        TModalResult Answer;
        bool Accepted;
        bool LaterFileCopied;
    };
    // Abort stops before the later file and leaves the dialog unaccepted. Ignore skips just the
    // failing file, copies the rest and accepts.
    for (const TCase& c : {TCase{mrAbort, false, false}, TCase{mrIgnore, true, true}}) {
        // Without this, a copy left by an earlier round would pass for one made in this round.
        QFile::remove(Root() + later);
        fCopyErrors.clear();
        fCopyAnswer = c.Answer;
        const auto dialog = Dialog();
        dialog->UpgradeFolderEdit()->setText(Source());
        dialog->ImportClicked();
        // An assertion that stops the test, because the next check reads the first element.
        ASSERT_EQ(fCopyErrors.size(), 1) << int(c.Answer);
        EXPECT_TRUE(fCopyErrors.at(0).startsWith(QStringLiteral("Error copying ") + Source() +
                                                 QStringLiteral("config/nested/GUI.ini to ")));
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.Accepted);
        // Breadth-first: the top-level configuration went before the failure.
        EXPECT_TRUE(QFileInfo::exists(Root() + QStringLiteral("config/Kestrova.ini")));
        EXPECT_EQ(QFileInfo::exists(Root() + later), c.LaterFileCopied);
    }
    // Retry copies again once the way is clear.
    fCopyErrors.clear();
    const auto dialog = Dialog();
    // Replaces the fixture's handler. It removes the blocking file before it answers, so the
    // second attempt succeeds and the error is recorded once.
    dialog->AskCopyError = [this](const QString& iText) {
        fCopyErrors.append(iText);
        QFile::remove(Root() + QStringLiteral("config/nested"));
        return mrRetry;
    };
    dialog->UpgradeFolderEdit()->setText(Source());
    dialog->ImportClicked();
    EXPECT_EQ(fCopyErrors.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Root() + QStringLiteral("config/nested/GUI.ini")));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

} // namespace
