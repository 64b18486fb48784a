/*
 * Tests the object factory: registering classes under an interface, creating objects by index or
 * class ID, loading playlist items, and building streams, sinks, analyzers and playlists through a
 * table of constructors. Fakes stand at the far end of each path and remember what they were
 * given, so a test calls the factory, queries the result back to its fake and compares the record.
 * The fixture owns the fake instance and the constructor table's state, and each test builds its
 * own factory on them.
 */
#include "Classes/Objects/Factory.h"

#include "Classes/Fakes/FakeAudioSource.h"
#include "Actions/ActionListIntf.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistImporter.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace {

// What a constructor of the audio entries was called with.
struct TStreamDataCall
{
    QString Kind;
    int Frequency = 0;
    int Level = 0;
    int SampleRate = 0;
    QString URL;

    // Compares all five fields, so a field that a row leaves at 0 or empty is checked too: a pink
    // noise call with a frequency would not pass.
    friend bool operator==(const TStreamDataCall&, const TStreamDataCall&) = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& ioStream, const TStreamDataCall& iCall)
{
    return ioStream << iCall.Kind.toStdString() << " f=" << iCall.Frequency << " l=" << iCall.Level
                    << " sr=" << iCall.SampleRate << " url=" << iCall.URL.toStdString();
}

// Carries the call that made it through the factory to the test. Its streams do nothing, and
// whether it is active is settled at construction.
class TFakeStreamData final : public TRefCounted, public IStreamData
{
public:
    TFakeStreamData(TStreamDataCall iCall, bool iActive)
        : fCall(std::move(iCall))
        , fActive(iActive)
    {
    }

    QString GetDescription() const override { return fCall.Kind; }
    quint32 CreateClientStream() override { return 0; }
    void FreeClientStream(quint32) override {}
    bool HasDynamicTitle() const override { return false; }
    QString GetDynamicTitle() const override { return QString(); }
    bool IsActive() const override { return fActive; }

    const TStreamDataCall& Call() const { return fCall; }

private:
    // Not public, so a test cannot delete the object or put it on the stack; it goes with its last
    // reference.
    ~TFakeStreamData() override = default;

    TStreamDataCall fCall;
    bool fActive;
};

// Shows which stream data a source was built on. It holds a reference, so the pointer from Data()
// is good for as long as the source lives.
class TFakeAudioSource final : public TFakeAudioSourceBase
{
public:
    explicit TFakeAudioSource(TRef<IStreamData> iData)
        : fData(std::move(iData))
    {
    }

    bool IsCueable() const override { return false; }
    double GetDuration() const override { return 0.0; }
    double GetPosition() const override { return 0.0; }

    IStreamData* Data() const { return fData.Get(); }

private:
    ~TFakeAudioSource() override = default;

    TRef<IStreamData> fData;
};

class TFakePlaybackSink final : public TRefCounted, public IPlaybackSink
{
public:
    explicit TFakePlaybackSink(QString iRoutingID)
        : fRoutingID(std::move(iRoutingID))
    {
    }

    const QString& RoutingID() const { return fRoutingID; }

private:
    ~TFakePlaybackSink() override = default;

    QString fRoutingID;
};

// Its kind tells which constructor or registered class made it, and its item tells whether the
// factory initialised it.
class TFakePeakAnalyzer final : public TRefCounted, public IPeakAnalyzer
{
public:
    explicit TFakePeakAnalyzer(QString iKind)
        : fKind(std::move(iKind))
    {
    }

    // Keeps a plain pointer without a reference, so the test has to hold the item until it has
    // compared it.
    void Initialize(IPlaylistItem* iItem) override { fItem = iItem; }
    bool GetData(double, double, std::vector<float>&) override { return true; }
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override {}

    const QString& Kind() const { return fKind; }
    IPlaylistItem* Item() const { return fItem; }

private:
    ~TFakePeakAnalyzer() override = default;

