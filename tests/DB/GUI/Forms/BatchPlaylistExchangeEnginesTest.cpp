// The batch playlist exchange of the Playlist tab on libraries of the three
// engines: playlist files (M3U and the own format, over sox-made audio in
// the library) spread over consecutive hours by each split rule and saved,
// read back through a new access; stored hours written to M3U files that
// mpv plays in the hour's order; the dialogs' refusals and kept settings.

#include "DB/GUI/Forms/Exchange/DBBatchPlaylistExportForm.h"
#include "DB/GUI/Forms/Exchange/DBBatchPlaylistImportForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DatabasePlaylist.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBPlaylistExchange.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "GUI/TextPlaylistTreeView.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/ExternalProcess.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Takes playlists through the whole batch exchange on each engine: files are written, loaded as
// the Import menu loads them, split into hours, saved and read back, and stored hours are exported
// and played. The fixture holds the served library, a map from titles to item IDs and a temporary
// folder for the input files. Tests that need audio call AddLibraryItems first, since the helpers
// look items up by title. Split rules are checked through a table of cases, the dialogs through
// their widgets and hooks without being shown. Results are compared as short texts of slot and
// titles.
TDateTime Slot(int iYear, int iMonth, int iDay, int iHour)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay)) + iHour / 24.0;
}

