#include "Classes/FileAccess/FileItemImport.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakeMetadataHandler.h"
#include "Classes/Fakes/FakePlaylistImporter.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/StringsAdapter.h"
#include "Support/MarkingTranslator.h"
#include "Support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cCategory = QStringLiteral("Kestrova");

constexpr TMetadataParts cAllParts = TMetadataParts::FromMask(0xFF);
constexpr TCuePositionTypes cAllCues = TCuePositionTypes::FromMask(0x1FFFF);

template <class I>
TRef<TFakeFactoryClass> ClassOfObject(const QString& iClassID, TRef<I> iObject)
{
    return MakeRef<TFakeFactoryClass>(iClassID, [iObject](IInstanceData*) { return TRef<IInterface>(iObject); });
}

class TFakeItemLookup final : public TRefCounted, public IItemLookup
{
public:
    TRef<IPlaylistItem> LookupByID(const QString&) override { return {}; }
    TRef<IPlaylistItem> LookupByInternalID(const QString&) override { return {}; }
    TRef<IPlaylistItem> LookupByExternalID(const QString&) override { return {}; }
    TRef<IPlaylistItem> LookupByFilename(const QString&) override { return {}; }

private:
    ~TFakeItemLookup() override = default;
};

class FileItemImportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        ASSERT_TRUE(fDir.isValid());
    }

    // Also after a test that stopped early.
    void TearDown() override { fInstance.SetFactory(nullptr); }

    // A factory on the instance as it is now, with the fake metadata handler registered.
    TFactory& Factory()
    {
        if (!fFactory) {
            fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
            fFactory->RegisterClass(IMetadataHandler::InterfaceID(),
                                    MakeRef<TFakeFactoryClass>(QStringLiteral("FakeMetadata"),
                                                               [this](IInstanceData*) -> TRef<IInterface> {
                                                                   return MakeRef<TFakeMetadataHandler>(fSource);
                                                               }),
                                    0);
        }
        return *fFactory;
    }

    IConfiguration& Config()
    {
        if (!fConfig) {
            fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
            fInstance.SetConfig(fConfig.Get());
        }
        return *fConfig;
    }

    TRef<TFakeFilePlaylistItem> Import(const QString& iFilename, TFileImportTasks iTasks,
                                       TPlaylistItemType iType = pitMusic)
    {
        return Query<TFakeFilePlaylistItem>(Factory().CreateFilePlaylistItemWithDefaultType(iFilename, iTasks, iType));
    }

    QString Path(const QString& iName) const { return fDir.filePath(iName); }

    // Embedded playlist items hold real playlists.
    TRealPlaylistRuntime fPlaylistRuntime;
    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
    TFakeMetadataSource fSource;
    std::unique_ptr<TFactory> fFactory;
};

TEST_F(FileItemImportTest, AYearAfterTheTitleBecomesTheYearAttribute)
{
    Factory().SetFileImportOptions({fioArtistTitleFromFilename});
    const TRef<TFakeFilePlaylistItem> item = Import(QStringLiteral("/srv/music/Artist - Title - 1999.mp3"), {});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Artist"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Title"));
    EXPECT_EQ(item->GetAttributes()->GetValue(QStringLiteral("Year")), QStringLiteral("1999"));

    // The key is stored as it is under any user language.
    TMarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const TRef<TFakeFilePlaylistItem> translated = Import(QStringLiteral("/srv/music/Artist - Title - 2001.mp3"), {});
    QCoreApplication::removeTranslator(&translator);
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->GetAttributes()->GetValue(QStringLiteral("Year")), QStringLiteral("2001"));
    EXPECT_EQ(translated->GetAttributes()->GetCount(), 1);
}