    QString fKind;
    IPlaylistItem* fItem = nullptr;
};

// A device that offers IRecordDevice alone, which the factory has to refuse as a recording source.
// It is not final because the accepted device below builds on it.
class TFakeRecordDevice : public TRefCounted, public virtual IRecordDevice
{
public:
    void AcquireDevice() override {}
    void ReleaseDevice() override {}
    int GetSamplerate() const override { return 48000; }
    TSampleFormat GetSampleFormat() const override { return sfFloat; }
    int GetChannelCount() const override { return 2; }
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    TRef<IFileDataRecorder> RecordToFileData(IWritableFileData*) override { return {}; }

protected:
    ~TFakeRecordDevice() override = default;
};

// Adds the interface that the RecordStreamData constructor takes, so the factory can pass this
// device on.
class TFakeBassRecordDevice final : public TFakeRecordDevice, public IBassRecordDevice
{
public:
    quint32 CreateClientStream() override { return 0; }
    void FreeClientStream(quint32) override {}
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override { return {}; }

private:
    ~TFakeBassRecordDevice() override = default;
};

// An object that names the class that made it.
TRef<IInterface> NamedObject(const QString& iName)
{
    // A list of one string is enough, as NameOf reads entry 0 back through IStrings.
    return MakeRef<TStringsAdapter>(QStringList{iName});
}

// Gives an empty string if there is no string list to read, which is what the lookups that find
// nothing expect.
QString NameOf(const TRef<IInterface>& iObject)
{
    const TRef<IStrings> name = Query<IStrings>(iObject);
    return name ? name->GetItem(0) : QString();
}

// The creator holds its own copy of the ID, since the registered class uses it long after this
// call has returned.
TRef<TFakeFactoryClass> NamedClass(const QString& iClassID, QStringList iOtherIDs = {})
{
    return MakeRef<TFakeFactoryClass>(
        iClassID, [iClassID](IInstanceData*) { return NamedObject(iClassID); }, std::move(iOtherIDs));
}

// Serves only as a key to register classes under; the objects created for it are plain string
// lists.
const QUuid cSomeInterface = QUuid(QStringLiteral("{7C6E1D5A-2B40-4F83-9A1E-3D5B7C9E0F12}"));

