// "Synchronize Storage" on a real storage folder: the scan's counts and
// preselected rows, an import with a failing file, deleting items of
// missing files, joining a renamed file by hand and through "Compare
// Filenames", the button rules, and a storage that cannot be reached.

#include "DB/Support/TestDBEnvironment.h"
#include "DB/GUI/Window/DBSyncForm.h"

#include "DBWindowTestAccess.h"

#include "Classes/Objects/FactoryIntf.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/FileTools.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so folder, access object and message list start empty. A test
// fills the folder and fAccess first, then calls Open(), and checks both the rows of the form and
// what fAccess recorded.
class DBSyncFormTest : public ::testing::Test
{
protected:
    DBSyncFormTest()
    {
        RegisterDatabaseEnumerationTables();
        fEnvironment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("mp3"));
        // The import settings make their encoder settings, as the audio
        // module provides them in the program.
        fEnvironment.Instance().GetFactory()->RegisterClass(
            IFileEncoderSettings::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
        fAccess = MakeInstanceObject<TWindowTestAccess>(&fEnvironment.Instance());
        // The trailing slash matters: relative names are appended directly, so "b1.mp3" becomes
        // ".../storage/b1.mp3".
        fRoot = fFolder.path() + QStringLiteral("/storage/");
        QDir().mkpath(fRoot);
        // The ID "1" has to match the one Open() passes to the form.
        fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, fRoot, {}, {}}};
    }

    // Creates the parent folders first, because writing a file does not create them:
    // "Sub/new2.mp3" needs storage/Sub. Call it before Open(), which runs the scan.
    void Touch(const QString& iRelative)
    {
        QDir().mkpath(QFileInfo(fRoot + iRelative).path());
        WriteFileBytes(fRoot + iRelative, QByteArray("x"));
    }
    // Returns a form that has already scanned, so files, fAccess->Files and fAccess->Storages must
    // be set up beforehand.
    std::unique_ptr<TDBSyncForm> Open()
    {
        auto form = std::make_unique<TDBSyncForm>(nullptr, &fEnvironment.Instance(), nullptr, fAccess.Get(),
                                                  QStringLiteral("1"));
        // The unique_ptr owns the form. If closing deleted it as well, it would be destroyed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Messages are collected instead of shown, in the order they arrive. The lambda captures
        // the fixture, so the form must not outlive it; the tests keep it in a local variable.
        form->ShowMessage = [this](const QString& iText) { fMessages << iText; };
        form->AskYesNo = [](const QString&) { return true; };
        form->Scan();
        return form;
    }
    // Returns the texts in row order, so a comparison also checks the sorting, not just the
    // content.
    static QStringList Rows(const QListWidget* iList)
    {
        QStringList rows;
        for (int row = 0; row < iList->count(); ++row)
            rows << iList->item(row)->text();
        return rows;
    }
    // The ID must be the one used in fAccess->Files. The filename here is the full path with
    // forward slashes, whereas Files holds it relative to the storage and with backslashes.
    TRef<IPlaylistItem> FileItem(const QString& iID, const QString& iFilename)
    {
        const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("File"));
        item->AsFile()->SetFilename(iFilename);
        item->SetDatabaseID(iID);
        fAccess->Items.insert(iID, item);
        return item;
    }

    // Declared first and therefore destroyed last, since fAccess is created with a pointer to its
    // instance.
    TItemTestEnvironment fEnvironment;
    QTemporaryDir fFolder;
    QString fRoot;
    TRef<TWindowTestAccess> fAccess;
    QStringList fMessages;
};

} // namespace

TEST_F(DBSyncFormTest, TheScanListsNewAndMissingFilesAllSelected)
{
    Touch(QStringLiteral("new1.mp3"));
    Touch(QStringLiteral("Sub/new2.mp3"));
    Touch(QStringLiteral("known.mp3"));
    // known.mp3 is on disk and in this list, so it appears on neither side. The other two files on
    // disk are new, and gone.mp3 is missing.
    fAccess->Files = {{QStringLiteral("11"), QStringLiteral("known.mp3")},
                      {QStringLiteral("12"), QStringLiteral("gone.mp3")}};
    const auto form = Open();
    EXPECT_EQ(Rows(form->NewFiles()), (QStringList{"new1.mp3", "Sub\\new2.mp3"}));
    EXPECT_EQ(Rows(form->MissingFiles()), QStringList{"gone.mp3 (12)"});
    EXPECT_EQ(form->NewFiles()->selectedItems().size(), 2);
    EXPECT_EQ(form->MissingFiles()->selectedItems().size(), 1);
    EXPECT_EQ(form->StatusText()->text(), QStringLiteral("Scan complete, 2 files are new, 1 are missing."));
    EXPECT_EQ(form->PreferencesSection(), QStringLiteral("DBSync DB1 1"));
    // Button rules: join wants exactly one row on each side.
    EXPECT_TRUE(form->ImportButton()->isEnabled());
    EXPECT_TRUE(form->DeleteButton()->isEnabled());
    EXPECT_TRUE(form->AutoRepairButton()->isEnabled());
    EXPECT_FALSE(form->JoinButton()->isEnabled()) << "two new files selected";
    // Leaves one new and one missing row selected, the one-to-one case that joining needs.
    form->NewFiles()->item(1)->setSelected(false);
    EXPECT_TRUE(form->JoinButton()->isEnabled());
    // One new row is still selected, so this shows that deleting and auto repair depend on the
    // missing side.
    form->MissingFiles()->clearSelection();
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    EXPECT_FALSE(form->AutoRepairButton()->isEnabled());
}

