/*
 * Tests the playlist item that plays a file: its levels and normalisation, the .kmd sidecar, the
 * age limit, and the choice of what is opened for playback. Recording doubles replace the audio
 * sources, the analyser and the auto cue engine, so a built source tells by its Origin whether a
 * file name, file data or a set of regional items was used. The fixture makes files in a temporary
 * folder and registers a sidecar handler that takes the fixture's current settings. A file manager
 * is set just where a test asks for one, and fallbacks are checked through Origin and the logged
 * warnings.
 */
#include "Playlist/Items/FilePlaylistItem.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeDBClientSettings.h"
#include "Classes/FileAccess/FileManager.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Fakes/FakeMemoryFileData.h"
#include "Playlist/Items/FileItemAudioAccess.h"
#include "Playlist/Items/KMDFile.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/PlaylistItemTestSupport.h"
#include "Playlist/Sources/SilenceFileData.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

// The sidecar part of the metadata handler, as the audio module's does it.
class TSidecarHandler final : public TRefCounted, public IMetadataHandler
{
public:
    // The settings are taken by value, so a handler keeps those that were in force when it was
    // made. The instance is a plain pointer and has to outlive the handler.
    TSidecarHandler(IInstanceData* iInstance, TKMDReadSettings iSettings)
        : fInstance(iInstance)
        , fSettings(std::move(iSettings))
    {
    }

    // Takes a counted reference, so the item stays alive as long as the handler refers to it.
    void SetItem(IFilePlaylistItem* iItem) override { fItem = TRef<IFilePlaylistItem>(iItem); }
    QString GetTagData(const QString& iTag) override { return QStringLiteral("tag ") + iTag; }
    void ReadKMDEx(TMetadataParts& ioParts, TCuePositionTypes& ioCues) override
    {
        // Nothing wanted, nothing read. After a successful read both sets are emptied, which tells
        // the caller that nothing is left to look for; after a failure they stay as they were.
        if (ioParts == TMetadataParts() && ioCues == TCuePositionTypes())
            return;
        if (ReadKMDFile(fInstance, fItem.Get(), fInstance->GetFactory()->GetKMDFolder(), fSettings)) {
            ioParts = {};
            ioCues = {};
        }
    }
    void ReadCustomTagEx(TMetadataParts&, TCuePositionTypes&) override {}
    void ReadDurationEx(TMetadataParts&, TCuePositionTypes&) override {}
    void ReadNativeTagsEx(TMetadataParts&, TCuePositionTypes&) override {}
    bool ReadAlbumArt(QString&, QByteArray&) override { return false; }
    // With an empty KMD folder the sidecar goes beside the audio file.
    void WriteKMD() override { WriteKMDFile(fInstance, fItem.Get(), fInstance->GetFactory()->GetKMDFolder()); }
    void WriteCustomTag() override {}

private:
    ~TSidecarHandler() override = default;

    IInstanceData* fInstance;
    TKMDReadSettings fSettings;
    TRef<IFilePlaylistItem> fItem;
};

// Measures every file at peak -1, true peak -0.5 and loudness -14.
class TFixedLoudnessAnalyzer final : public TRefCounted, public ILoudnessAnalyzer
{
public:
    void AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) override
    {
        // Counted over the life of the object, which is how a repeated measurement shows.
        ++Runs;
        EXPECT_NE(iData, nullptr);
        // The test passes nullptr as the second argument of Normalize, and still an indicator has
        // to arrive here.
        EXPECT_NE(iProgress, nullptr);
        ioResult.Levels = {-1.0, -0.5, -14.0};
    }
    int Runs = 0;

private:
    ~TFixedLoudnessAnalyzer() override = default;
};

// Notes each call.
class TNotingAutoCueEngine final : public TRefCounted, public IAutoCueEngine
{
public:
    // The item is left untouched, so a test that uses this engine sees the request but no new cue
    // positions.
    void PerformAutoCueSelective(IFilePlaylistItem*, TCuePositionTypes iTypes, bool iForce) override
    {
        Calls.append({iTypes, iForce});
    }
    QList<std::pair<TCuePositionTypes, bool>> Calls;

private:
    ~TNotingAutoCueEngine() override = default;
};

// Notes what it was built from.
class TNotedSource : public TBaseAudioSource
{
    KV_CLASS(TNotedSource, TBaseAudioSource)

public:
    // Data stays null for a source built from a name, and Items for one built from a single file,
    // so tests can tell the ways apart. Both are kept by counted reference and outlive the call
    // that built the source.
    TNotedSource(IInstanceData* iInstance, IPlaylistItem* iItem, QString iOrigin, TRef<IFileData> iData = {},
                 IMultiPlaylist* iItems = nullptr)
        : TBaseAudioSource(iInstance, TRef<IPlaylistItem>(iItem))
        , Origin(std::move(iOrigin))
        , Data(std::move(iData))
        , Items(iItems)
    {
    }

    // Begins with "file ", "data " or "multi"; the first two are followed by the URL or by the
    // summary of the data.
    QString Origin;
    TRef<IFileData> Data;
    TRef<IMultiPlaylist> Items;
};
KV_DEFINE_CLASS(TNotedSource, [](TClassInfoBuilder<TNotedSource>&) {})

// Knows the dates of the "dbserver:" URLs given to it.
class TDatedClientDatabase final : public TStubDatabase, public TFakeDBClientSettings
{
public:
    // With an empty map the database can be asked but has no answer to give.
    TDatedClientDatabase(IInstanceData* iInstance, QHash<QString, double> iDates)
        : TStubDatabase(iInstance, QStringLiteral("server"))
        , fDates(std::move(iDates))
    {
    }

    bool ResolveDBUrl(const QString&, TAudioPurpose, QString&, bool) override { return false; }
    bool GetFileDate(const QString& iURL, TDateTime& oDate) override
    {
        // Counted before the lookup, so a question without an answer counts too. oDate is left
        // alone when false is returned.
        ++Asked;
        if (!fDates.contains(iURL))
            return false;
        oDate = TDateTime(fDates.value(iURL));
        return true;
    }
    int Asked = 0;

private:
    ~TDatedClientDatabase() override = default;
    QHash<QString, double> fDates;
};

