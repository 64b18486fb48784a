/*
 * Tests what playlist importers share: choosing a class by extension, building file items,
 * splitting a file into hours and blocks, caching the parts, reading slots from file names, and
 * turning failed lines or lookups into error items. A small line importer stands in for a real
 * format, so a list of strings decides exactly which items and failures a load gives. The tests
 * set the split modes first, then ask for hours (counted from 0) or blocks (counted from 1), and
 * compare titles. Its load counter tells a part served from the cache from one that needed the
 * file again. Fakes for the database and the lookup record the calls they receive.
 */
#include "Playlist/Formats/BasePlaylistImporter.h"

#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// One break item per line titled with the line; "FIX title" gives a hard
// fixed time, "ERR" carries no entry, "BAD" fails. Counts the loads.
class TTestLineImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TTestLineImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

    // Grows with each read of a file, not with each request, so a request that leaves it unchanged
    // was answered from parts already held.
    int LoadCount = 0;

    using TBasePlaylistImporter::CreateFileItem;
    using TBasePlaylistImporter::LookupItem;

protected:
    ~TTestLineImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override
    {
        // Counted before the base class runs, so a load that raises, or whose split fails
        // afterwards, is included.
        ++LoadCount;
        return TLineBasedPlaylistImporter::DoLoadPlaylist(iFilename, iProgress);
    }

    // The hour and block arguments are ignored: whatever part is asked for, each line that does
    // not fail yields an item. A test below relies on this to see that a block request reached the
    // line loop.
    void ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int, int, IProgressIndicator*) override
    {
        if (iLine == QLatin1String("ERR"))
            throw EInvalidLine(QString());
        if (iLine == QLatin1String("BAD"))
            throw EMessage(QStringLiteral("Bad line"));
        const TRef<IPlaylistItem> item = Factory().CreateBreakPlaylistItem();
        const bool fixed = iLine.startsWith(QLatin1String("FIX "));
        // Drops the four characters of "FIX ", so "FIX a" gives an item titled "a" with hard
        // timing.
        item->SetTitle(fixed ? iLine.mid(4) : iLine);
        iPlaylist->Add(item.Get());
        if (fixed)
            item->SetTiming(timHard);
    }
};

// Differs from its base only by the block filter attribute in its registration, so a difference in
// behaviour between the two comes from that attribute alone.
class TTestLineImporterWithBlocks final : public TTestLineImporter
{
    KV_CLASS(TTestLineImporterWithBlocks, TTestLineImporter)

public:
    using TTestLineImporter::TTestLineImporter;

protected:
    ~TTestLineImporterWithBlocks() override = default;
};

} // namespace

// The tests create this class directly and do not get it from the factory, which is why its ID is
// absent from the importer list expected below.
KV_DEFINE_CLASS(TTestLineImporter, [](TClassInfoBuilder<TTestLineImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestLines")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("tln")));
})

KV_DEFINE_CLASS(TTestLineImporterWithBlocks, [](TClassInfoBuilder<TTestLineImporterWithBlocks>& b) {
    b.Attribute(SupportsBlockFilterAttribute());
})

class BasePlaylistImporterTest : public testing::Test
{
protected:
    // Each call gives an importer with an empty cache, a load count of 0 and split modes nobody
    // has set, which means automatic splitting.
    TRef<TTestLineImporter> NewImporter() { return MakeInstanceObject<TTestLineImporter>(&fEnvironment.Instance()); }