TEST_F(FileItemImportTest, TheFileNameGivesTitleArtistAndExternalID)
{
    const struct
    {
        const char* Name;
        TFileImportOptions Options;
        QString Title;
        QString Artist;
        QString ExternalID;
    } rows[] = {
        {"Artist - Title", {fioArtistTitleFromFilename}, "Title", "Artist", ""},
        {"Artist -- Title~4", {fioArtistTitleFromFilename}, "Title", "Artist", ""},
        {"Artist - Title", {}, "Artist - Title", "", ""},
        {"News_REGION_2", {fioArtistTitleFromFilename}, "News", "", ""},
        {"Weather_region_North - Late", {fioArtistTitleFromFilename}, "Weather", "", ""},
        {"(The Band) Song", {fioArtistTitleFromFilename}, "Song", "The Band", ""},
        {"Title [50-100-30-0]", {fioArtistTitleFromFilename}, "Title", "", ""},
        {"Artist - Title [50-100-30-0]", {fioArtistTitleFromFilename}, "Title", "Artist", ""},
        {"Song##A-17", {fioExtractExternalID}, "Song", "", "A-17"},
        {"Artist - Song##A-17",
         {fioFilenameAsExternalID, fioExtractExternalID, fioArtistTitleFromFilename},
         "Song##A-17",
         "Artist",
         "Artist - Song##A-17"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Factory().SetFileImportOptions(row.Options);
        const TRef<TFakeFilePlaylistItem> item =
            Import(QStringLiteral("/srv/music/%1.mp3").arg(QString::fromLatin1(row.Name)), {});
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetFilename(), QStringLiteral("/srv/music/%1.mp3").arg(QString::fromLatin1(row.Name)));
        EXPECT_EQ(item->GetTitle(), row.Title);
        EXPECT_EQ(item->GetArtist(), row.Artist);
        EXPECT_EQ(item->GetExternalID(), row.ExternalID);
        EXPECT_EQ(item->GetItemType(), pitMusic);
    }
    EXPECT_TRUE(fSource.Calls.isEmpty()) << "no task, no reader";
}

TEST_F(FileItemImportTest, TagsReadLaterReplaceWhatTheNameGave)
{
    fSource.NativeTags.Parts = {mpGeneral};
    fSource.Artist = QStringLiteral("Tag Artist");
    fSource.Title = QStringLiteral("Tag Title");
    const TRef<TFakeFilePlaylistItem> item = Import(QStringLiteral("/srv/Artist - Title.mp3"), {fitNativeTags});
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Tag Artist"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tag Title"));
}

TEST_F(FileItemImportTest, TildeAndBracketNumbersPlaceMarkersFromTheEnd)
{
    const struct
    {
        const char* Name;
        double Duration;
        std::array<double, ptAnchor + 1> Expected;
    } rows[] = {
        // cue in, fade in, ramp 1..3, hook in/fade/out, loop in/out, outro, start next, fade out, fade end, cue out ...
        {"Song~5.5", 180, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 174.5}},
        {"Song~5,5", 180, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 174.5}},
        {"Song~500", 180, {}},
        {"Artist - Title [50-100-30-0]", 200, {5, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 197}},
        {"Artist - Title [50-100-30-4]", 200, {5, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 197}},
        {"Artist - Title [50-100-30-10]", 200, {5, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 197}},
        {"Artist - Title [50-100-30-11]", 200, {5, 0, 10}},
        {"Artist - Title [50-100-30-0]", 0, {5, 0, 10}},
    };
    fSource.Duration.Parts = {mpDuration};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fSource.DurationSeconds = row.Duration;
        const TRef<TFakeFilePlaylistItem> item =
            Import(QStringLiteral("/srv/%1.mp3").arg(QString::fromLatin1(row.Name)), {fitDuration, fitTilde});
        EXPECT_EQ(item->CuePositions(), row.Expected);
    }
}

TEST_F(FileItemImportTest, ATextNoteBecomesADummyItem)
{
    const QString note = Path(QStringLiteral("Bulletin.TXT"));
    WriteTestFile(note, "#TITLE News\n#ARTIST Desk\n#DURATION 1:30\nRead slowly.\n");
    const TRef<IPlaylistItem> item = Factory().CreatePlaylistItemFromFile(note, {}, nullptr);
    EXPECT_FALSE(Supports<IFilePlaylistItem>(item));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("News"));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Desk"));
    EXPECT_EQ(item->GetDuration(), 90.0);
    EXPECT_EQ(item->GetComment(), QStringLiteral("Read slowly."));
}