// Cut to the minute, so the tiny rounding of hours held as fractions of a day stays out of most
// comparisons.
QString SlotText(TDateTime iSlot)
{
    return iSlot.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QStringList Titles(const IPlaylist& iPlaylist)
{
    QStringList titles;
    for (int index = 0; index < iPlaylist.GetCount(); ++index)
        titles << iPlaylist.GetItem(index)->GetTitle();
    return titles;
}

// "slot: title, title" per hour.
QStringList Hours(const TOutputPlaylistInfos& iOutputs)
{
    QStringList hours;
    for (const TOutputPlaylistInfo& info : iOutputs)
        hours << SlotText(info.Slot) + QStringLiteral(": ") + Titles(*info.Playlist).join(QStringLiteral(", "));
    return hours;
}

struct TSplitCase
{
    // Shown with each failure, so the case can be told from the others in the table.
    const char* Name;
    // Playlist files, each a list of library titles ("T@14:00" fixed hard,
    // "T~14:30" fixed soft).
    QList<QStringList> Inputs;
    TDateTime FirstSlot;
    TBatchPlaylistSplit Split;
    // One line per generated hour, in the form that Hours() gives; empty when no hour is to be
    // generated.
    QStringList Expected;
};

class BatchPlaylistExchangeEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        // The library is served by the test program, and the access and the default station come
        // from it, so the order of these lines is fixed.
        fLibrary = std::make_unique<TServedLibrary>(fProgram, GetParam().Engine);
        fAccess = fLibrary->Connection().CreateAccess(false);
        fStation = fAccess->GetDefaultStation();
        ASSERT_TRUE(fFiles.isValid());
    }

    // Short tones for the titles and, with iLong, one long, quiet, small
    // file that stands in for 25-minute items.
    void AddLibraryItems(bool iLong = false)
    {
        for (const char* title : {"Song 1", "Song 2", "Song 3", "World News", "Jingle", "Top of the hour",
                                  "Half past"}) {
            // M3U entries take their titles from the file names.
            const QString name = QString::fromLatin1(title) + QStringLiteral(".wav");
            // ASSERT leaves only this method, not the test that called it; callers therefore wrap
            // the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(MakeTone(fLibrary->StorageFolder() + name, 1));
            // From here on tests name items by title; the map supplies the ID the library gave
            // them.
            fItems.insert(QString::fromLatin1(title), fLibrary->AddItem(name, QString::fromLatin1(title)));
        }
        if (!iLong)
            return;
        // 1500 seconds are 25 minutes. At 2000 samples a second, one channel and 8 bits, that
        // takes only about 3 MB.
        ASSERT_EQ(RunExternal(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("2000"), QStringLiteral("-c"),
                               QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("8"),
                               fLibrary->StorageFolder() + QStringLiteral("Long.wav"), QStringLiteral("synth"),
                               QStringLiteral("1500"), QStringLiteral("sine"), QStringLiteral("300"),
                               QStringLiteral("vol"), QStringLiteral("0.1")},
                              {}, 120000)
                      .ExitCode,
                  0);
        fItems.insert(QStringLiteral("Long"), fLibrary->AddItem(QStringLiteral("Long.wav"), QStringLiteral("Long")));
    }

    void TearDown() override
    {
        // The access goes first, while the library behind it still exists.
        fAccess = nullptr;
        fLibrary.reset();
    }

    IInstanceData* Instance() const { return fProgram.Instance(); }

    TRef<IPlaylistItem> LibraryItem(const QString& iTitle) const
    {
        // Ask only for titles AddLibraryItems has added: an unknown one looks up an empty ID, and
        // EXPECT just records the missing item while the empty reference is returned.
        const TRef<IPlaylistItem> item = fAccess->CreatePlaylistItem(fItems.value(iTitle), false);
        EXPECT_TRUE(item) << iTitle.toStdString();
        return item;
    }

    // A playlist file of library items: M3U of their files unless an item is
    // fixed, then the own format, which keeps the timing.
    QString WritePlaylistFile(const QStringList& iEntries)
    {
        // One marked entry is enough to switch the whole file to the own format.
        const bool timed = std::any_of(iEntries.cbegin(), iEntries.cend(), [](const QString& iEntry) {
            return iEntry.contains(u'@') || iEntry.contains(u'~');
        });
        // The counter keeps the names of one test apart, such as input1.m3u and input2.kvp. The
        // ending matters, because loading goes by it.
        const QString name = fFiles.filePath(QStringLiteral("input%1.%2").arg(++fFileCount).arg(timed ? "kvp" : "m3u"));
        if (!timed) {
            QByteArray text = "#EXTM3U\n";
            // One path per line, encoded as the file system has it, so that the loader can open
            // the file.
            for (const QString& entry : iEntries)
                text += QFile::encodeName(LibraryItem(entry)->AsFile()->GetFilename()) + '\n';
            WriteFileBytes(name, text);
            return name;
        }
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        for (const QString& entry : iEntries) {
            // "Half past~14:30" gives the title and "14:30"; an entry without a mark gives one
            // part and keeps its normal timing.
            const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[@~]")));
            const TRef<IPlaylistItem> item = LibraryItem(parts.first());
            if (parts.size() == 2) {
                item->SetTiming(entry.contains(u'@') ? timHard : timSoft);
                const QTime fixed = QTime::fromString(parts.last(), QStringLiteral("HH:mm"));
                // A fixed time is a fraction of the day: 14:30 is 52200000 of 86400000 ms, about
                // 0.604.
                item->SetFixTime(TDateTime(fixed.msecsSinceStartOfDay() / 86400000.0));
            }
            playlist->Add(item.Get());
        }
        // The exporter is picked by its file ending, so the position of the format in the list
        // does not matter.
        for (const TPlaylistExportFormat& format : PlaylistExportFormats(Instance()))
            if (format.Extension == QStringLiteral(".kvp")) {
                QueryForced<IPlaylistExporter>(format.Class->CreateInstance(Instance()))
                    ->SavePlaylist(playlist.Get(), name, nullptr);
                return name;
            }
        // Reached only when no format matched; the name returned then has no file behind it, and
        // the recorded failure explains why loading fails.
        ADD_FAILURE() << "no exporter of the own format";
        return name;
    }

    // The files loaded as the Import menu loads them: by extension, with
    // the database as item lookup.
    QList<TRef<IPlaylist>> LoadPlaylists(const QStringList& iFiles)
    {
        QList<TImportedPlaylistInfo> infos;
        // The last argument answers the file dialog with the given names, so no window opens and
        // the rest of the loading runs as it would for a user.
        EXPECT_TRUE(SelectAndLoadPlaylistFiles(
            Instance(), QStringLiteral("Import Playlists"), true, Query<IItemLookup>(fAccess).Get(), nullptr, infos,
            [&](const TFileDialogRequest&) { return TFileDialogResult{true, iFiles, 1}; }));
        QList<TRef<IPlaylist>> playlists;
        for (const TImportedPlaylistInfo& info : infos)
            playlists << info.Playlist;
        return playlists;
    }

    QList<TRef<IPlaylist>> MakeInputs(const QList<QStringList>& iInputs)
    {
        // All files are written first and then loaded in one go, as with a multiple selection in
        // the dialog.
        QStringList files;
        for (const QStringList& entries : iInputs)
            files << WritePlaylistFile(entries);
        return LoadPlaylists(files);
    }

    TRef<IPlaylist> Stored(TDateTime iSlot, int iSubPlaylist = 0)
    {
        // Each call opens a new access, so the playlist comes from the library and not from
        // anything the saving access may still hold.
        const TRef<IDBAccess> reader = fLibrary->Connection().CreateAccess(false);
        TPlaylistVersionInfo version;
        return reader->GetPlaylist(iSlot, fStation, iSubPlaylist, version);
    }

    void StoreHour(TDateTime iSlot, const QStringList& iTitles)
    {
        // Puts the titles, in the given order, into the first sub-playlist of the hour.
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        for (const QString& title : iTitles)
            playlist->Add(LibraryItem(title).Get());
        fAccess->SavePlaylist(fStation, iSlot, 0, playlist.Get());
    }

    // Each case's files loaded and split; the inputs must come out as they went in.
    void CheckSplitCases(const QList<TSplitCase>& iCases)
    {
        for (const TSplitCase& testCase : iCases) {
            SCOPED_TRACE(testCase.Name);
            const QList<TRef<IPlaylist>> inputs = MakeInputs(testCase.Inputs);
            // One playlist per file is the ground for everything below, so a file that failed to
            // load ends the check here.
            ASSERT_EQ(inputs.size(), testCase.Inputs.size());
            // Title, timing and fixed time of every input item (the file items'
            // own audio analysis may add cue points meanwhile).
            const auto describe = [&inputs] {
                // Reads the inputs anew on each call, so calling it before and after the split
                // shows any change to them.
                QStringList items;
                for (const TRef<IPlaylist>& input : inputs)
                    for (int index = 0; index < input->GetCount(); ++index) {
                        const TRef<IPlaylistItem> item = input->GetItem(index);
                        items << QStringLiteral("%1 %2 %3")
                                     .arg(item->GetTitle())
                                     .arg(int(item->GetTiming()))
                                     .arg(item->GetFixTime().Value());
                    }
                return items;
            };
            const QStringList before = describe();
            const TOutputPlaylistInfos outputs =
                SplitIntoHourPlaylists(Instance(), inputs, testCase.FirstSlot, testCase.Split);
            // Covers the number of hours, their times and the order of titles in one comparison.
            EXPECT_EQ(Hours(outputs), testCase.Expected);
            // The playlist itself has to carry the hour, not only the entry that lists it.
            for (const TOutputPlaylistInfo& info : outputs)
                EXPECT_EQ(info.Playlist->GetBaseTime(), info.Slot);
            EXPECT_EQ(describe(), before) << "the inputs are unchanged";
            // Looks each generated item up in every input; -1 means that the very same object is
            // not there.
            for (const TOutputPlaylistInfo& info : outputs)
                for (int index = 0; index < info.Playlist->GetCount(); ++index)
                    for (const TRef<IPlaylist>& input : inputs)
                        EXPECT_EQ(input->IndexOf(info.Playlist->GetItem(index).Get()), -1) << "a clone, not the item";
            // Applies to the fixed-time case. The item at 14:00 opens its own hour, so its timing
            // is cleared to normal and 0; the one at 14:30 keeps its soft time, since 14.5 / 24 of
            // a day times 24 gives 14.5.
            if (testCase.Split.Mode == smFixedTime && outputs.size() == 2) {
                const TRef<IPlaylistItem> top = outputs[1].Playlist->GetItem(0);
                EXPECT_EQ(top->GetTiming(), timNormal);
                EXPECT_EQ(top->GetFixTime().Value(), 0.0);
                const TRef<IPlaylistItem> half = outputs[1].Playlist->GetItem(1);
                EXPECT_EQ(half->GetTiming(), timSoft);
                EXPECT_NEAR(half->GetFixTime().Value() * 24.0, 14.5, 1e-6);
                // The clone lost its hard timing, but the input item it was made from must still
                // have it.
                EXPECT_EQ(inputs[0]->GetItem(1)->GetTiming(), timHard);
            }
        }
    }

    // Declared first, so it outlives the library and the access that depend on it.
    TTestProgram fProgram;
    std::unique_ptr<TServedLibrary> fLibrary;
    TRef<IDBAccess> fAccess;
    QString fStation;
    // Library title to item ID, filled by AddLibraryItems.
    QHash<QString, QString> fItems;
    QTemporaryDir fFiles;
    int fFileCount = 0;
};

