// Item records of the SQL back end on SQLite, PostgreSQL and MariaDB:
// the columns and child rows of a saved item read back, nested container
// content, the refusal of a container that holds itself, and the file
// locations an item may have.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/DBItemLocation.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/ColorTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <gtest/gtest.h>

namespace {

// Items are built in memory, saved through the SQL back end on the engine the test parameter
// names, and checked from two sides: the raw columns by plain SQL and the item a load builds from
// them. Adding an item to fLibrary gives its database ID, which then goes to Column for a row or
// to LoadOne for an object. Some tests change rows by SQL between save and load, to reach states
// that the save calls here do not produce. The last test needs no database and checks how a
// location text is split into storage and file name and put together again.
class SQLDBBackendItemsTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    TTestItemLibrary fLibrary{GetParam().Engine};

    // Gives the first column of the first row as text; result columns count from 1. The two
    // markers keep a missing row and a NULL apart from an empty string, so a failed comparison
    // shows which of them it met.
    QString Column(const QString& iSQL)
    {
        const TRef<ISQLResultSet> rows = fLibrary.Database().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        if (!rows->Next())
            return QStringLiteral("<no row>");
        return rows->IsNull(1) ? QStringLiteral("<null>") : rows->GetString(1);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. The test
    // therefore runs on after a failed load, and value() then gives a default entry for the ID.
    TRef<IPlaylistItem> LoadOne(qint32 iID)
    {
        const TPlaylistItemDict items = fLibrary.Load({iID});
        EXPECT_EQ(items.size(), 1);
        return items.value(iID).Item;
    }
};

TEST_P(SQLDBBackendItemsTest, AFileItemReadsBackWithColumnsAndChildRows)
{
    // The path holds one backslash on purpose. Saving splits it into storage 2 and the rest
    // "Music\a.mp3", which the column keeps as it is; loading gives it back with a forward slash.
    const TRef<IPlaylistItem> item = fLibrary.FileItem(QStringLiteral("Ärzte"), QStringLiteral("Song"),
                                                       QStringLiteral("/storages/2/files/Music\\a.mp3"));
    {
        // The block ends the update scope before the item is added to the library.
        const TUpdateScope update(*item);
        item->SetItemType(pitMusic);
        item->SetDuration(200.5);
        item->SetComment(QStringLiteral("line 1\nline 2"));
        item->SetExternalID(QStringLiteral("EXT-1"));
        item->SetEndType(QStringLiteral("Fade"));
        // Just the lowest byte is set, so swapping the outer colour channels on the way to the
        // column or back would give 0xFF0000 and fail.
        item->SetColor(0x0000FF);
        item->SetCuePosition(ptCueIn, 1.5);
        item->SetCuePosition(ptFadeOut, 190.25);
        item->GetAttributes()->AddValue(QStringLiteral("Genre"), QStringLiteral("Rock"));
        item->AsFile()->SetLevel(ltPeak, -3.5);
        item->SetIconFilename(QStringLiteral("icon.png"));
        // The first byte cannot start a UTF-8 sequence, so icon data treated as plain text on its
        // way would not come back as the same four bytes.
        item->SetIconData(QByteArray("\x89PNG", 4));
    }
    const qint32 id = fLibrary.Add(item.Get());

    // Stored as sent; the options' empty set and unmeasured levels are NULL.
    EXPECT_EQ(Column(QStringLiteral("SELECT storage FROM items WHERE idx=%1").arg(id)), QStringLiteral("2"));
    EXPECT_EQ(Column(QStringLiteral("SELECT filename FROM items WHERE idx=%1").arg(id)), QStringLiteral("Music\\a.mp3"));
    EXPECT_EQ(Column(QStringLiteral("SELECT options FROM items WHERE idx=%1").arg(id)), QStringLiteral("<null>"));
    // This level was not set above. The column holds NULL for it, and the loaded item reports
    // -1000 instead, as checked further down.
    EXPECT_EQ(Column(QStringLiteral("SELECT level_truepeak FROM items WHERE idx=%1").arg(id)), QStringLiteral("<null>"));
    EXPECT_EQ(Column(QStringLiteral("SELECT type FROM items WHERE idx=%1").arg(id)), QStringLiteral("Music"));
    EXPECT_EQ(Column(QStringLiteral("SELECT color FROM items WHERE idx=%1").arg(id)), ColorToHTML(0x0000FF));

    const TPlaylistItemDict items = fLibrary.Load({id});
    // Stops the test here when nothing was loaded, as the lines below use the item without another
    // check.
    ASSERT_EQ(items.size(), 1);
    const TRef<IPlaylistItem> loaded = items.value(id).Item;
    EXPECT_EQ(loaded->GetDatabaseID(), QString::number(id));
    EXPECT_EQ(loaded->GetArtist(), QStringLiteral("Ärzte"));
    EXPECT_EQ(loaded->GetTitle(), QStringLiteral("Song"));
    EXPECT_EQ(loaded->GetItemType(), pitMusic);
    EXPECT_DOUBLE_EQ(loaded->GetDuration(), 200.5);
    EXPECT_EQ(loaded->GetComment(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(loaded->GetExternalID(), QStringLiteral("EXT-1"));
    EXPECT_EQ(loaded->GetEndType(), QStringLiteral("Fade"));
    EXPECT_EQ(loaded->GetColor(), 0x0000FFu);
    EXPECT_DOUBLE_EQ(loaded->GetCuePosition(ptCueIn), 1.5);
    EXPECT_DOUBLE_EQ(loaded->GetCuePosition(ptFadeOut), 190.25);
    // A cue position that was never set has no child row to come from and reads as 0.
    EXPECT_DOUBLE_EQ(loaded->GetCuePosition(ptRamp1), 0);
    EXPECT_EQ(loaded->GetAttributes()->GetValue(QStringLiteral("Genre")), QStringLiteral("Rock"));
    // The name is put together again from both columns: storage 2 and "Music\a.mp3" give
    // "/storages/2/files/Music/a.mp3".
    EXPECT_EQ(loaded->AsFile()->GetFilename(), QStringLiteral("/storages/2/files/Music/a.mp3"));
    EXPECT_DOUBLE_EQ(loaded->AsFile()->GetLevel(ltPeak), -3.5);
    EXPECT_DOUBLE_EQ(loaded->AsFile()->GetLevel(ltTruePeak), -1000);
    EXPECT_DOUBLE_EQ(loaded->AsFile()->GetLevel(ltLoudness), -1000);
    EXPECT_TRUE(loaded->GetOptions().IsEmpty());
    EXPECT_EQ(loaded->GetIconFilename(), QStringLiteral("icon.png"));
    EXPECT_EQ(loaded->GetIconData(), QByteArray("\x89PNG", 4));

    // A load gives each item twice: as an object and as the document checked here, which also
    // carries values the item's setters did not supply.
    const TRef<IPersistentObject> document = items.value(id).Obj;
    EXPECT_TRUE(document->HasName(QStringLiteral("EffectiveDuration")));
    // A time to the second such as 2025-07-02T03:04:05 has 10 + 1 + 8 = 19 characters. Fractions
    // of a second or a zone would make it longer.
    EXPECT_EQ(document->FindString(QStringLiteral("Created"), {}).size(), 19);
    EXPECT_EQ(document->FindString(QStringLiteral("Updated"), {}).size(), 19);
    EXPECT_EQ(fLibrary.Backend().LoadItemByID(QString::number(id))->GetTitle(), QStringLiteral("Song"));
}

TEST_P(SQLDBBackendItemsTest, OptionsAttributesAndStreams)
{
    // The full option set goes through "All"; no attributes read back as none
    // (MariaDB's aggregate is NULL then).
    const TRef<IPlaylistItem> all = fLibrary.FileItem(QStringLiteral("A"), QStringLiteral("All"));
    // Taking the full set from the parser keeps the test right when options are added to the
    // enumeration.
    all->SetOptions(TSQLDBBackend::ItemOptionsFromText(QStringLiteral("All")));
    const qint32 allID = fLibrary.Add(all.Get());
    EXPECT_EQ(Column(QStringLiteral("SELECT options FROM items WHERE idx=%1").arg(allID)), QStringLiteral("All"));
    EXPECT_EQ(LoadOne(allID)->GetOptions(), all->GetOptions());
    EXPECT_EQ(LoadOne(allID)->GetAttributes()->GetCount(), 0);

    // Several attributes come back as they went, "=" in a value included.
    const TRef<IPlaylistItem> tagged = fLibrary.FileItem(QStringLiteral("A"), QStringLiteral("Tagged"));
    tagged->GetAttributes()->AddValue(QStringLiteral("Genre"), QStringLiteral("Rock"));
    tagged->GetAttributes()->AddValue(QStringLiteral("Tempo"), QStringLiteral("Fast"));
    tagged->GetAttributes()->AddValue(QStringLiteral("Mood"), QStringLiteral("Calm = quiet"));
    QStringList lines;
    // The item is saved first and then read back by its new ID, so the lines come from the
    // database and not from the object filled above.
    const TRef<IStrings> attributes = LoadOne(fLibrary.Add(tagged.Get()))->GetAttributes();
    for (int i = 0; i < attributes->GetCount(); ++i)
        lines.append(attributes->GetItem(i));
    // The order in which attributes are read back is not part of the rule, so the lines are sorted
    // before they are compared.
    lines.sort();
    EXPECT_EQ(lines.join(u'|').toStdString(), "Genre=Rock|Mood=Calm = quiet|Tempo=Fast");

    TPlaylistItemOptions two;
    two.Include(pioNoLogging);
    two.Include(pioVBR);
    // Options are joined by a comma without a blank. Reading is more lenient: case does not
    // matter, unknown names are passed over and a repeated name counts once, so four names below
    // give the same set of two.
    EXPECT_EQ(TSQLDBBackend::ItemOptionsToText(two), QStringLiteral("NoLogging,VBR"));
    EXPECT_EQ(TSQLDBBackend::ItemOptionsFromText(QStringLiteral("NoLogging,vbr,Nonsense,VBR")), two);
    EXPECT_TRUE(TSQLDBBackend::ItemOptionsFromText(QStringLiteral("-")).IsEmpty());

    const TRef<IPlaylistItem> stream = fLibrary.NewItem("Stream");
    Query<IStreamPlaylistItem>(stream)->SetURL(QStringLiteral("https://radio.example/live"));
    const qint32 streamID = fLibrary.Add(stream.Get());
    // A stream's URL belongs to no storage, so the column is NULL and not 0.
    EXPECT_EQ(Column(QStringLiteral("SELECT storage FROM items WHERE idx=%1").arg(streamID)), QStringLiteral("<null>"));
    EXPECT_EQ(Query<IStreamPlaylistItem>(LoadOne(streamID))->GetURL(), QStringLiteral("https://radio.example/live"));
}

TEST_P(SQLDBBackendItemsTest, NestedContainersLoadBothLevels)
{
    const qint32 file = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Inner"));
    const TRef<IPlaylistItem> inner = fLibrary.NewItem("Container");
    inner->SetTitle(QStringLiteral("Inner container"));
    // The loaded item carries its database ID, so the container stores a reference in subitem and
    // no XML. The count below finds that one row; the break has no ID to refer to.
    Query<IContainerLikePlaylistItem>(inner)->GetPlaylist()->Add(LoadOne(file).Get());
    // An entry of its own, without a database ID.
    Query<IContainerLikePlaylistItem>(inner)->GetPlaylist()->Add(fLibrary.NewItem("Break").Get());
    const qint32 innerID = fLibrary.Add(inner.Get());
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_containercontent WHERE item=%1 AND subitem=%2 "
                                            "AND xmldata IS NULL")
                                 .arg(innerID)
                                 .arg(file)),
              1);

