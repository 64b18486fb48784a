// What every kind of hour-template item holds and how it is stored.

#include "DB/Templates/TemplateTestEnvironment.h"

#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QStringList>

namespace {

// GoogleTest builds a new fixture for each test, so no test sees items or log entries from another
// one's environment.
class DBTemplateItemsTest : public ::testing::Test
{
protected:
    TTemplateTestEnvironment fEnvironment;
};

// The default test and the round trip test below loop over this list. A kind that is missing here
// is not covered by either of them.
const QStringList cKinds = {
    QStringLiteral("Random"),       QStringLiteral("RandomFill"),
    QStringLiteral("MostRecent"),   QStringLiteral("Specific"),
    QStringLiteral("External"),     QStringLiteral("MusicOneSong"),
    QStringLiteral("MusicBlock"),   QStringLiteral("MusicFill"),
    QStringLiteral("Dummy"),        QStringLiteral("StartOfHour"),
    QStringLiteral("EndOfHour"),    QStringLiteral("SubPlaylistContainer"),
    QStringLiteral("NextFromSubPlaylist"), QStringLiteral("AllFromSubPlaylist"),
    QStringLiteral("Include"),      QStringLiteral("RegionContainer")};

} // namespace

// Creation values are what a newly made item starts with. They differ from the stored defaults,
// which apply when a document leaves a field out, so they have to show up in the saved form.
TEST_F(DBTemplateItemsTest, NewRandomItemAndEndOfHourMarkerStoreTheirCreationValues)
{
    const TRef<IDBTemplateItem> random = fEnvironment.CreateItem(QStringLiteral("Random"));
    // The folder is written because "unsorted" differs from the stored default, an empty folder.
    // XML puts the class first, while JSON puts it last.
    EXPECT_EQ(random->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"Random\" Folder=\"unsorted\"/>"));
    EXPECT_EQ(CompactJSON(random.Get()), QStringLiteral("{\"Folder\":\"unsorted\",\"Class\":\"Random\"}"));

    const TRef<IDBTemplateItem> end = fEnvironment.CreateItem(QStringLiteral("EndOfHour"));
    EXPECT_EQ(end->GetTiming(), timHard);
    // Fix times count in days from the top of the hour: 1/24 of a day is one hour, which the XML
    // below shows as 01:00:00.
    EXPECT_DOUBLE_EQ(end->GetFixTime().Value(), 1.0 / 24.0);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The single option of the start marker further down needs none.
    EXPECT_EQ(end->GetOptions(), (TDBTemplateItemOptions{tioPreventFloat, tioAutoDST}));
    EXPECT_EQ(QueryForced<IBaseDummyDBTemplateItem>(end)->GetItemTitle(), QStringLiteral("End of hour"));
    const QString xml = end->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("Timing=\"Hard\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("FixTime=\"01:00:00\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Options><Option Name=\"PreventFloat\" Value=\"on\"/>"
                                            "<Option Name=\"AutoDST\" Value=\"on\"/></Options>")))
        << qPrintable(xml);

    // The start marker is hard as well, but sits at 0 and lacks the AutoDST option that the end
    // marker has.
    const TRef<IDBTemplateItem> start = fEnvironment.CreateItem(QStringLiteral("StartOfHour"));
    EXPECT_EQ(start->GetTiming(), timHard);
    EXPECT_EQ(start->GetFixTime().Value(), 0.0);
    EXPECT_EQ(start->GetOptions(), TDBTemplateItemOptions{tioPreventFloat});

    // The other creation values of the kinds table.
    EXPECT_TRUE(fEnvironment.CreateItem(QStringLiteral("RandomFill"))->GetInfinite());
    EXPECT_TRUE(fEnvironment.CreateItem(QStringLiteral("MusicFill"))->GetInfinite());
    // Durations are in seconds, so a new single song is planned with three and a half minutes.
    EXPECT_EQ(fEnvironment.CreateItem(QStringLiteral("MusicOneSong"))->GetDuration(), 210.0);
    EXPECT_EQ(QueryForced<IBaseFolderDBTemplateItem>(fEnvironment.CreateItem(QStringLiteral("MostRecent")))->GetFolder(),
              QStringLiteral("unsorted"));
    EXPECT_EQ(QueryForced<IRegionContainerDBTemplateItem>(fEnvironment.CreateItem(QStringLiteral("RegionContainer")))
                  ->GetAutoFillMethod(),
              afmSilence);
}