    // A day file: hour markers "HOUR" and block markers "BLOCK".
    QString WriteLines(const QString& iName, const QStringList& iLines)
    {
        // The lines are joined without a final line break, and an empty list writes an empty file.
        // Writing the same name again in one test gives the same path.
        const QString path = fEnvironment.Path(iName);
        WriteTestFile(path, iLines.join(u'\n').toUtf8());
        return path;
    }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST_F(BasePlaylistImporterTest, StorageClassesDescribeTheirFiles)
{
    IFactory& factory = fEnvironment.Factory();
    QStringList importers;
    for (const TRef<IFactoryClass>& cls : factory.GetClasses(IPlaylistImporter::InterfaceID()))
        importers.append(cls->GetClassID());
    // The order is compared too, not just the set: when several classes read an extension, the
    // earlier one is taken, so a reordering here can change which importer opens a file.
    EXPECT_EQ(importers, QStringList({"KVP", "KVPJ", "KVD", "KVPX", "KPVEImport", "M3U", "M3U8", "M3UUrlEncoded", "CSV", "Zara"}));
    QStringList exporters;
    for (const TRef<IFactoryClass>& cls : factory.GetClasses(IPlaylistExporter::InterfaceID()))
        exporters.append(cls->GetClassID());
    EXPECT_EQ(exporters, QStringList({"KVP", "KVPJ", "KVPEExport", "M3U", "ExtM3U", "M38U", "HTML", "ExtHTML", "CustomText"}));

    TRef<IFileStorageClass> kvpj;
    for (const TRef<IFactoryClass>& cls : factory.GetClasses(IPlaylistImporter::InterfaceID())) {
        if (cls->GetClassID() == QLatin1String("KVPJ"))
            kvpj = QueryForced<IFileStorageClass>(cls);
    }
    ASSERT_TRUE(kvpj);
    // Each entry is the caption, an equals sign and the mask. The class has one entry per
    // extension it reads, and the first of them is also its default extension.
    EXPECT_EQ(kvpj->GetFileFilter()->ToStringArray(),
              QStringList({"Playlist (JSON) (*.kvpj)=*.kvpj", "Playlist (JSON) (*.json)=*.json"}));
    EXPECT_EQ(kvpj->GetDefaultExtension(), QStringLiteral("kvpj"));
    // Case does not matter, but the extension has to come without its dot: "JSON" matches while
    // ".json" does not.
    EXPECT_TRUE(kvpj->SupportsExtension(QStringLiteral("JSON")));
    EXPECT_FALSE(kvpj->SupportsExtension(QStringLiteral(".json")));

    // Three importers read "m3u"; a file opened by extension goes to the first.
    const TRef<IPlaylistImporter> importer =
        CreatePlaylistImporterForFile(&fEnvironment.Instance(), QStringLiteral("/lists/a.m3u"));
    EXPECT_EQ(QueryForced<IUpdateObject>(importer)->GetObjectClassID(), QStringLiteral("M3U"));
    EXPECT_TRUE(factory.IsPlaylistFile(QStringLiteral("/lists/a.kvpx")));
}

TEST_F(BasePlaylistImporterTest, FileItemsTakeTheFolderAndTheExtension)
{
    const TRef<TTestLineImporter> importer = NewImporter();
    importer->SetAudioFileFolder(QStringLiteral("/audio/jingles"));
    importer->SetAudioFileExtension(QStringLiteral("mp3"));
    const auto nameOf = [&](const QString& iName) {
        return QueryForced<IFilePlaylistItem>(importer->CreateFileItem(iName))->GetFilename();
    };
    // Folder and extension are filled in separately, and only where the name lacks them. "track"
    // gets both, "track.wav" only the folder, "../ads/spot" is resolved to /audio/ads before it
    // gets .mp3, and an absolute path with an extension stays as it is.
    EXPECT_EQ(nameOf(QStringLiteral("track")), QStringLiteral("/audio/jingles/track.mp3"));
    EXPECT_EQ(nameOf(QStringLiteral("track.wav")), QStringLiteral("/audio/jingles/track.wav"));
    EXPECT_EQ(nameOf(QStringLiteral("../ads/spot")), QStringLiteral("/audio/ads/spot.mp3"));
    EXPECT_EQ(nameOf(QStringLiteral("/other/a.wav")), QStringLiteral("/other/a.wav"));
    // Here a leading dot is accepted: "b" becomes "b.wav", not "b..wav".
    importer->SetAudioFileExtension(QStringLiteral(".wav"));
    EXPECT_EQ(nameOf(QStringLiteral("b")), QStringLiteral("/audio/jingles/b.wav"));
    // Addresses are refused unless the import enables them.
    EXPECT_THROW(importer->CreateFileItem(QStringLiteral("http://host/a.mp3")), Exception);
    importer->SetAllowURLs(true);
    EXPECT_NO_THROW(importer->CreateFileItem(QStringLiteral("http://host/a.mp3")));
}

// One row of the split table. The index into Parts is the hour to ask for, so Parts.at(0) holds
// the titles expected for hour 0.
struct TSplitCase
{
    const char* Name;
    TPlaylistSplitMode Mode;
    const char* Parameter;
    QStringList Lines;
    QList<QStringList> Parts;
};

TEST_F(BasePlaylistImporterTest, SplitModesCutTheFileIntoHours)
{
    // A matching line opens a new part and stays as its first item, unless the mode removes it.
    // smTitle matches anywhere in the title, so "THE NEWS" cuts too; with smExactTitle "NEWS 7"
    // does not. A match on the very first line leaves no empty part before it: "HOUR 1", "a" gives
    // {"a"} as hour 0.
    const TSplitCase cases[] = {
        {"none", smNone, "", {"a", "b"}, {{"a", "b"}}},
        {"fixed time first", smFixedTime, "", {"FIX a", "b", "FIX c", "d"}, {{"a", "b"}, {"c", "d"}}},
        {"title", smTitle, "NEWS", {"a", "NEWS 7", "b", "THE NEWS"}, {{"a"}, {"NEWS 7", "b"}, {"THE NEWS"}}},
        {"exact title", smExactTitle, "NEWS", {"a", "NEWS", "NEWS 7"}, {{"a"}, {"NEWS", "NEWS 7"}}},
        {"title remove", smTitleRemove, "HOUR", {"HOUR 1", "a", "HOUR 2", "b"}, {{"a"}, {"b"}}},
        {"exact title remove", smExactTitleRemove, "BLOCK", {"a", "BLOCK", "b", "BLOCK", "c"}, {{"a"}, {"b"}, {"c"}}},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteLines(QStringLiteral("%1.tln").arg(c.Name), c.Lines);
        const TRef<TTestLineImporter> importer = NewImporter();
        importer->SetHourSplitMode(c.Mode);
        importer->SetHourSplitParameter(QString::fromLatin1(c.Parameter));
        for (int hour = 0; hour < c.Parts.size(); ++hour)
            EXPECT_EQ(TitlesOf(*importer->LoadPlaylistHour(file, hour, nullptr)), c.Parts.at(hour)) << hour;
        // A part without items is an empty playlist, not none.
        EXPECT_EQ(importer->LoadPlaylistHour(file, int(c.Parts.size()), nullptr)->GetCount(), 0);
        // The parts are kept after the first request. The "title" row asks for hours 0 to 3, the
        // last beyond the end, and those four requests cost one load.
        EXPECT_EQ(importer->LoadCount, 1);
    }
}

TEST_F(BasePlaylistImporterTest, DurationSplitEndsAPartWhenItIsLongEnough)
{
    const TRef<IPlaylist> source = fEnvironment.Factory().CreatePlaylist();
    // With 40 seconds per item and a limit of 1:20, "a" and "b" reach exactly 80 seconds and close
    // the first part. Reaching the limit is enough, it need not be passed; "e" is left as a
    // shorter last part.
    for (const char* title : {"a", "b", "c", "d", "e"})
        source->Add(fEnvironment.NewItem(QString::fromLatin1(title), 40.0).Get());
    TPlaylistParts parts;
    // The 1 is the number given to the first part, so the keys run from 1 to 3.
    SplitPlaylist(&fEnvironment.Instance(), source.Get(), smDuration, 1, parts, QStringLiteral("0:01:20"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(TitlesOf(*parts.value(1)), QStringList({"a", "b"}));
    EXPECT_EQ(TitlesOf(*parts.value(2)), QStringList({"c", "d"}));
    EXPECT_EQ(TitlesOf(*parts.value(3)), QStringList({"e"}));
    // The parts hold the source's items themselves.
    EXPECT_EQ(parts.value(1)->GetItem(0).Get(), source->GetItem(0).Get());
}

TEST_F(BasePlaylistImporterTest, BadSplitParametersRaiseEveryTime)
{
    const QString file = WriteLines(QStringLiteral("day.tln"), {"a", "b"});
    const TRef<TTestLineImporter> importer = NewImporter();
    importer->SetHourSplitMode(smDuration);
    importer->SetHourSplitParameter(QStringLiteral("soon"));
    // Asked twice because a failed split must not leave a cache entry behind: a second request
    // answered from one would return a playlist instead of raising.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            importer->LoadPlaylistHour(file, 0, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("When splitting by duration, a valid duration must be specified."));
        }
    }
    // One load per attempt shows that the file is read before the parameter is found to be bad,
    // and that the failed load is not reused.
    EXPECT_EQ(importer->LoadCount, 2);
    importer->SetHourSplitMode(smTitle);
    importer->SetHourSplitParameter(QString());
    EXPECT_THROW(importer->LoadPlaylistHour(file, 0, nullptr), Exception);

    // No split mode is set here. Automatic splitting needs support from the importer's class,
    // which this one declares neither for hours nor for blocks.
    const TRef<TTestLineImporter> automatic = NewImporter();
    try {
        automatic->LoadPlaylistHour(file, 0, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Automatic splitting of hours is not supported for this file type."));
    }
    try {
        automatic->LoadPlaylistBlock(file, 0, 1, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Automatic splitting of blocks is not supported for this file type."));
    }
    // A class with the block filter reads the block itself: the line loop.
    const TRef<TTestLineImporterWithBlocks> filtered =
        MakeInstanceObject<TTestLineImporterWithBlocks>(&fEnvironment.Instance());
    // Both lines come back because the test importer's line loop does not look at the block
    // number.
    EXPECT_EQ(TitlesOf(*filtered->LoadPlaylistBlock(file, 0, 1, nullptr)), QStringList({"a", "b"}));
}

TEST_F(BasePlaylistImporterTest, HourAndBlockCachesReadAFileOnce)
{
    QStringList day;
    for (int hour = 0; hour < 8; ++hour) {
        // Each hour is one "HOUR n" line followed by three pairs of "BLOCK" and an item, 56 lines
        // in all. Removing the markers leaves titles such as "h5b2" that name their own hour and
        // block.
        day << QStringLiteral("HOUR %1").arg(hour);
        for (int block = 1; block <= 3; ++block)
            day << QStringLiteral("BLOCK") << QStringLiteral("h%1b%2").arg(hour).arg(block);
    }
    const QString file = WriteLines(QStringLiteral("day.tln"), day);
    const TRef<TTestLineImporter> importer = NewImporter();
    importer->SetHourSplitMode(smTitleRemove);
    importer->SetHourSplitParameter(QStringLiteral("HOUR"));
    importer->SetBlockSplitMode(smExactTitleRemove);
    importer->SetBlockSplitParameter(QStringLiteral("BLOCK"));

    // The file is cut into hours first, then hour 5 into blocks. Its first "BLOCK" opens block 1
    // without an empty block before it, so block 2 is "h5b2".
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistBlock(file, 5, 2, nullptr)), QStringList({"h5b2"}));
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistBlock(file, 5, 3, nullptr)), QStringList({"h5b3"}));
    EXPECT_EQ(importer->LoadCount, 1);
    // Another hour needs new blocks but no new load, as the hours of the whole file are still
    // held.
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistBlock(file, 6, 1, nullptr)), QStringList({"h6b1"}));
    EXPECT_EQ(importer->LoadCount, 1);
    // Hour -1 (the file is one hour) after another hour of the same file
    // reads the whole file again and splits it into blocks.
    const TRef<IPlaylist> whole = importer->LoadPlaylistBlock(file, -1, 1, nullptr);
    EXPECT_EQ(importer->LoadCount, 2);
    // With hour -1 the hour markers are not looked for, so "HOUR 0" stays an ordinary item. It
    // stands before the first "BLOCK" and therefore makes up block 1 alone.
    EXPECT_EQ(TitlesOf(*whole), QStringList({"HOUR 0"}));
}

