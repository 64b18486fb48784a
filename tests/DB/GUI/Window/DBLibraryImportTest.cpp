// The database window's library import with its dialogs answered by the
// test (the preview is a test double), and the exporters whose setup asks
// for a format or a playlist file, on a SQLite library.

#include "DB/GUI/Window/DBLibraryImport.h"

#include "Classes/Objects/Module.h"
#include "DB/Exchange/CSVLibraryExchange.h"
#include "DB/Exchange/LibraryExchangeFixture.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/Exchange/DBImportPreviewForm.h"
#include "DB/GUI/Forms/Exchange/PreviewTextPlaylistTreeView.h"
#include "DB/GUI/Forms/Exchange/TextLibraryExporters.h"
#include "DB/GUI/Forms/InputQueryHistoryForm.h"
#include "Playlist/Formats/M3UPlaylistExporter.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

KV_DEFINE_CLASS(TExchangeAccess, [](TClassInfoBuilder<TExchangeAccess>&) {})

namespace {

// Drives the library import and the exporters on a SQLite library. For an import, a test sets
// Choice and PreviewAnswer, passes Hooks to RunLibraryImport, and then reads Request and
// PreviewCounts to see what the dialogs were given.
class DBLibraryImportTest : public ::testing::Test, public TLibraryExchangeFixture
{
protected:
    DBLibraryImportTest()
        : TLibraryExchangeFixture(seSQLite)
    {
    }

    TLibraryImportHooks Hooks(int iFilterIndex, const QString& iFile)
    {
        TLibraryImportHooks hooks;
        // Runs after Hooks has returned, so the filter index and the file name are captured by
        // copy; a reference to them would dangle.
        hooks.OpenDialog = [=, this](const TFileDialogRequest& iRequest) {
            Request = iRequest;
            TFileDialogResult result;
            result.Accepted = true;
            result.Files = {Path(iFile)};
            // Counted from one: with two importers registered, 2 picks the second filter.
            result.FilterIndex = iFilterIndex;
            return result;
        };
        // Reads Choice and PreviewAnswer when the preview is called, so a test may still change
        // them after building the hooks.
        hooks.Preview = [this](IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice) {
            PreviewCounts = {iModified->GetCount(), iNew->GetCount()};
            oChoice = Choice;
            return PreviewAnswer;
        };
        return hooks;
    }

    TFileDialogRequest Request;
    // No playlist can have a count of -1, so a preview that was never called cannot pass for one
    // with two empty lists.
    QPair<int, int> PreviewCounts{-1, -1};
    TLibraryImportChoice Choice;
    bool PreviewAnswer = true;
};

TEST_F(DBLibraryImportTest, ImportSavesWhatThePreviewAccepts)
{
    // Has to come before the importers are provided below, since the error depends on the factory
    // having none. The file x.csv is never written.
    EXPECT_EQ(MessageOf([&] { RunLibraryImport(&Instance(), *fAccess, Hooks(1, QStringLiteral("x.csv")), {}); }),
              QStringLiteral("There aren't any database import filters available."));

    // The filter list is expected in this order, which makes filter 1 the plain importer and
    // filter 2 the exact match.
    ProvideClass(Instance().GetFactory(), ClassOf<TCSVDBImporter>(), 0);
    ProvideClass(Instance().GetFactory(), ClassOf<TExactCSVDBImporter>(), 0);
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"));
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("Imported"));
    // The first row carries the song's ID and a new comment, so it counts as modified; the second
    // has no ID and counts as unidentified. That gives the preview counts of 1 and 1.
    WriteText(QStringLiteral("in.csv"), "ID,Title,Comment\r\n" + song.toUtf8() + ",Song,edited\r\n,New one,\r\n");