// Guards the rule that a field at its stored default is left out when saving. If a kind's creation
// value were applied during loading, it would turn up in the saved text and the comparison with
// the bare form would fail.
TEST_F(DBTemplateItemsTest, AnItemWithEveryFieldAtItsDefaultIsOnlyItsClass)
{
    for (const QString& kind : cKinds) {
        SCOPED_TRACE(kind.toStdString());
        // A stored form without keys gives every field its stored default,
        // not the kind's creation values.
        const QString bare = QStringLiteral("<DBTemplateItem Class=\"%1\"/>").arg(kind);
        const TRef<IDBTemplateItem> item = fEnvironment.ItemFromXML(bare);
        EXPECT_EQ(item->GetXML(false), bare);
        // The region container is the exception in JSON: it writes its Mapping object even when it
        // is empty. Its XML has no such element.
        const QString json = kind == QStringLiteral("RegionContainer")
                                 ? QStringLiteral("{\"Mapping\":{},\"Class\":\"%1\"}").arg(kind)
                                 : QStringLiteral("{\"Class\":\"%1\"}").arg(kind);
        EXPECT_EQ(CompactJSON(item.Get()), json);
        // Loads the JSON text and saves it again, so the defaults of the JSON reader are checked
        // as well as those of the XML reader.
        EXPECT_EQ(CompactJSON(fEnvironment.ItemFromJSON(json).Get()), json);
        EXPECT_EQ(item->GetCapabilities(), (TDBTemplateItemCapabilities{ticTiming, ticOpenerCloser}));
        // An external item builds its summary from the titles of its entries and has none here, so
        // its summary is empty instead of the class description.
        if (kind != QStringLiteral("External"))
            EXPECT_EQ(item->GetSummary(), item->GetObjectClassDescription());
    }
    // A folder entry stored without Folder has an empty folder.
    EXPECT_EQ(QueryForced<IBaseFolderDBTemplateItem>(fEnvironment.ItemFromXML(QStringLiteral(
                                                         "<DBTemplateItem Class=\"Random\"/>")))
                  ->GetFolder(),
              QString());
}

