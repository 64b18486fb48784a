// Interactive import: the dialog's files, folder and storage check, a run
// where one file fails and the others go in, the user's abort that ends the
// run, the replace mode and cancelling.

#include "DB/Support/TestDBEnvironment.h"
#include "DB/GUI/Window/DBImportFilesForm.h"

#include "DBWindowTestAccess.h"

#include "Classes/Objects/FactoryIntf.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/FileTools.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what the run reports per file.
class TRecordingProgress final : public TDummyProgressIndicator
{
public:
    // The log is kept by reference, so the list must outlive each indicator. The title stays empty
    // for the run's own indicator and holds the file name for one made per file.
    explicit TRecordingProgress(QStringList& ioLog, QString iTitle = {})
        : fLog(ioLog)
        , fTitle(std::move(iTitle))
    {
    }
    // A child writes to its parent's list, so lines of the run and of its files end up in one
    // sequence, in the order they happened.
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool, TAutoClose) override
    {
        fLog << QStringLiteral("file ") + iTitle;
        return MakeRef<TRecordingProgress>(fLog, iTitle);
    }
    // Puts the indicator's title first, so an error on bad.mp3 reads "bad.mp3: ..." and can be
    // traced to its file.
    void SetError(const QString& iValue) override { fLog << fTitle + QStringLiteral(": ") + iValue; }

private:
    QStringList& fLog;
    const QString fTitle;
};

// Runs the interactive import against an access double and a temporary folder. A test sets
// fHooks.RunDialog to answer the dialog, calls Run, then reads the outcome from its task list,
// from fAccess->Uploads and from fProgress.
class DBImportFilesFormTest : public ::testing::Test
{
protected:
    DBImportFilesFormTest()
    {
        RegisterDatabaseEnumerationTables();
        fEnvironment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("mp3"));
        // The import settings make their encoder settings, as the audio
        // module provides them in the program.
        fEnvironment.Instance().GetFactory()->RegisterClass(
            IFileEncoderSettings::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
        fAccess = MakeInstanceObject<TWindowTestAccess>(&fEnvironment.Instance());
        fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, fFolder.path() + "/s/", {}, {}}};
        // Folder 4 is the one Run imports into, so the dialog has to show "Music"; folder 5 is
        // there to be switched to.
        fAccess->Folders = {TDBFolderInfo{QStringLiteral("4"), QStringLiteral("root"), QStringLiteral("Music"), false, 0},
                            TDBFolderInfo{QStringLiteral("5"), QStringLiteral("root"), QStringLiteral("Talk"), false, 0}};
        // Names the storage with ID 1 listed above as the import destination. A test that clears
        // this map has no destination storage.
        fAccess->Global = {{QStringLiteral("ImportStorage"), QStringLiteral("1")}};
        // The hook writes its "window" line before the run has an indicator to report to, which is
        // why that line comes first in fProgress.
        fHooks.CreateProgress = [this](QWidget*, const QString& iTitle) -> TRef<IProgressIndicator> {
            fProgress << QStringLiteral("window ") + iTitle;
            return MakeRef<TRecordingProgress>(fProgress);
        };
    }
    // Each file holds the same five bytes, so only the name can make one fail or abort.
    QString File(const QString& iName)
    {
        const QString path = fFolder.path() + u'/' + iName;
        WriteFileBytes(path, QByteArray("audio"));
        return path;
    }
    // The tasks are changed in place: WasImported and ResultItem are read from them afterwards.
    // The result is false when the dialog is cancelled or no file went in; an abort or a missing
    // storage leaves as an exception.
    bool Run(TDBImportFileTaskList& ioTasks, bool iReplace = false)
    {
        return ImportFilesInteractive(nullptr, &fEnvironment.Instance(), nullptr, QStringLiteral("4"), iReplace, ioTasks,
                                      QStringLiteral("1"), fAccess.Get(), fHooks);
    }

    // Declared first and so destroyed last: fAccess is made from this environment's instance and
    // is released before it.
    TItemTestEnvironment fEnvironment;
    QTemporaryDir fFolder;
    TRef<TWindowTestAccess> fAccess;
    TImportFilesInteractiveHooks fHooks;
    QStringList fProgress;
};

} // namespace