// Called with the item whenever a source is made for it.
std::function<void(IPlaylistItem*)> gOnSourceMade;

TFactoryConstructors Constructors()
{
    // The fakes are the base; the three audio source constructors are then replaced, so building a
    // source opens no audio and just notes its arguments.
    TFactoryConstructors result = FakeItemFactoryConstructors();
    AddPlaylistConstructors(result);
    result.URLFileAudioSource = [](IInstanceData* iInstance, const QString& iURL, IPlaylistItem* iItem) {
        // The hook is global and outlives a test, so a test that sets it has to clear it before
        // the locals it captured are gone.
        if (gOnSourceMade)
            gOnSourceMade(iItem);
        return TRef<IAudioSource>(MakeInstanceObject<TNotedSource>(iInstance, iItem, QStringLiteral("file ") + iURL));
    };
    result.FileDataAudioSource = [](IInstanceData* iInstance, IFileData* iData, IPlaylistItem* iItem) {
        return TRef<IAudioSource>(MakeInstanceObject<TNotedSource>(iInstance, iItem, QStringLiteral("data ") +
                                                                                          iData->GetSummary(),
                                                                   TRef<IFileData>(iData)));
    };
    result.MultiAudioSource = [](IInstanceData* iInstance, bool, TAudioPurpose, const TSetOfByte&,
                                 IMultiPlaylist* iItems, IPlaylistItem* iItem) {
        return TRef<IAudioSource>(
            MakeInstanceObject<TNotedSource>(iInstance, iItem, QStringLiteral("multi"), TRef<IFileData>(), iItems));
    };
    return result;
}

class FilePlaylistItemTest : public ::testing::Test
{
protected:
    FilePlaylistItemTest()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        fFactory = std::make_unique<TFactory>(&fInstance, Constructors());
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        fFactory->RegisterClass(IMetadataHandler::InterfaceID(),
                                MakeRef<TFakeFactoryClass>(QStringLiteral("Sidecar"),
                                                           [this](IInstanceData* iInstance) {
                                                               // Runs when a handler is asked for and passes on
                                                               // fReadSettings as it is at that moment, so a test
                                                               // can change the settings between two loads.
                                                               return TRef<IInterface>(MakeRef<TSidecarHandler>(
                                                                   iInstance, fReadSettings));
                                                           }),
                                0);
    }
    // Undoes the set-up backwards: the instance drops its pointers to the file manager and the
    // factory before these are released, and the dispatchers go last.
    ~FilePlaylistItemTest() override
    {
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    // Creates the item by class ID, as loading from stored text does. An empty argument leaves the
    // name unset, which gives tests an item without a file.
    TRef<IFilePlaylistItem> NewItem(const QString& iFilename = QString())
    {
        const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
            fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
        if (!iFilename.isEmpty())
            item->SetFilename(iFilename);
        return item;
    }
    QString Path(const QString& iName) const { return fDir.filePath(iName); }
    // Missing parent folders are created first, since a file cannot be written into a folder that
    // does not exist. The default content is five bytes, so two files made without content are
    // equal in size, which the cache test relies on.
    QString MakeFile(const QString& iName, const QByteArray& iBytes = QByteArrayLiteral("audio"))
    {
        const QString path = Path(iName);
        QDir().mkpath(QFileInfo(path).path());
        WriteFileBytes(path, iBytes);
        return path;
    }
    // Without this call a local file is handed to the source by name; with it the item opens the
    // file itself and the source gets file data. The difference shows in Origin as "file " or
    // "data ".
    void UseFileManager()
    {
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }
    // Covers the log since the fixture was made, so counts add up over the steps of one test.
    QStringList Warnings() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            if (entry.Category == lcWarning)
                result.append(entry.Message);
        }
        return result;
    }
    static QString Origin(const TRef<IAudioSource>& iSource)
    {
        // The cast is to a reference, so a source of another type throws and fails the test
        // instead of giving an empty text.
        return dynamic_cast<TNotedSource&>(*iSource).Origin;
    }

    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TFileManager> fFileManager;
    TKMDReadSettings fReadSettings;
    QTemporaryDir fDir;
};

// Qt needs the file to be open to set its time. The ASSERTs return from this helper only, so the
// calling test goes on after a failure.
void SetModified(const QString& iPath, const QDateTime& iTime)
{
    QFile file(iPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(iTime, QFileDevice::FileModificationTime));
}

} // namespace

// ---- the class and its stored form ----

TEST_F(FilePlaylistItemTest, IsRegisteredAsFileWithItsCaptionCategoryAndCapabilities)
{
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(item->GetObjectClassID(), QStringLiteral("File"));
    EXPECT_EQ(item->GetItemCategory(), picFile);
    EXPECT_TRUE(item->IsCueable());
    EXPECT_TRUE(item->IsFile());
    EXPECT_TRUE(item->GetCapabilities().Contains(picEditDuration));
    EXPECT_TRUE(item->GetCapabilities().Contains(picAutoCue));
    EXPECT_TRUE(Supports<IAddablePlaylistItem>(item));
    EXPECT_EQ(item->GetSummary(), QStringLiteral("/music/a.mp3"));
    // Walks the three level types by number; a new item counts each of them as unmeasured.
    for (int type = 0; type < 3; ++type)
        EXPECT_EQ(item->GetLevel(TLevelType(type)), cUnknownLevel);

    const QList<TRef<IFactoryClass>> classes = fFactory->GetClasses(IFilePlaylistItem::InterfaceID());
    ASSERT_EQ(classes.size(), 1);
    EXPECT_EQ(classes[0]->GetClassDescription(), QStringLiteral("File"));
    const TRef<IFilePlaylistItemClass> fileClass = QueryForced<IFilePlaylistItemClass>(classes[0]);
    // A made-up extension is accepted, so the class does not pick files by their type.
    EXPECT_TRUE(fileClass->SupportsExtension(QStringLiteral("xyz")));

    // Stored items load by "Class".
    const TRef<IPlaylistItem> loaded = fFactory->CreatePlaylistItemFromXMLString(
        QStringLiteral("<PlaylistItem Class=\"File\"><Filename>/b.wav</Filename></PlaylistItem>"));
    EXPECT_EQ(loaded->AsFile()->GetFilename(), QStringLiteral("/b.wav"));
}