TEST_F(FileItemImportTest, CartwallPagesAndPlaylistFilesBecomeTheirItems)
{
    const QString page = Path(QStringLiteral("Jingles.kcp"));
    WriteTestFile(page, "<CartwallPage><Caption>Morning Jingles</Caption></CartwallPage>");
    const TRef<TFakeCartwallPagePlaylistItem> pageItem =
        Query<TFakeCartwallPagePlaylistItem>(Factory().CreatePlaylistItemFromFile(page, {}, nullptr));
    ASSERT_TRUE(pageItem);
    EXPECT_EQ(pageItem->Filename(), page);
    EXPECT_EQ(pageItem->GetTitle(), QStringLiteral("Morning Jingles"));
    EXPECT_EQ(Factory().CreatePlaylistItemFromFile(Path(QStringLiteral("Missing.KCP")), {}, nullptr)->GetTitle(),
              QStringLiteral("Missing"))
        << "an unreadable page keeps its file name";

    const TRef<TFakePlaylistImporterClass> importer =
        MakeRef<TFakePlaylistImporterClass>(QStringLiteral("M3U"), QStringList{"m3u"});
    Factory().RegisterClass(IPlaylistImporter::InterfaceID(), importer, 0);
    // The playlist finds the importer through the instance.
    fInstance.SetFactory(&Factory());
    const TRef<TFakeItemLookup> lookup = MakeRef<TFakeItemLookup>();
    const TRef<TFakeContainerPlaylistItem> embedded = Query<TFakeContainerPlaylistItem>(
        Factory().CreatePlaylistItemFromFile(QStringLiteral("/lists/Hour 07.M3U"), {}, lookup.Get()));
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->GetTitle(), QStringLiteral("Hour 07"));
    const TRef<IPlaylist> content = embedded->GetPlaylist();
    ASSERT_EQ(content->GetCount(), 1);
    EXPECT_EQ(content->GetItem(0)->GetTitle(), QStringLiteral("/lists/Hour 07.M3U")) << "the file's content";
    EXPECT_EQ(importer->LastLookup(), lookup.Get());
}

TEST_F(FileItemImportTest, AKnownFileComesFromTheFirstDatabaseThatKnowsIt)
{
    TFakeDatabaseList databases;
    const TRef<TFakeDatabase> noLookup = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("A"), TDatabaseCapabilities{});
    const TRef<TFakeDatabase> failing =
        MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("B"), TDatabaseCapabilities{dcReverseLookup});
    const TRef<TFakeDatabase> knowing =
        MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("C"), TDatabaseCapabilities{dcReverseLookup});
    failing->SetFailing(true);
    const TRef<TFakePlaylistItem> known = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    known->SetTitle(QStringLiteral("From the library"));
    knowing->AddItem(QStringLiteral("/srv/Artist - Title.mp3"), known);
    for (const TRef<TFakeDatabase>& database : {noLookup, failing, knowing})
        databases.Add(database);
    fInstance.SetDatabases(&databases);

    const TRef<IPlaylistItem> item =
        Factory().CreateFilePlaylistItem(QStringLiteral("/srv/Artist - Title.mp3"), {fitDatabaseLookup, fitKMD});
    EXPECT_EQ(item.Get(), static_cast<IPlaylistItem*>(known.Get()));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("From the library")) << "untouched by the later steps";
    EXPECT_TRUE(noLookup->LookedUp().isEmpty());
    EXPECT_EQ(failing->LookedUp().size(), 1);
    EXPECT_TRUE(fSource.Calls.isEmpty());

    EXPECT_TRUE(Import(QStringLiteral("/srv/Artist - Title.mp3"), {fitKMD})) << "without the task a file item is made";
}