    int reloads = 0;
    // With the preview refused, nothing is saved and the reload callback is not called, yet the
    // chosen filter is still stored.
    PreviewAnswer = false;
    RunLibraryImport(&Instance(), *fAccess, Hooks(2, QStringLiteral("in.csv")), [&] { ++reloads; });
    EXPECT_EQ(Request.Title, QStringLiteral("Import Files"));
    EXPECT_EQ(Request.Filters, (QStringList{QStringLiteral("CSV file (*.csv)"), QStringLiteral("CSV file (exact match) (*.csv)")}));
    EXPECT_EQ(PreviewCounts, (QPair<int, int>{1, 1}));
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(Item(song)->GetComment(), QString());
    // The chosen filter is kept for the next import.
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("preferences"), QStringLiteral("ImportDatabase"),
                                   QStringLiteral("FilterIndex"), 1),
              2);

    PreviewAnswer = true;
    // AddUnidentified lets the row without an ID into the library; the type and folder below apply
    // to that new item, not to the modified song.
    Choice.AddUnidentified = true;
    Choice.ItemType = pitJingle;
    Choice.Folder = QString::number(folder);
    RunLibraryImport(&Instance(), *fAccess, Hooks(1, QStringLiteral("in.csv")), [&] { ++reloads; });
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Item(song)->GetComment(), QStringLiteral("edited"));
    // Reads the folder back through a library request, so the check covers what was stored and not
    // the objects the import worked on.
    const TRef<IPersistentStorage> inFolder = fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/items"),
                                                               {QStringLiteral("folder=%1").arg(folder)});
    // Stops the test here on a wrong count, because the next statement reads entry 0.
    ASSERT_EQ(inFolder->AsArray()->GetCount(), 1);
    const TRef<IPlaylistItem> added =
        fAccess->DeserializePlaylistItem(inFolder->AsArray()->GetItem(0)->AsObject().Get());
    EXPECT_EQ(added->GetTitle(), QStringLiteral("New one"));
    EXPECT_EQ(added->GetItemType(), pitJingle);
}