    const TRef<IPlaylistItem> outer = fLibrary.NewItem("Container");
    Query<IContainerLikePlaylistItem>(outer)->GetPlaylist()->Add(LoadOne(innerID).Get());
    // A customised library entry keeps its settings but follows the file.
    const TRef<IPlaylistItem> custom = LoadOne(file);
    custom->SetTitle(QStringLiteral("My own title"));
    // From here the entry keeps its own title although it still carries the file's ID. The checks
    // at the end need both: the title from the entry, the file name from the file's row.
    custom->SetCustomized(true);
    Query<IContainerLikePlaylistItem>(outer)->GetPlaylist()->Add(custom.Get());
    const qint32 outerID = fLibrary.Add(outer.Get());
    // The file's row changes after both containers were saved, so the name "moved.mp3" can reach
    // the entry only if the load reads that row again.
    fLibrary.Database().Execute(
        QStringLiteral("UPDATE items SET filename='moved.mp3' WHERE idx=%1").arg(file));

    const TPlaylistItemDict items = fLibrary.Load({outerID});
    // Loading the outer container also needs the inner one and the file, but the result may hold
    // just the ID that was asked for.
    ASSERT_EQ(items.keys(), QList<qint32>{outerID});
    const TRef<IPlaylist> content = Query<IContainerLikePlaylistItem>(items.value(outerID).Item)->GetPlaylist();
    ASSERT_EQ(content->GetCount(), 2);
    const TRef<IPlaylist> innerContent = Query<IContainerLikePlaylistItem>(content->GetItem(0))->GetPlaylist();
    // The inner container came in as a reference, so its two entries show that content is followed
    // to the second level.
    ASSERT_EQ(innerContent->GetCount(), 2);
    EXPECT_EQ(innerContent->GetItem(0)->GetTitle(), QStringLiteral("Inner"));
    EXPECT_TRUE(Supports<IBreakPlaylistItem>(innerContent->GetItem(1)));
    EXPECT_EQ(content->GetItem(1)->GetTitle(), QStringLiteral("My own title"));
    EXPECT_EQ(content->GetItem(1)->GetDatabaseID(), QString::number(file));
    EXPECT_EQ(content->GetItem(1)->AsFile()->GetFilename(), QStringLiteral("/storages/1/files/moved.mp3"));
}