// The hour cache must keep its file name and its parts in step, even when a block of a different
// file is loaded as a whole in between.
TEST_F(BasePlaylistImporterTest, AWholeFileBlockLoadLeavesTheHourCacheOfAnotherFile)
{
    const QString g = WriteLines(QStringLiteral("g.tln"), {"HOUR", "g0", "HOUR", "g1"});
    const QString f = WriteLines(QStringLiteral("f.tln"), {"HOUR", "f0", "HOUR", "f1"});
    const TRef<TTestLineImporter> importer = NewImporter();
    importer->SetHourSplitMode(smExactTitleRemove);
    importer->SetHourSplitParameter(QStringLiteral("HOUR"));
    importer->SetBlockSplitMode(smNone);

    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistHour(g, 1, nullptr)), QStringList({"g1"}));
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistBlock(f, -1, 1, nullptr)), QStringList({"HOUR", "f0", "HOUR", "f1"}));
    // If the load above had noted f as the cached file while g's hours were still held, this would
    // return "g1".
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistHour(f, 1, nullptr)), QStringList({"f1"}));
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistHour(g, 0, nullptr)), QStringList({"g0"}));
}

TEST_F(BasePlaylistImporterTest, FileNamesGiveDaysHoursAndBlocks)
{
    struct TCase
    {
        const char* Name;
        TPlaylistImportStyle Style;
        bool Matches;
        const char* Slot;
        int Block;
    };
    // The style decides how much the name must contain: a date for a day, an hour as well for
    // isHour, and a block number for isBlock. Six digits are read as year, month and day, so
    // "200315" is 15 March 2020. "24031507-3" is that form with hour 07 and block 3.
    const TCase cases[] = {
        {"/in/20240315.txt", isDay, true, "2024-03-15T00:00:00", 0},
        {"/in/240315.txt", isDay, true, "2024-03-15T00:00:00", 0},
        {"/in/2024-03-15.m3u", isDay, true, "2024-03-15T00:00:00", 0},
        {"/in/200315.txt", isDay, true, "2020-03-15T00:00:00", 0},
        {"/in/2024-03-15-07.txt", isHour, true, "2024-03-15T07:00:00", 0},
        {"/in/24031507-3.txt", isBlock, true, "2024-03-15T07:00:00", 3},
        {"/in/2024-03-15.txt", isHour, false, "", 0},
        {"/in/1503.txt", isDay, false, "", 0},
        {"/in/news.txt", isBlock, false, "", 0},
    };
    const TRef<TTestLineImporter> importer = NewImporter();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both outputs start at -5, a value no match in the table gives, so the else branch can
        // show that a name that does not match leaves them untouched.
        TDateTime slot(-5.0);
        int block = -5;
        EXPECT_EQ(importer->FilenameToSlot(QString::fromLatin1(c.Name), c.Style, slot, block), c.Matches);
        if (c.Matches) {
            EXPECT_EQ(slot.ToQDateTime().toString(Qt::ISODate), QString::fromLatin1(c.Slot));
            EXPECT_EQ(block, c.Block);
        } else {
            EXPECT_EQ(slot.Value(), -5.0);
            EXPECT_EQ(block, -5);
        }
    }
    TDateTime slot;
    int block = 0;
    // The digits fit the pattern but 13 is no month. That raises, whereas a name of the wrong
    // shape just returns false.
    EXPECT_THROW(importer->FilenameToSlot(QStringLiteral("20241301"), isDay, slot, block), EConvertError);
}