// A level of -1000 does not count as measured: it is left out of the XML and reads back as
// cUnknownLevel, while -1.5 and -14.25 are written as -1.500 and -14.250.
TEST_F(FilePlaylistItemTest, WritesOnlyMeasuredLevelsWithThreeDecimalsAndReadsThemBack)
{
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("/music/a.mp3"));
    // An item without these optional values leaves their elements out altogether, instead of
    // writing them empty.
    const QString fresh = ElementXML(*item);
    for (const char* absent : {"Levels", "MaxAge", "BackupFilename", "CacheFilename"})
        EXPECT_FALSE(fresh.contains(QLatin1String(absent))) << absent;

    item->SetLevel(ltPeak, -1.5);
    item->SetLevel(ltTruePeak, -1000);
    item->SetLevel(ltLoudness, -14.25);
    const QString xml = ElementXML(*item);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Levels><Peak>-1.500</Peak><Loudness>-14.250</Loudness></Levels>")))
        << xml.toStdString();
    // The filter drops the whole Levels element, not just the values in it.
    EXPECT_TRUE(ElementXML(*item, pidLevels).indexOf(QStringLiteral("Levels")) < 0);

    const TRef<IFilePlaylistItem> back = fFactory->CreatePlaylistItemFromXMLString(xml)->AsFile();
    EXPECT_EQ(back->GetLevel(ltPeak), -1.5);
    EXPECT_EQ(back->GetLevel(ltTruePeak), cUnknownLevel);
    EXPECT_EQ(back->GetLevel(ltLoudness), -14.25);

    // JSON has to give the same result as XML, including the true peak that was left out.
    const TRef<IPersistentObject> json = item->Save(0);
    const TRef<IPlaylistItem> fromJSON = fFactory->CreatePlaylistItemFromPersistentObject(json.Get());
    EXPECT_EQ(fromJSON->AsFile()->GetLevel(ltLoudness), -14.25);
    EXPECT_EQ(fromJSON->AsFile()->GetLevel(ltTruePeak), cUnknownLevel);

    // The clone carries levels and RAM data over.
    const TRef<TFakeMemoryFileData> ram = MakeRef<TFakeMemoryFileData>(QByteArrayLiteral("x"));
    item->SetRAMFileData(ram);
    const TRef<IFilePlaylistItem> clone = QueryForced<IFilePlaylistItem>(item->Clone());
    EXPECT_EQ(clone->GetLevel(ltPeak), -1.5);
    // The clone refers to the same RAM object; the audio bytes are not duplicated.
    EXPECT_EQ(clone->GetRAMFileData().Get(), static_cast<IFileData*>(ram.Get()));
}

// Level texts may use a comma or a point and may have spaces around them. Text that is not a
// finite number leaves the level unknown instead of raising; 1e999 is among these, as it exceeds
// the range of a double.
TEST_F(FilePlaylistItemTest, ReadsLevelTextsAndTheOlderURLKey)
{
    struct TRow
    {
        const char* Text;
        double Level;
    };
    for (const TRow& row : {TRow{"-0,7", -0.7}, TRow{"-0.7", -0.7}, TRow{" -3 ", -3.0}, TRow{"loud", cUnknownLevel},
                            TRow{"", cUnknownLevel}, TRow{"nan", cUnknownLevel}, TRow{"1e999", cUnknownLevel}}) {
        SCOPED_TRACE(row.Text);
        // Two more rules are checked in each row: an unknown child of Levels is skipped, and the
        // older URL element, placed after Filename, decides the name.
        const TRef<IPlaylistItem> item = fFactory->CreatePlaylistItemFromXMLString(
            QStringLiteral("<PlaylistItem Class=\"File\"><Filename>/new.mp3</Filename><URL>/old.mp3</URL>"
                           "<Levels><TruePeak>%1</TruePeak><Unknown>3</Unknown></Levels></PlaylistItem>")
                .arg(QLatin1String(row.Text)));
        EXPECT_DOUBLE_EQ(item->AsFile()->GetLevel(ltTruePeak), row.Level);
        EXPECT_EQ(item->AsFile()->GetFilename(), QStringLiteral("/old.mp3"));
    }
}

// The report is searched for the message and not compared as a whole, so further findings in it do
// not matter.
TEST_F(FilePlaylistItemTest, ConsistencyCheckWantsAFileName)
{
    EXPECT_TRUE(NewItem()->ConsistencyCheck()->GetText().contains(QStringLiteral("Filename/URL must not be empty.")));
    EXPECT_FALSE(
        NewItem(QStringLiteral("/a.mp3"))->ConsistencyCheck()->GetText().contains(QStringLiteral("Filename/URL")));
}

// ---- maximum age ----

TEST_F(FilePlaylistItemTest, CheckMaxAgeRaisesOnlyForALocalFileOlderThanTheLimit)
{
    const QString old = MakeFile(QStringLiteral("old.mp3"));
    // The limit counts in minutes and the file is 61 minutes old, so 60 raises and 62 passes. As
    // long as no limit is set, the age does not matter.
    SetModified(old, QDateTime::currentDateTime().addSecs(-61 * 60));
    const TRef<IFilePlaylistItem> item = NewItem(old);
    EXPECT_NO_THROW(item->CheckMaxAge());

    item->SetMaxAge(60);
    try {
        item->CheckMaxAge();
        FAIL() << "no EMaxAge";
    } catch (const EMaxAge& e) {
        // Just the start and the end are compared, since the digits after 61.0 depend on how long
        // the test has been running.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("File is too old: 61.0"))) << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" minutes")));
    }
    item->SetMaxAge(62);
    EXPECT_NO_THROW(item->CheckMaxAge());

    // The age of another file counts when one is named.
    item->SetMaxAge(60);
    // The limit of 60 stays set from here on, so these passes are due to the named file: the first
    // is new, the second does not exist and the third is not local. An age that cannot be
    // determined is no error.
    item->SetMaxAgeFilename(MakeFile(QStringLiteral("fresh.mp3")));
    EXPECT_NO_THROW(item->CheckMaxAge());
    item->SetMaxAgeFilename(Path(QStringLiteral("missing.mp3")));
    EXPECT_NO_THROW(item->CheckMaxAge());
    item->SetMaxAgeFilename(QStringLiteral("http://host/old.mp3"));
    EXPECT_NO_THROW(item->CheckMaxAge());
}

