// The Playlist tab's "Playlist Contents..." import on SQLite, PostgreSQL
// and MariaDB: day and hour files of the M3U and the program's own format,
// named by date, read through the chosen importer, previewed and saved into
// the hours their names give, then read back from the database.

#include "DB/GUI/Window/DBPlaylistContentsImport.h"

#include "DB/Exchange/LibraryExchangeFixture.h"
#include "DB/GUI/Forms/Exchange/DBPlaylistImportSelectFilesForm.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Formats/KVPPlaylistImporter.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// TDateTime values count days, so an hour is a fraction of one. Stored adds multiples of this to
// midnight: hour 6 is 6/24, a quarter of a day.
constexpr double cHour = 1.0 / 24;

// Keeps what the reading tells its progress window.
class TRecordingProgress final : public TDummyProgressIndicator
{
public:
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iRateMode) override
    {
        Max = iMax;
        return TDummyProgressIndicator::StartSimpleProgress(iMax, iRateMode);
    }
    void SetCurrentItem(const QString& iValue) override { Items << iValue; }
    void StepIt() override { ++Steps; }

    // Starts at -1 so that an import which never opened a progress run differs from one that
    // announced zero files.
    qint64 Max = -1;
    QStringList Items;
    int Steps = 0;

protected:
    ~TRecordingProgress() override = default;
};