TEST_F(BasePlaylistImporterTest, FailingLinesBecomeErrorItemsWithTheirContext)
{
    const QString file = WriteLines(QStringLiteral("lines.tln"), {"ERR", "a", "BAD", "b"});
    const TRef<TTestLineImporter> importer = NewImporter();
    const TRef<IPlaylist> playlist = importer->LoadPlaylist(file, nullptr);
    // An error item takes the place of its line, so the later items keep their positions. The
    // message of the exception becomes the title.
    ASSERT_EQ(TitlesOf(*playlist), QStringList({"", "a", "Bad line", "b"}));
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(playlist->GetItem(0)));
    const QStringList context = playlist->GetItem(0)->GetComment().split(u'\r');
    ASSERT_EQ(context.size(), 4);
    EXPECT_EQ(context.at(0), file);
    EXPECT_EQ(context.at(2), QStringLiteral("Line 0"));
    EXPECT_EQ(context.at(3), QStringLiteral("ERR"));
    EXPECT_TRUE(playlist->GetItem(2)->GetComment().contains(QStringLiteral("Line 2")));
}

namespace {

// Answers the configuration so that unknown external IDs get stored as new database items, and
// hands out the fixed ID "900" for them.
class TFakeDBAccess final : public TFakeDBAccessBase
{
public:
    QString GetConfigValue(const QString& iName, const QString& iDefault) override
    {
        if (iName == QLatin1String("AutoCreateErrorItem"))
            return QStringLiteral("on");
        if (iName == QLatin1String("AutoCreateErrorItemFolder"))
            return QStringLiteral("Unknown");
        return iDefault;
    }
    QString GetDatabaseUniqueID() override { return QStringLiteral("DB-1"); }
    QString AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder) override
    {
        // Notes the external ID as it is at the moment of the call, so the item must have it
        // before it is added; setting it afterwards would leave "@Unknown" here.
        Added.append(iItem->GetExternalID() + u'@' + iFolder);
        return QStringLiteral("900");
    }
    TDBOptions GetOptions() override { return {dboUseExternalIDs}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}