// Lets a test check type and text in one comparison. If nothing is raised, the fixed text below
// fails the comparison; an exception of another type is not caught and fails the test by itself.
template <class TException, class F>
QString MessageOf(F&& iCall)
{
    try {
        iCall();
    } catch (const TException& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

class FactoryTest : public testing::Test
{
protected:
    void SetUp() override { BuildEnumerationTables(); }

    // Starts from the real playlist constructors and sets the audio entries to fakes that record
    // their arguments, so containers work as usual while no sound library is touched.
    TFactoryConstructors AudioConstructors()
    {
        TFactoryConstructors c = RealPlaylistConstructors();
        c.SineStreamData = [](IInstanceData*, int iFrequency, int iLevel, int iSampleRate) -> TRef<IStreamData> {
            return MakeRef<TFakeStreamData>(
                TStreamDataCall{QStringLiteral("sine"), iFrequency, iLevel, iSampleRate, {}}, true);
        };
        c.PinkNoiseStreamData = [](IInstanceData*, int iLevel, int iSampleRate) -> TRef<IStreamData> {
            return MakeRef<TFakeStreamData>(TStreamDataCall{QStringLiteral("pink"), 0, iLevel, iSampleRate, {}}, true);
        };
        // Reads fStreamsActive at each call and not when the table is built, so a test can switch
        // streams off after its factory exists. The captured fixture outlives the factories, which
        // are locals of the test body.
        c.HTTPStreamData = [this](IInstanceData*, const QString& iURL) -> TRef<IStreamData> {
            return MakeRef<TFakeStreamData>(TStreamDataCall{QStringLiteral("http"), 0, 0, 0, iURL}, fStreamsActive);
        };
        c.RecordStreamData = [](IInstanceData*, IBassRecordDevice*) -> TRef<IStreamData> {
            return MakeRef<TFakeStreamData>(TStreamDataCall{QStringLiteral("record"), 0, 0, 0, {}}, true);
        };
        // Keeps the stream data and drops the numbers and the item, so the tests can tell which
        // stream was used but not how the source was positioned.
        c.StreamAudioSource = [](IInstanceData*, double, double, double, qint32, IStreamData* iData,
                                 IPlaylistItem*) -> TRef<IAudioSource> { return MakeRef<TFakeAudioSource>(TRef<IStreamData>(iData)); };
        c.VirtualMixer = [](IInstanceData*, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeRef<TFakePlaybackSink>(iRoutingID);
        };
        // The two texts differ so that a container whose playlist did not reach the constructor
        // shows up in the comparison.
        c.MultiPeakAnalyzer = [](IInstanceData*, IMultiPlaylist* iPlaylist) -> TRef<IPeakAnalyzer> {
            return MakeRef<TFakePeakAnalyzer>(iPlaylist ? QStringLiteral("multi")
                                                        : QStringLiteral("multi without playlist"));
        };
        // Puts the level into the kind: -3.0 is written as "dummy -3", without decimals, which is
        // the text the rows compare with.
        c.DummyPeakAnalyzer = [](IInstanceData*, double iLevel) -> TRef<IPeakAnalyzer> {
            return MakeRef<TFakePeakAnalyzer>(QStringLiteral("dummy %1").arg(iLevel));
        };
        return c;
    }

    // Containers hold real playlists.
    TRealPlaylistRuntime fPlaylistRuntime;
    TFakeInstanceData fInstance;
    // Affects HTTP streams only; the tone, noise and record fakes are always active.
    bool fStreamsActive = true;
};

TEST_F(FactoryTest, ClassesAreListedByPriorityAndTheFirstClassIDWins)
{
    TFactory factory(&fInstance, {});
    // Held here because the factory ignores this registration, and the test still needs the object
    // to read its count.
    const TRef<TFakeFactoryClass> duplicate = NamedClass(QStringLiteral("A"));
    factory.RegisterClass(cSomeInterface, NamedClass(QStringLiteral("A")), 5);
    factory.RegisterClass(cSomeInterface, NamedClass(QStringLiteral("B")), 10);
    factory.RegisterClass(cSomeInterface, NamedClass(QStringLiteral("C")), 5);
    factory.RegisterClass(cSomeInterface, duplicate, 99);

    QStringList order;
    for (const TRef<IFactoryClass>& cls : factory.GetClasses(cSomeInterface))
        order.append(cls->GetClassID());
    // B leads with 10. A and C share 5 and keep the order they were registered in. The second A is
    // dropped despite its 99, as its ID is already taken.
    EXPECT_EQ(order, QStringList({"B", "A", "C"}));
    EXPECT_EQ(duplicate->InitializeCount(), 1) << "an ignored registration still initialises its class";
    // The index counts in the sorted list, not in registration order: 0 is B, although A was
    // registered first.
    EXPECT_EQ(NameOf(factory.CreateObject(cSomeInterface, 0)), QStringLiteral("B"));
    EXPECT_EQ(NameOf(factory.TryCreateObject(cSomeInterface, 2)), QStringLiteral("C"));
    // With three classes, index 3 is one past the end, and that raises even in the Try variant.
    EXPECT_THROW(factory.TryCreateObject(cSomeInterface, 3), EListError);
    EXPECT_TRUE(factory.GetClasses(QUuid::createUuid()).isEmpty());
}

// A constructor that waits for another thread using the factory, as one
// that starts a worker or asks a service might.
TEST_F(FactoryTest, ObjectsAreCreatedOutsideTheFactoryLock)
{
    TFactory factory(&fInstance, {});
    // Gets one entry for each creation, so its length also shows that the constructor ran twice.
    std::vector<bool> otherThreadGotThrough;
    // Kept until the end, so a thread the lock held up finishes after the creation.
    std::vector<std::future<TPlaylistItemType>> others;
    const TRef<TFakeFactoryClass> waiting = MakeRef<TFakeFactoryClass>(
        QStringLiteral("Waiting"), [&](IInstanceData*) {
            // A future from std::async waits for its thread when destroyed. Were it a local of
            // this constructor, a held factory lock would block both threads for good. Stored
            // outside, the wait ends after a second, records false, and the creation can finish
            // and free the lock.
            others.push_back(std::async(std::launch::async, [&] { return factory.GetDefaultItemType(); }));
            otherThreadGotThrough.push_back(others.back().wait_for(std::chrono::seconds(1))
                                            == std::future_status::ready);
            return NamedObject(QStringLiteral("Waiting"));
        });
    factory.RegisterClass(cSomeInterface, waiting, 0);

    EXPECT_EQ(NameOf(factory.CreateObject(cSomeInterface, 0)), QStringLiteral("Waiting"));
    // Creation by class ID is a second way into the constructor and must leave the lock free as
    // well.
    TRef<IInterface> byID;
    EXPECT_TRUE(factory.TryCreateObjectByClassID(cSomeInterface, QStringLiteral("Waiting"), byID));
    EXPECT_EQ(otherThreadGotThrough, std::vector<bool>({true, true}));
    for (std::future<TPlaylistItemType>& other : others)
        other.wait();
}

TEST_F(FactoryTest, CreatesByClassIDInPriorityOrder)
{
    TFactory factory(&fInstance, {});
    // An interface with a single class of its own, for the row where an empty ID is enough to
    // choose.
    const QUuid single = QUuid::createUuid();
    factory.RegisterClass(single, NamedClass(QStringLiteral("Only")), 0);
    // Low is registered before High and both accept "Shared", so only the priority can make High
    // win.
    factory.RegisterClass(cSomeInterface, NamedClass(QStringLiteral("Low"), {QStringLiteral("Shared")}), 1);
    factory.RegisterClass(cSomeInterface, NamedClass(QStringLiteral("High"), {QStringLiteral("Shared")}), 2);

    const struct
    {
        const char* Name;
        QUuid GUID;
        QString ClassID;
        bool Found;
        QString Created;
    } rows[] = {
        {"empty ID with one class", single, QString(), true, QStringLiteral("Only")},
        {"empty ID with two classes", cSomeInterface, QString(), false, QString()},
        {"own ID", cSomeInterface, QStringLiteral("Low"), true, QStringLiteral("Low")},
        {"other ID, higher priority first", cSomeInterface, QStringLiteral("Shared"), true, QStringLiteral("High")},
        {"IDs compare with case", cSomeInterface, QStringLiteral("low"), false, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Starts with an object in place, so a lookup that finds nothing must clear the reference
        // as well as return false.
        TRef<IInterface> object = NamedObject(QStringLiteral("stale"));
        EXPECT_EQ(factory.TryCreateObjectByClassID(row.GUID, row.ClassID, object), row.Found);
        EXPECT_EQ(NameOf(object), row.Created);
    }
    // The same miss that makes the Try variant return false raises here, with the ID in the text.
    EXPECT_EQ(MessageOf<EFactoryError>([&] { factory.CreateObjectByClassID(cSomeInterface, QStringLiteral("X")); }),
              QStringLiteral("Invalid class ID: X"));
    const QUuid unknown = QUuid::createUuid();
    TRef<IInterface> object;
    // An interface without any classes is a different case from an unknown ID: creation by class
    // ID raises even in its Try variant.
    for (const QString& message :
         {MessageOf<EFactoryError>([&] { factory.TryCreateObjectByClassID(unknown, {}, object); }),
          MessageOf<EFactoryError>([&] { factory.CreateObject(unknown, 0); })})
        EXPECT_EQ(message, QStringLiteral("Don't have any classes of this kind"));
    // Only the Try variant by index answers such an interface with an empty reference.
    EXPECT_FALSE(factory.TryCreateObject(unknown, 0));
}

TEST_F(FactoryTest, ItemsAreCreatedByTheirStoredClassAndLoaded)
{
    TFactory factory(&fInstance, {});
    // No IDs are given here, so the stored names used below can only be found through the class
    // itself.
    factory.RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                          0);

    const TRef<IPlaylistItem> fromXML =
        factory.CreatePlaylistItemFromXMLString(QStringLiteral("<Item Class=\"OldFakeItem\" Title=\"Morning\"/>"));
    EXPECT_EQ(fromXML->GetTitle(), QStringLiteral("Morning")) << "an older class ID still finds the class";

    const TRef<IPersistentObject> value = CreatePersistentObject();
    // The class name selects what is created and the title is then read by the new item. SetString
    // returns an object to chain on, and the class may come after the title.
    value->SetString(QStringLiteral("Title"), QStringLiteral("Noon"))
        ->SetString(QStringLiteral("Class"), QStringLiteral("FakeItem"));
    EXPECT_EQ(factory.CreatePlaylistItemFromPersistentObject(value.Get())->GetTitle(), QStringLiteral("Noon"));

    EXPECT_EQ(MessageOf<EFactoryError>(
                  [&] { factory.CreatePlaylistItemFromXMLString(QStringLiteral("<Item Class=\"Nope\"/>")); }),
              QStringLiteral("Invalid class ID: Nope"));
}

// Each failed load leaves one report in debug mode and still raises.
TEST_F(FactoryTest, ItemsThatDoNotLoadSaveABugReportInDebugMode)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root folder is set with its closing slash; the reports are looked for in its Log folder
    // at the end.
    fInstance.SetRootFolder(root.path() + u'/');
    fInstance.SetOptions({goDebugMode});
    TFactory factory(&fInstance, {});
    const TRef<IPersistentObject> value = CreatePersistentObject();
    value->SetString(QStringLiteral("Class"), QStringLiteral("Nope"));

    EXPECT_THROW(factory.CreatePlaylistItemFromXMLString(QStringLiteral("<Item Class=\"Nope\"/>")), EFactoryError);
    // The text breaks off inside the tag, so loading fails before a class can be looked up. The
    // test therefore asks only for the base exception type.
    EXPECT_THROW(factory.CreatePlaylistItemFromXMLString(QStringLiteral("<Item")), Exception);
    EXPECT_THROW(factory.CreatePlaylistItemFromPersistentObject(value.Get()), EFactoryError);
    // Collects the reports announced in the system log. Other entries are skipped, so the count
    // depends on these messages alone.
    QStringList saved;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
        if (entry.Message.startsWith(QStringLiteral("Bug report saved as ")))
            saved.append(entry.Message);
    }
    EXPECT_EQ(saved.size(), 3);
    // The three reports are saved in quick succession and need names of their own; one written
    // over another would leave fewer files than log entries.
    EXPECT_EQ(QDir(root.path() + QStringLiteral("/Log")).entryList(QDir::Files).size(), 3);
}