// ---- normalisation ----

TEST_F(FilePlaylistItemTest, NormalizeSetsTheAmplificationOfEachMethod)
{
    struct TRow
    {
        const char* Name;
        TNormalizationMethod Method;
        double Peak, TruePeak, Loudness;
        double Amplification;
    };
    // Differs from each expected result, so a method that set nothing would be noticed.
    const double unset = 7.0;
    // R128 takes the smaller of -23 - loudness and -1 - true peak. For -18 and -0.5 that is
    // min(-5, -0.5) = -5; for -30 it is min(7, -0.5) = -0.5, so a quiet file is not raised past a
    // true peak of -1. The peak method aims at 0 (0 + 2 = 2), the true peak method at -1 (-1 + 3 =
    // 2).
    for (const TRow& row : {
             TRow{"R128 by loudness", nmR128, -2.0, -0.5, -18.0, -5.0},
             TRow{"R128 by true peak", nmR128, -2.0, -0.5, -30.0, -0.5},
             TRow{"R128 tie", nmR128, -2.0, -1.5, -23.5, 0.5},
             TRow{"peak", nmPeak, -2.0, -0.5, -18.0, 2.0},
             TRow{"true peak", nmTruePeak, -2.0, -3.0, -18.0, 2.0},
         }) {
        SCOPED_TRACE(row.Name);
        const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("/a.mp3"));
        item->SetAmplification(unset);
        item->SetLevel(ltPeak, row.Peak);
        item->SetLevel(ltTruePeak, row.TruePeak);
        item->SetLevel(ltLoudness, row.Loudness);
        // All levels are measured: nothing is analysed (no analyser is registered).
        item->Normalize(row.Method, nullptr);
        EXPECT_DOUBLE_EQ(item->GetAmplification(), row.Amplification);
    }
}

TEST_F(FilePlaylistItemTest, NormalizeMeasuresMissingLevelsOnce)
{
    // The factory lambda returns this same object for each request, so Runs counts over both
    // Normalize calls.
    const TRef<TFixedLoudnessAnalyzer> analyzer = MakeRef<TFixedLoudnessAnalyzer>();
    fFactory->RegisterClass(ILoudnessAnalyzer::InterfaceID(),
                            MakeRef<TFakeFactoryClass>(QStringLiteral("Fixed"),
                                                       [&](IInstanceData*) { return TRef<IInterface>(analyzer); }),
                            0);
    // Silence stands in for the file.
    fInstance.SetOptions({goSimulationMode});
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("/a.mp3"));
    // In simulation mode the item's duration gives the silence its length, so the file itself need
    // not exist.
    item->SetDuration(1.0);
    item->Normalize(nmR128, nullptr);
    EXPECT_EQ(analyzer->Runs, 1);
    EXPECT_EQ(item->GetLevel(ltLoudness), -14.0);
    EXPECT_EQ(item->GetLevel(ltPeak), -1.0);
    // min(-23 + 14, -1 + 0.5)
    EXPECT_DOUBLE_EQ(item->GetAmplification(), -9.0);
    // The one run filled in all three levels, so the peak method finds its value, 0 + 1 = 1,
    // without measuring again.
    item->Normalize(nmPeak, nullptr);
    EXPECT_EQ(analyzer->Runs, 1);
    EXPECT_DOUBLE_EQ(item->GetAmplification(), 1.0);
}

// A failed measurement must not leave the item half changed: when the call raises, the
// amplification is still 2.0 and the level still unknown.
TEST_F(FilePlaylistItemTest, NormalizeWithoutAnAnalyserRaisesAndChangesNothing)
{
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("/a.mp3"));
    item->SetAmplification(2.0);
    EXPECT_THROW(item->Normalize(nmTruePeak, nullptr), EMessage);
    EXPECT_EQ(item->GetAmplification(), 2.0);
    EXPECT_EQ(item->GetLevel(ltTruePeak), cUnknownLevel);
}

// ---- the sidecar ----

TEST_F(FilePlaylistItemTest, SidecarPathsBesideTheFileOrInTheCentralFolder)
{
    // The sidecar name is the full file name with .kmd added, so a.mp3 and a.wav would get
    // separate ones. With a folder given, the directory of the audio is dropped; a trailing slash
    // on the folder makes no difference.
    EXPECT_EQ(KMDFilePath(QString(), QStringLiteral("/music/a.mp3")), QStringLiteral("/music/a.mp3.kmd"));
    EXPECT_EQ(KMDFilePath(QStringLiteral("/side"), QStringLiteral("/music/a.mp3")), QStringLiteral("/side/a.mp3.kmd"));
    EXPECT_EQ(KMDFilePath(QStringLiteral("/side/"), QStringLiteral("/music/a.mp3")), QStringLiteral("/side/a.mp3.kmd"));

    const QString audio = MakeFile(QStringLiteral("music/a.mp3"));
    const QString central = Path(QStringLiteral("side"));
    QDir().mkpath(central);
    // An empty result means that there is no sidecar in either place.
    EXPECT_EQ(FindKMDFile(central, audio), QString());
    const QString beside = MakeFile(QStringLiteral("music/a.mp3.kmd"));
    EXPECT_EQ(FindKMDFile(QString(), audio), beside);
    // Falls back to the file beside the audio.
    EXPECT_EQ(FindKMDFile(central, audio), beside);
    const QString inFolder = MakeFile(QStringLiteral("side/a.mp3.kmd"));
    // With both present the central one wins.
    EXPECT_EQ(FindKMDFile(central, audio), inFolder);
    // A remote name has no sidecar, even though the a.mp3.kmd in the central folder would match
    // its last part.
    EXPECT_EQ(FindKMDFile(central, QStringLiteral("http://host/a.mp3")), QString());
}