TEST_F(DBLibraryImportTest, ThePreviewShowsBothListsAndDecidesWhatIsAddedWhereKeptPerDatabase)
{
    ProvideClass(Instance().GetFactory(), ClassOf<TCSVDBImporter>(), 0);
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"));
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("Imported"));
    const QString section = QStringLiteral("DBImportPreview ") + fAccess->GetDatabaseID();
    // An empty database ID would leave only the prefix, and the choices would no longer be kept
    // per database.
    ASSERT_NE(section, QStringLiteral("DBImportPreview "));
    const auto setting = [&](const QString& iSection, const char* iKey) {
        return fConfig->ReadString(QStringLiteral("preferences"), iSection, QString::fromLatin1(iKey),
                                   QStringLiteral("<none>"));
    };
    const int itemsBefore = fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM items"));
    // The hook below captures this variable by reference, so assigning a new function changes what
    // the next import's preview does while the same hooks are reused.
    std::function<int(TDBImportPreviewForm&)> runPreview;
    TLibraryImportHooks hooks = Hooks(1, QStringLiteral("in.csv"));
    // Replaces only the preview hook, so the real form is shown; the file dialog is still answered
    // with in.csv. PreviewCounts is therefore not filled in this test.
    hooks.Preview = [&](IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice) {
        return PreviewLibraryImport(nullptr, &Instance(), fAccess.Get(), nullptr, iModified, iNew, oChoice,
                                    runPreview);
    };

    // Nothing changed, five entries unknown: the grid starts on them; with
    // the box off neither folder nor type can be chosen and nothing is added.
    WriteText(QStringLiteral("in.csv"), "ID,Title\r\n,New 1\r\n,New 2\r\n,New 3\r\n,New 4\r\n,New 5\r\n");
    runPreview = [&](TDBImportPreviewForm& iForm) {
        EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Import Preview"));
        EXPECT_EQ(iForm.Tabs()->currentIndex(), 1);
        EXPECT_EQ(iForm.Tabs()->tabText(0), QStringLiteral("Modified Items (0)"));
        EXPECT_EQ(iForm.Tabs()->tabText(1), QStringLiteral("Unidentified Items (5)"));
        EXPECT_EQ(iForm.TreeView()->Playlist()->GetCount(), 5);
        EXPECT_EQ(iForm.TreeView()->PlaylistOptions(), TPreviewTextPlaylistTreeView::DefaultOptions());
        // The box starts checked when nothing is stored yet for this database.
        EXPECT_TRUE(iForm.AddNewBox()->isChecked());
        EXPECT_TRUE(iForm.FolderButton()->isEnabled());
        iForm.AddNewBox()->setChecked(false);
        EXPECT_FALSE(iForm.FolderButton()->isEnabled());
        EXPECT_FALSE(iForm.TypeBox()->isEnabled());
        // The click has to close the form itself; the result handed back is the form's own, not
        // one chosen by the test.
        iForm.OKButton()->click();
        return iForm.result();
    };
    RunLibraryImport(&Instance(), *fAccess, hooks, {});
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM items")), itemsBefore);
    // The default is true, so reading false proves that the cleared box was written.
    EXPECT_FALSE(fConfig->ReadOnOff(QStringLiteral("preferences"), section, QStringLiteral("AddNew"), true));

    // One changed item and two unknown: the changed one is written, the new
    // ones land in the folder chosen through "Select Folder" with the type.
    WriteText(QStringLiteral("in.csv"), "ID,Title,Comment\r\n" + song.toUtf8() + ",Song,edited\r\n,New a,\r\n,New b,\r\n");
    runPreview = [&](TDBImportPreviewForm& iForm) {
        // With at least one modified item the form opens on the first tab, unlike the run above
        // where that list was empty.
        EXPECT_EQ(iForm.Tabs()->currentIndex(), 0);
        EXPECT_EQ(iForm.Tabs()->tabText(0), QStringLiteral("Modified Items (1)"));
        EXPECT_EQ(iForm.TreeView()->Playlist()->GetItem(0)->GetComment(), QStringLiteral("edited"));
        // Both tabs share one tree view, so changing the tab swaps its playlist: one modified item
        // before, two unidentified ones after.
        iForm.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(iForm.TreeView()->Playlist()->GetCount(), 2);
        // The box was cleared and confirmed in the previous import, and that state is restored
        // here.
        EXPECT_FALSE(iForm.AddNewBox()->isChecked());
        iForm.AddNewBox()->setChecked(true);
        // Must be set before the folder button is clicked, as the click runs the picker through
        // it.
        iForm.RunFolderPicker = [](TDBSelectFolderForm& iPicker) {
            const QList<QTreeWidgetItem*> found =
                iPicker.FolderTree()->findItems(QStringLiteral("Imported"), Qt::MatchExactly | Qt::MatchRecursive);
            EXPECT_EQ(found.size(), 1);
            // A failed EXPECT does not stop the function, and first() on an empty list is invalid.
            // An ASSERT cannot be used here because the lambda returns a value.
            if (found.isEmpty())
                return int(QDialog::Rejected);
            iPicker.FolderTree()->setCurrentItem(found.first());
            return int(QDialog::Accepted);
        };
        iForm.FolderButton()->click();
        EXPECT_EQ(iForm.FolderName()->text(), QStringLiteral("Imported"));
        // The rows of the type box follow the item type values, so the enumerator serves as the
        // row index.
        iForm.TypeBox()->setCurrentIndex(int(pitJingle));
        iForm.OKButton()->click();
        return iForm.result();
    };
    RunLibraryImport(&Instance(), *fAccess, hooks, {});
    EXPECT_EQ(Item(song)->GetComment(), QStringLiteral("edited"));
    const TRef<IPersistentStorage> inFolder = fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/items"),
                                                               {QStringLiteral("folder=%1").arg(folder)});
    ASSERT_EQ(inFolder->AsArray()->GetCount(), 2);
    for (int index = 0; index < 2; ++index) {
        const TRef<IPlaylistItem> added =
            fAccess->DeserializePlaylistItem(inFolder->AsArray()->GetItem(index)->AsObject().Get());
        // Only the common prefix is compared, so the order in which the library returns the two
        // items does not matter.
        EXPECT_TRUE(added->GetTitle().startsWith(QStringLiteral("New "))) << added->GetTitle().toStdString();
        EXPECT_EQ(added->GetItemType(), pitJingle);
    }
    EXPECT_EQ(setting(section, "AddFolder"), QString::number(folder));
    // The type is stored by name and not as a number.
    EXPECT_EQ(setting(section, "AddType"), QStringLiteral("Jingle"));
    // Column widths go to the section without a database ID and so are shared, while the add
    // choices are kept per database.
    EXPECT_NE(setting(QStringLiteral("DBImportPreview"), "TreeColumnWidths"), QStringLiteral("<none>"));
    EXPECT_EQ(setting(QStringLiteral("DBImportPreview other"), "AddType"), QStringLiteral("<none>"));

    // The next preview of this database opens with those choices; Cancel saves nothing.
    WriteText(QStringLiteral("in.csv"), "ID,Title,Comment\r\n" + song.toUtf8() + ",Song,again\r\n,New c,\r\n");
    runPreview = [&](TDBImportPreviewForm& iForm) {
        EXPECT_TRUE(iForm.AddNewBox()->isChecked());
        EXPECT_EQ(iForm.GetAddFolder(), QString::number(folder));
        EXPECT_EQ(iForm.FolderName()->text(), QStringLiteral("Imported"));
        EXPECT_EQ(iForm.GetAddType(), pitJingle);
        // Were the rejection ignored, the song's comment would become "again" and the folder would
        // hold three items instead of two.
        iForm.reject();
        return iForm.result();
    };
    RunLibraryImport(&Instance(), *fAccess, hooks, {});
    EXPECT_EQ(Item(song)->GetComment(), QStringLiteral("edited"));
    EXPECT_EQ(fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/items"),
                               {QStringLiteral("folder=%1").arg(folder)})
                  ->AsArray()
                  ->GetCount(),
              2);
}