TBatchPlaylistSplit SplitBy(TPlaylistSplitMode iMode, const QString& iText = QString(), double iDuration = 3600)
{
    // Sets the three values the cases vary; the duration is in seconds and matters to smDuration
    // only.
    TBatchPlaylistSplit split;
    split.Mode = iMode;
    split.Text = iText;
    split.Duration = iDuration;
    return split;
}

TEST_P(BatchPlaylistExchangeEnginesTest, SplitByPlaylistOrRunningTimeGivesConsecutiveHours)
{
    ASSERT_NO_FATAL_FAILURE(AddLibraryItems(true));
    // Four entries of the same item; each becomes a playlist item of its own.
    const QStringList longs(4, QStringLiteral("Long"));
    // The first case starts at 22:00, so its third playlist lands on 00:00 of the next day. In the
    // second, two items make 3000 s, still short of 3600, so a third joins the hour and the fourth
    // opens the next one, where the two items of the second file follow. Automatic splitting
    // yields an empty list here.
    CheckSplitCases({
        {"one hour per playlist, on into the next day",
         {{"Song 1"}, {"Song 2", "Song 3"}, {"Jingle"}},
         Slot(2025, 3, 10, 22),
         SplitBy(smNone),
         {"2025-03-10 22:00: Song 1", "2025-03-10 23:00: Song 2, Song 3", "2025-03-11 00:00: Jingle"}},
        // Four items in the first file, two in the second: the running time
        // goes on across the files.
        {"three 25-minute items per hour",
         {longs, {"Long", "Long"}},
         Slot(2025, 3, 10, 8),
         SplitBy(smDuration, QString(), 3600),
         {"2025-03-10 08:00: Long, Long, Long", "2025-03-10 09:00: Long, Long, Long"}},
        {"automatic gives nothing here", {{"Song 1"}}, Slot(2025, 3, 10, 6), SplitBy(smAutomatic), {}},
    });
}