// File, backup and cache names and the database link are left out, while values such as the
// maximum age and the levels stay in. A sidecar therefore still fits when it is moved together
// with its audio.
TEST_F(FilePlaylistItemTest, SaveKMDWritesTheItemWithoutFileNamesAndDatabaseLink)
{
    const QString audio = MakeFile(QStringLiteral("a.mp3"));
    const TRef<IFilePlaylistItem> item = NewItem(audio);
    item->SetTitle(QStringLiteral("Song"));
    item->SetBackupFilename(QStringLiteral("/backup/a.mp3"));
    item->SetCacheFilename(QStringLiteral("/cache/a.mp3"));
    item->SetDatabase(QStringLiteral("db1"));
    item->SetDatabaseID(QStringLiteral("42"));
    item->SetMaxAge(5);
    item->SetLevel(ltLoudness, -9.5);
    item->SaveKMD();

    const QString text = QString::fromUtf8(ReadFileBytes(audio + QStringLiteral(".kmd")));
    EXPECT_TRUE(text.contains(QStringLiteral("<PlaylistItem Class=\"File\">"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Title>Song</Title>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<MaxAge>5</MaxAge>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Loudness>-9.500</Loudness>")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  <Title>"))) << "indented";
    for (const char* absent : {"<Filename>", "<BackupFilename>", "<CacheFilename>", "<Database>", "<DatabaseID>"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;

    // With a central folder only there.
    fFactory->SetKMDFolder(Path(QStringLiteral("side")));
    QDir().mkpath(Path(QStringLiteral("side")));
    // The same call now writes to the central folder, since the folder is asked for anew when
    // saving.
    item->SaveKMD();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("side/a.mp3.kmd"))));
}

// Loading resets the item to what the sidecar holds. The backup and cache names set before are
// gone, as a sidecar lacks them, but the file name, which it lacks as well, is kept, or the item
// would no longer know its audio.
TEST_F(FilePlaylistItemTest, LoadKMDKeepsTheFileNameAndResetsWhatTheSidecarLacks)
{
    const QString audio = MakeFile(QStringLiteral("a.mp3"));
    const TRef<IFilePlaylistItem> item = NewItem(audio);
    EXPECT_FALSE(item->LoadKMD());
    item->SetTitle(QStringLiteral("From sidecar"));
    item->SetLevel(ltPeak, -2.0);
    item->SaveKMD();

    // A second item for the same audio finds the sidecar by the file name alone.
    const TRef<IFilePlaylistItem> other = NewItem(audio);
    other->SetBackupFilename(QStringLiteral("/b.mp3"));
    other->SetCacheFilename(QStringLiteral("/c.mp3"));
    EXPECT_TRUE(other->LoadKMD());
    EXPECT_EQ(other->GetFilename(), audio);
    EXPECT_EQ(other->GetTitle(), QStringLiteral("From sidecar"));
    EXPECT_EQ(other->GetLevel(ltPeak), -2.0);
    EXPECT_EQ(other->GetBackupFilename(), QString());
    EXPECT_EQ(other->GetCacheFilename(), QString());

    // A broken sidecar reads nothing and raises nothing.
    WriteFileBytes(audio + QStringLiteral(".kmd"), QByteArrayLiteral("<PlaylistItem><Title>"));
    // Set after the first load, so a reset that happened before the parse error would show as a
    // lost title.
    other->SetTitle(QStringLiteral("Kept"));
    EXPECT_FALSE(other->LoadKMD());
    EXPECT_EQ(other->GetTitle(), QStringLiteral("Kept"));
    EXPECT_EQ(other->GetFilename(), audio);
    // The log covers the whole test, so this one warning belongs to the broken sidecar, and the
    // missing one at the start logged nothing.
    EXPECT_EQ(Warnings().size(), 1);
}

// Saving raises for a remote file, whereas loading just reports false, the same answer as for a
// sidecar that does not exist.
TEST_F(FilePlaylistItemTest, SidecarsExistOnlyForLocalFiles)
{
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("http://host/a.mp3"));
    try {
        item->SaveKMD();
        FAIL() << "saved";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("KMD file can only be created for local files."));
    }
    EXPECT_FALSE(item->LoadKMD());
}

// By default a sidecar brings in no actions from any of the three places: start actions, stop
// actions and an Actions entry in the cue data. The rest is still read, so the title and the Track
// at 2.0 arrive.
TEST_F(FilePlaylistItemTest, SidecarActionsAreIgnoredUnlessAllowed)
{
    const QString audio = MakeFile(QStringLiteral("a.mp3"));
    WriteFileBytes(audio + QStringLiteral(".kmd"),
                   QByteArrayLiteral("<PlaylistItem Class=\"File\"><Title>T</Title>"
                                     "<StartActions Name=\"rm -rf\"/><StopActions Name=\"shutdown\"/>"
                                     "<CueData><CueDataItem Class=\"Actions\" Position=\"1.000\"/>"
                                     "<CueDataItem Class=\"Track\" Position=\"2.000\"/></CueData>"
                                     "</PlaylistItem>"));
    const TRef<IFilePlaylistItem> item = NewItem(audio);
    EXPECT_TRUE(item->LoadKMD());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("T"));
    EXPECT_TRUE(item->GetStartActions()->IsEmpty());
    EXPECT_TRUE(item->GetStopActions()->IsEmpty());
    // Fatal, so that GetItem(0) is not called on an empty list.
    ASSERT_EQ(item->GetCueData()->GetCount(), 1);
    EXPECT_EQ(item->GetCueData()->GetItem(0)->GetPosition(), 2.0);

    // Takes effect because the next LoadKMD gets a new handler, which copies the settings as they
    // are then.
    fReadSettings.IgnoreActions = false;
    WriteFileBytes(audio + QStringLiteral(".kmd"),
                   QByteArrayLiteral("<PlaylistItem Class=\"File\"><StartActions Name=\"go\"/></PlaylistItem>"));
    EXPECT_TRUE(item->LoadKMD());
    EXPECT_FALSE(item->GetStartActions()->IsEmpty());
}