TEST_F(DBLibraryImportTest, CustomTextRepeatsAFormatAndAPlaylistExportPlays)
{
    const QStringList ids{AddSong(QStringLiteral("A"), QStringLiteral("One")),
                          AddSong(QStringLiteral("B"), QStringLiteral("Two"), [](IPlaylistItem* iItem) {
                              iItem->SetCuePosition(ptCueIn, 1.5);
                          })};
    // Answers the file chooser: the path goes back through the reference, and true means a file
    // was picked.
    SetLibraryExportFileChooser([this](QString& ioFilename, const QString& iFilter, const QString& iExtension) {
        EXPECT_EQ(iFilter, QStringLiteral("Text file (custom format) (*.txt)|*.txt|"));
        EXPECT_EQ(iExtension, QStringLiteral("txt"));
        ioFilename = Path(QStringLiteral("custom.txt"));
        return true;
    });
    // Accepts the form as well as returning Accepted, after entering a format with no placeholders
    // in it.
    LibraryExportDialogs().FormatPrompt = [](TInputQueryHistoryForm& iForm) {
        iForm.ValueBox()->setCurrentText(QStringLiteral("same text"));
        iForm.accept();
        return int(QDialog::Accepted);
    };
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    const TRef<TCustomDBLibraryExporter> custom = MakeInstanceObject<TCustomDBLibraryExporter>(&Instance());
    ASSERT_TRUE(custom->SetupInteractive(settings.Get()));
    EXPECT_EQ(settings->GetValue(QStringLiteral("Format")), QStringLiteral("same text"));
    custom->ExportItemsByID(fAccess.Get(), MakeRef<TStringsAdapter>(ids).Get(), nullptr, settings.Get());
    // A format without placeholders gives the same line for each item, so two IDs make two lines,
    // each ended by a carriage return and line feed.
    EXPECT_EQ(ReadText(QStringLiteral("custom.txt")), QByteArray("same text\r\nsame text\r\n"));
    // Cancelling the format prompt makes the setup fail, even though the settings still hold a
    // format from before.
    LibraryExportDialogs().FormatPrompt = [](TInputQueryHistoryForm&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(custom->SetupInteractive(settings.Get()));
    // The chooser and the prompts are set through free functions and not held by the fixture. They
    // are cleared because the chooser captures this test object, which is gone once the test ends.
    SetLibraryExportFileChooser({});
    LibraryExportDialogs().FormatPrompt = {};

    ProvideClass(Instance().GetFactory(), ClassOf<TM3UPlaylistExporter>(), 0);
    LibraryExportDialogs().PlaylistSave = [this](const TFileDialogRequest& iRequest) {
        EXPECT_EQ(iRequest.Title, QStringLiteral("Save playlist"));
        TFileDialogResult result;
        result.Accepted = true;
        result.Files = {Path(QStringLiteral("library.m3u"))};
        // The M3U exporter is the only one this test provides, so the first filter must lead to
        // the class name "M3U" in the settings.
        result.FilterIndex = 1;
        return result;
    };
    const TRef<TPlaylistDBLibraryExporter> playlist = MakeInstanceObject<TPlaylistDBLibraryExporter>(&Instance());
    const TRef<IStrings> playlistSettings = MakeRef<TStringsAdapter>();
    ASSERT_TRUE(playlist->SetupInteractive(playlistSettings.Get()));
    EXPECT_EQ(playlistSettings->GetValue(QStringLiteral("ExporterClass")), QStringLiteral("M3U"));
    playlist->ExportItemsByID(fAccess.Get(), MakeRef<TStringsAdapter>(ids).Get(), nullptr, playlistSettings.Get());
    LibraryExportDialogs().PlaylistSave = {};
    const QString text = QString::fromLatin1(ReadText(QStringLiteral("library.m3u")));
    EXPECT_TRUE(text.contains(LocalName(QStringLiteral("One.mp3")))) << text.toStdString();
    EXPECT_TRUE(text.contains(LocalName(QStringLiteral("Two.mp3")))) << text.toStdString();
    // The saved playlist plays: both files are short tones.
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (!sox.isEmpty() && !mpv.isEmpty()) {
        for (const char* name : {"One", "Two"}) {
            // The tool chooses the output format by the file extension, so the tone is written as
            // .wav and then renamed to the .mp3 name the playlist lists. The rename fails if that
            // name already exists.
            const QString wave = LocalName(QString::fromLatin1(name) + QStringLiteral(".wav"));
            ASSERT_EQ(QProcess::execute(sox, {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                              wave, QStringLiteral("synth"), QStringLiteral("0.1"),
                                              QStringLiteral("sine"), QStringLiteral("440")}),
                      0);
            ASSERT_TRUE(QFile::rename(wave, LocalName(QString::fromLatin1(name) + QStringLiteral(".mp3"))));
        }
        QProcess player;
        // Ignores the user's player configuration and sends sound and picture to null outputs, so
        // no audio device or display is needed.
        player.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vo=null"),
                           QStringLiteral("--really-quiet"), Path(QStringLiteral("library.m3u"))});
        // Waits at most 60000 ms, so a player that hangs fails the test instead of blocking it.
        ASSERT_TRUE(player.waitForFinished(60000));
        EXPECT_EQ(player.exitCode(), 0);
    }

    playlistSettings->SetValue(QStringLiteral("ExporterClass"), QStringLiteral("NoSuchFormat"));
    // A new path, so that library.m3u from the export above cannot be taken for the result of this
    // one.
    playlistSettings->SetValue(QStringLiteral("Filename"), Path(QStringLiteral("none.m3u")));
    // Asks only that some error is raised and leaves its wording open.
    EXPECT_NE(MessageOf([&] {
                  playlist->ExportItemsByID(fAccess.Get(), MakeRef<TStringsAdapter>(ids).Get(), nullptr,
                                            playlistSettings.Get());
              }),
              QStringLiteral("no failure"));
    // The unknown format has to be noticed before the target file is created, or an empty playlist
    // would be left behind.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.m3u"))));
}

} // namespace