TEST_F(FactoryTest, TestSignalAddressesGiveToneAndNoise)
{
    TFactory factory(&fInstance, AudioConstructors());
    // What the address leaves out falls back to level 0 and the rate passed in: "sine:440,3" gives
    // 440, 3 and 44100. Noise has no frequency, so its first number is the level, and
    // "pink:,48000" skips it. The prefix counts with case, so "Sine:1000" goes on unchanged as a
    // network address.
    const struct
    {
        QString URL;
        TStreamDataCall Expected;
    } rows[] = {
        {QStringLiteral("sine:1000"), {QStringLiteral("sine"), 1000, 0, 44100, {}}},
        {QStringLiteral("sine:440,-6,48000"), {QStringLiteral("sine"), 440, -6, 48000, {}}},
        {QStringLiteral("sine:440,3"), {QStringLiteral("sine"), 440, 3, 44100, {}}},
        {QStringLiteral("pink:"), {QStringLiteral("pink"), 0, 0, 44100, {}}},
        {QStringLiteral("pink:-12,22050"), {QStringLiteral("pink"), 0, -12, 22050, {}}},
        {QStringLiteral("pink:,48000"), {QStringLiteral("pink"), 0, 0, 48000, {}}},
        {QStringLiteral("http://radio.example/live"),
         {QStringLiteral("http"), 0, 0, 0, QStringLiteral("http://radio.example/live")}},
        {QStringLiteral("Sine:1000"), {QStringLiteral("http"), 0, 0, 0, QStringLiteral("Sine:1000")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.URL.toStdString());
        const TRef<TFakeStreamData> data = Query<TFakeStreamData>(factory.CreateStreamData(row.URL, 44100));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->Call(), row.Expected);
    }
    // A tone needs its frequency, a comma at the end needs a number after it, and a negative rate
    // is refused. 99999999999 is a number but does not fit a 32-bit int, whose largest value is
    // 2147483647.
    for (const char* url :
         {"sine:abc", "sine:", "sine:440,", "sine:440,-6,-48000", "sine:99999999999", "pink:x", "pink:-3,"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(MessageOf<EFactoryError>([&] { factory.CreateStreamData(QString::fromLatin1(url), 44100); }),
                  QStringLiteral("Invalid URL format"));
    }
}

TEST_F(FactoryTest, StreamSourcesNeedAnActiveStreamAndOurRecordDevice)
{
    // Differs from the 44100 used in the address test, so the rate found in the tone can be traced
    // to the instance. The address itself gives none.
    fInstance.SetSystemSampleRate(48000);
    TFactory factory(&fInstance, AudioConstructors());

    const TRef<TFakeAudioSource> tone = Query<TFakeAudioSource>(
        factory.CreateNetworkStreamAudioSource(nullptr, QStringLiteral("sine:440"), 0, 0, 0, 0));
    ASSERT_TRUE(tone);
    EXPECT_EQ(Query<TFakeStreamData>(tone->Data())->Call().SampleRate, 48000) << "the system rate is preferred";

    // Takes effect for the factory already built, as the constructor reads the flag when it is
    // called.
    fStreamsActive = false;
    EXPECT_EQ(MessageOf<EFactoryError>([&] {
                  factory.CreateNetworkStreamAudioSource(nullptr, QStringLiteral("http://down.example"), 0, 0, 0, 0);
              }),
              QStringLiteral("Stream not available"));

    // Implements the general interface only, so the factory must raise before a stream is made for
    // it.
    const TRef<TFakeRecordDevice> otherDevice = MakeRef<TFakeRecordDevice>();
    EXPECT_EQ(MessageOf<EFactoryError>(
                  [&] { factory.CreateRecordDeviceAudioSource(nullptr, otherDevice.Get(), 0, 0, 0, 0); }),
              QStringLiteral("The record device is not compatible with this output device"));
    const TRef<TFakeBassRecordDevice> device = MakeRef<TFakeBassRecordDevice>();
    const TRef<TFakeAudioSource> recording =
        Query<TFakeAudioSource>(factory.CreateRecordDeviceAudioSource(nullptr, device.Get(), 0, 0, 0, 0));
    ASSERT_TRUE(recording);
    EXPECT_EQ(Query<TFakeStreamData>(recording->Data())->Call().Kind, QStringLiteral("record"));
}

TEST_F(FactoryTest, AudioAndPlaylistFilesAreKnownByExtension)
{
    TFactory factory(&fInstance, {});
    // The dot is removed and the case lowered, so ".MP3" and "mp3" are one extension and the list
    // ends up with two entries, not three.
    factory.RegisterAudioFileExtension(QStringLiteral(".MP3"));
    factory.RegisterAudioFileExtension(QStringLiteral("mp3"));
    factory.RegisterAudioFileExtension(QStringLiteral("wav"));
    EXPECT_EQ(factory.GetAudioFileExtensions()->ToStringArray(), QStringList({"mp3", "wav"}));

    // Playlist extensions are not registered on their own; they come with the importer class.
    // "M3U8" is in capitals here and still has to match hour.m3u8.
    factory.RegisterClass(IPlaylistImporter::InterfaceID(),
                          MakeRef<TFakeFileStorageClass>(QStringLiteral("M3U"), QStringList{"m3u", "M3U8"}), 0);
    // A class that cannot tell its file formats is refused as an importer, and the count below
    // shows that it leaves no entry behind.
    EXPECT_THROW(factory.RegisterClass(IPlaylistImporter::InterfaceID(), NamedClass(QStringLiteral("NoFormat")), 0),
                 EIntfCastError);
    EXPECT_EQ(factory.GetClasses(IPlaylistImporter::InterfaceID()).size(), 1);

    // The extension is what follows the last dot of the file name: "mp3" alone has none, and the
    // dot in the folder "/music.mp3" does not count. Names that begin with a dot are never audio
    // files, yet /lists/.hour.m3u is still a playlist.
    const struct
    {
        const char* Filename;
        bool Audio;
        bool Playlist;
    } rows[] = {
        {"/music/Song.Mp3", true, false},  {"/music/.hidden.mp3", false, false}, {"/music/song.ogg", false, false},
        {"/music/mp3", false, false},      {"/music.mp3/song", false, false},    {"/lists/hour.m3u8", false, true},
        {"/lists/.hour.m3u", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Filename);
        EXPECT_EQ(factory.IsAudioFile(QString::fromLatin1(row.Filename)), row.Audio);
        EXPECT_EQ(factory.IsPlaylistFile(QString::fromLatin1(row.Filename)), row.Playlist);
    }
}

TEST_F(FactoryTest, RoutableItemTypesGetSinksOfTheirOwn)
{
    fInstance.SetRoutableItemTypes({pitMusic, pitCustom3});
    TFactory factory(&fInstance, AudioConstructors());
    const TItemTypePlaybackSinks sinks = factory.CreateItemTypePlaybackSinks(QStringLiteral("Main"));

    // A routable type's sink adds "_ItemType_" and the type's name to the given ID, so "Main" and
    // Music make "Main_ItemType_Music".
    EXPECT_EQ(Query<TFakePlaybackSink>(sinks[pitMusic])->RoutingID(), QStringLiteral("Main_ItemType_Music"));
    EXPECT_EQ(Query<TFakePlaybackSink>(sinks[pitCustom3])->RoutingID(), QStringLiteral("Main_ItemType_Custom3"));
    // Samples types that are not routable. They must hold the very same sink as pitUnknown, not
    // merely one with an equal ID, and that sink keeps the plain "Main".
    for (TPlaylistItemType type : {pitUnknown, pitNews, pitCustom2}) {
        SCOPED_TRACE(EnumName(type).toStdString());
        EXPECT_EQ(sinks[type], sinks[pitUnknown]) << "the other types share one sink";
        EXPECT_EQ(Query<TFakePlaybackSink>(sinks[type])->RoutingID(), QStringLiteral("Main"));
    }
}

TEST_F(FactoryTest, PeakAnalyzersSuitTheItem)
{
    QTemporaryDir dir;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(dir.path());
    // The two levels differ so that the text of a dummy analyzer tells which setting it was made
    // from: "dummy -150" for silence, "dummy -3" for the default.
    config->WriteFloat(QStringLiteral("Kestrova"), QStringLiteral("PeakAnalyzer"), QStringLiteral("SilenceLevel"),
                       -150);
    config->WriteFloat(QStringLiteral("Kestrova"), QStringLiteral("PeakAnalyzer"), QStringLiteral("DefaultLevel"), -3);
    fInstance.SetConfig(config.Get());
    TFactory withAnalyzer(&fInstance, AudioConstructors());
    withAnalyzer.RegisterClass(
        IPeakAnalyzer::InterfaceID(),
        MakeRef<TFakeFactoryClass>(
            QStringLiteral("Waveform"),
            [](IInstanceData*) { return TRef<IInterface>(MakeRef<TFakePeakAnalyzer>(QStringLiteral("registered"))); }),
        0);
    // Has the same constructors and configuration but no registered analyzer, which leaves a file
    // item with the dummy at the default level.
    TFactory withoutAnalyzer(&fInstance, AudioConstructors());

    const struct
    {
        const char* Name;
        TFactory& Factory;
        // Holds the reference that keeps the item alive, as the fake analyzer stores only its
        // address.
        TRef<IPlaylistItem> Item;
        QString Kind;
    } rows[] = {
        {"file item", withAnalyzer, MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance),
         QStringLiteral("registered")},
        {"file item, no class", withoutAnalyzer, MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance),
         QStringLiteral("dummy -3")},
        {"container", withAnalyzer, MakeInstanceObject<TFakeContainerPlaylistItem>(&fInstance),
         QStringLiteral("multi")},
        {"silence", withAnalyzer, MakeInstanceObject<TFakeSilencePlaylistItem>(&fInstance),
         QStringLiteral("dummy -150")},
        {"other item", withAnalyzer, MakeInstanceObject<TFakePlaylistItem>(&fInstance), QStringLiteral("dummy -3")},
    };
    // Only the file item gets the registered class. The container, the silence and the other item
    // run through the same factory and must still get analyzers from the constructor table.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TFakePeakAnalyzer> analyzer =
            Query<TFakePeakAnalyzer>(row.Factory.CreatePeakAnalyzer(row.Item.Get()));
        ASSERT_TRUE(analyzer);
        EXPECT_EQ(analyzer->Kind(), row.Kind);
        EXPECT_EQ(analyzer->Item(), row.Item.Get()) << "initialised for the item";
    }
}