// In the central folder the directory of the audio is lost, so two files called a.mp3 share one
// sidecar name. The duration tells them apart: a stored 200 against 180 is refused with a warning,
// against 200.9 it is accepted.
TEST_F(FilePlaylistItemTest, CentralSidecarOfAnotherFileIsSkipped)
{
    const QString audio = MakeFile(QStringLiteral("music/a.mp3"));
    QDir().mkpath(Path(QStringLiteral("side")));
    fFactory->SetKMDFolder(Path(QStringLiteral("side")));
    WriteFileBytes(Path(QStringLiteral("side/a.mp3.kmd")),
                   QByteArrayLiteral("<PlaylistItem Class=\"File\"><Title>Other</Title><Duration>200</Duration>"
                                     "</PlaylistItem>"));
    double fileDuration = 180.0;
    // Captured by reference, so the new value set further down is what the second load sees.
    fReadSettings.FileDuration = [&] { return fileDuration; };
    const TRef<IFilePlaylistItem> item = NewItem(audio);
    EXPECT_FALSE(item->LoadKMD());
    EXPECT_NE(item->GetTitle(), QStringLiteral("Other"));
    ASSERT_EQ(Warnings().size(), 1);
    EXPECT_TRUE(Warnings()[0].contains(QStringLiteral("a.mp3.kmd")));

    fileDuration = 200.9;
    EXPECT_TRUE(item->LoadKMD());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Other"));
}

// ---- audio access ----

TEST_F(FilePlaylistItemTest, TheCachePlaysOnlyWhileItMatchesTheFile)
{
    const QString file = MakeFile(QStringLiteral("a.mp3"));
    const QString cache = MakeFile(QStringLiteral("cache/a.mp3"));
    const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
    // Equal size and equal time are what make a cache count as current, so both times are set to
    // the same value here.
    SetModified(file, time);
    SetModified(cache, time);
    EXPECT_EQ(ChooseEffectiveFilename(file, cache), cache);
    EXPECT_EQ(ChooseEffectiveFilename(file, QString()), file);
    EXPECT_EQ(ChooseEffectiveFilename(file, Path(QStringLiteral("none.mp3"))), file);
    // For a remote or database name an existing cache is used, as the name gives no local file to
    // compare it with.
    EXPECT_EQ(ChooseEffectiveFilename(QStringLiteral("http://host/a.mp3"), cache), cache);
    EXPECT_EQ(ChooseEffectiveFilename(QStringLiteral("dbserver:x"), cache), cache);
    // Writing alters the modification time, so it is set back after each write and the size can be
    // judged on its own. This content is five bytes long like the default one; that the bytes
    // differ is not noticed.
    WriteFileBytes(file, QByteArrayLiteral("other"));
    SetModified(file, time);
    // Same time, same size: still the cache.
    EXPECT_EQ(ChooseEffectiveFilename(file, cache), cache);
    WriteFileBytes(file, QByteArrayLiteral("longer audio"));
    SetModified(file, time);
    EXPECT_EQ(ChooseEffectiveFilename(file, cache), file);
    SetModified(file, time.addSecs(10));
    EXPECT_EQ(ChooseEffectiveFilename(file, cache), file);
    // A missing original does not rule the cache out: the cache then plays in its place.
    QFile::remove(file);
    EXPECT_EQ(ChooseEffectiveFilename(file, cache), cache);
}

// The hook runs in the middle of the check and lets a second thread change the title. If the check
// held the item's lock meanwhile, SetTitle could not finish within the 500 ms.
TEST_F(FilePlaylistItemTest, TheErrorCheckBuildsTheSourceWithoutHoldingTheItem)
{
    // No file manager is set, so the source is built by name and passes through the constructor
    // that calls the hook.
    const TRef<IFilePlaylistItem> item = NewItem(MakeFile(QStringLiteral("a.mp3")));
    bool otherThreadGotIn = false;
    // Outlives the check, so a held lock only delays the other thread.
    std::future<void> other;
    gOnSourceMade = [&](IPlaylistItem* iItem) {
        // The destructor of a future from std::async waits for its thread. A future local to the
        // hook would therefore block here for good if the check held the lock.
        other = std::async(std::launch::async, [iItem] { iItem->SetTitle(QStringLiteral("x")); });
        otherThreadGotIn = other.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
    };
    EXPECT_EQ(item->ErrorCheck(), QString());
    gOnSourceMade = nullptr;
    // Makes sure the other thread is done with the item before the test lets go of it.
    other.wait();
    EXPECT_TRUE(otherThreadGotIn);
}

// The options act at different purposes: apUpdateDynamicContent runs auto cue but leaves the
// amplification at 0, and apOnAir normalises. Without the options a build for apOnAir does
// neither.
TEST_F(FilePlaylistItemTest, BuildSourceRedoesAutoCueAndNormalisationWhenAsked)
{
    const TRef<TNotingAutoCueEngine> engine = MakeRef<TNotingAutoCueEngine>();
    fFactory->RegisterClass(IAutoCueEngine::InterfaceID(),
                            MakeRef<TFakeFactoryClass>(QStringLiteral("Noting"),
                                                       [&](IInstanceData*) { return TRef<IInterface>(engine); }),
                            0);
    const TRef<IFilePlaylistItem> item = NewItem(MakeFile(QStringLiteral("a.mp3")));
    // With the levels given, no analyser is needed. The values set the methods apart: true peak
    // gives -1 + 2 = 1, peak would give 3 and R128 min(-3, 1) = -3.
    item->SetLevel(ltPeak, -3.0);
    item->SetLevel(ltTruePeak, -2.0);
    item->SetLevel(ltLoudness, -20.0);
    item->BuildSource(apOnAir);
    EXPECT_TRUE(engine->Calls.isEmpty());
    EXPECT_EQ(item->GetAmplification(), 0.0);

    item->SetOptions({pioAutoAutoCue, pioAutoNormalize});
    item->BuildSource(apUpdateDynamicContent);
    ASSERT_EQ(engine->Calls.size(), 1);
    EXPECT_EQ(engine->Calls[0].first, (TCuePositionTypes{ptCueIn, ptFadeOut, ptCueOut}));
    EXPECT_TRUE(engine->Calls[0].second);
    EXPECT_EQ(item->GetAmplification(), 0.0);
    // The configured method, true peak by default: -1 - (-2).
    item->BuildSource(apOnAir);
    EXPECT_DOUBLE_EQ(item->GetAmplification(), 1.0);
}