    QStringList Added;

private:
    ~TFakeDBAccess() override = default;
};

// Lookup and connection in one object. The importer is given only an item lookup, so it can reach
// the database only by finding the connection on that same object. The inner lookup stays empty in
// the test, which makes every ID unknown.
class TFakeConnectionLookup final : public TRefCounted, public IItemLookup, public IDBConnection
{
public:
    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return Lookup->LookupByID(iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override { return Lookup->LookupByInternalID(iID); }
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override { return Lookup->LookupByExternalID(iID); }
    TRef<IPlaylistItem> LookupByFilename(const QString& iID) override { return Lookup->LookupByFilename(iID); }
    TRef<IDBAccess> CreateAccess(bool) override { return Access; }
    QString GetDefaultStation() override { return QString(); }

    TRef<TFakeItemLookup> Lookup = MakeRef<TFakeItemLookup>();
    TRef<TFakeDBAccess> Access = MakeRef<TFakeDBAccess>();

private:
    ~TFakeConnectionLookup() override = default;
};

} // namespace

TEST_F(BasePlaylistImporterTest, LookupsByKindAndTheirFailures)
{
    const TRef<TTestLineImporter> importer = NewImporter();
    // No database anywhere: a warning and an error item, never an exception.
    TRef<IPlaylistItem> item = importer->LookupItem(QStringLiteral("7"), TItemIDKind::ID);
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(item));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("No active database connection found."));
    EXPECT_EQ(importer->GetWarnings()->ToStringArray(), QStringList({"No active database connection found."}));

    const TRef<TFakeItemLookup> lookup = MakeRef<TFakeItemLookup>();
    const TRef<IPlaylistItem> known = fEnvironment.Factory().CreateBreakPlaylistItem();
    lookup->Add(QStringLiteral("7"), known);
    importer->SetItemLookup(lookup.Get());
    importer->LoadPlaylist(WriteLines(QStringLiteral("x.tln"), {}), nullptr);
    // The same item is stored for all kinds, so the results alone would not show which way was
    // taken; the recorded calls do.
    EXPECT_EQ(importer->LookupItem(QStringLiteral("7"), TItemIDKind::InternalID).Get(), known.Get());
    EXPECT_EQ(importer->LookupItem(QStringLiteral("7"), TItemIDKind::ExternalID).Get(), known.Get());
    EXPECT_EQ(importer->LookupItem(QStringLiteral("7"), TItemIDKind::ID).Get(), known.Get());
    EXPECT_EQ(lookup->Calls(), QStringList({"Internal:7", "External:7", "ID:7"}));
    item = importer->LookupItem(QStringLiteral("8"), TItemIDKind::ID);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Item 8 not found"));
    // The load in between did not clear the list: the first warning is still there, and "Item 8
    // not found" is the second.
    EXPECT_EQ(importer->GetWarnings()->GetCount(), 2);
}