TEST_F(FactoryTest, CoreKindsComeFromTheConstructorTable)
{
    TFactory factory(&fInstance, RealPlaylistConstructors());
    // The instance has to know the factory before anything is created, so that objects which reach
    // it through their instance find this one.
    fInstance.SetFactory(&factory);
    factory.RegisterClass(IPlaylistImporter::InterfaceID(),
                          MakeRef<TFakePlaylistImporterClass>(QStringLiteral("M3U"), QStringList{"m3u"}), 0);
    // The fake importer yields one item titled with the file name, which shows that the path
    // arrived there unchanged.
    const TRef<IPlaylist> items = factory.CreatePlaylistFromFile(QStringLiteral("/lists/hour.m3u"));
    ASSERT_EQ(items->GetCount(), 1);
    EXPECT_EQ(items->GetItem(0)->GetTitle(), QStringLiteral("/lists/hour.m3u")) << "the file's content";
    items->Add(factory.CreateDummyPlaylistItem().Get());
    items->Add(factory.CreateBreakPlaylistItem().Get());

    // One imported item and the two added above make three. Without a playlist the container still
    // has one, and it is empty.
    EXPECT_EQ(factory.CreateHookContainer(items.Get())->GetPlaylist()->GetCount(), 3);
    EXPECT_EQ(factory.CreateHookContainer(nullptr)->GetPlaylist()->GetCount(), 0);
    // The table in use has no entry for action lists, and the factory reports that as an error of
    // its own kind instead of calling an empty function.
    EXPECT_EQ(MessageOf<EFactoryError>([&] { factory.CreateActionList(); }),
              QStringLiteral("Cannot create action lists: this program has no constructor for them"));
    // The factory is a local and is destroyed before the fixture's instance, which must not be
    // left pointing at it.
    fInstance.SetFactory(nullptr);
}

} // namespace