TEST_P(BatchPlaylistExchangeEnginesTest, SplitAtFixedTimesAndTitlesStartsNewHours)
{
    ASSERT_NO_FATAL_FAILURE(AddLibraryItems());
    // In the first case 13:00 is left out, because the item fixed at 14:00 moves on to its own
    // hour; 14:30 is no full hour and starts none. "news" is found in "World News", and that item
    // becomes the first of the new hour. The exact rule finds no "world news", so everything stays
    // in one hour.
    CheckSplitCases({
        {"a full-hour fixed item skips to its hour, a half-hour one stays",
         {{"Song 1", "Top of the hour@14:00", "Half past~14:30", "Song 2"}},
         Slot(2025, 3, 10, 12),
         SplitBy(smFixedTime),
         {"2025-03-10 12:00: Song 1", "2025-03-10 14:00: Top of the hour, Half past, Song 2"}},
        {"a title containing the text in any case",
         {{"Song 1", "World News", "Song 2"}},
         Slot(2025, 3, 10, 6),
         SplitBy(smTitle, QStringLiteral("news")),
         {"2025-03-10 06:00: Song 1", "2025-03-10 07:00: World News, Song 2"}},
        {"an exact title is compared case-sensitively",
         {{"Song 1", "World News", "Song 2"}},
         Slot(2025, 3, 10, 6),
         SplitBy(smExactTitle, QStringLiteral("world news")),
         {"2025-03-10 06:00: Song 1, World News, Song 2"}},
    });
}