// Sets the shared fields first, then those of each interface the item has, and sends the result
// through XML, JSON and Clone. Values are chosen to differ from the defaults, because a field left
// at its default is not written and its loss would go unnoticed.
TEST_F(DBTemplateItemsTest, EveryKindWithItsFieldsSetIsWellFormedAndLoadsBackEqual)
{
    for (const QString& kind : cKinds) {
        SCOPED_TRACE(kind.toStdString());
        const TRef<IDBTemplateItem> item = fEnvironment.CreateItem(kind);
        item->SetTiming(timSoft);
        item->SetDuration(123.456);
        item->SetInfinite(true);
        item->SetExtraDuration(30);
        item->SetOpener(QStringLiteral("11"));
        item->SetCloser(QStringLiteral("12"));
        item->SetRegionContainerFillerItem(QStringLiteral("13"));
        item->SetRegionContainerFillerFolder(QStringLiteral("14"));
        item->SetOptions({tioContainerIfMany, tioExpandLogVariables});
        // 90 seconds before the top of the hour, as a fraction of a day. A negative time has to
        // survive storage too.
        item->SetFixTime(TDateTime(-90.0 / 86400.0));
        item->SetFixTimeFrame(120);
        // A string of 168 ones with a zero at index 5. The single zero shows whether positions are
        // kept, which a uniform string could not.
        item->SetHourRestrictions(QString(168, u'1').replace(5, 1, u'0'));
        // Angle brackets, ampersand and quotes have to be escaped in an XML attribute, and the
        // quotes in JSON as well.
        item->SetReplaceTitle(QStringLiteral("News <&> \"Weather\""));
        // Query gives an empty reference when the item lacks the interface, so each block below
        // runs just for the kinds that have it. One item can pass through several blocks: a random
        // item also has a folder.
        if (const TRef<IBaseRandomDBTemplateItem> random = Query<IBaseRandomDBTemplateItem>(item)) {
            random->SetItemType(pitJingle);
            random->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("calm"));
        }
        if (const TRef<IBaseFolderDBTemplateItem> folder = Query<IBaseFolderDBTemplateItem>(item)) {
            folder->SetFolder(QStringLiteral("7"));
            folder->SetRecursive(true);
        }
        // 16 is the highest block that loading keeps. A larger number would come back as 16, and
        // the loaded item would no longer equal this one.
        if (const TRef<IMusicDBTemplateItem> music = Query<IMusicDBTemplateItem>(item))
            music->SetBlock(16);
        if (const TRef<IBaseDummyDBTemplateItem> dummy = Query<IBaseDummyDBTemplateItem>(item)) {
            dummy->SetItemTitle(QStringLiteral("Placeholder"));
            dummy->SetItemArtist(QStringLiteral("Nobody"));
            dummy->SetItemType(pitNews);
            dummy->SetItemColor(0x3322AA);
        }
        if (const TRef<ISubPlaylistDBTemplateItem> sub = Query<ISubPlaylistDBTemplateItem>(item)) {
            sub->SetSubPlaylist(4);
            sub->SetStation(QStringLiteral("2"));
            sub->SetHourOffset(-1);
            sub->SetRegionMapping(QStringLiteral("1=2"));
            sub->SetReset(true);
        }
        if (const TRef<ISubPlaylistContainerDBTemplateItem> container = Query<ISubPlaylistContainerDBTemplateItem>(item))
            container->SetTitle(QStringLiteral("Hour news"));
        if (const TRef<ISpecificDBTemplateItem> specific = Query<ISpecificDBTemplateItem>(item))
            specific->SetItem(QStringLiteral("99"));
        if (const TRef<IIncludeDBTemplateItem> include = Query<IIncludeDBTemplateItem>(item))
            include->SetTemplateID(QStringLiteral("5"));
        // The entry is itself a playlist item, so this kind also tests a nested list of items
        // within the template item.
        if (const TRef<IExternalDBTemplateItem> external = Query<IExternalDBTemplateItem>(item)) {
            const TRef<IPlaylistItem> entry = fEnvironment.Factory().CreateDummyPlaylistItem();
            entry->SetTitle(QStringLiteral("Outside"));
            external->GetItems()->Add(entry.Get());
        }
        if (const TRef<IRegionContainerDBTemplateItem> region = Query<IRegionContainerDBTemplateItem>(item)) {
            // The region comes first, then its sub playlist: region 3 maps to 8.
            region->SetSubPlaylist(3, 8);
            region->SetFiller(QStringLiteral("42"));
            region->SetAutoFillMethod(afmFillerFadeOut);
        }

        const QString xml = item->GetXML(true);
        // XMLLintErrors returns its findings as text; an empty text means that the document is
        // well formed.
        EXPECT_EQ(XMLLintErrors(xml), QString()) << qPrintable(xml);
        const TRef<IDBTemplateItem> fromXML = fEnvironment.ItemFromXML(xml);
        // Equals and the repeated save complement each other: Equals compares the loaded fields,
        // while the text comparison also catches a difference in what is written or in which
        // order.
        EXPECT_TRUE(fromXML->Equals(item.Get(), 0)) << qPrintable(xml) << "\n" << qPrintable(fromXML->GetXML(true));
        EXPECT_EQ(fromXML->GetXML(true), xml);
        const QString json = CompactJSON(item.Get());
        const TRef<IDBTemplateItem> fromJSON = fEnvironment.ItemFromJSON(json);
        EXPECT_TRUE(fromJSON->Equals(item.Get(), 0)) << qPrintable(json);
        EXPECT_EQ(CompactJSON(fromJSON.Get()), json);
        // Copies too.
        EXPECT_TRUE(item->Clone()->Equals(item.Get(), 0));
    }
}

// The old names are understood when loading but not written again: a document with
// "NextFromCategory" is saved with "NextFromSubPlaylist". Its other attributes carry over
// unchanged, here SubPlaylist 3.
TEST_F(DBTemplateItemsTest, OlderClassIDsLoadIntoTheCurrentKinds)
{
    const struct
    {
        QString Older;
        QString Current;
    } cases[] = {{QStringLiteral("CategoryContainer"), QStringLiteral("SubPlaylistContainer")},
                 {QStringLiteral("NextFromCategory"), QStringLiteral("NextFromSubPlaylist")},
                 {QStringLiteral("AllFromCategory"), QStringLiteral("AllFromSubPlaylist")}};
    for (const auto& each : cases) {
        const TRef<IDBTemplateItem> item =
            fEnvironment.ItemFromXML(QStringLiteral("<DBTemplateItem Class=\"%1\" SubPlaylist=\"3\"/>").arg(each.Older));
        EXPECT_EQ(item->GetObjectClassID(), each.Current);
        EXPECT_EQ(QueryForced<ISubPlaylistDBTemplateItem>(item)->GetSubPlaylist(), 3);
        EXPECT_EQ(item->GetXML(false),
                  QStringLiteral("<DBTemplateItem Class=\"%1\" SubPlaylist=\"3\"/>").arg(each.Current));
    }
}

