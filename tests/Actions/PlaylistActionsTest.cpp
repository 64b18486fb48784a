/*
 * Runs the file, playlist, stream, network and automation actions on a real factory and playlist,
 * with a fake playback control that logs the calls it gets. Inserting actions put their items at
 * the control's next index, or at 0 without one; the playing kinds then call AutomationPlay when
 * idle and AutomationNext when already playing. The log marks calls made during an update, and
 * several tests check that the update level is back at 0. Playlist files are replaced by an
 * importer for the extension "hrs" that answers with a title telling how it was called. SetUp
 * wires the instance, factory, playlist, control and modules in that order, and TearDown takes
 * them apart again.
 */
#include "Actions/PlaylistActions.h"

#include "Actions/ActionList.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/StreamPlaylistItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads a playlist of one dummy item titled "<file>" or "<file> hour <h>".
class THourImporter final : public TFakePlaylistImporterBase
{
public:
    explicit THourImporter(IInstanceData* iInstance) : fInstance(iInstance) {}

    TRef<IPlaylist> LoadPlaylist(const QString& iFilename, IProgressIndicator*) override
    {
        return Titled(iFilename);
    }
    // Puts the hour into the title, so a test can read from the playlist which of the two loaders
    // ran and with what hour: day.hrs with 11 becomes "day.hrs hour 11".
    TRef<IPlaylist> LoadPlaylistHour(const QString& iFilename, int iHour, IProgressIndicator*) override
    {
        return Titled(QStringLiteral("%1 hour %2").arg(iFilename).arg(iHour));
    }

private:
    // Private, so the importer cannot be put on the stack or deleted from outside; it is held
    // through TRef.
    ~THourImporter() override = default;

    // Looks up the factory at the time of the call, so one must be set on the instance before a
    // list is loaded.
    TRef<IPlaylist> Titled(const QString& iTitle) const
    {
        IFactory* factory = fInstance->GetFactory();
        const TRef<IPlaylist> playlist = factory->CreatePlaylist();
        const TRef<IPlaylistItem> item = factory->CreateDummyPlaylistItem();
        item->SetTitle(iTitle);
        playlist->Add(item.Get());
        return playlist;
    }

    // A plain pointer that keeps nothing alive; the instance has to outlast the importer.
    IInstanceData* fInstance;
};

// Offers the importer in the two ways an action can find it: by the extension "hrs" of the file,
// or by the class ID "HourList" given as the file format.
class THourImporterClass final : public TFakeFactoryClass, public TFakeFileStorageClassMixin
{
public:
    // The function makes a new importer at each call, bound to the instance it is handed.
    THourImporterClass()
        : TFakeFactoryClass(QStringLiteral("HourList"),
                            [](IInstanceData* iInstance) -> TRef<IInterface> {
                                return MakeRef<THourImporter>(iInstance);
                            })
    {
    }
    TRef<IStrings> GetExtensions() const override { return MakeRef<TStringsAdapter>(QStringList{"hrs"}); }
    bool SupportsExtension(const QString& iExtension) const override
    {
        // Compares the extension without its dot: "hrs" and "HRS" match, ".hrs" does not.
        return iExtension.compare(QStringLiteral("hrs"), Qt::CaseInsensitive) == 0;
    }

private:
    ~THourImporterClass() override = default;
};

class PlaylistActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs once per test, so this registration has to bear being repeated within one
        // process.
        RegisterActionEnumerationTables();
        // Starts from the constructors for real playlists and adds the two kinds these tests need
        // besides. Both must be in place before the set is moved into the factory below.
        TFactoryConstructors constructors = RealPlaylistConstructors();
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        constructors.StreamPlaylistItem = [](IInstanceData* iInstance) -> TRef<IPlaylistItem> {
            return MakeInstanceObject<TStreamPlaylistItem>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        // Comes before the first object is created, so that objects made for this instance can
        // find the factory through it.
        fInstance.SetFactory(fFactory.get());
        // Items from file names alone: nothing is read from the files.
        fFactory->SetDefaultImportTasks({});
        fFactory->RegisterClass(IPlaylistImporter::InterfaceID(), MakeRef<THourImporterClass>(), 0);

        fContent = fFactory->CreatePlaylist();
        // The control gets the very playlist the tests look at, so changes an action makes through
        // the control show up in Titles().
        fControl = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), fContent);
        const TRef<TModuleList> modules = MakeRef<TModuleList>();
        // One module with one engine and one control, so the default playlist number finds
        // fControl and number 3 finds nothing.
        modules->Add(MakeInstanceObject<TFakePlayoutModule>(
                         &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{fControl}))
                         .Get());
        fModules = modules;
        fInstance.SetModules(fModules.Get());
    }
    void TearDown() override
    {
        // The modules leave the instance before their reference is dropped. The playlist goes
        // before the factory that made it, and the factory is taken out of the instance before it
        // is destroyed.
        fInstance.SetModules(nullptr);
        fModules.Reset();
        fControl.Reset();
        fContent.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
    }

    template <class T>
    TRef<T> New()
    {
        return MakeInstanceObject<T>(&fInstance);
    }
    // Adds straight to the playlist, past the control, so preparing a test leaves no entry in the
    // call log.
    void AddItems(const QStringList& iTitles)
    {
        for (const QString& title : iTitles) {
            const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
            item->SetTitle(title);
            fContent->Add(item.Get());
        }
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int index = 0; index < fContent->GetCount(); ++index)
            titles.append(fContent->GetItem(index)->GetTitle());
        return titles;
    }

    // Declared first, so it is set up before the other members and destroyed after them.
    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<IPlaylist> fContent;
    TRef<TFakePlaybackControl> fControl;
    TRef<TModuleList> fModules;
};

TEST_F(PlaylistActionsTest, PlayFileInsertsAtTheNextPositionAndStartsOrFadesToIt)
{
    // The first row is idle with an empty list and no next item, so the file lands at 0 and
    // playback is started. The second plays with next index 1, so the file goes between A and B
    // and playback moves on to it.
    const struct
    {
        bool Playing;
        int NextIndex;
        QStringList Before;
        QStringList After;
        QString Start;
    } rows[] = {
        {false, -1, {}, {"Title"}, "AutomationPlay (inside update)"},
        {true, 1, {"A", "B"}, {"A", "Title", "B"}, "AutomationNext (inside update)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Start.toStdString());
        fContent->Clear();
        AddItems(row.Before);
        fControl->SetPlaying(row.Playing);
        fControl->SetNextIndex(row.NextIndex);
        const TRef<TPlayFileAction> action = New<TPlayFileAction>();
        // The part of the file name after the dash becomes the item's title, hence "Title" in the
        // expected lists.
        action->SetFilename(QStringLiteral("/srv/music/Artist - Title.mp3"));
        // The log keeps growing over the rows; remembering its length lets the check below see
        // just the calls of this run.
        const qsizetype calls = fControl->Calls().size();
        action->Execute(0, 0);
        EXPECT_EQ(Titles(), row.After);
        EXPECT_EQ(fControl->Calls().mid(calls), QStringList{row.Start});
        // The start is logged inside the update, so the level must have come down again once
        // Execute returns.
        EXPECT_EQ(fControl->UpdateLevel(), 0);
    }

    // Inserting alone never starts.
    const TRef<TInsertFileAction> insert = New<TInsertFileAction>();
    insert->SetFilename(QStringLiteral("/srv/music/Other.mp3"));
    const qsizetype calls = fControl->Calls().size();
    insert->Execute(0, 0);
    // Three items are left from the second row, and this insert makes four.
    EXPECT_EQ(fContent->GetCount(), 4);
    EXPECT_EQ(fControl->Calls().size(), calls);
}

TEST_F(PlaylistActionsTest, FileNamesAreExpandedOnlyWithVariables)
{
    // The whole part counts days and the fraction is the time of day, so 10/24 is 10:00.
    fInstance.SetNow(TDateTime(46023.0 + 10.0 / 24.0));
    const TRef<TInsertFileAction> action = New<TInsertFileAction>();
    action->SetFilename(QStringLiteral("/news/%h.mp3"));
    // Without aoUseVariables the name is taken literally and "%h" stays in it.
    action->Execute(0, 0);
    action->SetOptions({aoUseVariables});
    action->SetTimeOffset(3600);
    // The action's own offset and the one passed in add up here: 10:00 plus 3600 and 3600 seconds
    // is 12:00, so "%h" becomes 12.
    action->Execute(0, 3600);
    ASSERT_EQ(fContent->GetCount(), 2);
    // The later insert goes to the next position, 0 without a next item.
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(fContent->GetItem(0))->GetFilename(), QStringLiteral("/news/12.mp3"));
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(fContent->GetItem(1))->GetFilename(), QStringLiteral("/news/%h.mp3"));
}