TEST_P(BatchPlaylistExchangeEnginesTest, TheImportDialogSavesTheGeneratedHoursAndKeepsItsSettings)
{
    ASSERT_NO_FATAL_FAILURE(AddLibraryItems());
    // An empty list of playlists is refused in the constructor. The inner catch checks the text
    // and throws on, so that EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                TDBBatchPlaylistImportForm refused(nullptr, 0, Slot(2025, 3, 10, 22), {}, fStation, fAccess.Get(),
                                                   nullptr, Instance());
            } catch (const EMessage& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No playlists."));
                throw;
            }
        },
        EMessage);

    const QList<TRef<IPlaylist>> inputs = MakeInputs({{"Song 1"}, {"Song 2", "Song 3"}, {"World News"}});
    ASSERT_EQ(inputs.size(), 3);
    QStringList messages;
    {
        // The sub-playlist index 5 is deliberately too high for a library with one sub-playlist;
        // the combo has to fall back to 0. The block ends the form before the stored hours and
        // settings are read.
        TDBBatchPlaylistImportForm form(nullptr, 5, Slot(2025, 3, 10, 22), inputs, fStation, fAccess.Get(), nullptr,
                                        Instance());
        form.Hooks.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Playlist Import"));
        EXPECT_EQ(form.InputLabel()->text(), QStringLiteral("3 playlists have been loaded"));
        EXPECT_EQ(form.InputCombo()->itemText(2), QStringLiteral("Playlist 3"));
        // The first of three inputs has none before it, and index 2 has none after it, so one
        // button is disabled at each end.
        EXPECT_FALSE(form.InputPrevious()->isEnabled());
        form.InputCombo()->setCurrentIndex(2);
        EXPECT_FALSE(form.InputNext()->isEnabled());
        // Compares addresses: the view shows the loaded playlist itself.
        EXPECT_EQ(form.InputTreeView()->Playlist(), inputs[2].Get());
        EXPECT_EQ(form.FirstHour()->currentIndex(), 22);
        EXPECT_EQ(form.SplitMode(), smNone) << "the default rule";
        EXPECT_EQ(form.SplitCombo()->count(), 6) << "the remove forms are not offered";
        EXPECT_EQ(form.SplitCombo()->itemText(1), QStringLiteral("Don't split"));
        EXPECT_EQ(form.SplitCombo()->itemText(5), QStringLiteral("Exact title"));
        // There is nothing to save until hours have been generated.
        EXPECT_FALSE(form.OKButton()->isEnabled());
        // One sub-playlist: no choice shown, the index is clamped.
        EXPECT_TRUE(form.SubPlaylistGroup()->isHidden());
        EXPECT_EQ(form.SubPlaylistCombo()->currentIndex(), 0);

        form.SetSplitMode(smTitle);
        // The form is not shown in this test, so isVisible would be false for every widget;
        // isHidden tells which ones the form has hidden itself.
        EXPECT_FALSE(form.SplitText()->isHidden());
        EXPECT_TRUE(form.SplitDuration()->isHidden());
        form.Generate();
        // The empty text is refused before any splitting, so no output is left behind.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter some text to be used for splitting.")});
        EXPECT_TRUE(form.OutputPlaylists().isEmpty());

        form.SetSplitMode(smNone);
        // Set while the rule does not use it, to show further down that the text is kept whatever
        // the rule.
        form.SplitText()->setText(QStringLiteral("kept"));
        form.Generate();
        EXPECT_EQ(form.OutputLabel()->text(), QStringLiteral("3 playlists have been generated"));
        EXPECT_EQ(form.OutputCombo()->count(), 3);
        EXPECT_TRUE(form.OKButton()->isEnabled());
        // Stores each generated hour in the library and closes the dialog as accepted.
        form.Save();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    const QStringList expected[] = {{"Song 1"}, {"Song 2", "Song 3"}, {"World News"}};
    // The third slot is already the next day, as 22:00 plus two hours passes midnight.
    const TDateTime hourSlots[] = {Slot(2025, 3, 10, 22), Slot(2025, 3, 10, 23), Slot(2025, 3, 11, 0)};
    for (int hour = 0; hour < 3; ++hour)
        EXPECT_EQ(Titles(*Stored(hourSlots[hour])), expected[hour]) << SlotText(hourSlots[hour]).toStdString();

    // The rule is kept; a stored duration that is no time leaves the default.
    IConfiguration& config = *Instance()->GetConfig();
    EXPECT_EQ(config.ReadString(QStringLiteral("preferences"), QStringLiteral("PlaylistImport"),
                                QStringLiteral("Split"), QString()),
              QStringLiteral("None"));
    // Changed while no import dialog is open, so the next one starts from these values.
    config.WriteString(QStringLiteral("preferences"), QStringLiteral("PlaylistImport"), QStringLiteral("Split"),
                       QStringLiteral("Duration"));
    config.WriteString(QStringLiteral("preferences"), QStringLiteral("PlaylistImport"),
                       QStringLiteral("SplitDuration"), QStringLiteral("later"));
    // Reads the settings as it is built: the valid rule is taken over and its duration field
    // shown, while "later" is no time and leaves one hour.
    TDBBatchPlaylistImportForm again(nullptr, 0, Slot(2025, 3, 10, 22), inputs, fStation, fAccess.Get(), nullptr,
                                     Instance());
    EXPECT_EQ(again.SplitMode(), smDuration);
    EXPECT_FALSE(again.SplitDuration()->isHidden());
    EXPECT_EQ(again.SplitDuration()->time(), QTime(1, 0, 0));
    EXPECT_EQ(again.SplitText()->text(), QStringLiteral("kept"));
}