TEST_F(FileItemImportTest, ReadersRunWhileSomethingIsWantedAndTheSidecarIsSavedWhenIncomplete)
{
    const TFileImportTasks readAll{fitKMD, fitTags, fitDuration, fitNativeTags, fitAutoSaveKMD};
    const struct
    {
        const char* Name;
        TFakeMetadataSource::TReader KMD;
        TFakeMetadataSource::TReader CustomTag;
        QStringList Calls;
        int Saves;
    } rows[] = {
        {"complete sidecar", {cAllParts, cAllCues}, {}, {"ReadKMDEx"}, 0},
        {"complete custom tag", {}, {cAllParts, cAllCues}, {"ReadKMDEx", "ReadCustomTagEx"}, 0},
        {"every part, some markers",
         {cAllParts, {ptCueIn}},
         {},
         {"ReadKMDEx", "ReadCustomTagEx", "ReadDurationEx", "ReadNativeTagsEx"},
         0},
        {"nothing found", {}, {}, {"ReadKMDEx", "ReadCustomTagEx", "ReadDurationEx", "ReadNativeTagsEx"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fSource.Calls.clear();
        fSource.KMD = row.KMD;
        fSource.CustomTag = row.CustomTag;
        const TRef<TFakeFilePlaylistItem> item = Import(QStringLiteral("/srv/a.mp3"), readAll);
        EXPECT_EQ(fSource.Calls, row.Calls);
        EXPECT_EQ(item->SaveKMDCount(), row.Saves);
    }
}

TEST_F(FileItemImportTest, AlbumArtIsNamedByItsMimeType)
{
    Factory().SetFileImportOptions({fioImportArtwork});
    const struct
    {
        QString MimeType;
        QString Filename;
    } rows[] = {{"image/JPEG", "cover.jpg"},
                {"image/jpg", "cover.jpg"},
                {"image/png", "cover.png"},
                {"image/gif", "cover.dat"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.MimeType.toStdString());
        fSource.PictureMimeType = row.MimeType;
        fSource.Picture = QByteArrayLiteral("picture");
        const TRef<TFakeFilePlaylistItem> item = Import(QStringLiteral("/srv/a.mp3"), {fitTags});
        EXPECT_EQ(item->GetIconFilename(), row.Filename);
        EXPECT_EQ(item->GetIconData(), QByteArrayLiteral("picture"));
    }
    Factory().SetFileImportOptions({});
    EXPECT_TRUE(Import(QStringLiteral("/srv/a.mp3"), {fitTags})->GetIconFilename().isEmpty());
}

TEST_F(FileItemImportTest, LoudnessIsMeasuredOnlyWhenWantedAndUnknown)
{
    const TRef<TFakeLoudnessAnalyzer> analyzer = MakeRef<TFakeLoudnessAnalyzer>();
    Factory().RegisterClass(ILoudnessAnalyzer::InterfaceID(), ClassOfObject(QStringLiteral("R128"), analyzer), 0);
    Config().WriteString(cCategory, QStringLiteral("Normalization"), QStringLiteral("Method"), QStringLiteral("R128"));

    const TRef<TFakeFilePlaylistItem> measured = Import(QStringLiteral("/srv/a.mp3"), {fitLoudness, fitNormalize});
    EXPECT_EQ(analyzer->AnalyzeCount(), 1);
    EXPECT_EQ(measured->FileDataPurposes(), QList<TAudioPurpose>{apAnalyze});
    EXPECT_EQ(measured->GetLevel(ltPeak), -1.0);
    EXPECT_EQ(measured->GetLevel(ltTruePeak), -0.5);
    EXPECT_EQ(measured->GetLevel(ltLoudness), -14.0);
    EXPECT_EQ(measured->Normalizations(), QList<TNormalizationMethod>{nmR128});

    fSource.KMD.Parts = {mpLoudness, mpNormalization};
    const TRef<TFakeFilePlaylistItem> fromSidecar =
        Import(QStringLiteral("/srv/a.mp3"), {fitKMD, fitLoudness, fitNormalize});
    EXPECT_EQ(analyzer->AnalyzeCount(), 1) << "the sidecar had the levels";
    EXPECT_TRUE(fromSidecar->Normalizations().isEmpty());
}

TEST_F(FileItemImportTest, AutoCueAsksForTheMarkersStillWanted)
{
    const TRef<TFakeAutoCueEngine> engine = MakeRef<TFakeAutoCueEngine>();
    Factory().RegisterClass(IAutoCueEngine::InterfaceID(), ClassOfObject(QStringLiteral("AutoCue"), engine), 0);

    fSource.KMD.Cues = {ptCueIn, ptRamp1};
    Import(QStringLiteral("/srv/a.mp3"), {fitKMD, fitAutoCue});
    ASSERT_EQ(engine->Calls().size(), 1);
    EXPECT_EQ(engine->Calls().first().Types,
              TCuePositionTypes::FromMask(cAllCues.Mask() & ~TCuePositionTypes{ptCueIn, ptRamp1}.Mask()));
    EXPECT_FALSE(engine->Calls().first().Force);

    fSource.KMD.Cues = {ptCueIn, ptFadeOut, ptCueOut};
    Import(QStringLiteral("/srv/a.mp3"), {fitKMD, fitAutoCue});
    EXPECT_EQ(engine->Calls().size(), 1) << "nothing left that the engine detects";
}

TEST_F(FileItemImportTest, CueSheetsBesideTheFileAreRead)
{
    const QString audio = Path(QStringLiteral("Show.mp3"));
    WriteTestFile(audio + QStringLiteral(".cue"), "FILE \"Show.mp3\" MP3\n");
    WriteTestFile(audio + QStringLiteral(".csv"), "Name\tStart\n");
    EXPECT_EQ(Import(audio, {})->CueData().Loaded(),
              QStringList({QStringLiteral("cue ") + audio + ".cue", QStringLiteral("csv ") + audio + ".csv"}));
    fSource.KMD.Parts = {mpCueData};
    EXPECT_TRUE(Import(audio, {fitKMD})->CueData().Loaded().isEmpty()) << "the sidecar had the cue data";
}

TEST_F(FileItemImportTest, FilesBelowAConfiguredFolderGetBackupAndCacheNames)
{
    Config().WriteString(cCategory, QStringLiteral("AutoBackupCache"), QStringLiteral("Item0"),
                         QStringLiteral("/SRV/Music/;/backup/music/;/cache/"));
    Config().WriteString(cCategory, QStringLiteral("AutoBackupCache"), QStringLiteral("Item1"),
                         QStringLiteral("/srv/jingles/"));
    const struct
    {
        QString Filename;
        QString Backup;
        QString Cache;
    } rows[] = {
        {"/srv/music/Rock/a.mp3", "/backup/music/Rock/a.mp3", "/cache/Rock/a.mp3"},
        {"/srv/musical/a.mp3", "", ""},
        {"/srv/jingles/a.mp3", "", ""},
        {"/other/a.mp3", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Filename.toStdString());
        const TRef<TFakeFilePlaylistItem> item = Import(row.Filename, {});
        EXPECT_EQ(item->BackupFilename(), row.Backup);
        EXPECT_EQ(item->CacheFilename(), row.Cache);
    }
}

TEST_F(FileItemImportTest, ReaderFailuresKeepWhatTheNameGave)
{
    fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
    const TRef<TFakeFilePlaylistItem> item =
        Import(QStringLiteral("/srv/Artist - Title [50-0-0-0].mp3"), {fitKMD, fitTags});
    ASSERT_TRUE(item) << "no metadata handler is registered";
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Title"));
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 0.0) << "the failure ends the remaining steps";
}

TEST_F(FileItemImportTest, SettingsAreReadAndOlderTaskKeysMoved)
{
    IConfiguration& config = Config();
    const QString fileImport = QStringLiteral("FileImport");
    config.WriteOnOff(cCategory, fileImport, QStringLiteral("ImportComment"), false);
    config.WriteOnOff(cCategory, fileImport, QStringLiteral("ImportArtwork"), true);
    config.WriteOnOff(cCategory, fileImport, QStringLiteral("Loudness"), true);
    config.WriteOnOff(cCategory, fileImport, QStringLiteral("AutoSaveKMD"), false);
    config.WriteString(cCategory, fileImport, QStringLiteral("DefaultItemType"), QStringLiteral("News"));
    config.WriteString(cCategory, fileImport, QStringLiteral("DefaultTrackCueDataItemType"), QStringLiteral("news"));
    config.WriteOnOff(cCategory, QStringLiteral("FileImportTasks"), QStringLiteral("KMD"), false);
    config.WriteString(cCategory, QStringLiteral("Options"), QStringLiteral("KMDFolder"), QStringLiteral("/kmd"));
    config.WriteString(cCategory, QStringLiteral("AutoBackupCache"), QStringLiteral("Item0"),
                       QStringLiteral("/Music/;/backup/"));

    const TFileImportSettings settings = ReadFileImportSettings(&config);
    EXPECT_EQ(settings.Options, TFileImportOptions::FromMask(
                                    (cDefaultFileImportOptions.Mask() & ~TFileImportOptions{fioImportComment}.Mask()) |
                                    TFileImportOptions{fioImportArtwork}.Mask()));
    EXPECT_EQ(settings.DefaultTasks,
              TFileImportTasks::FromMask((cDefaultFileImportTasks.Mask() & ~TFileImportTasks{fitKMD}.Mask()) |
                                         TFileImportTasks{fitLoudness}.Mask()));
    EXPECT_EQ(settings.DefaultItemType, pitNews);
    EXPECT_EQ(settings.DefaultTrackCueDataItemType, pitUnknown) << "keys compare with case";
    EXPECT_EQ(settings.KMDFolder, QStringLiteral("/kmd"));
    EXPECT_EQ(settings.AutoBackupCache, (QList<TAutoBackupCacheConfig>{{"/music/", "/backup/", ""}}));
    for (const char* key : {"Loudness", "AutoSaveKMD"})
        EXPECT_EQ(config.ReadString(cCategory, fileImport, QString::fromLatin1(key), QStringLiteral("gone")),
                  QStringLiteral("gone"))
            << key;

    EXPECT_EQ(ReadFileImportSettings(&config).DefaultTasks.Contains(fitLoudness), false) << "moved only once";
    EXPECT_EQ(ReadFileImportSettings(nullptr).DefaultTasks, cDefaultFileImportTasks);
}

} // namespace