TEST_F(PlaylistActionsTest, TheCurrentHourIsThatOfTheActionsOwnOffset)
{
    // 10:59:30.
    fInstance.SetNow(TDateTime(46023.0 + (10 * 3600 + 59 * 60 + 30) / 86400.0));
    const TRef<TLoadPlaylistAction> action = New<TLoadPlaylistAction>();
    action->SetFilename(QStringLiteral("/lists/day.hrs"));
    // Sixty seconds carry 10:59:30 over the hour to 11:00:30, so hour 11 is wanted. Had the 7200
    // passed below counted too, the time would be 13:00:30 and the hour 13.
    action->SetTimeOffset(60);
    action->SetPlaylistOptions({PlaylistAction::paoCurrentHourOnly});
    // The caller's offset plays no part in the hour.
    action->Execute(0, 7200);
    EXPECT_EQ(Titles(), QStringList{"/lists/day.hrs hour 11"});

    // Without the option the whole list is loaded, so the title carries no hour. Loading replaces
    // the contents, so the item of the first run is gone.
    action->SetPlaylistOptions({});
    action->Execute(0, 0);
    EXPECT_EQ(Titles(), QStringList{"/lists/day.hrs"});
}

TEST_F(PlaylistActionsTest, ThePlaylistKindsReplaceInsertOrAppend)
{
    // Puts the same start in place for each kind, items A and B with next index 1, and returns
    // just the calls this run added. Taking the base action lets one function serve all five
    // kinds.
    const auto run = [&](const TRef<TBasePlaylistAction>& iAction, bool iPlaying) {
        fContent->Clear();
        AddItems({"A", "B"});
        fControl->SetNextIndex(1);
        fControl->SetPlaying(iPlaying);
        iAction->SetFilename(QStringLiteral("L.hrs"));
        const qsizetype calls = fControl->Calls().size();
        iAction->Execute(0, 0);
        EXPECT_EQ(fControl->UpdateLevel(), 0);
        return fControl->Calls().mid(calls);
    };
    EXPECT_TRUE(run(New<TLoadPlaylistAction>(), true).isEmpty());
    EXPECT_EQ(Titles(), QStringList{"L.hrs"});
    // The entry lacks "(inside update)": after replacing the contents, playback starts once the
    // update is over. The inserting kind below starts while its update is still open.
    EXPECT_EQ(run(New<TLoadAndPlayPlaylistAction>(), true), QStringList{"AutomationNext"});
    EXPECT_EQ(Titles(), QStringList{"L.hrs"});
    EXPECT_TRUE(run(New<TInsertPlaylistAction>(), true).isEmpty());
    EXPECT_EQ(Titles(), (QStringList{"A", "L.hrs", "B"}));
    // Run while idle, so the start is AutomationPlay and not AutomationNext.
    EXPECT_EQ(run(New<TInsertAndPlayPlaylistAction>(), false), QStringList{"AutomationPlay (inside update)"});
    EXPECT_EQ(Titles(), (QStringList{"A", "L.hrs", "B"}));
    // Appending ignores the next index 1 and puts the list behind B.
    EXPECT_TRUE(run(New<TAppendPlaylistAction>(), true).isEmpty());
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "L.hrs"}));
}