TEST_P(BatchPlaylistExchangeEnginesTest, TheExportWritesOneM3UPerCheckedHourThatMpvPlaysInOrder)
{
    ASSERT_NO_FATAL_FAILURE(AddLibraryItems());
    // Three hours are stored but only 6 and 7 are exported, so a file for 8 would show that the
    // checked hours were ignored.
    StoreHour(Slot(2025, 3, 12, 6), {"Song 1", "Song 2"});
    StoreHour(Slot(2025, 3, 12, 7), {"World News", "Jingle", "Song 3"});
    StoreHour(Slot(2025, 3, 12, 8), {"Song 3"});
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());

    QStringList messages;
    TDBBatchPlaylistExportForm form(nullptr, 0, Slot(2025, 3, 12, 6), fStation, fAccess.Get(), nullptr, Instance());
    form.Hooks.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Export Playlists"));
    EXPECT_EQ(form.CheckedHours().size(), 24) << "all hours by default";
    EXPECT_EQ(form.FilenameFormat()->text(), QStringLiteral("%Y-%M-%D-%h"));
    EXPECT_EQ(form.FirstDay()->date(), QDate(2025, 3, 12));
    EXPECT_EQ(form.LastDay()->date(), QDate(2025, 3, 12));

    // Each refusal keeps the dialog open and writes nothing.
    struct TRefusal
    {
        QString Folder;
        QString Format;
        QList<int> Hours;
        QString Message;
    };
    // Each row spoils one field and leaves the other two usable, so the message can only come from
    // that field.
    const TRefusal refusals[] = {
        {QString(), QStringLiteral("%Y"), {6}, QStringLiteral("Please choose an output folder.")},
        {output.path(), QString(), {6}, QStringLiteral("Please enter a filename format.")},
        {output.path(), QStringLiteral("%Y"), {}, QStringLiteral("Please select at least one hour.")},
    };
    for (const TRefusal& refusal : refusals) {
        // Cleared for each row, so the comparison finds just the message of this attempt.
        messages.clear();
        form.OutputFolder()->setText(refusal.Folder);
        form.FilenameFormat()->setText(refusal.Format);
        form.SetCheckedHours(refusal.Hours);
        form.Export();
        EXPECT_EQ(messages, QStringList{refusal.Message});
        EXPECT_NE(form.result(), int(QDialog::Accepted));
    }
    // Checked before the next step puts a file of its own into the folder.
    EXPECT_TRUE(QDir(output.path()).isEmpty());

    // A folder that cannot exist (below a regular file) ends the run with the error.
    const QString blocker = output.filePath(QStringLiteral("file"));
    WriteFileBytes(blocker, "x");
    messages.clear();
    form.OutputFolder()->setText(blocker + QStringLiteral("/out"));
    form.FilenameFormat()->setText(QStringLiteral("%Y-%M-%D-%h"));
    form.SetCheckedHours({6, 7});
    form.Export();
    // Two hours are checked but one message is expected: the run stops at the first error instead
    // of reporting it per hour.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    // Otherwise it would turn up in the list of written files below.
    QFile::remove(blocker);

    form.OutputFolder()->setText(output.path());
    form.FilenameFormat()->setText(QStringLiteral("%Y-%M-%D-%h"));
    form.SetCheckedHours({6, 7});
    // Finds the M3U entry by its text, passing over one with an 8 in it, and stops at the first
    // match. The position is kept, because the settings store it as a number.
    int m3u = -1;
    for (int index = 0; index < form.FileFormat()->count() && m3u < 0; ++index)
        if (form.FileFormat()->itemText(index).contains(QStringLiteral("M3U")) &&
            !form.FileFormat()->itemText(index).contains(QStringLiteral("8")))
            m3u = index;
    ASSERT_GE(m3u, 0);
    form.FileFormat()->setCurrentIndex(m3u);
    messages.clear();
    form.Export();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));

    const QStringList written = QDir(output.path()).entryList(QDir::Files, QDir::Name);
    // The format turns 12 March 2025, 06h into 2025-03-12-06 with padded numbers, so sorting by
    // name also sorts by hour.
    ASSERT_EQ(written, (QStringList{QStringLiteral("2025-03-12-06.m3u"), QStringLiteral("2025-03-12-07.m3u")}));
    const QStringList hours[] = {{"Song 1", "Song 2"}, {"World News", "Jingle", "Song 3"}};
    for (int file = 0; file < 2; ++file) {
        SCOPED_TRACE(written[file].toStdString());
        // User settings are left out and the null audio output runs untimed, so playing does not
        // take the length of the tones. For each file started mpv prints a line with "PLAYED" and
        // its name.
        const TProcessResult played = RunExternal(
            QStringLiteral("mpv"),
            {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--ao-null-untimed=yes"),
             QStringLiteral("--vo=null"),
             QStringLiteral("--msg-level=all=info"), QStringLiteral("--term-playing-msg=PLAYED ${filename}"),
             output.filePath(written[file])},
            {}, 120000);
        ASSERT_EQ(played.ExitCode, 0) << played.Output.toStdString();
        QStringList order;
        // Picks these lines from the rest of the output; "PLAYED " is 7 characters long, and what
        // follows is the file name.
        for (const QByteArray& line : played.Output.split('\n'))
            if (line.startsWith("PLAYED "))
                order << QString::fromUtf8(line.mid(7)).trimmed();
        QStringList expected;
        // The expected names come from the library items, so the exported paths must lead to the
        // very files the hour was stored with.
        for (const QString& title : hours[file])
            expected << QFileInfo(LibraryItem(title)->AsFile()->GetFilename()).fileName();
        EXPECT_EQ(order, expected);
    }

    // Kept per database; a "Hours" text that is no list checks no hour.
    IConfiguration& config = *Instance()->GetConfig();
    // The database ID is part of the section name, so the settings of different databases do not
    // mix.
    const QString section = QStringLiteral("DBPlaylistExport ") + fAccess->GetDatabaseID();
    // Neighbouring hours are stored as a range: 6 and 7 become "6-7".
    EXPECT_EQ(config.ReadString(QStringLiteral("preferences"), section, QStringLiteral("Hours"), QString()),
              QStringLiteral("6-7"));
    EXPECT_EQ(config.ReadString(QStringLiteral("preferences"), section, QStringLiteral("OutputFolder"), QString()),
              output.path());
    EXPECT_EQ(config.ReadInteger(QStringLiteral("preferences"), section, QStringLiteral("FileFormat"), -1), m3u);
    config.WriteString(QStringLiteral("preferences"), section, QStringLiteral("Hours"), QStringLiteral("evening"));
    TDBBatchPlaylistExportForm again(nullptr, 0, Slot(2025, 3, 12, 6), fStation, fAccess.Get(), nullptr, Instance());
    // Differs from having no stored text, as at the start of this test, where all 24 hours were
    // checked.
    EXPECT_TRUE(again.CheckedHours().isEmpty());
    EXPECT_EQ(again.FileFormat()->currentIndex(), m3u);
}