TEST_F(BasePlaylistImporterTest, UnknownExternalIDsBecomeDatabaseItemsWhenTheDatabaseSaysSo)
{
    const TRef<TTestLineImporter> importer = NewImporter();
    const TRef<TFakeConnectionLookup> database = MakeRef<TFakeConnectionLookup>();
    importer->SetItemLookup(database.Get());
    // Loading an empty file adds no items but gives the importer a current file, whose path then
    // opens the comment of the error item.
    importer->LoadPlaylist(WriteLines(QStringLiteral("x.tln"), {}), nullptr);
    const TRef<IPlaylistItem> item = importer->LookupItem(QStringLiteral("EXT-5"), TItemIDKind::ExternalID);
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(item));
    EXPECT_EQ(item->GetExternalID(), QStringLiteral("EXT-5"));
    EXPECT_EQ(item->GetDatabase(), QStringLiteral("DB-1"));
    EXPECT_EQ(item->GetDatabaseID(), QStringLiteral("900"));
    EXPECT_TRUE(item->GetComment().startsWith(fEnvironment.Path(QStringLiteral("x.tln")) + u'\r'));
    EXPECT_EQ(database->Access->Added, QStringList({"EXT-5@Unknown"}));
    // Storing the unknown item counts as handling it, so it is an error item without a warning.
    EXPECT_EQ(importer->GetWarnings()->GetCount(), 0);
    // Other kinds still end in a warning.
    importer->LookupItem(QStringLiteral("EXT-5"), TItemIDKind::ID);
    EXPECT_EQ(importer->GetWarnings()->GetCount(), 1);
}