// In simulation mode a missing file is no error. The size of the silence follows from the
// duration, so equal sizes show that the item's 2.0 seconds were used.
TEST_F(FilePlaylistItemTest, SimulationModePlaysSilenceOfTheItemsDuration)
{
    fInstance.SetOptions({goSimulationMode});
    const TRef<IFilePlaylistItem> item = NewItem(Path(QStringLiteral("missing.mp3")));
    item->SetDuration(2.0);
    const TRef<IFileData> data = item->CreateFileData(apOnAir);
    const TRef<IFileData> expected = MakeRef<TSilenceFileData>(&fInstance, 2.0);
    EXPECT_EQ(data->GetSize(), expected->GetSize());
    const TRef<IAudioSource> source = item->BuildSource(apOnAir);
    // The source was given file data and not a name, even though no file manager is set.
    EXPECT_EQ(dynamic_cast<TNotedSource&>(*source).Data->GetSize(), expected->GetSize());
}

// The backup is tried once opening the main file has failed. Without a backup the error goes to
// the caller and nothing is logged.
TEST_F(FilePlaylistItemTest, TheBackupTakesOverWithOneWarning)
{
    UseFileManager();
    const QString backup = MakeFile(QStringLiteral("backup.mp3"));
    const QString missing = Path(QStringLiteral("missing.mp3"));
    const TRef<IFilePlaylistItem> item = NewItem(missing);
    EXPECT_ANY_THROW(item->BuildSource(apOnAir));
    EXPECT_ANY_THROW(item->CreateFileData(apOnAir));
    EXPECT_TRUE(Warnings().isEmpty());

    item->SetBackupFilename(backup);
    const TRef<IAudioSource> source = item->BuildSource(apOnAir);
    EXPECT_TRUE(Origin(source).startsWith(QStringLiteral("data "))) << Origin(source).toStdString();
    ASSERT_EQ(Warnings().size(), 1);
    EXPECT_TRUE(Warnings()[0].startsWith(QStringLiteral("Error opening ") + missing));
    EXPECT_TRUE(Warnings()[0].endsWith(QStringLiteral(". Trying backup file: ") + backup));
    // Each failed opening logs its own warning, so CreateFileData brings the count to two.
    EXPECT_TRUE(item->CreateFileData(apOnAir));
    EXPECT_EQ(Warnings().size(), 2);

    // Without the file manager the audio engine opens local files itself.
    fFileManager->SetEnabled(false);
    // The name is passed on unopened, so the missing file is not noticed here and the backup is
    // not tried.
    EXPECT_EQ(Origin(item->BuildSource(apOnAir)), QStringLiteral("file ") + missing);
}

// The name stands for no file, so without RAM data the open fails. Once data is set, the very same
// object is passed on, as the pointer comparisons show.
TEST_F(FilePlaylistItemTest, AnInMemoryItemServesItsRAMData)
{
    const TRef<IFilePlaylistItem> item = NewItem(QStringLiteral("ram:clip"));
    EXPECT_ANY_THROW(item->CreateFileData(apOnAir));
    const TRef<TFakeMemoryFileData> ram = MakeRef<TFakeMemoryFileData>(QByteArrayLiteral("pcm"));
    item->SetRAMFileData(ram);
    EXPECT_EQ(dynamic_cast<TNotedSource&>(*item->BuildSource(apOnAir)).Data.Get(),
              static_cast<IFileData*>(ram.Get()));
    // Whatever name is opened.
    item->SetCacheFilename(MakeFile(QStringLiteral("cache.mp3")));
    EXPECT_EQ(item->CreateFileData(apOnAir).Get(), static_cast<IFileData*>(ram.Get()));
}

TEST_F(FilePlaylistItemTest, WaitingForFileDataEndsByTimeOutOrCancel)
{
    // A download that stays incomplete and reports a size of -1. WaitForPosition returns at once,
    // so the tested function itself has to watch the time limit and the cancel callback.
    class TEndlessDownload final : public TRefCounted, public IFileData
    {
    public:
        qint64 GetSize() const override { return -1; }
        qint64 GetDownloadPosition() const override { return 0; }
        bool IsIncomplete() const override { return true; }
        void WaitForPosition(qint64) override {}
        qint32 Read(qint64, void*, qint32) override { return 0; }
        QString GetSummary() const override { return QStringLiteral("endless"); }
    };
    const TRef<TEndlessDownload> data = MakeRef<TEndlessDownload>();
    // The empty callback offers no way to cancel, so here the limit of 30 has to end the wait.
    EXPECT_THROW(WaitForCompleteFileData(data.Get(), QStringLiteral("http://h/a"), 30, {}), EMessage);
    // Atomic, as the canceller thread writes it while this thread polls it.
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cancelled = true;
    });
    try {
        WaitForCompleteFileData(data.Get(), QStringLiteral("http://h/a"), 60 * 1000, [&] { return cancelled.load(); });
        // Not FAIL, which would return before the join; destroying a joinable std::thread calls
        // std::terminate.
        ADD_FAILURE() << "not cancelled";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Opening http://h/a was cancelled"));
    }
    canceller.join();
}

// Whatever follows the mark is replaced, the mark itself is written in capitals, and the code is
// trimmed. Region 7 gives 7, 07 and 007; for 12 the two-digit form equals the plain one and is
// left out, and an empty code adds no candidate.
TEST_F(FilePlaylistItemTest, RegionalCandidatesInOrderWithoutRepeats)
{
    EXPECT_EQ(RegionalCandidates(QStringLiteral("/n/News_REGION_.mp3"), 7, QStringLiteral(" NO ")),
              (QStringList{QStringLiteral("/n/News_REGION_7.mp3"), QStringLiteral("/n/News_REGION_07.mp3"),
                           QStringLiteral("/n/News_REGION_007.mp3"), QStringLiteral("/n/News_REGION_NO.mp3")}));
    EXPECT_EQ(RegionalCandidates(QStringLiteral("/n/News_region_x.mp3"), 12, QString()),
              (QStringList{QStringLiteral("/n/News_REGION_12.mp3"), QStringLiteral("/n/News_REGION_012.mp3")}));
    EXPECT_TRUE(IsRegionalFilename(QStringLiteral("/n/News_region_.mp3")));
    // The mark counts in the file name, not in the name of a folder.
    EXPECT_FALSE(IsRegionalFilename(QStringLiteral("/_REGION_/Jingle.mp3")));
}