TEST_F(DBImportFilesFormTest, TheTaskListNamesFilesAndTakesOnlyFileItems)
{
    TDBImportFileTaskList tasks;
    // These paths need not exist, because adding a file only records it.
    tasks.AddFiles({"/music/a.mp3", "/music/sub/b.mp3"});
    const TRef<IPlaylistItem> file = fEnvironment.Create(QStringLiteral("File"));
    file->AsFile()->SetFilename(QStringLiteral("/vt/track.wav"));
    // The item's own filename becomes the task's LocalFilename, and the second argument its
    // ReplaceID.
    tasks.AddItem(file.Get(), QStringLiteral("9"));
    EXPECT_EQ(tasks.ToStrings(), (QStringList{"a.mp3", "b.mp3", "track.wav"}));
    EXPECT_EQ(tasks[2].ReplaceID, QStringLiteral("9"));
    EXPECT_EQ(tasks[2].LocalFilename, QStringLiteral("/vt/track.wav"));
    EXPECT_THROW(tasks.AddItem(fEnvironment.Create(QStringLiteral("Dummy")).Get(), {}), EAssertionFailed);
}

TEST_F(DBImportFilesFormTest, AFailingFileDoesNotStopTheRun)
{
    TDBImportFileTaskList tasks;
    tasks.AddFiles({File("one.mp3"), File("bad.mp3"), File("three.mp3")});
    QStringList shown;
    // Stands in for the modal dialog; returning true means the user chose to import. The later
    // check for three entries in shown also proves that this hook ran.
    fHooks.RunDialog = [&shown](TDBImportFilesForm& iForm) {
        for (int row = 0; row < iForm.Files()->count(); ++row)
            shown << iForm.Files()->item(row)->text();
        EXPECT_EQ(iForm.FolderName()->text(), QStringLiteral("Music"));
        EXPECT_TRUE(iForm.FolderSelectButton()->isEnabled());
        return true;
    };
    EXPECT_TRUE(Run(tasks));
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("/one.mp3"))) << "full paths in the list";
    EXPECT_TRUE(tasks[0].WasImported);
    EXPECT_FALSE(tasks[1].WasImported);
    EXPECT_TRUE(tasks[2].WasImported);
    EXPECT_EQ(tasks[2].ResultItem->GetDatabaseID(), QStringLiteral("502"));
    EXPECT_EQ(fAccess->Uploads.size(), 2);
    // An upload entry ends with the folder ID and the replaced ID. Here that is folder 4 and
    // nothing to replace, hence the trailing bar.
    EXPECT_TRUE(fAccess->Uploads[0].endsWith(QStringLiteral("|4|"))) << fAccess->Uploads[0].toStdString();
    EXPECT_EQ(fProgress.first(), QStringLiteral("window Import Files"));
    EXPECT_TRUE(fProgress.contains(QStringLiteral("file bad.mp3")));
    EXPECT_TRUE(std::any_of(fProgress.cbegin(), fProgress.cend(),
                            [](const QString& iLine) { return iLine.startsWith(QStringLiteral("bad.mp3: upload refused")); }))
        << fProgress.join(u'\n').toStdString();

    // One upload is refused and the other file does not exist. With no success at all the run
    // reports false, though the dialog was accepted.
    TDBImportFileTaskList failing;
    failing.AddFiles({File("bad1.mp3"), fFolder.path() + QStringLiteral("/missing.mp3")});
    EXPECT_FALSE(Run(failing)) << "nothing imported";
}