// A region container maps region numbers to sub playlists. The test covers how the mapping is
// written, how odd or older input is read, and how the setters differ from the loader on bad
// regions.
TEST_F(DBTemplateItemsTest, RegionMappingsInBothForms)
{
    const TRef<IRegionContainerDBTemplateItem> item =
        QueryForced<IRegionContainerDBTemplateItem>(fEnvironment.CreateItem(QStringLiteral("RegionContainer")));
    // Without a mapping: no element, an empty JSON object.
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"RegionContainer\"/>"));
    EXPECT_EQ(CompactJSON(item.Get()), QStringLiteral("{\"Mapping\":{},\"Class\":\"RegionContainer\"}"));

    // Set as 7, then 2, but both forms list region 2 first: the output follows the region number,
    // not the order of the calls.
    item->SetSubPlaylist(7, 3);
    item->SetSubPlaylist(2, 5);
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"RegionContainer\">"
                                                  "<Mapping Region=\"2\" SubPlaylist=\"5\"/>"
                                                  "<Mapping Region=\"7\" SubPlaylist=\"3\"/></DBTemplateItem>"));
    // Sub playlists are whole numbers in the interface but appear as 5.0 and 3.0 in JSON. The
    // reader has to turn them back into 5 and 3.
    EXPECT_EQ(CompactJSON(item.Get()), QStringLiteral("{\"Mapping\":{\"2\":5.0,\"7\":3.0},\"Class\":\"RegionContainer\"}"));
    const TRef<IRegionContainerDBTemplateItem> fromJSON =
        QueryForced<IRegionContainerDBTemplateItem>(fEnvironment.ItemFromJSON(CompactJSON(item.Get())));
    EXPECT_EQ(fromJSON->GetSubPlaylist(2), 5);
    EXPECT_EQ(fromJSON->GetSubPlaylist(7), 3);
    // A region without a mapping reads as 0; it is not an error.
    EXPECT_EQ(fromJSON->GetSubPlaylist(1), 0);

    // Mapping wins over CategoryMapping; regions outside 1..255 are clamped,
    // a missing region is 1 and a missing number 0.
    const TRef<IRegionContainerDBTemplateItem> mixed = QueryForced<IRegionContainerDBTemplateItem>(
        fEnvironment.ItemFromXML(QStringLiteral("<DBTemplateItem Class=\"RegionContainer\">"
                                                "<CategoryMapping Region=\"4\" Category=\"9\"/>"
                                                "<Mapping Region=\"0\" SubPlaylist=\"6\"/>"
                                                "<Mapping Region=\"300\" SubPlaylist=\"8\"/>"
                                                "<Mapping Region=\"x\"/></DBTemplateItem>")));
    // Region 4 occurs just in the CategoryMapping element, which is ignored as soon as the
    // document has a Mapping element.
    EXPECT_EQ(mixed->GetSubPlaylist(4), 0);
    // Two elements end up on region 1. Region 0 is clamped to 1 and stores 6; then the unreadable
    // "x" counts as 1 too, and its missing sub playlist stores 0 over the 6. Later elements win.
    EXPECT_EQ(mixed->GetSubPlaylist(1), 0);
    EXPECT_EQ(mixed->GetSubPlaylist(255), 8);
    const TRef<IRegionContainerDBTemplateItem> older = QueryForced<IRegionContainerDBTemplateItem>(
        fEnvironment.ItemFromXML(QStringLiteral("<DBTemplateItem Class=\"RegionContainer\">"
                                                "<CategoryMapping Region=\"4\" Category=\"9\"/></DBTemplateItem>")));
    // Without a Mapping element the older form counts, with Category as the sub playlist.
    EXPECT_EQ(older->GetSubPlaylist(4), 9);

    // Region 0 is out of range and changes nothing.
    EXPECT_THROW(item->GetSubPlaylist(0), EArgumentOutOfRangeException);
    // The setter refuses a region that the loader would clamp, so a caller's mistake shows at once
    // while a stored document still loads.
    EXPECT_THROW(item->SetSubPlaylist(0, 1), EArgumentOutOfRangeException);
    // Assign copies every region.
    const TRef<IRegionContainerDBTemplateItem> copy =
        QueryForced<IRegionContainerDBTemplateItem>(fEnvironment.CreateItem(QStringLiteral("RegionContainer")));
    // Region 9 is missing from the source. It has to read 0 after Assign, which proves that the
    // old mapping is replaced and not merged.
    copy->SetSubPlaylist(9, 1);
    copy->Assign(item.Get());
    EXPECT_EQ(copy->GetSubPlaylist(2), 5);
    EXPECT_EQ(copy->GetSubPlaylist(9), 0);
    EXPECT_TRUE(copy->Equals(item.Get(), 0));
}