TEST_F(PlaylistActionsTest, AnUnknownFormatFailsBeforeThePlaylistIsTouched)
{
    AddItems({"A"});
    const TRef<TInsertAndPlayPlaylistAction> action = New<TInsertAndPlayPlaylistAction>();
    action->SetFilename(QStringLiteral("/lists/day.xyz"));
    // Caught by hand because the message is checked as well as the throw.
    try {
        action->Execute(0, 0);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown file extension: .xyz"));
    }
    // A format named by class ID wins over the extension.
    action->SetFileFormat(QStringLiteral("HourList"));
    action->Execute(0, 0);
    // No next index was set in this test, so the list goes to 0, ahead of A. A single new title
    // also shows that the failed run before it added nothing.
    EXPECT_EQ(Titles(), (QStringList{"/lists/day.xyz", "A"}));
    action->SetFileFormat(QStringLiteral("NoSuchFormat"));
    EXPECT_THROW(action->Execute(0, 0), Exception);
    // The unknown class ID must leave the two items as they were, with no update left open.
    EXPECT_EQ(fContent->GetCount(), 2);
    EXPECT_EQ(fControl->UpdateLevel(), 0);
}

TEST_F(PlaylistActionsTest, StreamItemsAreEndlessWithoutADuration)
{
    const TRef<TInsertStreamAction> action = New<TInsertStreamAction>();
    action->SetURL(QStringLiteral("http://127.0.0.1:8000/live"));
    action->SetItemTitle(QStringLiteral("Live"));
    // No duration is set yet, so this run makes the endless item. The run with 90 seconds then
    // inserts at 0 as well and pushes it to 1, which is why the finite item is read first.
    action->Execute(0, 0);
    action->SetDuration(90);
    action->Execute(0, 0);
    ASSERT_EQ(fContent->GetCount(), 2);
    const TRef<IPlaylistItem> finite = fContent->GetItem(0);
    const TRef<IPlaylistItem> endless = fContent->GetItem(1);
    ASSERT_TRUE(Supports<IInfiniteStreamPlaylistItem>(endless));
    ASSERT_TRUE(Supports<IFiniteStreamPlaylistItem>(finite));
    EXPECT_EQ(finite->GetDuration(), 90.0);
    for (const TRef<IPlaylistItem>& item : {finite, endless}) {
        EXPECT_EQ(QueryForced<IStreamPlaylistItem>(item)->GetURL(), QStringLiteral("http://127.0.0.1:8000/live"));
        EXPECT_EQ(item->GetTitle(), QStringLiteral("Live"));
    }
    // Inserting a stream does not touch playback. The empty log also allows the whole log to be
    // compared at the end.
    EXPECT_TRUE(fControl->Calls().isEmpty());

    const TRef<TPlayStreamAction> play = New<TPlayStreamAction>();
    play->SetURL(QStringLiteral("http://127.0.0.1:8000/other"));
    // The caption falls back to the URL as long as the item has no title.
    EXPECT_EQ(play->GetCaption(), QStringLiteral("Play stream (http://127.0.0.1:8000/other)"));
    play->SetItemTitle(QStringLiteral("Other"));
    EXPECT_EQ(play->GetCaption(), QStringLiteral("Play stream (Other)"));
    fControl->SetPlaying(true);
    play->Execute(0, 0);
    EXPECT_EQ(fControl->Calls(), QStringList{"AutomationNext (inside update)"});
}