TEST_P(BatchPlaylistExchangeEnginesTest, TheDayButtonsKeepTheRangeInOrder)
{
    // Opens on Wednesday 8 January, for both the first and the last day.
    TDBBatchPlaylistExportForm form(nullptr, 0, Slot(2025, 1, 8, 9), fStation, fAccess.Get(), nullptr, Instance());
    form.Hooks.Today = [] { return QDate(2025, 1, 6); }; // a Monday
    // Today is itself a Monday, yet the button goes on to the following one, the 13th. The last
    // day was the 8th and would now lie before the first, so it has to move too.
    form.ChooseNextMonday();
    EXPECT_EQ(form.FirstDay()->date(), QDate(2025, 1, 13));
    EXPECT_EQ(form.LastDay()->date(), QDate(2025, 1, 13)) << "moved up with the first day";
    // A week counts its first day: the 13th plus six days is the 19th.
    form.ChooseOneWeek();
    EXPECT_EQ(form.LastDay()->date(), QDate(2025, 1, 19));
    // The first day goes back to the 6th; the range stays in order, so nothing has to move.
    form.ChooseToday();
    EXPECT_EQ(form.LastDay()->date(), QDate(2025, 1, 19)) << "an earlier first day leaves the last one";
    form.ChooseTomorrow();
    EXPECT_EQ(form.FirstDay()->date(), QDate(2025, 1, 7));
    // Pulls the last day back to the first one, here the 7th.
    form.ChooseOneDay();
    EXPECT_EQ(form.LastDay()->date(), QDate(2025, 1, 7));
    EXPECT_EQ(NextMondayAfter(QDate(2025, 1, 12)), QDate(2025, 1, 13)) << "from a Sunday";
}