// Folder and type can be stored as child elements or as attributes. Both are read, but saving
// produces the attribute form, with Type turning into ItemType.
TEST_F(DBTemplateItemsTest, RandomItemsReadFolderAndTypeChildElementsAndStoreAttributesInNameOrder)
{
    const TRef<IBaseRandomDBTemplateItem> item = QueryForced<IBaseRandomDBTemplateItem>(
        fEnvironment.ItemFromXML(QStringLiteral("<DBTemplateItem Class=\"Random\"><Folder>12</Folder>"
                                                "<Type>Jingle</Type></DBTemplateItem>")));
    EXPECT_EQ(item->GetFolder(), QStringLiteral("12"));
    EXPECT_EQ(item->GetItemType(), pitJingle);
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"Random\" Folder=\"12\" ItemType=\"Jingle\"/>"));
    const TRef<IBaseRandomDBTemplateItem> unknown = QueryForced<IBaseRandomDBTemplateItem>(fEnvironment.ItemFromXML(
        QStringLiteral("<DBTemplateItem Class=\"RandomFill\" ItemType=\"Music\"><Type>NoSuchType</Type></DBTemplateItem>")));
    // The child element wins over the attribute: "Music" is dropped for "NoSuchType". A name that
    // is not known gives pitUnknown and neither throws nor falls back to the attribute.
    EXPECT_EQ(unknown->GetItemType(), pitUnknown);

    // Tempo is added before Decade, yet Decade is written first. The fixed name order makes the
    // saved text independent of the order in which the values were set.
    item->GetAttributes()->SetValue(QStringLiteral("Tempo"), QStringLiteral("fast"));
    item->GetAttributes()->SetValue(QStringLiteral("Decade"), QStringLiteral("80s"));
    EXPECT_TRUE(item->GetXML(false).endsWith(
        QStringLiteral("<Attributes><Item><Name>Decade</Name><Value>80s</Value></Item>"
                       "<Item><Name>Tempo</Name><Value>fast</Value></Item></Attributes></DBTemplateItem>")))
        << qPrintable(item->GetXML(false));
}

// The summary joins the titles of the entries with a comma and a space, in list order. An item
// without entries has an empty summary and writes no Items element.
TEST_F(DBTemplateItemsTest, ExternalItemsAreSummarisedByTheirTitles)
{
    const TRef<IExternalDBTemplateItem> item =
        QueryForced<IExternalDBTemplateItem>(fEnvironment.CreateItem(QStringLiteral("External")));
    EXPECT_EQ(item->GetSummary(), QString());
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"External\"/>"));
    for (const QString& title : {QStringLiteral("Station ID"), QStringLiteral("Promo")}) {
        const TRef<IPlaylistItem> entry = fEnvironment.Factory().CreateDummyPlaylistItem();
        entry->SetTitle(title);
        item->GetItems()->Add(entry.Get());
    }
    EXPECT_EQ(item->GetSummary(), QStringLiteral("Station ID, Promo"));
    EXPECT_TRUE(item->GetXML(false).contains(QStringLiteral("<Items>")));
}

// A block outside 1 to 16 is moved to the nearer end and the item still loads: 0 and -5 become 1,
// 17 and 99999 become 16. XML and JSON must agree, for each of the three music kinds.
TEST_F(DBTemplateItemsTest, MusicBlocksLoadWithinTheMusicTemplatesBlocks)
{
    const struct
    {
        // Kept as text so that it can be put into both documents as it stands, quoted in XML and
        // as a bare number in JSON.
        QString Stored;
        qint32 Block;
    } cases[] = {{QStringLiteral("0"), 1}, {QStringLiteral("-5"), 1},   {QStringLiteral("1"), 1},
                 {QStringLiteral("16"), 16}, {QStringLiteral("17"), 16}, {QStringLiteral("99999"), 16}};
    for (const QString& kind : {QStringLiteral("MusicOneSong"), QStringLiteral("MusicBlock"), QStringLiteral("MusicFill")}) {
        for (const auto& each : cases) {
            SCOPED_TRACE((kind + u' ' + each.Stored).toStdString());
            const QString xml = QStringLiteral("<DBTemplateItem Class=\"%1\" Block=\"%2\"/>").arg(kind, each.Stored);
            EXPECT_EQ(QueryForced<IMusicDBTemplateItem>(fEnvironment.ItemFromXML(xml))->GetBlock(), each.Block);
            const QString json = QStringLiteral("{\"Block\":%1,\"Class\":\"%2\"}").arg(each.Stored, kind);
            EXPECT_EQ(QueryForced<IMusicDBTemplateItem>(fEnvironment.ItemFromJSON(json))->GetBlock(), each.Block);
        }
    }
}