TEST_F(PlaylistActionsTest, NetworkFilesBecomeFileItemsOfTheURL)
{
    // With no next item the news goes to position 0.
    fControl->SetNextIndex(-1);
    const TRef<TPlayNetworkFileAction> action = New<TPlayNetworkFileAction>();
    action->SetURL(QStringLiteral("https://127.0.0.1/news.mp3"));
    action->SetItemTitle(QStringLiteral("News"));
    // This caption names neither URL nor title although both are set, unlike that of the stream
    // action.
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Play network file"));
    action->Execute(0, 0);
    ASSERT_EQ(fContent->GetCount(), 1);
    // The URL is kept as the file name, unchanged.
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(fContent->GetItem(0))->GetFilename(),
              QStringLiteral("https://127.0.0.1/news.mp3"));
    EXPECT_EQ(fContent->GetItem(0)->GetTitle(), QStringLiteral("News"));
    EXPECT_EQ(fControl->Calls(), QStringList{"AutomationPlay (inside update)"});
}

TEST_F(PlaylistActionsTest, AutomationAndShuffleKinds)
{
    // These five kinds each come down to one call on the control, logged outside any update.
    New<TAutomationOnAction>()->Execute(0, 0);
    New<TAutomationOffAction>()->Execute(0, 0);
    New<TAutomationPlayAction>()->Execute(0, 0);
    New<TAutomationNextAction>()->Execute(0, 0);
    New<TAutomationStopAction>()->Execute(0, 0);
    // Nothing to shuffle without a next item.
    fControl->SetNextIndex(-1);
    // Leaves no trace in the log, so the single ShuffleFrom expected below belongs to the second
    // run.
    New<TShufflePlaylistAction>()->Execute(0, 0);
    AddItems({"A", "B", "C"});
    // Shuffling begins at the next item, so A at 0 has to keep its place whatever happens to B and
    // C.
    fControl->SetNextIndex(1);
    New<TShufflePlaylistAction>()->Execute(0, 0);
    EXPECT_EQ(fControl->Calls(),
              (QStringList{"SetAutomation on", "SetAutomation off", "AutomationPlay", "AutomationNext",
                           "AutomationStop", "ShuffleFrom 1 (inside update)"}));
    EXPECT_EQ(fContent->GetItem(0)->GetTitle(), QStringLiteral("A"));

    const TRef<TAutomationNextAction> next = New<TAutomationNextAction>();
    // The fixture has a single control, so playlist 3 does not exist and the action has to fail.
    next->SetPlaylist(3);
    EXPECT_THROW(next->Execute(0, 0), EMessage);
}

TEST_F(PlaylistActionsTest, StoredFieldsAndCaptions)
{
    const TRef<TAppendPlaylistAction> action = New<TAppendPlaylistAction>();
    // Fields at their defaults are left out, which leaves a bare element for a fresh action.
    EXPECT_EQ(action->GetXML(false), QStringLiteral("<Action Class=\"AppendPlaylist\"/>"));
    action->SetFilename(QStringLiteral("/lists/a.hrs"));
    action->SetFileFormat(QStringLiteral("HourList"));
    action->SetFileImportTasks({fitKMD});
    action->SetPlaylistOptions({PlaylistAction::paoCurrentHourOnly});
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Append playlist (/lists/a.hrs)"));
    const QString xml = action->GetXML(false);
    // Compared as one text, so the order of the fields counts as much as their values.
    EXPECT_EQ(xml, QStringLiteral("<Action Class=\"AppendPlaylist\"><Filename>/lists/a.hrs</Filename>"
                                  "<FileFormat>HourList</FileFormat><FileImportTasks>KMD</FileImportTasks>"
                                  "<PlaylistOptions><Option Name=\"CurrentHourOnly\" Value=\"on\"/>"
                                  "</PlaylistOptions></Action>"));
    const TRef<IAction> copy = action->CloneAsAction();
    EXPECT_EQ(QueryForced<IPlaylistAction>(copy)->GetFileImportTasks(), TFileImportTasks{fitKMD});
    EXPECT_EQ(New<TAutomationStopAction>()->GetCaption(), QStringLiteral("Stop automation playback"));
}

} // namespace