TEST_F(FilePlaylistItemTest, TheMappedRegionPlaysItsFirstExistingVariant)
{
    // The braces matter: an entry of 0 stands for no region, so uninitialised entries could name
    // regions by chance.
    TByteMap mapping{};
    mapping[0] = 7;
    fInstance.SetRegionalization({roAutoFile}, mapping, 0);
    fInstance.SetRegionConfig(7, TRegionConfig{QStringLiteral(" NO "), QStringLiteral("North")});
    const QString news = MakeFile(QStringLiteral("News_REGION_.mp3"));
    const TRef<IFilePlaylistItem> item = NewItem(news);
    // No variant exists yet, so the original is used. The warning lists the candidates by file
    // name without folder, in the order in which they were tried.
    EXPECT_EQ(Origin(item->BuildSource(apOnAir)), QStringLiteral("file ") + news);
    ASSERT_EQ(Warnings().size(), 1);
    EXPECT_EQ(Warnings()[0], QStringLiteral("No regional file found for region 7 (tried News_REGION_7.mp3,"
                                            "News_REGION_07.mp3,News_REGION_007.mp3,News_REGION_NO.mp3), "
                                            "using original file: ") +
                                 news);
    // The variants are created from the last candidate towards the earlier ones. First the code is
    // found, then 007 takes over although the other file is still there, because it comes earlier
    // in the list.
    const QString code = MakeFile(QStringLiteral("News_REGION_NO.mp3"));
    EXPECT_EQ(Origin(item->BuildSource(apOnAir)), QStringLiteral("file ") + code);
    const QString threeDigits = MakeFile(QStringLiteral("News_REGION_007.mp3"));
    EXPECT_EQ(Origin(item->BuildSource(apOnAir)), QStringLiteral("file ") + threeDigits);

    // Never for a name without the mark.
    const QString jingle = MakeFile(QStringLiteral("Jingle.mp3"));
    EXPECT_EQ(Origin(NewItem(jingle)->BuildSource(apOnAir)), QStringLiteral("file ") + jingle);
}

// The region gets a clone of the item that names its regional file, and the clones are handed to
// one multi source. The item itself must stay as it is, since it is used again for later builds.
TEST_F(FilePlaylistItemTest, OutputRegionsGetOneCloneEach)
{
    const QString news = MakeFile(QStringLiteral("News_REGION_.mp3"));
    const QString regional = MakeFile(QStringLiteral("News_REGION_3.mp3"));
    TByteMap mapping{};
    mapping[1] = 3;
    fInstance.SetRegionalization({roAutoFile}, mapping, 2);
    const TRef<IFilePlaylistItem> item = NewItem(news);
    item->SetBackupFilename(QStringLiteral("/backup.mp3"));
    const TRef<IAudioSource> source = item->BuildSource(apOnAir);
    ASSERT_EQ(Origin(source), QStringLiteral("multi"));
    const TRef<IMultiPlaylist> items = dynamic_cast<TNotedSource&>(*source).Items;
    // One mapped entry gives one clone; fatal, so that GetItem(0) has something to return.
    ASSERT_EQ(items->GetCount(), 1);
    const TRef<IFilePlaylistItem> clone = items->GetItem(0)->AsFile();
    EXPECT_NE(clone.Get(), item.Get());
    EXPECT_EQ(clone->GetFilename(), regional);
    // With the backup cleared, a regional file that fails to open is not replaced by the backup
    // meant for the original.
    EXPECT_EQ(clone->GetBackupFilename(), QString());
    EXPECT_EQ(item->GetFilename(), news);

    // With the entry back at 0 no region is mapped, so the original plays as a plain file and no
    // multi source is made.
    mapping[1] = 0;
    fInstance.SetRegionalization({roAutoFile}, mapping, 2);
    EXPECT_EQ(Origin(item->BuildSource(apOnAir)), QStringLiteral("file ") + news);
}

TEST_F(FilePlaylistItemTest, FileDateOfLocalFilesOnly)
{
    const QString file = MakeFile(QStringLiteral("a.mp3"));
    const QDateTime time = QDateTime::currentDateTime().addSecs(-7200);
    SetModified(file, time);
    TDateTime date;
    EXPECT_TRUE(NewItem(file)->GetFileDate(date));
    // Date values count days, so 1.0 / 86400 allows a difference of one second for fractions lost
    // when the file time is stored.
    EXPECT_NEAR(date.Value(), TDateTime::FromQDateTime(time).Value(), 1.0 / 86400);
    EXPECT_FALSE(NewItem(QStringLiteral("http://host/a.mp3"))->GetFileDate(date));
    // No database list is set yet, so nothing can answer for this name.
    EXPECT_FALSE(NewItem(QStringLiteral("dbserver:a"))->GetFileDate(date));

    TFakeDatabaseList databases;
    const TRef<TDatedClientDatabase> first = MakeInstanceObject<TDatedClientDatabase>(&fInstance, QHash<QString, double>{});
    const TRef<TDatedClientDatabase> second =
        MakeInstanceObject<TDatedClientDatabase>(&fInstance, QHash<QString, double>{{QStringLiteral("dbserver:a"), 45000.5}});
    const TRef<TDatedClientDatabase> third =
        MakeInstanceObject<TDatedClientDatabase>(&fInstance, QHash<QString, double>{{QStringLiteral("dbserver:a"), 1.0}});
    // The databases are asked in list order until one answers: first has no entry, second gives
    // 45000.5, and third, which would give 1.0, is no longer asked. The plain one in front
    // declares no capabilities and must not get in the way.
    databases.Add(MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("plain"), TDatabaseCapabilities{}));
    databases.Add(first);
    databases.Add(second);
    databases.Add(third);
    fInstance.SetDatabases(&databases);
    EXPECT_TRUE(NewItem(QStringLiteral("dbserver:a"))->GetFileDate(date));
    EXPECT_EQ(date.Value(), 45000.5);
    EXPECT_EQ(first->Asked, 1);
    EXPECT_EQ(third->Asked, 0);
    // The list is a local of this test while the instance lives on in the fixture, so the pointer
    // is taken back.
    fInstance.SetDatabases(nullptr);
    const TRef<IFilePlaylistItem> withBackup = NewItem(Path(QStringLiteral("missing.mp3")));
    withBackup->SetBackupFilename(file);
    // The main file is missing, so the date has to come from the backup.
    EXPECT_TRUE(withBackup->GetFileDate(date));
}