TEST_F(DBImportFilesFormTest, AnAbortEndsTheRunAndReachesTheCaller)
{
    TDBImportFileTaskList tasks;
    tasks.AddFiles({File("one.mp3"), File("abort.mp3"), File("three.mp3")});
    fHooks.RunDialog = [](TDBImportFilesForm&) { return true; };
    // A refused upload is only logged, but EAbort leaves the run at once: the first file keeps its
    // imported mark and the third is not tried.
    EXPECT_THROW(Run(tasks), EAbort);
    EXPECT_TRUE(tasks[0].WasImported);
    EXPECT_FALSE(tasks[2].WasImported);
    EXPECT_EQ(fAccess->Uploads.size(), 1);
}

TEST_F(DBImportFilesFormTest, CancelNoStorageAndReplaceMode)
{
    TDBImportFileTaskList tasks;
    tasks.AddFiles({File("one.mp3")});
    fHooks.RunDialog = [](TDBImportFilesForm&) { return false; };
    EXPECT_FALSE(Run(tasks));
    EXPECT_FALSE(tasks[0].WasImported);
    EXPECT_TRUE(fAccess->Uploads.isEmpty());

    // Without a destination storage "Import" refuses to close, and the run refuses too.
    fAccess->Global.clear();
    QStringList messages;
    // Catches the form's message in a list instead of a message box, and calls TryImport as the
    // button would.
    fHooks.RunDialog = [&messages](TDBImportFilesForm& iForm) {
        iForm.ShowMessage = [&messages](const QString& iText) { messages << iText; };
        iForm.TryImport();
        EXPECT_NE(iForm.result(), int(QDialog::Accepted));
        // Returning true although the form did not accept takes the run past the dialog, to its
        // own storage check.
        return true;
    };
    try {
        Run(tasks);
        ADD_FAILURE() << "imported without a storage";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error: Destination storage not specified"));
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Please select the destination storage from the Advanced Settings.")));

    // Replace mode: the folder is fixed and the replaced ID goes with the file.
    fAccess->Global = {{QStringLiteral("ImportStorage"), QStringLiteral("1")}};
    TDBImportFileTaskList replace;
    replace.AddFile(File("new.mp3"), QStringLiteral("77"));
    fHooks.RunDialog = [](TDBImportFilesForm& iForm) {
        EXPECT_FALSE(iForm.FolderSelectButton()->isEnabled());
        return true;
    };
    EXPECT_TRUE(Run(replace, true));
    // The cancelled and the refused run uploaded nothing, so the single entry belongs to the
    // replacement.
    ASSERT_EQ(fAccess->Uploads.size(), 1);
    EXPECT_TRUE(fAccess->Uploads[0].endsWith(QStringLiteral("|4|77"))) << fAccess->Uploads[0].toStdString();
}

TEST_F(DBImportFilesFormTest, AnotherFolderReloadsTheImportSettings)
{
    // Folder 5 overrides the global settings with storage 2. That storage is not in the fixture's
    // list, which is enough here since only the ID is compared.
    fAccess->Configs.insert(QStringLiteral("/folders/5/config"),
                            {{QStringLiteral("ImportSettingsOverride"), QStringLiteral("on")},
                             {QStringLiteral("ImportStorage"), QStringLiteral("2")}});
    const TRef<TDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(&fEnvironment.Instance());
    settings->LoadForFolder(fAccess.Get(), QStringLiteral("1"), QStringLiteral("4"));
    TDBImportFileTaskList tasks;
    TDBImportFilesForm form(nullptr, QStringLiteral("4"), false, settings.Get(), tasks, QStringLiteral("1"),
                            fAccess.Get(), nullptr, &fEnvironment.Instance());
    EXPECT_EQ(settings->GetStorage(), QStringLiteral("1"));
    // The form works on the settings object it was given, so the reload shows through the test's
    // own reference: storage 1 becomes 2.
    form.SetSelectedFolder(QStringLiteral("5"));
    EXPECT_EQ(form.FolderName()->text(), QStringLiteral("Talk"));
    EXPECT_EQ(settings->GetStorage(), QStringLiteral("2"));
}