TEST_P(SQLDBBackendItemsTest, ContentOfAMissingItemIsSkipped)
{
    const qint32 file = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Kept"));
    const TRef<IPlaylistItem> container = fLibrary.NewItem("Container");
    Query<IContainerLikePlaylistItem>(container)->GetPlaylist()->Add(LoadOne(file).Get());
    const qint32 id = fLibrary.Add(container.Get());
    // A library whose rows lost the item (the engines' keys would refuse it).
    TTestLibraryDatabase& database = fLibrary.Database();
    // The row inserted below points to an item that does not exist. PostgreSQL takes it only once
    // the constraint is gone; MariaDB's switch holds for the session, so it has to be set on the
    // connection that inserts.
    if (GetParam().Engine == sePostgreSQL)
        database.Execute(QStringLiteral("ALTER TABLE item_containercontent DROP CONSTRAINT item_containercontent_subitem_fkey"));
    if (GetParam().Engine == seMySQL)
        database.Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    database.Execute(QStringLiteral("INSERT INTO item_containercontent (item, pos, subitem) VALUES (%1, 1, 999999)").arg(id));
    // A region's position between 1 and 999,999 is no region.
    const TPlaylistItemDict items = fLibrary.Load({id});
    const TRef<IPlaylist> content = Query<IContainerLikePlaylistItem>(items.value(id).Item)->GetPlaylist();
    // The entry that leads nowhere leaves no gap or placeholder, and the rest of the container
    // still loads.
    ASSERT_EQ(content->GetCount(), 1);
    EXPECT_EQ(content->GetItem(0)->GetTitle(), QStringLiteral("Kept"));
}

