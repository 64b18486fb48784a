// The database window's hour playlists: backtiming options, empty copies,
// station automix rules, the dynamic-content timer, and the editing of a
// stored hour by two instances on one library (load, the unsaved-changes
// guard, saves meeting another instance's version, the merge on its change
// message, a failed load).

#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DatabasePlaylist.h"

#include "PlaylistTestAccess.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/AutoMixRule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one instance's save announced, as the network hands it to another.
TMessageRec NetworkMessage(const QString& iName, IPersistentObject* iData)
{
    // The announcement is rebuilt as a message record instead of being passed on directly, so a
    // test decides when and to which editor it is delivered.
    TMessageRec message;
    message.MessageType = MSG_NETWORKMSG;
    // The object goes through JSON text and back, so the receiving editor works on a separate
    // object and shares nothing with the one the sender still holds.
    const TRef<IPersistentStorage> copy = JSONToPersistentStorage(iData->AsJSon(false, false));
    // The data is read by position: the name, the text "other", then the copy. The copy is wrapped
    // as TRef<IInterface>, so the variant holds its own reference after the local one ends.
    message.Data = {iName, QStringLiteral("other"), QVariant::fromValue(TRef<IInterface>(copy.Get()))};
    return message;
}

// The titles come in playlist order, so comparing the whole list with an expected one checks the
// order of the items as well as their presence.
QStringList Titles(IPlaylist* iPlaylist)
{
    QStringList titles;
    for (int index = 0; index < iPlaylist->GetCount(); ++index)
        titles << iPlaylist->GetItem(index)->GetTitle();
    return titles;
}

// Two instances work on one library: First() belongs to the library's environment, fSecond stands
// beside it. The parameter picks the database engine, so a test body must not depend on either
// one.
class DBPlaylistEditorTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    DBPlaylistEditorTest()
    {
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib1"));
        // Both instances create their objects through the same factory, so a class registered for
        // the first is also there for the second.
        fSecond.SetFactory(First().GetFactory());
    }

    // The access belongs to the given instance but reads and writes the shared library, which is
    // how one editor comes to meet what the other has stored.
    TRef<TPlaylistTestAccess> NewAccess(TFakeInstanceData& iInstance)
    {
        return NewPlaylistTestAccess(fLibrary, iInstance);
    }
    TFakeInstanceData& First() { return fLibrary.Environment().Instance(); }

    // The tests tell items apart by title alone, so the class of the item does not matter here.
    TRef<IPlaylistItem> Titled(const QString& iTitle)
    {
        const TRef<IPlaylistItem> item = fLibrary.NewItem("Break");
        item->SetTitle(iTitle);
        return item;
    }
    // The hour stored once, at version 1.
    void StoreHour(const QStringList& iTitles)
    {
        // The hour is written through an access of its own, before an editor loads it. No version
        // is passed along, so a repeated call for the same slot simply stores the hour again.
        const TRef<IPlaylist> playlist = First().GetFactory()->CreatePlaylist();
        for (const QString& title : iTitles)
            playlist->Add(Titled(title).Get());
        NewAccess(First())->SavePlaylist(QStringLiteral("1"), fSlot, 0, playlist.Get());
    }
    // The title is set on the live item, behind the editor's back, and ContentChanged then reports
    // it. The two belong together: the tests rely on Changed() being true after this pair.
    static void Retitle(TDBPlaylistEditor& ioEditor, int iIndex, const QString& iTitle)
    {
        ioEditor.Info().Content->GetItem(iIndex)->SetTitle(iTitle);
        ioEditor.ContentChanged();
    }

    // Declared before fSecond, so it is built first and destroyed last. The constructor needs
    // both, because fSecond borrows the factory of this library's instance.
    TTestItemLibrary fLibrary{GetParam().Engine};
    TFakeInstanceData fSecond;
    // A full hour, because the editor's Slot() is compared with this value directly and a slot is
    // the start of its hour.
    const TDateTime fSlot = TDateTime::Encode(TDateTimeParts{2024, 3, 5, 14, 0, 0, 0});
};