TEST_F(DBSyncFormTest, AStorageWithoutChangesAndAnUnreachableOne)
{
    {
        const auto form = Open();
        EXPECT_EQ(form->StatusText()->text(), QStringLiteral("Scan complete, 0 files are new, 0 are missing."));
        EXPECT_EQ(form->NewFiles()->count() + form->MissingFiles()->count(), 0);
    }
    // Unmounted: its items are not offered for deletion.
    fAccess->Files = {{QStringLiteral("11"), QStringLiteral("a.mp3")}};
    // This folder is never created. Without the reachability check, a.mp3 would count as missing
    // and be preselected for deletion.
    fAccess->Storages[0].Location = fFolder.path() + QStringLiteral("/unmounted/");
    const auto form = Open();
    EXPECT_TRUE(form->StatusText()->text().endsWith(QStringLiteral(" is not reachable.")))
        << form->StatusText()->text().toStdString();
    EXPECT_EQ(form->MissingFiles()->count(), 0);
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
}

TEST_F(DBSyncFormTest, AnImportKeepsFailingRowsWithTheirMessage)
{
    Touch(QStringLiteral("good.mp3"));
    Touch(QStringLiteral("bad.mp3"));
    Touch(QStringLiteral("more.mp3"));
    const auto form = Open();
    form->ImportSelected();
    EXPECT_EQ(Rows(form->NewFiles()), QStringList{"bad.mp3"});
    EXPECT_EQ(fAccess->Added.size(), 2);
    // An ASSERT, because the next lines index both messages.
    ASSERT_EQ(fMessages.size(), 2);
    // Only the start is compared, as the seconds vary from run to run. The expected text still
    // requires an import of under a minute.
    EXPECT_TRUE(fMessages[0].startsWith(QStringLiteral("2 files imported (1 errors) in 00:00:"))) << fMessages[0].toStdString();
    EXPECT_EQ(fMessages[1], QStringLiteral("1 errors were found during import. Double-click a file which caused errors "
                                           "to see the error message."));
    EXPECT_FALSE(form->NewFiles()->item(0)->icon().isNull()) << "error icon";
}

TEST_F(DBSyncFormTest, DeleteJoinAndAutoRepair)
{
    Touch(QStringLiteral("Renamed.mp3"));
    Touch(QStringLiteral("b1.mp3"));
    Touch(QStringLiteral("b2.mp3"));
    fAccess->Files = {{QStringLiteral("11"), QStringLiteral("Old\\renamed.mp3")},
                      {QStringLiteral("12"), QStringLiteral("b3.mp3")},
                      {QStringLiteral("13"), QStringLiteral("lost.mp3")}};
    // Only 11 and 12 get items, as their filenames are updated later; 13 is just deleted.
    FileItem(QStringLiteral("11"), fRoot + QStringLiteral("Old/renamed.mp3"));
    FileItem(QStringLiteral("12"), fRoot + QStringLiteral("b3.mp3"));
    const auto form = Open();

    // Delete only the lost one.
    form->MissingFiles()->clearSelection();
    // The row text includes the ID in parentheses. first() needs a match, so the text must be
    // exact.
    form->MissingFiles()->findItems(QStringLiteral("lost.mp3 (13)"), Qt::MatchExactly).first()->setSelected(true);
    form->DeleteSelectedMissing();
    EXPECT_EQ(fAccess->Deleted, QStringList{"13"});
    // The order ignores case: by plain character codes "Old" would come before "b3".
    EXPECT_EQ(Rows(form->MissingFiles()), (QStringList{"b3.mp3 (12)", "Old\\renamed.mp3 (11)"}));

    // Limit 0 pairs Renamed.mp3 with Old\renamed.mp3; limit 1 also b1 with b3, b2 stays.
    int limit = 1;
    // Takes the place of the user in the compare dialog: it sets the limit, and returning true
    // accepts the result.
    form->RunCompare = [&limit](TFuzzyCompareFilenamesForm& iForm) {
        iForm.SetAccuracy(limit);
        return true;
    };
    form->AutoRepair();
    // b1 and b2 both differ from b3 by one character, and b1 gets the match. The updates follow
    // the order of the missing rows, so 12 comes before 11.
    EXPECT_EQ(fAccess->Updated, (QStringList{"12=" + fRoot + "b1.mp3", "11=" + fRoot + "Renamed.mp3"}));
    EXPECT_EQ(Rows(form->NewFiles()), QStringList{"b2.mp3"});
    EXPECT_TRUE(Rows(form->MissingFiles()).isEmpty());
}

TEST_F(DBSyncFormTest, JoinTakesTheNewNameIntoTheItem)
{
    Touch(QStringLiteral("Sub/moved.mp3"));
    fAccess->Files = {{QStringLiteral("21"), QStringLiteral("moved.mp3")}};
    FileItem(QStringLiteral("21"), fRoot + QStringLiteral("moved.mp3"));
    const auto form = Open();
    // With a single row on each side, the preselection after the scan is enough to enable joining.
    ASSERT_TRUE(form->JoinButton()->isEnabled());
    form->JoinSelected();
    // The item receives the full path with forward slashes, not the backslash form that the lists
    // display.
    EXPECT_EQ(fAccess->Updated, QStringList{"21=" + fRoot + "Sub/moved.mp3"});
    EXPECT_EQ(form->NewFiles()->count() + form->MissingFiles()->count(), 0);
}