TEST_P(SQLDBBackendItemsTest, RegionContainerKeepsFillerAndRegions)
{
    const qint32 file = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Spot"));
    const TRef<IPlaylistItem> item = fLibrary.NewItem("RegionContainer");
    const TRef<IRegionContainerPlaylistItem> region = Query<IRegionContainerPlaylistItem>(item);
    region->SetFiller(fLibrary.NewItem("Break").Get());
    // A region's entries are stored from region number times 1,000,000 on, so the first one of
    // region 3 lands at 3 * 1,000,000 = 3,000,000, the position counted below.
    region->GetContent(3)->Add(LoadOne(file).Get());
    const qint32 id = fLibrary.Add(item.Get());
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_containercontent WHERE item=%1 AND pos=3000000")
                                 .arg(id)),
              1);
    // Position 5 lies below the first region's range. The row names an existing file, so it can
    // only be its position that keeps it out of the loaded item.
    fLibrary.Database().Execute(
        QStringLiteral("INSERT INTO item_containercontent (item, pos, subitem) VALUES (%1, 5, %2)").arg(id).arg(file));

    const TRef<IRegionContainerPlaylistItem> loaded = Query<IRegionContainerPlaylistItem>(LoadOne(id));
    ASSERT_TRUE(loaded->GetFiller());
    EXPECT_TRUE(Supports<IBreakPlaylistItem>(loaded->GetFiller()));
    ASSERT_EQ(loaded->GetContent(3)->GetCount(), 1);
    EXPECT_EQ(loaded->GetContent(3)->GetItem(0)->GetTitle(), QStringLiteral("Spot"));
}

TEST_P(SQLDBBackendItemsTest, AContainerHoldingItselfIsRefusedWithNothingChanged)
{
    const TRef<IPlaylistItem> container = fLibrary.NewItem("Container");
    container->SetTitle(QStringLiteral("Before"));
    const qint32 id = fLibrary.Add(container.Get());
    const TRef<IPlaylistItem> other = fLibrary.NewItem("Container");
    // The other container now holds the first one. Putting it into the first would close the
    // circle id, otherID, id, which is visible only when the content is followed down.
    Query<IContainerLikePlaylistItem>(other)->GetPlaylist()->Add(LoadOne(id).Get());
    const qint32 otherID = fLibrary.Add(other.Get());

    // Directly, and through the other container.
    for (const qint32 inside : {id, otherID}) {
        // Loaded anew in each round, so the second attempt starts from the stored state and not
        // from the object that was refused before.
        const TRef<IPlaylistItem> changed = LoadOne(id);
        changed->SetTitle(QStringLiteral("After"));
        Query<IContainerLikePlaylistItem>(changed)->GetPlaylist()->Add(LoadOne(inside).Get());
        try {
            // The transaction is rolled back when the save throws. The changed title would give
            // away a row that was written before the recursion was found, and the content count a
            // child row.
            ExecuteInTransaction(*fLibrary.Backend().GetConnection(),
                                 [&] { fLibrary.Backend().SaveItem(id, changed->Save(0).Get()); });
            ADD_FAILURE() << "saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot save item: Recursion in container content"));
        }
        EXPECT_EQ(Column(QStringLiteral("SELECT title FROM items WHERE idx=%1").arg(id)), QStringLiteral("Before"));
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_containercontent WHERE item=%1").arg(id)), 0);
    }
}