// The version numbers carry this test: both editors load 1, the second stores 2, and the first,
// still based on 1, meets 2 and stores the merged hour as 3.
TEST_P(DBPlaylistEditorTest, BothChangesKeptAfterAConflictingSaveOfAnotherInstance)
{
    StoreHour({QStringLiteral("News"), QStringLiteral("Weather")});
    TDBPlaylistEditor first(&First(), NewAccess(First()).Get(), QStringLiteral("1"));
    TDBPlaylistEditor second(&fSecond, NewAccess(fSecond).Get(), QStringLiteral("1"));
    ASSERT_TRUE(first.LoadSlot(fSlot, 0, false));
    // Both loads must come before either save. Loaded after the second's save, this pair would
    // hold different base versions and no conflict would arise.
    ASSERT_TRUE(second.LoadSlot(fSlot, 0, false));
    EXPECT_EQ(first.Info().VersionInfo.Version, QStringLiteral("1"));

    // Both edit the same item; the second saves first.
    Retitle(first, 0, QStringLiteral("News (first)"));
    Retitle(second, 0, QStringLiteral("News (second)"));
    ASSERT_TRUE(first.Info().Changed());
    // The library still holds version 1, the one this editor loaded, so the save goes through
    // without a question and no OnConflict is needed on the second editor.
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(second.Info().VersionInfo.Version, QStringLiteral("2"));

    int asked = 0;
    TPlaylistVersionInfo theirs;
    // The version info is copied out of the callback, so it can still be checked once Save has
    // returned.
    first.OnConflict = [&](const TPlaylistVersionInfo& iTheirs) {
        ++asked;
        theirs = iTheirs;
        return TPlaylistConflictChoice::KeepBoth;
    };
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(asked, 1);
    // The callback is given the version found in the library, 2, not the version 1 the first
    // editor started from.
    EXPECT_EQ(theirs.Version, QStringLiteral("2"));
    EXPECT_FALSE(theirs.EditComputer.isEmpty());
    EXPECT_EQ(first.Info().VersionInfo.Version, QStringLiteral("3")) << "two above the version first loaded";
    EXPECT_FALSE(first.Info().Changed());

    // The hour is read back through a new access, so the checks see what the library holds and not
    // what the editor has in memory.
    TPlaylistVersionInfo stored;
    const TRef<IPlaylist> reloaded = NewAccess(First())->GetPlaylist(fSlot, QStringLiteral("1"), 0, stored);
    EXPECT_EQ(stored.Version, QStringLiteral("3"));
    // The checks ask whether a title is contained and not where it stands, so the place of the two
    // kept variants of the item is left open.
    const QStringList titles = Titles(reloaded.Get());
    EXPECT_TRUE(titles.contains(QStringLiteral("News (first)"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("News (second)"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Weather")));
    // One row stands for one item. Rows left behind by version 1 or 2 would make the count larger
    // than the number of titles read back.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist WHERE subplaylist=0")), titles.size());
}

TEST_P(DBPlaylistEditorTest, ConflictAnswersThatSaveNothing)
{
    // Cancel, and a manual resolution the user does not accept, store
    // nothing and leave the edit as it was.
    for (const TPlaylistConflictChoice choice :
         {TPlaylistConflictChoice::Cancel, TPlaylistConflictChoice::ResolveManually}) {
        // The second round stores the same slot again on top of what the first round left, and
        // builds both editors anew, so no edit is carried over.
        StoreHour({QStringLiteral("News")});
        TDBPlaylistEditor first(&First(), NewAccess(First()).Get(), QStringLiteral("1"));
        TDBPlaylistEditor second(&fSecond, NewAccess(fSecond).Get(), QStringLiteral("1"));
        first.LoadSlot(fSlot, 0, true);
        second.LoadSlot(fSlot, 0, true);
        Retitle(first, 0, QStringLiteral("mine"));
        Retitle(second, 0, QStringLiteral("theirs"));
        second.Save();
        // The number is taken from the second editor and not written as 2, because in the second
        // round the slot has already been saved several times.
        const QString storedVersion = second.Info().VersionInfo.Version;
        // A copy and not a reference, since it has to keep the state from before the failed save
        // for the comparison below.
        const TPlaylistVersionInfo before = first.Info().VersionInfo;
        first.OnConflict = [&](const TPlaylistVersionInfo&) { return choice; };
        // False is the answer of a user who does not accept the merge. It matters for the
        // ResolveManually round.
        first.OnResolveManually = [](TPlaylistMerger&) { return false; };
        EXPECT_FALSE(first.Save());
        // The base version must not move when nothing was stored. Were it raised to the stored
        // one, the next save would see no conflict and overwrite the other instance's hour.
        EXPECT_EQ(first.Info().VersionInfo, before);
        EXPECT_EQ(Titles(first.Info().Content.Get()), QStringList{QStringLiteral("mine")});
        EXPECT_TRUE(first.Info().Changed());
        EXPECT_EQ(NewAccess(First())->GetPlaylistVersionInfo(QStringLiteral("1"), fSlot, 0).Version, storedVersion);
        // The auto-save swallows the cancelled merge.
        EXPECT_FALSE(first.AutoSave());
    }
}

TEST_P(DBPlaylistEditorTest, ChangeMessageOfAnotherInstanceMergesAndOwnEchoIsIgnored)
{
    StoreHour({QStringLiteral("News"), QStringLiteral("Weather")});
    QList<TMessageRec> sentByFirst;
    QList<TMessageRec> sentBySecond;
    // The handlers collect what the saves announce and deliver nothing, so the test hands over
    // each message itself, after checking the state before it.
    First().SetNetworkMessageHandler(
        [&](const QString& iName, IPersistentObject* iData) { sentByFirst.append(NetworkMessage(iName, iData)); });
    fSecond.SetNetworkMessageHandler(
        [&](const QString& iName, IPersistentObject* iData) { sentBySecond.append(NetworkMessage(iName, iData)); });
    TDBPlaylistEditor first(&First(), NewAccess(First()).Get(), QStringLiteral("1"));
    TDBPlaylistEditor second(&fSecond, NewAccess(fSecond).Get(), QStringLiteral("1"));
    first.LoadSlot(fSlot, 0, false);
    second.LoadSlot(fSlot, 0, false);
    // The callback fails the test when it is reached. The return is still needed, because
    // ADD_FAILURE records the failure and lets the function run on.
    first.OnConflict = [](const TPlaylistVersionInfo&) -> TPlaylistConflictChoice {
        ADD_FAILURE() << "no conflict expected";
        return TPlaylistConflictChoice::Cancel;
    };

    // Edits of different items merge without a question.
    Retitle(first, 1, QStringLiteral("Weather (first)"));
    Retitle(second, 0, QStringLiteral("News (second)"));
    ASSERT_TRUE(second.Save());
    // Asserted and not just expected, because first() on an empty list is not allowed.
    ASSERT_EQ(sentBySecond.size(), 1);
    // True means the editor took the message up. It holds an unsaved edit of item 1 based on
    // version 1, while version 2 changed item 0, so both edits can stand.
    EXPECT_TRUE(first.HandleNetworkMessage(sentBySecond.first()));
    EXPECT_EQ(Titles(first.Info().Content.Get()),
              (QStringList{QStringLiteral("News (second)"), QStringLiteral("Weather (first)")}));
    // The merge also moves the base version from 1 to 2, though the first editor has stored
    // nothing yet. That lets its next save pass without a conflict and become version 3.
    EXPECT_EQ(first.Info().VersionInfo.Version, QStringLiteral("2"));
    EXPECT_TRUE(first.Info().Changed()) << "the merged content goes out with the next save";

    ASSERT_TRUE(first.Save());
    EXPECT_EQ(first.Info().VersionInfo.Version, QStringLiteral("3"));
    ASSERT_EQ(sentByFirst.size(), 1);
    // The echo of its own save starts nothing; the same message for another
    // slot or sub-playlist neither.
    EXPECT_FALSE(first.HandleNetworkMessage(sentByFirst.first()));
    // The second editor has no unsaved edit at this point, so taking up the message brings its
    // content to exactly what the first one stored.
    EXPECT_TRUE(second.HandleNetworkMessage(sentByFirst.first()));
    EXPECT_EQ(Titles(second.Info().Content.Get()),
              (QStringList{QStringLiteral("News (second)"), QStringLiteral("Weather (first)")}));
    // The same hour, but sub-playlist 1. The message delivered next was sent for sub-playlist 0,
    // so it no longer concerns this editor. Nothing is unsaved, so the load needs no answer.
    first.LoadSlot(fSlot, 1, false);
    EXPECT_FALSE(first.HandleNetworkMessage(sentBySecond.first()));
}

TEST_P(DBPlaylistEditorTest, LoadingTheSameSlotUnforcedDoesNothing)
{
    StoreHour({QStringLiteral("News")});
    TDBPlaylistEditor editor(&First(), NewAccess(First()).Get(), QStringLiteral("1"));
    int asked = 0;
    // The counter shows whether the question was put at all, which the return value of LoadSlot
    // alone would not tell.
    editor.OnAskSave = [&] {
        ++asked;
        return TSaveQuestionAnswer::Cancel;
    };
    // 14:20 is the 14:00 hour.
    ASSERT_TRUE(editor.LoadSlot(TDateTime(fSlot.Value() + 20.0 / 1440), 0, false));
    EXPECT_EQ(editor.Slot(), fSlot);
    Retitle(editor, 0, QStringLiteral("edited"));
    // The edit is unsaved, yet neither a question nor a reload follows: the same slot is
    // recognised before the guard for unsaved changes. A reload here would lose the title
    // "edited".
    EXPECT_FALSE(editor.LoadSlot(fSlot, 0, false));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Titles(editor.Info().Content.Get()), QStringList{QStringLiteral("edited")});
    // Another hour asks first; Cancel stays, No loads without saving.
    const TDateTime next(fSlot.Value() + 1.0 / 24);
    EXPECT_FALSE(editor.LoadSlot(next, 0, false));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor.Slot(), fSlot);
    editor.OnAskSave = [] { return TSaveQuestionAnswer::No; };
    EXPECT_TRUE(editor.LoadSlot(next, 0, false));
    // Nothing was ever stored for 15:00. That is a successful load of an empty, unchanged playlist
    // and not a failure.
    EXPECT_EQ(editor.Info().Content->GetCount(), 0);
    EXPECT_FALSE(editor.Info().Changed());
    // A save on the way out would have raised the version to 2, so 1 proves that the answer No
    // dropped the edit.
    EXPECT_EQ(NewAccess(First())->GetPlaylistVersionInfo(QStringLiteral("1"), fSlot, 0).Version, QStringLiteral("1"));
}

TEST_P(DBPlaylistEditorTest, FailedLoadKeepsSlotAndContent)
{
    StoreHour({QStringLiteral("News")});
    // Kept in a variable, because FailLoads must be switched on the very access the editor reads
    // through.
    const TRef<TPlaylistTestAccess> access = NewAccess(First());
    TDBPlaylistEditor editor(&First(), access.Get(), QStringLiteral("1"));
    editor.LoadSlot(fSlot, 0, false);
    Retitle(editor, 0, QStringLiteral("edited"));
    // With No the load gets past the question and reaches the read, which is the step that has to
    // fail.
    editor.OnAskSave = [] { return TSaveQuestionAnswer::No; };
    access->FailLoads = true;
    const TDateTime next(fSlot.Value() + 1.0 / 24);
    // Slot and sub-playlist both differ from the loaded ones, so taking over either of them before
    // the read succeeded would show in the two checks below.
    EXPECT_THROW(editor.LoadSlot(next, 2, false), EDBBackendException);
    EXPECT_EQ(editor.Slot(), fSlot);
    EXPECT_EQ(editor.SubPlaylist(), 0);
    // So the save still writes the hour it was loaded from.
    access->FailLoads = false;
    // Had the failed load already switched the slot, this save would put the 14:00 content into
    // 15:00, sub-playlist 2. The last check looks there for it.
    ASSERT_TRUE(editor.Save());
    TPlaylistVersionInfo version;
    EXPECT_EQ(Titles(access->GetPlaylist(fSlot, QStringLiteral("1"), 0, version).Get()),
              QStringList{QStringLiteral("edited")});
    EXPECT_EQ(access->GetPlaylist(next, QStringLiteral("1"), 2, version)->GetCount(), 0);
}

TEST_P(DBPlaylistEditorTest, AttributesSavedWithTheHour)
{
    TDBPlaylistEditor editor(&First(), NewAccess(First()).Get(), QStringLiteral("1"));
    // The hour was never stored and stays without items, so the change seen below comes from the
    // attributes alone.
    editor.LoadSlot(fSlot, 0, false);
    editor.Info().Attributes->SetValue(QStringLiteral("Host"), QStringLiteral("Ann"));
    // Setting the value does not go through the editor, so the edit has to be reported, as
    // ContentChanged does for items.
    editor.AttributesEdited();
    EXPECT_TRUE(editor.Info().Changed());
    ASSERT_TRUE(editor.AutoSave());
    EXPECT_FALSE(editor.Info().Changed());
    // The attributes are read by station and slot without a sub-playlist: they belong to the hour
    // as a whole.
    EXPECT_EQ(NewAccess(First())->GetPlaylistAttributes(QStringLiteral("1"), fSlot)->GetValue(QStringLiteral("Host")),
              QStringLiteral("Ann"));
}

// Runs the six tests above once for each of the two engines, which makes twelve cases, with names
// made by TTestEngineName.
INSTANTIATE_TEST_SUITE_P(Engines, DBPlaylistEditorTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

// ---- the playlist classes, on a SQLite library ----

class DatabasePlaylistTest : public ::testing::Test
{
protected:
    TRef<TPlaylistTestAccess> NewAccess() { return NewPlaylistTestAccess(fLibrary, Instance()); }
    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    TTestItemLibrary fLibrary{seSQLite};
};

// Makes DoGetAutoMixRules callable from a test through a public using-declaration and takes over
// the constructors of the base class. It adds no behaviour, so the result is that of TDBPlaylist
// itself.
class TProbePlaylist final : public TDBPlaylist
{
public:
    using TDBPlaylist::DoGetAutoMixRules;
    using TDBPlaylist::TDBPlaylist;

protected:
    // Being protected, the destructor rules out local variables of this class. Objects are made by
    // MakeInstanceObject and end with their last reference.
    ~TProbePlaylist() override = default;
};

TEST_F(DatabasePlaylistTest, BacktimingOptionsAreTheOwnersAndNotCopied)
{
    const TRef<TDBPlaylist> playlist = MakeInstanceObject<TDBPlaylist>(&Instance(), NewAccess().Get());
    EXPECT_TRUE(playlist->GetBacktimingOptions().IsEmpty()) << "no wait before hard times until the owner says so";
    playlist->SetBacktimingOptions(TBacktimingOptions{btoWaitHard, btoWaitSoft});
    EXPECT_EQ(playlist->GetBacktimingOptions(), (TBacktimingOptions{btoWaitHard, btoWaitSoft}));
    // The station is the counterpart to the options: it has to pass into the empty copy, while the
    // options have to stay behind.
    playlist->SetCurrentStation(QStringLiteral("7"));
    const TRef<TDBPlaylist> copy = QueryForced<TDBPlaylist>(playlist->CreateEmpty().Get());
    EXPECT_TRUE(copy->GetBacktimingOptions().IsEmpty());
    EXPECT_EQ(copy->CurrentStation(), QStringLiteral("7"));
    EXPECT_EQ(copy->Database(), QStringLiteral("KestrovaDB:") + NewAccess()->GetDatabaseID());
}

TEST_F(DatabasePlaylistTest, DynamicContentTimerFollowsTheUpdateInterval)
{
    // The setting is in seconds and the timer in milliseconds: 5 gives 5000, and 0 means no timer.
    // Without the lower bound, -3 would become -3000 and wrap to 4294964296 as an unsigned
    // interval.
    const struct
    {
        int Seconds;
        quint32 Interval;
    } cases[] = {{0, 0}, {5, 5000}, {-3, 0}};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    Instance().SetConfig(config.Get());
    for (const auto& c : cases) {
        // Written before the playlist is made, because nothing between its creation and the check
        // would tell it to read the setting again.
        config->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("DynamicContent"),
                                             QStringLiteral("UpdateInterval"), c.Seconds);
        const TRef<TDBMainPlaylist> main = MakeInstanceObject<TDBMainPlaylist>(&Instance(), NewAccess().Get());
        EXPECT_EQ(main->DynamicContentInterval(), c.Interval) << c.Seconds;
        // Empty copies of the main playlist are plain ones, without a timer.
        main->SetCurrentStation(QStringLiteral("2"));
        const TRef<IBaseList> copy = main->CreateEmpty();
        // Query gives null when the object is not of the class asked for, so this proves that the
        // copy is no main playlist.
        EXPECT_EQ(Query<TDBMainPlaylist>(copy.Get()), nullptr);
        EXPECT_EQ(QueryForced<TDBPlaylist>(copy.Get())->CurrentStation(), QStringLiteral("2"));
    }
    // The instance outlives this test body, while the configuration's folder is removed at its
    // end.
    Instance().SetConfig(nullptr);
}

TEST_F(DatabasePlaylistTest, StationAutoMixRulesComeFirst)
{
    // Builds a list of one rule whose item type serves as its mark: music for the global list,
    // jingle for the station's, so the order in the combined list can be read off.
    const auto rules = [&](TPlaylistItemType iType) {
        const TRef<TAutoMixRuleList> list = MakeInstanceObject<TAutoMixRuleList>(&Instance());
        const TRef<TRampOverlayAutoMixRule> rule = MakeInstanceObject<TRampOverlayAutoMixRule>(&Instance());
        rule->SetItem1Types(TPlaylistItemTypes{iType});
        list->Add(rule.Get());
        return list;
    };
    const TRef<TAutoMixRuleList> global = rules(pitMusic);
    Instance().SetAutoMixRules(global.Get());
    const TRef<TPlaylistTestAccess> access = NewAccess();
    access->StationRules = rules(pitJingle);
    const TRef<TProbePlaylist> playlist = MakeInstanceObject<TProbePlaylist>(&Instance(), access.Get());
    playlist->SetCurrentStation(QStringLiteral("3"));
    const TRef<IAutoMixRuleList> combined = playlist->DoGetAutoMixRules();
    // The access notes the station it was asked for, which shows that the playlist passed on its
    // current station.
    EXPECT_EQ(access->StationAsked, QStringLiteral("3"));
    ASSERT_EQ(combined->GetCount(), 2);
    EXPECT_EQ(combined->GetItem(0)->GetItem1Types(), TPlaylistItemTypes{pitJingle});
    EXPECT_EQ(combined->GetItem(1)->GetItem1Types(), TPlaylistItemTypes{pitMusic});
    // Neither source list changed.
    EXPECT_EQ(global->GetCount(), 1);
    // Appending the global rules to the list received from the access would also give two rules in
    // the right order, but would leave two in this list, and more with every further call.
    EXPECT_EQ(access->StationRules->GetCount(), 1);
    Instance().SetAutoMixRules(nullptr);
}

} // namespace

// Stands outside the unnamed namespace, as the class comes from a header that other tests include
// too. The empty function adds nothing to the class information.
KV_DEFINE_CLASS(TPlaylistTestAccess, [](TClassInfoBuilder<TPlaylistTestAccess>&) {})