TEST_P(BatchPlaylistExchangeEnginesTest, ThePlaylistTabImportsFromItsHourAndShowsTheResult)
{
    ASSERT_NO_FATAL_FAILURE(AddLibraryItems());
    // The window works on the fixture's access, so imported hours can be read back through
    // Stored().
    TDBMainForm window(nullptr, Instance(), fAccess.Get());
    QStringList messages;
    window.Hooks.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
    QMenu* import = window.PlaylistPage()->ImportMenu();
    ASSERT_TRUE(import);
    ASSERT_FALSE(import->actions().isEmpty());
    EXPECT_EQ(import->actions().first()->text(), QStringLiteral("Multiple Playlists..."));
    // Found by its object name, which therefore has to stay as it is.
    auto* exportMenu = window.PlaylistPage()->findChild<QMenu*>(QStringLiteral("mnuPlaylistExport"));
    ASSERT_TRUE(exportMenu);
    ASSERT_EQ(exportMenu->actions().size(), 1);
    EXPECT_EQ(exportMenu->actions()[0]->text(), QStringLiteral("Multiple Playlists..."));

    // The hour on show is the start of the import; the checks in the hook expect its day and hour
    // in the dialog.
    window.PlaylistPage()->ShowHour(Slot(2025, 3, 14, 9));
    const QStringList files = {WritePlaylistFile({"Song 1", "Song 2"}), WritePlaylistFile({"Jingle"})};
    TDBPlaylistExchangeHooks hooks;
    // Checks what the dialog is asked for and answers with the two files in their order.
    hooks.OpenDialog = [&](const TFileDialogRequest& iRequest) {
        EXPECT_EQ(iRequest.Title, QStringLiteral("Import Playlists"));
        EXPECT_TRUE(iRequest.MultiSelect);
        return TFileDialogResult{true, files, 1};
    };
    // Acts in place of the user: the rule is chosen, hours are generated and saved, and the
    // dialog's result is handed back as its run would give it.
    hooks.RunImport = [&](TDBBatchPlaylistImportForm& iForm) {
        EXPECT_EQ(iForm.FirstDay()->date(), QDate(2025, 3, 14));
        EXPECT_EQ(iForm.FirstHour()->currentIndex(), 9);
        iForm.SetSplitMode(smNone);
        iForm.Generate();
        iForm.Save();
        return iForm.result();
    };
    // Loads the files, runs the dialog through the hooks and reports true once it has been
    // accepted.
    EXPECT_TRUE(ImportMultiplePlaylists(window, hooks));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The first file goes to the hour on show, the second to the one after it.
    EXPECT_EQ(Titles(*Stored(Slot(2025, 3, 14, 9))), (QStringList{"Song 1", "Song 2"}));
    EXPECT_EQ(Titles(*Stored(Slot(2025, 3, 14, 10))), QStringList{"Jingle"});
    // The tab reloaded its hour.
    EXPECT_EQ(Titles(*window.PlaylistPage()->Editor().Content()), (QStringList{"Song 1", "Song 2"}));

    // A default result stands for a cancelled file choice. The import hook now fails the test if
    // called, which shows that no dialog follows.
    hooks.OpenDialog = [](const TFileDialogRequest&) { return TFileDialogResult{}; };
    hooks.RunImport = [](TDBBatchPlaylistImportForm&) -> int {
        ADD_FAILURE() << "no dialog after a cancelled file choice";
        return 0;
    };
    EXPECT_FALSE(ImportMultiplePlaylists(window, hooks));

    // The export dialog also starts on the day of the tab; rejecting it has to make the call
    // return false.
    hooks.RunExport = [&](TDBBatchPlaylistExportForm& iForm) {
        EXPECT_EQ(iForm.FirstDay()->date(), QDate(2025, 3, 14));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(ExportMultiplePlaylists(window, hooks));
}

// The engine is the test parameter that SetUp builds the library with, so each test runs on all
// three.
INSTANTIATE_TEST_SUITE_P(Engines, BatchPlaylistExchangeEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