TEST_P(SQLDBBackendItemsTest, LoadByIDFailsWithNotFound)
{
    // One text is no number and the other is a number without an item. Both must end in the same
    // 404, not in a conversion error for the first.
    for (const char* id : {"abc", "424242"}) {
        try {
            fLibrary.Backend().LoadItemByID(QString::fromLatin1(id));
            ADD_FAILURE() << id;
        } catch (const EDBBackendException& e) {
            EXPECT_EQ(e.Code(), 404);
            EXPECT_EQ(e.Content(), QStringLiteral("The requested resource was not found."));
        }
    }
}

TEST_P(SQLDBBackendItemsTest, ARowWithoutStoredXMLIsMadeFromItsClassName)
{
    const qint32 known = fLibrary.Add(fLibrary.NewItem("Break").Get());
    const qint32 unknown = fLibrary.Add(fLibrary.NewItem("Break").Get());
    // Both rows lose their XML, but just one also gets a class name nobody knows. The first can
    // therefore be made only from xmltype, and the second has nothing left to be made from.
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET xmldata=NULL WHERE idx IN (%1, %2)").arg(known).arg(unknown));
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET xmltype='NoSuchKind' WHERE idx=%1").arg(unknown));

    EXPECT_TRUE(Supports<IBreakPlaylistItem>(LoadOne(known)));
    try {
        // An unknown class makes the load throw; the row is not left out quietly like content
        // whose item is missing.
        fLibrary.Load({unknown});
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown class: NoSuchKind"));
    }
}

// A parameterised suite runs nothing until it is instantiated. Each test above runs once per
// engine listed here.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendItemsTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

TEST(DBItemLocationTest, OneRuleForEveryItemWrite)
{
    const TDBItemLocation storage = ParseDBItemLocation(QStringLiteral("/storages/3/files/Jingles/a.wav"));
    EXPECT_TRUE(storage.HasStorage);
    EXPECT_EQ(storage.Storage, 3);
    EXPECT_EQ(storage.Filename, QStringLiteral("Jingles/a.wav"));
    // The scheme is recognised in upper and lower case, and the URL stays whole as the file name.
    for (const char* url : {"http://x/a.mp3", "HTTPS://x/a.mp3", "ftp://x/a.mp3"}) {
        const TDBItemLocation location = ParseDBItemLocation(QString::fromLatin1(url));
        EXPECT_FALSE(location.HasStorage) << url;
        EXPECT_EQ(location.Filename, QString::fromLatin1(url));
    }
    // Two kinds of refusal: a text of no accepted location type gets the general message, while
    // one that reads as a file path is quoted back. "C:\x.wav" belongs to the second kind, so its
    // drive letter is not taken for a scheme.
    const struct
    {
        const char* Name;
        const char* Message;
    } refused[] = {{"", "Invalid location type"},
                   {"ram:abc", "Invalid location type"},
                   {"dbserver:/storages/1/files/a.mp3", "Invalid location type"},
                   {"C:\\x.wav", "Invalid filename: C:\\x.wav"},
                   {"/home/me/a.mp3", "Invalid filename: /home/me/a.mp3"},
                   {"/storages/x/files/a.mp3", "Invalid filename: /storages/x/files/a.mp3"}};
    for (const auto& entry : refused) {
        try {
            ParseDBItemLocation(QString::fromLatin1(entry.Name));
            ADD_FAILURE() << entry.Name;
        } catch (const EInvalidRequest& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(entry.Message));
        }
    }
    // The way back turns backslashes into slashes for a storage file. Without a storage the number
    // is ignored and the name is returned as it is.
    EXPECT_EQ(DBItemLocationFilename(true, 2, QStringLiteral("a\\b.mp3")), QStringLiteral("/storages/2/files/a/b.mp3"));
    EXPECT_EQ(DBItemLocationFilename(false, 0, QStringLiteral("http://x")), QStringLiteral("http://x"));
}

} // namespace