// Run drives the whole import with hooks in place of the dialogs, and the hooks note what they
// were shown in the fixture's fields. The tests then compare those notes, the save result and the
// playlists read back through Stored.
class DBPlaylistContentsImportTest : public ::testing::TestWithParam<TTestEngine>, public TLibraryExchangeFixture
{
protected:
    DBPlaylistContentsImportTest()
        : TLibraryExchangeFixture(GetParam().Engine)
    {
        RegisterPlaylistStorageClasses(*Instance().GetFactory());
        fSong = AddSong(QStringLiteral("Artist"), QStringLiteral("Library song"));
        fTone = Path(QStringLiteral("tone.wav"));
        // Needs the sox program on the path; it writes one second of a 440 Hz sine at 8000 Hz.
        // execute waits for the end and gives a negative value when the program cannot be started,
        // so a missing sox shows up as a failed expectation. EXPECT is used because ASSERT
        // contains a return, which a constructor does not allow.
        EXPECT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"),
                                                            QStringLiteral("8000"), fTone, QStringLiteral("synth"),
                                                            QStringLiteral("1"), QStringLiteral("sine"),
                                                            QStringLiteral("440")}),
                  0);
    }

    // A day of 24 hours, each a news dummy, the library song and the tone.
    void WriteDayFile(const QString& iName)
    {
        // The file carries no times, only 24 titles from "News 0" to "News 23". With the default
        // split by title on "News", each of these starts the next hour, which makes 3 items an
        // hour out of 72. The song is written by its ID alone, so its title has to come from the
        // library.
        QByteArray text = "#EXTM3U\n";
        for (int hour = 0; hour < 24; ++hour)
            text += "#Kestrova DUMMY 60 News " + QByteArray::number(hour) + "\n#Kestrova ID " + fSong.toUtf8() +
                    "\n" + fTone.toUtf8() + "\n";
        WriteText(iName, text);
    }

    // The defaults describe an M3U day import that succeeds, so a test sets only what differs from
    // that.
    struct TRun
    {
        QStringList Files;
        // The filter's pattern, as "*.m3u".
        QString Pattern = QStringLiteral("*.m3u");
        TPlaylistImportStyle Style = isDay;
        TPlaylistSplitMode SplitMode = smTitle;
        QString SplitParameter = QStringLiteral("News");
        bool PreviewOK = true;
        bool Overwrite = true;
    };

    // Runs the import with the dialogs answered as iRun says; the error
    // message, or empty.
    QString Run(const TRun& iRun, TSlotPlaylistSaveResult* oSaved = nullptr)
    {
        TPlaylistContentsImportHooks hooks;
        hooks.RunSelectFiles = [&](TDBPlaylistImportSelectFilesForm& iForm) {
            EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Import Playlist Contents"));
            // OK has to stay disabled until files are chosen; the same button is checked again
            // after SelectFiles.
            EXPECT_FALSE(iForm.OKButton()->isEnabled());
            iForm.OpenDialog = [&](const TFileDialogRequest& iRequest) {
                EXPECT_TRUE(iRequest.MultiSelect);
                TFileDialogResult result;
                result.Accepted = true;
                for (const QString& name : iRun.Files)
                    result.Files << Path(name);
                // Filter indexes count from 1 here, which leaves 0 for "no match" and lets the
                // loop stop at the first hit. A pattern found at position 2 of the filter list
                // gives 3. If nothing matches, the expectation below fails and prints the filters
                // offered.
                result.FilterIndex = 0;
                for (int index = 0; index < iRequest.Filters.size() && result.FilterIndex == 0; ++index)
                    if (iRequest.Filters[index].endsWith(QStringLiteral("(%1)").arg(iRun.Pattern)))
                        result.FilterIndex = index + 1;
                EXPECT_GT(result.FilterIndex, 0) << iRequest.Filters.join(u'|').toStdString();
                // Both lists grow by one entry for each opening of the dialog, so entry n of one
                // belongs to entry n of the other.
                fOfferedFilterIndexes << iRequest.FilterIndex;
                fChosenFilterIndexes << result.FilterIndex;
                return result;
            };
            iForm.SelectFiles();
            EXPECT_EQ(iForm.Files()->count(), iRun.Files.size());
            EXPECT_TRUE(iForm.OKButton()->isEnabled());
            EXPECT_FALSE(iForm.FileFormat()->text().isEmpty());
            // The enum value is used as the row of the box, so the entries must stand in the order
            // of the enum. The same holds for the split mode.
            iForm.StyleBox()->setCurrentIndex(int(iRun.Style));
            iForm.SplitModeBox()->setCurrentIndex(int(iRun.SplitMode));
            iForm.SplitParameter()->setText(iRun.SplitParameter);
            // The button is clicked instead of the result being set, so the form's own OK handling
            // runs and decides what result() returns.
            iForm.OKButton()->click();
            return iForm.result();
        };
        hooks.RunPreview = [&](TDBSchedulerPreviewForm& iForm) {
            ++fPreviews;
            // The tree has days at the top and their slots below, so the slots are summed over the
            // days: two day files give 24 + 24 = 48.
            int slotCount = 0;
            for (int day = 0; day < iForm.SlotTree()->topLevelItemCount(); ++day)
                slotCount += iForm.SlotTree()->topLevelItem(day)->childCount();
            fPreviewSlots = slotCount;
            return iRun.PreviewOK ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        hooks.Progress = [&](const QString& iTitle) -> TRef<IProgressIndicator> {
            fProgressTitle = iTitle;
            // Each run gets a new recorder. The fixture keeps a reference to it, so the counts can
            // still be read after the import has let go of its own.
            fProgress = MakeRef<TRecordingProgress>();
            return fProgress;
        };
        hooks.AskOverwrite = [&](const QString& iQuestion, bool&) {
            fQuestions << iQuestion;
            return iRun.Overwrite ? TSlotOverwriteChoice::Overwrite : TSlotOverwriteChoice::Skip;
        };
        // A refusal arrives as an exception and becomes the returned text; oSaved then keeps
        // whatever the caller had in it. A rejected preview throws nothing and returns an empty
        // text, just like a successful import, so tests tell the two apart by what is stored.
        try {
            const TSlotPlaylistSaveResult saved = RunPlaylistContentsImport(
                nullptr, &Instance(), fAccess.Get(), nullptr, QStringLiteral("1"), 0, hooks);
            if (oSaved)
                *oSaved = saved;
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    TRef<IPlaylist> Stored(QDate iDay, int iHour)
    {
        TPlaylistVersionInfo version;
        return fAccess->GetPlaylist(TDateTime(TDateTime::FromDate(iDay).Value() + iHour * cHour), QStringLiteral("1"),
                                    0, version);
    }
    int StoredCount(QDate iDay, int iHour)
    {
        // An hour without a playlist counts as 0, the same as a stored but empty one.
        const TRef<IPlaylist> playlist = Stored(iDay, iHour);
        return playlist ? playlist->GetCount() : 0;
    }

    QString fSong;
    QString fTone;
    // Runs add to fPreviews, fQuestions and the filter index lists, while the slot count, the
    // title and the recorder are replaced. A test with several runs has to reset the first kind
    // itself where it expects the figures of one run.
    int fPreviews = 0;
    int fPreviewSlots = 0;
    QStringList fQuestions;
    QString fProgressTitle;
    TRef<TRecordingProgress> fProgress;
    QList<int> fOfferedFilterIndexes;
    QList<int> fChosenFilterIndexes;
};

TEST_P(DBPlaylistContentsImportTest, DayFilesNamedByDateGiveTwentyFourHoursEach)
{
    WriteDayFile(QStringLiteral("2024-03-15.m3u"));
    WriteDayFile(QStringLiteral("20240316.m3u"));
    // Kept to show further down that the import leaves its source file as it was.
    const QByteArray dayBefore = ReadText(QStringLiteral("2024-03-15.m3u"));
    TSlotPlaylistSaveResult saved;
    TRun days;
    days.Files = {QStringLiteral("2024-03-15.m3u"), QStringLiteral("20240316.m3u")};
    ASSERT_EQ(Run(days, &saved), QString());
    EXPECT_EQ(fPreviewSlots, 48);
    EXPECT_EQ(fProgressTitle, QStringLiteral("Import Playlists"));
    ASSERT_TRUE(fProgress);
    EXPECT_EQ(fProgress->Max, 2);
    EXPECT_EQ(fProgress->Items, (QStringList{QStringLiteral("2024-03-15.m3u"), QStringLiteral("20240316.m3u")}));
    EXPECT_EQ(fProgress->Steps, 2);
    EXPECT_EQ(saved.Saved, 48);
    EXPECT_TRUE(fQuestions.isEmpty());
    EXPECT_EQ(ReadText(QStringLiteral("2024-03-15.m3u")), dayBefore);
    for (const QDate day : {QDate(2024, 3, 15), QDate(2024, 3, 16)})
        for (int hour = 0; hour < 24; ++hour) {
            const TRef<IPlaylist> hourList = Stored(day, hour);
            ASSERT_TRUE(hourList);
            ASSERT_EQ(hourList->GetCount(), 3) << day.toString().toStdString() << " " << hour;
            // The number in the title equals the hour, so a split shifted by one hour would fail
            // here even with three items in every slot.
            EXPECT_EQ(hourList->GetItem(0)->GetTitle(), QStringLiteral("News %1").arg(hour));
            EXPECT_EQ(hourList->GetItem(1)->GetDatabaseID(), fSong);
            EXPECT_EQ(hourList->GetItem(1)->GetTitle(), QStringLiteral("Library song"));
            ASSERT_TRUE(hourList->GetItem(2)->AsFile());
            EXPECT_EQ(hourList->GetItem(2)->AsFile()->GetFilename(), fTone);
        }
    // The 48 hours end with 16 March; nothing may spill into the day after.
    EXPECT_EQ(StoredCount(QDate(2024, 3, 17), 0), 0);
    // The choices are kept for the next import.
    const auto setting = [&](const char* iKey) {
        return fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("DBPlaylistImport"),
                                   QString::fromLatin1(iKey), QStringLiteral("<none>"));
    };
    EXPECT_EQ(setting("ImportStyle"), QStringLiteral("Day"));
    EXPECT_EQ(setting("HourSplitMode"), QStringLiteral("Title"));
    EXPECT_EQ(setting("HourSplitParameter"), QStringLiteral("News"));
}

TEST_P(DBPlaylistContentsImportTest, AnHourFileFillsItsHourAndAStoredHourIsOverwrittenOnlyWhenAllowed)
{
    // Writes the library song first and fills up with tones, under the same file name each time,
    // so a second call replaces the file: 2 gives song and tone, 3 gives song and two tones.
    const auto writeHourFile = [&](int iItems) {
        const TRef<IPlaylist> own = Instance().GetFactory()->CreatePlaylist();
        own->Add(Item(fSong).Get());
        for (int index = 1; index < iItems; ++index)
            own->Add(Instance().GetFactory()->CreateFilePlaylistItem(fTone, {}).Get());
        MakeInstanceObject<TKVPPlaylistExporter>(&Instance())
            ->SavePlaylist(own.Get(), Path(QStringLiteral("2024-03-17-07.kvp")), nullptr);
    };
    writeHourFile(2);
    TRun hourFile;
    hourFile.Files = {QStringLiteral("2024-03-17-07.kvp")};
    hourFile.Pattern = QStringLiteral("*.kvp");
    hourFile.Style = isHour;
    hourFile.SplitMode = smAutomatic;
    hourFile.SplitParameter.clear();
    TSlotPlaylistSaveResult saved;
    ASSERT_EQ(Run(hourFile, &saved), QString());
    EXPECT_EQ(saved.Saved, 1);
    EXPECT_TRUE(fQuestions.isEmpty());
    // The name ends in 07, so the hours on either side must stay empty.
    EXPECT_EQ(StoredCount(QDate(2024, 3, 17), 6), 0);
    ASSERT_EQ(StoredCount(QDate(2024, 3, 17), 7), 2);
    EXPECT_EQ(StoredCount(QDate(2024, 3, 17), 8), 0);
    EXPECT_EQ(Stored(QDate(2024, 3, 17), 7)->GetItem(0)->GetDatabaseID(), fSong);

    // Again with three items: asked once; Skip keeps the stored hour, Overwrite replaces it.
    writeHourFile(3);
    // Skip has to come first: it leaves the two stored items in place, and the Overwrite run then
    // finds them and turns them into three.
    for (const bool overwrite : {false, true}) {
        fQuestions.clear();
        hourFile.Overwrite = overwrite;
        ASSERT_EQ(Run(hourFile, &saved), QString());
        EXPECT_EQ(fQuestions, QStringList{SlotPlaylistCaption(fAccess.Get(), QStringLiteral("1"),
                                                              TDateTime::FromDate(QDate(2024, 3, 17)) + 7 / 24.0)});
        EXPECT_EQ(saved.Saved, overwrite ? 1 : 0);
        EXPECT_EQ(StoredCount(QDate(2024, 3, 17), 7), overwrite ? 3 : 2);
    }
    // The open dialog offered the format chosen the time before.
    ASSERT_EQ(fOfferedFilterIndexes.size(), 3);
    // Each of the three runs picks the same pattern, so the first choice is the right value for
    // the second and the third offer alike.
    EXPECT_EQ(fOfferedFilterIndexes[1], fChosenFilterIndexes[0]);
    EXPECT_EQ(fOfferedFilterIndexes[2], fChosenFilterIndexes[0]);
}

TEST_P(DBPlaylistContentsImportTest, RefusedOrCancelledImportsSaveNothing)
{
    WriteDayFile(QStringLiteral("2024-03-15.m3u"));
    WriteDayFile(QStringLiteral("playlist.m3u"));
    struct TCase
    {
        QStringList Files;
        TPlaylistImportStyle Style;
        bool PreviewOK;
        QString Message;
        int Previews;
    };
    // In the first case a usable day file stands before one without a date in its name. The whole
    // import is refused before the preview, so not even the good file's hours are stored. Since no
    // case saves anything, all of them can share one database.
    const TCase cases[] = {
        {{QStringLiteral("2024-03-15.m3u"), QStringLiteral("playlist.m3u")}, isDay, true,
         QStringLiteral("Cannot determine date/time from filename: ") + Path(QStringLiteral("playlist.m3u")), 0},
        {{QStringLiteral("2024-03-15.m3u")}, isBlock, true, QStringLiteral("Block-level import is not supported."), 0},
        {{QStringLiteral("2024-03-15.m3u")}, isDay, false, QString(), 1},
    };
    for (const TCase& test : cases) {
        fPreviews = 0;
        TRun run;
        run.Files = test.Files;
        run.Style = test.Style;
        run.PreviewOK = test.PreviewOK;
        EXPECT_EQ(Run(run), test.Message);
        EXPECT_EQ(fPreviews, test.Previews) << test.Message.toStdString();
        // The first and the last hour of the day stand for the whole of it.
        EXPECT_EQ(StoredCount(QDate(2024, 3, 15), 0), 0) << test.Message.toStdString();
        EXPECT_EQ(StoredCount(QDate(2024, 3, 15), 23), 0) << test.Message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBPlaylistContentsImportTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
