/*
 * Tests the free routines that format, sanitise, export, normalise and look up things for playlist
 * items, using fakes in place of databases, modules, importers and audio sources. Most tests walk
 * a table of named cases and compare the result with the row's expected value, while the fakes
 * record what they were asked so that order and arguments can be checked too. The fixture's fake
 * instance is the shared state: a test lends it a configuration, factory, module list or database
 * list by pointer, calls the routine, then sets the pointer back to null. Error paths are checked
 * by the exact text of the thrown EMessage.
 */
#include "Classes/Instance/ItemRoutines.h"

#include "Classes/Fakes/FakeAudioSource.h"
#include "Actions/ActionListIntf.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Fakes/FakeDBClientSettings.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playout/PlayoutEngineIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TNamesCase
{
    const char* Name;
    QString Title;
    QString Artist;
    QString TitleArtist;
    QString ArtistTitle;
};

// An input and expected text pair, reused beyond sanitising: later tests put export templates,
// file paths and class IDs into Input, and titles or error messages into Expected.
struct TSanitizeCase
{
    const char* Name;
    QString Input;
    QString Expected;
};

// Cue positions given as (type, seconds) pairs; the others are not set.
TCuePositions Positions(std::initializer_list<std::pair<TCuePositionType, double>> iSet)
{
    // The empty braces set the positions to zero, the value the routines treat as not set. Without
    // them, positions missing from the list would hold leftovers and the comparisons of whole sets
    // would fail at random.
    TCuePositions result{};
    for (const auto& [type, value] : iSet)
        result[type] = value;
    return result;
}

struct TFadeEndCase
{
    const char* Name;
    TCuePositions Positions;
    // Zero means the item has no fade length of its own, so the default from the settings is used.
    double FadeLength;
    bool FadeOutToCueOut;
    double Expected;
};

// The first three numbers are set on the source item and the last four are expected on the hook
// item. A zero among the first three means not set.
struct THookCase
{
    const char* Name;
    double HookIn;
    double HookFade;
    double HookOut;
    double CueIn;
    double FadeIn;
    double FadeOut;
    double CueOut;
};

class TFakeScriptingModule final : public TModule, public virtual IScriptingModule
{
public:
    using TModule::TModule;

    // Records the call instead of running anything, so a test can check that the file name and
    // parameters arrived unchanged.
    void RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist*) override
    {
        fRuns.append(iFilename + u' ' + iParameters.join(u','));
    }
    TRef<INotificationScriptList> GetNotificationScripts() const override { return {}; }

    // "<file> <parameters joined by commas>" per run.
    const QStringList& Runs() const { return fRuns; }

private:
    // The private destructor rules out stack instances and outside deletes of this type, so
    // objects have to be created through the reference-counting helpers and held in a TRef. The
    // other fakes here do the same.
    ~TFakeScriptingModule() override = default;

    QStringList fRuns;
};

// A database server's client that resolves the URLs starting with its prefix.
class TFakeClientDatabase final : public TStubDatabase, public TFakeDBClientSettings
{
public:
    TFakeClientDatabase(IInstanceData* iInstance, const QString& iPrefix)
        : TStubDatabase(iInstance, iPrefix)
        , fPrefix(iPrefix)
    {
    }

    bool GetFileDate(const QString&, TDateTime&) override { return false; }
    bool ResolveDBUrl(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool) override
    {
        // Noted before the prefix check, so a refused request counts as asked as well. The test of
        // the asking order depends on that.
        fAsked.append(iPurpose);
        if (!iURL.startsWith(fPrefix))
            return false;
        oURL = QStringLiteral("http://server") + iURL.mid(fPrefix.size());
        return true;
    }

    const QList<TAudioPurpose>& Asked() const { return fAsked; }

private:
    ~TFakeClientDatabase() override = default;

    QString fPrefix;
    QList<TAudioPurpose> fAsked;
};

// Holds its file's text; a file reading "broken" fails after loading "half".
class TFakeActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TFakeActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    // Keeps the file's text as the list's content. The content "broken" imitates a file that fails
    // halfway through, which lets a test see both the error and what was loaded before it.
    void LoadFromFile(const QString& iFilename) override
    {
        QFile file(iFilename);
        if (!file.open(QIODevice::ReadOnly))
            throw EMessage(QStringLiteral("Cannot open"));
        fText = QString::fromUtf8(file.readAll());
        if (fText == QStringLiteral("broken"))
        {
            // Set before the throw, so the list still holds something when the caller catches the
            // error and a test can tell a kept partial list from an empty one.
            fText = QStringLiteral("half");
            throw EMessage(QStringLiteral("Bad action in line 2"));
        }
    }
    // Opening with WriteOnly truncates an existing file, so a second save replaces the first text
    // completely. A missing folder makes the open fail, because QFile does not create folders.
    void SaveToFile(const QString& iFilename) const override
    {
        QFile file(iFilename);
        if (!file.open(QIODevice::WriteOnly) || file.write(fText.toUtf8()) < 0)
            throw EMessage(QStringLiteral("Cannot write"));
    }
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return {}; }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override {}

    const QString& Text() const { return fText; }
    void SetText(const QString& iText) { fText = iText; }

private:
    ~TFakeActionList() override = default;

    QString fText;
};

KV_DEFINE_CLASS(TFakeActionList, [](TClassInfoBuilder<TFakeActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

class TFakeImporter final : public TFakePlaylistImporterBase
{
public:
    // The format is the class ID of the factory class that built the importer, which is how a test
    // can tell the importers apart.
    explicit TFakeImporter(QString iFormat)
        : fFormat(std::move(iFormat))
    {
    }

    const QString& Format() const { return fFormat; }
    void SetItemLookup(IItemLookup*) override {}
    TRef<IPlaylist> LoadPlaylist(const QString&, IProgressIndicator*) override { return {}; }

private:
    ~TFakeImporter() override = default;

    QString fFormat;
};

// An importer class for its extensions whose importers know its class ID.
class TFakeImporterClass final : public TFakeFactoryClass, public TFakeFileStorageClassMixin
{
public:
    // The creating lambda captures the class ID by value because it is called long after the
    // constructor's argument is gone. The extensions are moved only into the member, which is
    // initialised after the base.
    TFakeImporterClass(const QString& iClassID, QStringList iExtensions)
        : TFakeFactoryClass(iClassID,
                            [iClassID](IInstanceData*) { return TRef<IInterface>(MakeRef<TFakeImporter>(iClassID)); })
        , fExtensions(std::move(iExtensions))
    {
    }

    // Hands out the extensions in the given order and spelling. The filter test needs this to show
    // that "M3U" stays in capitals in its own entry.
    TRef<IStrings> GetExtensions() const override { return MakeRef<TStringsAdapter>(fExtensions); }
    // Ignores case, so a class registered with "m3u" also accepts "M3U" and the other way round.
    bool SupportsExtension(const QString& iExtension) const override
    {
        return fExtensions.contains(iExtension, Qt::CaseInsensitive);
    }

private:
    ~TFakeImporterClass() override = default;

    QStringList fExtensions;
};

// A source frozen at one position. Whether it is cueable is chosen separately, so a test can check
// that the position counts only for cueable sources.
class TFakeAudioSource final : public TFakeAudioSourceBase
{
public:
    TFakeAudioSource(bool iCueable, double iPosition)
        : fCueable(iCueable)
        , fPosition(iPosition)
    {
    }

    bool IsCueable() const override { return fCueable; }
    double GetDuration() const override { return 0.0; }
    double GetPosition() const override { return fPosition; }

private:
    ~TFakeAudioSource() override = default;

    bool fCueable;
    double fPosition;
};

class ItemRoutinesTest : public ::testing::Test
{
protected:
    // Runs before each test. A derived fixture that overrides SetUp hides this one and has to call
    // it itself, as both fixtures below do.
    void SetUp() override { BuildEnumerationTables(); }

    // Makes an item that is cueable unless the caller passes other capabilities. Tests of refused
    // or uncued items pass picPlayable alone.
    TRef<TFakePlaylistItem> NewItem(const QString& iTitle, TPlaylistItemCapabilities iCapabilities = {picCueable})
    {
        TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance, iCapabilities);
        item->SetTitle(iTitle);
        return item;
    }

    // Outlives the local variables of a test body, since it belongs to the fixture. A test that
    // lends it a pointer to a local therefore resets that pointer before it ends.
    TFakeInstanceData fInstance;
};

// The separator depends on the artist alone. Without an artist the title stands by itself, but an
// empty title still leaves " - Band" or "Band - ".
TEST_F(ItemRoutinesTest, NamesJoinTitleAndArtistOnlyWhenThereIsAnArtist)
{
    const TNamesCase cases[] = {
        {"both", QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Song - Band"),
         QStringLiteral("Band - Song")},
        {"no artist", QStringLiteral("Song"), QString(), QStringLiteral("Song"), QStringLiteral("Song")},
        {"no title", QString(), QStringLiteral("Band"), QStringLiteral(" - Band"), QStringLiteral("Band - ")},
    };
    for (const TNamesCase& c : cases)
    {
        // Adds the row's name to failure messages, since the assertions below sit on the same
        // lines for all rows.
        SCOPED_TRACE(c.Name);
        const TRef<TFakePlaylistItem> item = NewItem(c.Title);
        item->SetArtist(c.Artist);
        EXPECT_EQ(FormatTitleArtist(*item), c.TitleArtist);
        EXPECT_EQ(FormatArtistTitle(*item), c.ArtistTitle);
    }
}

// Blanks and control characters belong to a run just like the forbidden characters, so ": "
// shrinks to one space. Runs at either end vanish: "  a**b  " gives "a b" and "::Intro" gives
// "Intro". Ampersands, parentheses and dots are kept.
TEST_F(ItemRoutinesTest, SanitizeFileNameCollapsesEachRunOfForbiddenCharactersIntoOneSpace)
{
    const TSanitizeCase cases[] = {
        {"colon and blank", QStringLiteral("Hello: World"), QStringLiteral("Hello World")},
        {"plain", QStringLiteral("Hello"), QStringLiteral("Hello")},
        {"asterisks and blanks", QStringLiteral("  a**b  "), QStringLiteral("a b")},
        {"quotes", QStringLiteral("\"Live\" Take"), QStringLiteral("Live Take")},
        {"control characters", QStringLiteral("Tab\tand\r\nbreak"), QStringLiteral("Tab and break")},
        {"path characters", QStringLiteral("a/b\\c|d<e>f?g"), QStringLiteral("a b c d e f g")},
        {"leading run", QStringLiteral("::Intro"), QStringLiteral("Intro")},
        {"other punctuation stays", QStringLiteral("Rock & Roll (Live).v2"), QStringLiteral("Rock & Roll (Live).v2")},
    };
    for (const TSanitizeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SanitizeFileName(c.Input), c.Expected);
    }
}

TEST_F(ItemRoutinesTest, SanitizeFileNameRaisesWhenNothingIsLeft)
{
    // The empty string, a run of blanks and forbidden characters, and quotes around a tab all
    // leave nothing after trimming. The message has to end with the input as it was passed, not
    // with the cleaned text.
    for (const QString& input : {QString(), QStringLiteral(" :*? "), QStringLiteral("\"\t\"")})
    {
        SCOPED_TRACE(input.toStdString());
        try
        {
            SanitizeFileName(input);
            // ADD_FAILURE lets the loop go on to the remaining inputs, whereas FAIL would leave
            // the test at the first one.
            ADD_FAILURE() << "no exception";
        }
        catch (const EMessage& e)
        {
            EXPECT_EQ(e.Message(), QStringLiteral("Resulting FileName was empty Input string was: ") + input);
        }
    }
}

// Adds an ini configuration in a temporary folder, so the export template can be changed from one
// call to the next without touching real settings.
class ExportFileNameTest : public ItemRoutinesTest
{
protected:
    void SetUp() override
    {
        ItemRoutinesTest::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without a folder for its configuration.
        ASSERT_TRUE(fDir.isValid());
        fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
        fInstance.SetConfig(fConfig.Get());
    }

    // The members of this fixture are destroyed before the base's fInstance, which would otherwise
    // be left pointing at a released configuration.
    void TearDown() override { fInstance.SetConfig(nullptr); }

    // Stores the template under the key from which the export routines take it. A test that never
    // calls this runs without a template.
    void SetFormat(const QString& iFormat)
    {
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                             QStringLiteral("ExportFilenameFormat"), iFormat);
    }

    TRef<TFakeFilePlaylistItem> NewFileItem(const QString& iTitle, const QString& iFilename)
    {
        TRef<TFakeFilePlaylistItem> item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        item->SetFilename(iFilename);
        return item;
    }

    // Declared before the configuration so that it is destroyed after it: the folder is removed
    // only once the fixture has let go of its reference to the configuration.
    QTemporaryDir fDir;
    TRef<IConfiguration> fConfig;
};

// Without a template the number 3 has no effect and only the folder is dropped from the path.
TEST_F(ExportFileNameTest, WithoutTemplateTheFileKeepsItsName)
{
    const TRef<TFakeFilePlaylistItem> item = NewFileItem(QStringLiteral("Song"), QStringLiteral("/audio/a/song.mp3"));
    EXPECT_EQ(GetExportFileName(&fInstance, item.Get(), 3), QStringLiteral("song.mp3"));
}

// In the template %b stands for the title and %$ for the number, with {2} padding it to two
// digits, so 7 becomes "07". Cleaning comes before the extension is added: "<%b>?" ends in a
// forbidden run that is trimmed first, giving "Live at Home.mp3" with no blank before the dot.
TEST_F(ExportFileNameTest, TheTemplateIsExpandedSanitisedAndGetsTheFilesExtension)
{
    const TSanitizeCase cases[] = {
        {"number and title", QStringLiteral("%${2} %b"), QStringLiteral("07 Live: at Home.mp3")},
        {"forbidden characters around", QStringLiteral("<%b>?"), QStringLiteral("Live at Home.mp3")},
    };
    const TRef<TFakeFilePlaylistItem> item =
        NewFileItem(QStringLiteral("Live: at Home"), QStringLiteral("/audio/a/song.mp3"));
    for (const TSanitizeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SetFormat(c.Input);
        // The first row's expected name still has the colon of the title. Removing it here gives
        // "07 Live at Home.mp3", the sanitised form; the second row has no colon and stays as it
        // is.
        EXPECT_EQ(GetExportFileName(&fInstance, item.Get(), 7), QString(c.Expected).replace(u':', QString()));
    }

    // A file without an extension gets none, and no trailing dot either.
    const TRef<TFakeFilePlaylistItem> bare = NewFileItem(QStringLiteral("Bare"), QStringLiteral("/audio/a/bare"));
    SetFormat(QStringLiteral("%b"));
    EXPECT_EQ(GetExportFileName(&fInstance, bare.Get(), 1), QStringLiteral("Bare"));
}

// The template itself is fine here; the title it expands to is what leaves nothing. The message
// quotes the expanded text without ".mp3", so an extension alone does not save an empty name.
TEST_F(ExportFileNameTest, ATemplateOfOnlyForbiddenCharactersRaises)
{
    SetFormat(QStringLiteral("%b"));
    const TRef<TFakeFilePlaylistItem> item = NewFileItem(QStringLiteral(" ?* "), QStringLiteral("/audio/song.mp3"));
    try
    {
        GetExportFileName(&fInstance, item.Get(), 1);
        FAIL() << "no exception";
    }
    catch (const EMessage& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Resulting FileName was empty Input string was:  ?* "));
    }
}

TEST_F(ExportFileNameTest, TheListHoldsLocalFileItemsNumberedByThemselves)
{
    // Declared ahead of the playlist so that it is still there when the playlist is destroyed at
    // the end of the test.
    const TRealPlaylistRuntime runtime;
    SetFormat(QStringLiteral("%$ %b"));
    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance);
    // Only the first and last items qualify. The jingle is not a file item, and the other two have
    // an http address and a database server URL in place of a local path.
    playlist->Add(NewFileItem(QStringLiteral("One"), QStringLiteral("/audio/one.mp3")).Get());
    playlist->Add(NewItem(QStringLiteral("Jingle")).Get());
    playlist->Add(NewFileItem(QStringLiteral("Stream"), QStringLiteral("http://radio.example/live.mp3")).Get());
    playlist->Add(NewFileItem(QStringLiteral("Remote"), QStringLiteral("dbserver:17")).Get());
    playlist->Add(NewFileItem(QStringLiteral("Two"), QStringLiteral("/audio/two.wav")).Get());

    QStringList fileNames;
    QStringList exportNames;
    BuildExportFileList(&fInstance, playlist.Get(), fileNames, exportNames);
    // The two lists run in step: the same index gives a file and its export name. Numbers count
    // exported items and not playlist rows, so "Two", the fifth item, gets number 2.
    EXPECT_EQ(fileNames, (QStringList{QStringLiteral("/audio/one.mp3"), QStringLiteral("/audio/two.wav")}));
    EXPECT_EQ(exportNames, (QStringList{QStringLiteral("1 One.mp3"), QStringLiteral("2 Two.wav")}));
}

TEST_F(ItemRoutinesTest, SanitizeCuePositionsClearsPositionsOutsideTheirRange)
{
    const TCuePositions positions = Positions({{ptCueIn, 10.0},
                                               {ptFadeIn, 5.0},
                                               {ptRamp1, 12.0},
                                               {ptRamp2, -1.0},
                                               {ptOutro, 150.0},
                                               {ptFadeOut, 170.0},
                                               {ptCueOut, 160.0},
                                               {ptAnchor, 200.0}});
    // With a duration of 180, fade-in 5 goes because it lies before cue-in 10, ramp 2 because it
    // is negative, fade-out 170 because it lies after cue-out 160, and anchor 200 because it is
    // past the end. The positions in between are kept unchanged.
    const TCuePositions result = SanitizeCuePositions(positions, 180.0);
    const TCuePositions expected = Positions({{ptCueIn, 10.0}, {ptRamp1, 12.0}, {ptOutro, 150.0}, {ptCueOut, 160.0}});
    EXPECT_EQ(result, expected);

    // Cleared cue-in and cue-out no longer bound the others.
    EXPECT_EQ(SanitizeCuePositions(Positions({{ptCueIn, 200.0}, {ptRamp1, 20.0}}), 180.0),
              Positions({{ptRamp1, 20.0}}));
    // When cue-out 40 lies before cue-in 50, the cue-out is the one that is cleared. Outro 60 then
    // survives although it lies after the old cue-out.
    EXPECT_EQ(SanitizeCuePositions(Positions({{ptCueIn, 50.0}, {ptCueOut, 40.0}, {ptOutro, 60.0}}), 180.0),
              Positions({{ptCueIn, 50.0}, {ptOutro, 60.0}}));
}

// A usable fade end wins: it must lie after the fade-out and not after the cue-out. Otherwise the
// fade runs to the cue-out if the settings ask for that and one is set, or for its length, limited
// by cue-out and duration: 179 plus 2 stops at 180. Without a usable fade-out the result is the
// cue-out, or the duration if there is none.
TEST_F(ItemRoutinesTest, GetEffectiveFadeEndFollowsFadeOutFadeEndAndCueOut)
{
    const TFadeEndCase cases[] = {
        {"default fade after fade-out", Positions({{ptFadeOut, 100.0}}), 0.0, false, 102.0},
        {"given fade length", Positions({{ptFadeOut, 100.0}}), 5.0, false, 105.0},
        {"fade limited by the duration", Positions({{ptFadeOut, 179.0}}), 0.0, false, 180.0},
        {"fade limited by the cue-out", Positions({{ptFadeOut, 100.0}, {ptCueOut, 101.0}}), 0.0, false, 101.0},
        {"cue-out after the fade", Positions({{ptFadeOut, 100.0}, {ptCueOut, 150.0}}), 0.0, false, 102.0},
        {"fade to cue-out", Positions({{ptFadeOut, 100.0}, {ptCueOut, 150.0}}), 0.0, true, 150.0},
        {"cue-out at the fade-out", Positions({{ptFadeOut, 100.0}, {ptCueOut, 100.0}}), 0.0, true, 100.0},
        {"fade end", Positions({{ptFadeOut, 100.0}, {ptFadeEnd, 110.0}}), 0.0, true, 110.0},
        {"fade end after the cue-out is ignored",
         Positions({{ptFadeOut, 100.0}, {ptFadeEnd, 110.0}, {ptCueOut, 105.0}}), 0.0, false, 102.0},
        {"fade end before the fade-out", Positions({{ptFadeOut, 100.0}, {ptFadeEnd, 90.0}}), 0.0, false, 102.0},
        {"cue-out alone", Positions({{ptCueOut, 120.0}}), 0.0, false, 120.0},
        {"nothing set", Positions({}), 0.0, false, 180.0},
        {"fade-out beyond the end is ignored", Positions({{ptFadeOut, 200.0}}), 0.0, false, 180.0},
        {"fade-out before the cue-in is ignored", Positions({{ptCueIn, 50.0}, {ptFadeOut, 40.0}}), 0.0, false, 180.0},
    };
    for (const TFadeEndCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The 2.0 is the default fade length in seconds, which turns a fade-out at 100 into an end
        // at 102. A row with its own length of 5 ends at 105 instead.
        const TFadeEndSettings settings{c.FadeOutToCueOut, 2.0};
        EXPECT_DOUBLE_EQ(GetEffectiveFadeEnd(settings, c.Positions, c.FadeLength, 180.0), c.Expected);
    }
}

// No configuration is set, so the built-in defaults show: start at 60, 10 seconds long, half a
// second of fade-in and one second of fade-out. Hook-in 30 alone gives 29.5, 30, 40 and 41. A lone
// hook-out of 47 puts the fade-out one second earlier, at 46. Without a hook-in the other two hook
// positions are ignored. The fade-in stops at zero: hook-in 0.2 does not give -0.3.
TEST_F(ItemRoutinesTest, CreateHookItemTakesTheHookPositionsOrTheDefaults)
{
    const THookCase cases[] = {
        {"only hook-in", 30.0, 0.0, 0.0, 30.0, 29.5, 40.0, 41.0},
        {"hook-in, fade and out", 30.0, 45.0, 47.0, 30.0, 29.5, 45.0, 47.0},
        {"hook-in and fade", 30.0, 45.0, 0.0, 30.0, 29.5, 45.0, 46.0},
        {"hook-in and out", 30.0, 0.0, 47.0, 30.0, 29.5, 46.0, 47.0},
        {"no hook-in", 0.0, 45.0, 47.0, 60.0, 59.5, 70.0, 71.0},
        {"hook-in at the very start", 0.2, 0.0, 0.0, 0.2, 0.0, 10.2, 11.2},
    };
    for (const THookCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
        item->SetCuePosition(ptHookIn, c.HookIn);
        item->SetCuePosition(ptHookFade, c.HookFade);
        item->SetCuePosition(ptHookOut, c.HookOut);
        const TRef<IPlaylistItem> hook = CreateHookItem(&fInstance, item.Get());
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueIn), c.CueIn);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeIn), c.FadeIn);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeOut), c.FadeOut);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueOut), c.CueOut);
    }
}

// The hook must not pass for the original, so it gets a title prefix, an unknown type and no
// database ID. Its ramp, hook and outro positions are cleared as well.
TEST_F(ItemRoutinesTest, CreateHookItemIsADetachedCopyAndLeavesTheSourceAlone)
{
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    item->SetArtist(QStringLiteral("Band"));
    item->SetItemType(pitMusic);
    item->SetDatabaseID(QStringLiteral("DB7"));
    item->SetCuePosition(ptHookIn, 30.0);
    item->SetCuePosition(ptRamp1, 12.0);
    item->SetCuePosition(ptOutro, 150.0);

    const TRef<IPlaylistItem> hook = CreateHookItem(&fInstance, item.Get());
    // The cast gives both sides the same interface pointer type, so the comparison is about object
    // identity.
    ASSERT_NE(hook.Get(), static_cast<IPlaylistItem*>(item.Get()));
    EXPECT_EQ(hook->GetTitle(), QStringLiteral("[HOOK] Song"));
    EXPECT_EQ(hook->GetArtist(), QStringLiteral("Band"));
    EXPECT_EQ(hook->GetItemType(), pitUnknown);
    EXPECT_TRUE(hook->GetDatabaseID().isEmpty());
    for (const TCuePositionType type : {ptRamp1, ptHookIn, ptOutro})
        EXPECT_EQ(hook->GetCuePosition(type), 0.0) << type;

    // The source has to keep its title, database ID and hook-in, and its cue-in has to stay at
    // zero, which shows that the new positions were written to the copy only.
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Song"));
    EXPECT_EQ(item->GetDatabaseID(), QStringLiteral("DB7"));
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 0.0);
    EXPECT_EQ(item->GetCuePosition(ptHookIn), 30.0);
}

// Start and duration are read in seconds but the fades in milliseconds. Start 20 with a fade-in of
// 250 gives 19.75, a duration of 5 puts the fade-out at 25, and 2000 more milliseconds put the
// cue-out at 27.
TEST_F(ItemRoutinesTest, CreateHookItemReadsTheConfiguredDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(dir.path());
    const QString category = QStringLiteral("Kestrova");
    const QString section = QStringLiteral("Options");
    config->WriteFloat(category, section, QStringLiteral("DefaultHookStart"), 20.0);
    config->WriteFloat(category, section, QStringLiteral("DefaultHookDuration"), 5.0);
    config->WriteInteger(category, section, QStringLiteral("DefaultFadeIn"), 250);
    config->WriteInteger(category, section, QStringLiteral("DefaultFadeOut"), 2000);
    fInstance.SetConfig(config.Get());

    const TRef<IPlaylistItem> hook = CreateHookItem(&fInstance, NewItem(QStringLiteral("Song")).Get());
    EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueIn), 20.0);
    EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeIn), 19.75);
    EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeOut), 25.0);
    EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueOut), 27.0);
    // The configuration is a local and is released when the test ends, while the instance lives on
    // until the fixture is destroyed.
    fInstance.SetConfig(nullptr);
}

TEST_F(ItemRoutinesTest, CreateHookItemRefusesAnItemThatIsNotCueable)
{
    // Playable but not cueable, which is the case CreateHookItem has to refuse with a message that
    // names the item's title.
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Stream"), {picPlayable});
    try
    {
        CreateHookItem(&fInstance, item.Get());
        FAIL() << "no exception";
    }
    catch (const EMessage& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("The item Stream is not cueable for this operation."));
    }
}

TEST_F(ItemRoutinesTest, CreateContainerItemHoldsThePlaylistsItems)
{
    const TRealPlaylistRuntime runtime;
    TFactory factory(&fInstance, RealPlaylistConstructors());
    fInstance.SetFactory(&factory);
    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance);
    playlist->Add(NewItem(QStringLiteral("One")).Get());
    playlist->Add(NewItem(QStringLiteral("Two")).Get());
    // Both modes have to give the same visible result. The pass without copying comes first, so
    // the second one also shows that the source playlist still has its two items afterwards.
    for (const bool copy : {false, true})
    {
        SCOPED_TRACE(copy);
        const TRef<IContainerPlaylistItem> container = CreateContainerItem(&fInstance, playlist.Get(), copy);
        EXPECT_EQ(container->GetTitle(), QStringLiteral("Container"));
        const TRef<IPlaylist> inner = container->GetPlaylist();
        // Fatal on purpose: with fewer than two items, asking for index 1 below would make no
        // sense.
        ASSERT_EQ(inner->GetCount(), 2);
        EXPECT_EQ(inner->GetItem(1)->GetTitle(), QStringLiteral("Two"));
    }
    fInstance.SetFactory(nullptr);
}

TEST_F(ItemRoutinesTest, NormalizeFileItemUsesTheConfiguredMethod)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(dir.path());
    const TRef<TFakeFilePlaylistItem> item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);

    // Three calls in a row: without a configuration, with one that lacks the method, and with
    // "R128". The first two have to fall back to true peak, and the item records the method of
    // each call in order.
    NormalizeFileItem(&fInstance, item.Get(), nullptr);
    fInstance.SetConfig(config.Get());
    NormalizeFileItem(&fInstance, item.Get(), nullptr);
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Normalization"), QStringLiteral("Method"),
                        QStringLiteral("R128"));
    NormalizeFileItem(&fInstance, item.Get(), nullptr);
    fInstance.SetConfig(nullptr);
    EXPECT_EQ(item->Normalizations(), (QList<TNormalizationMethod>{nmTruePeak, nmTruePeak, nmR128}));

    // An item that is not a file item is refused with an exception instead of being skipped
    // silently.
    EXPECT_THROW(NormalizeFileItem(&fInstance, NewItem(QStringLiteral("Jingle")).Get(), nullptr), EMessage);
}

// Goes through the states in order: no module list, an empty list, then a list with the engine's
// module. TryGetPlayoutEngine reports the first two by returning false, while GetPlayoutEngine
// raises for the empty list.
TEST_F(ItemRoutinesTest, ThePlayoutEngineIsFoundOnlyWhenItsModuleIsLoaded)
{
    TRef<IPlayoutEngine> engine;
    EXPECT_FALSE(TryGetPlayoutEngine(&fInstance, engine));

    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    fInstance.SetModules(modules.Get());
    EXPECT_FALSE(TryGetPlayoutEngine(&fInstance, engine));
    try
    {
        GetPlayoutEngine(&fInstance);
        ADD_FAILURE() << "no exception";
    }
    catch (const EMessage& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Engine not found"));
    }

    const TRef<IPlayoutEngine> loaded = MakeRef<TFakePlayoutEngine>(0);
    // Added ahead of the playout module, so the search has to pass over a module of another kind
    // before it finds the engine.
    modules->Add(MakeInstanceObject<TFakeScriptingModule>(&fInstance).Get());
    modules->Add(MakeInstanceObject<TFakePlayoutModule>(&fInstance, loaded).Get());
    EXPECT_TRUE(TryGetPlayoutEngine(&fInstance, engine));
    EXPECT_EQ(engine.Get(), loaded.Get());
    EXPECT_EQ(GetPlayoutEngine(&fInstance).Get(), loaded.Get());
    fInstance.SetModules(nullptr);
}

TEST_F(ItemRoutinesTest, RunScriptFileNeedsTheScriptingModule)
{
    const QStringList parameters{QStringLiteral("a"), QStringLiteral("b")};
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    fInstance.SetModules(modules.Get());
    try
    {
        RunScriptFile(&fInstance, QStringLiteral("/scripts/x.pas"), parameters);
        ADD_FAILURE() << "no exception";
    }
    catch (const EMessage& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Module not found"));
    }

    // Created only after the failed call, so the single run it records must come from the second
    // one.
    const TRef<TFakeScriptingModule> scripting = MakeInstanceObject<TFakeScriptingModule>(&fInstance);
    modules->Add(scripting.Get());
    RunScriptFile(&fInstance, QStringLiteral("/scripts/x.pas"), parameters);
    EXPECT_EQ(scripting->Runs(), QStringList{QStringLiteral("/scripts/x.pas a,b")});
    fInstance.SetModules(nullptr);
}

// Without a database list the answer is simply false. With one, clients are asked in list order
// until one resolves the URL.
TEST_F(ItemRoutinesTest, ResolveDBServerURLAsksTheServerClientsInListOrder)
{
    QString url;
    EXPECT_FALSE(ResolveDBServerURL(&fInstance, QStringLiteral("dbserver:a"), apOnAir, url));

    TFakeDatabaseList databases;
    const TRef<TFakeClientDatabase> first = MakeInstanceObject<TFakeClientDatabase>(&fInstance, QStringLiteral("dbserver:a"));
    const TRef<TFakeClientDatabase> second = MakeInstanceObject<TFakeClientDatabase>(&fInstance, QStringLiteral("dbserver:b"));
    const TRef<TFakeClientDatabase> third = MakeInstanceObject<TFakeClientDatabase>(&fInstance, QStringLiteral("dbserver:b"));
    // A plain database in first place, which offers no client settings and so has to be passed
    // over without ending the search.
    databases.Add(MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("local"), TDatabaseCapabilities{}));
    databases.Add(first);
    databases.Add(second);
    databases.Add(third);
    fInstance.SetDatabases(&databases);

    // The first client refuses and the second resolves, so the third is never asked although it
    // has the same prefix. The purpose has to reach the clients unchanged.
    EXPECT_TRUE(ResolveDBServerURL(&fInstance, QStringLiteral("dbserver:b/17"), apPFL, url));
    EXPECT_EQ(url, QStringLiteral("http://server/17"));
    EXPECT_EQ(first->Asked(), QList<TAudioPurpose>{apPFL});
    EXPECT_EQ(second->Asked(), QList<TAudioPurpose>{apPFL});
    EXPECT_TRUE(third->Asked().isEmpty());

    // No client knows this prefix, so the search runs to the end. The third client's record then
    // holds just this one purpose, which confirms that it was left out of the first search.
    EXPECT_FALSE(ResolveDBServerURL(&fInstance, QStringLiteral("dbserver:c/1"), apOnAir, url));
    EXPECT_EQ(third->Asked(), QList<TAudioPurpose>{apOnAir});
    fInstance.SetDatabases(nullptr);
}

TEST_F(ItemRoutinesTest, StandardActionListsLiveInTheConfigFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder has to exist before the first save, because the fake list writes with QFile,
    // which does not create missing folders.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config")));
    fInstance.SetRootFolder(dir.path() + u'/');
    TFactoryConstructors constructors;
    // Makes the factory produce the fake list, so the lists returned by LoadStandardActionList can
    // be queried for their text below.
    constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
        return MakeInstanceObject<TFakeActionList>(iInstance);
    };
    TFactory factory(&fInstance, constructors);
    fInstance.SetFactory(&factory);
    const QString startupFile = dir.filePath(QStringLiteral("config/StartupActions.kva"));
    EXPECT_EQ(GetStandardActionListFileName(&fInstance, salStartup), startupFile);
    EXPECT_EQ(GetStandardActionListFileName(&fInstance, salExtPFLOff),
              dir.filePath(QStringLiteral("config/ExtPFLOffActions.kva")));

    // No file yet: an empty list, nothing logged.
    const TRef<IActionList> empty = LoadStandardActionList(&fInstance, salStartup);
    EXPECT_TRUE(Query<TFakeActionList>(empty)->Text().isEmpty());

    const TRef<TFakeActionList> saved = MakeInstanceObject<TFakeActionList>(&fInstance);
    saved->SetText(QStringLiteral("PLAY 1"));
    // Saving and loading go through the same file name, and loading fills a new list, so the text
    // can only have come from the file.
    SaveStandardActionList(&fInstance, salStartup, saved.Get());
    EXPECT_EQ(Query<TFakeActionList>(LoadStandardActionList(&fInstance, salStartup))->Text(), QStringLiteral("PLAY 1"));
    EXPECT_TRUE(fInstance.SystemLog().Entries().isEmpty());

    // This text makes the fake list throw while loading, after it has taken "half". The save
    // itself succeeds.
    saved->SetText(QStringLiteral("broken"));
    SaveStandardActionList(&fInstance, salStartup, saved.Get());
    // A failed load does not raise. The caller gets the partly loaded list, and the error ends up
    // in the system log as a warning that names the file.
    const TRef<IActionList> partial = LoadStandardActionList(&fInstance, salStartup);
    EXPECT_EQ(Query<TFakeActionList>(partial)->Text(), QStringLiteral("half"));
    const QString warning = QStringLiteral("Error loading %1: Bad action in line 2").arg(startupFile);
    // Exactly one entry is expected, so neither the missing file nor the good round trip before it
    // may have logged anything.
    EXPECT_EQ(fInstance.SystemLog().Entries(), (QList<TFakeLogEntry>{{lcWarning, warning}}));
    fInstance.SetFactory(nullptr);
}

class PlaylistImporterTest : public ItemRoutinesTest
{
protected:
    void SetUp() override
    {
        ItemRoutinesTest::SetUp();
        // The order of registration matters to the tests below. "M3U" comes first, "None" names no
        // extensions, and "Cue" claims "M3U" a second time in capitals, so that duplicates and
        // case can be checked.
        fFactory.RegisterClass(IPlaylistImporter::InterfaceID(),
                               MakeRef<TFakeImporterClass>(QStringLiteral("M3U"), QStringList{"m3u", "m3u8"}), 0);
        fFactory.RegisterClass(IPlaylistImporter::InterfaceID(),
                               MakeRef<TFakeImporterClass>(QStringLiteral("None"), QStringList{}), 0);
        fFactory.RegisterClass(IPlaylistImporter::InterfaceID(),
                               MakeRef<TFakeImporterClass>(QStringLiteral("Cue"), QStringList{"cue", "M3U"}), 0);
        fInstance.SetFactory(&fFactory);
    }

    void TearDown() override { fInstance.SetFactory(nullptr); }

    TFactory fFactory{&fInstance, {}};
};

// The combined entry holds the extensions of all classes in lower case, sorted and without
// duplicates, so "M3U" from the cue class adds nothing. The single entries keep their own order
// and spelling. "None" is left out of both the text and the class list.
TEST_F(PlaylistImporterTest, TheFilterListsTheImportersThatNameExtensions)
{
    QList<TRef<IFactoryClass>> classes;
    const QString filter = GetPlaylistImportFilter(&fInstance, classes);
    EXPECT_EQ(filter, QStringLiteral("All supported files|*.cue;*.m3u;*.m3u8|M3U|*.m3u;*.m3u8|Cue|*.cue;*.M3U|"
                                     "All files|*.*"));
    // The class list runs parallel to the single entries, without the combined one before them and
    // the "All files" one after them. The check is fatal because the next lines index into the
    // list.
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(classes[0]->GetClassID(), QStringLiteral("M3U"));
    EXPECT_EQ(classes[1]->GetClassID(), QStringLiteral("Cue"));
    EXPECT_EQ(GetPlaylistImportFilterText(&fInstance), filter);
}

TEST_F(PlaylistImporterTest, TheFirstImporterForTheExtensionIsCreated)
{
    // Both the M3U and the Cue class accept this extension when case is ignored, so the class
    // registered first has to win.
    const TRef<IPlaylistImporter> importer = CreatePlaylistImporterForFile(&fInstance, QStringLiteral("/lists/a.M3U"));
    EXPECT_EQ(Query<TFakeImporter>(importer)->Format(), QStringLiteral("M3U"));
    EXPECT_EQ(Query<TFakeImporter>(CreatePlaylistImporterForFile(&fInstance, QStringLiteral("b.cue")))->Format(),
              QStringLiteral("Cue"));

    // The message quotes the extension with its dot. For a name without an extension nothing
    // follows the colon and blank.
    const TSanitizeCase cases[] = {
        {"unknown", QStringLiteral("/lists/hour.xyz"), QStringLiteral("Unknown file extension: .xyz")},
        {"none", QStringLiteral("/lists/hour"), QStringLiteral("Unknown file extension: ")},
    };
    for (const TSanitizeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        try
        {
            CreatePlaylistImporterForFile(&fInstance, c.Input);
            ADD_FAILURE() << "no exception";
        }
        catch (const EMessage& e)
        {
            EXPECT_EQ(e.Message(), c.Expected);
        }
    }
}

TEST_F(ItemRoutinesTest, CreateObjectByClassIDAsksTheClassesInOrder)
{
    // Returns a constructor that builds an item with a fixed title, so the title later tells which
    // class made the object. The title is captured by value because the parameter is gone when the
    // constructor runs.
    const auto makeItem = [](const QString& iTitle) {
        return [iTitle](IInstanceData* iInstance) -> TRef<IInterface> {
            TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(iInstance);
            item->SetTitle(iTitle);
            return item;
        };
    };
    // The first class also answers to "Old", the ID of the second. Asking for "Old" has to give
    // "first", because list order counts for more than a class's own ID.
    const QList<TRef<IFactoryClass>> classes{
        MakeRef<TFakeFactoryClass>(QStringLiteral("A"), makeItem(QStringLiteral("first")), QStringList{"Old"}),
        MakeRef<TFakeFactoryClass>(QStringLiteral("Old"), makeItem(QStringLiteral("second"))),
    };
    const TSanitizeCase cases[] = {
        {"own ID", QStringLiteral("A"), QStringLiteral("first")},
        {"first of two", QStringLiteral("Old"), QStringLiteral("first")},
    };
    for (const TSanitizeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const TRef<IInterface> object = CreateObjectByClassID(&fInstance, classes, c.Input);
        EXPECT_EQ(QueryForced<IPlaylistItem>(object)->GetTitle(), c.Expected);
    }
    try
    {
        CreateObjectByClassID(&fInstance, classes, QStringLiteral("B"));
        FAIL() << "no exception";
    }
    catch (const EMessage& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown class: B"));
    }
}

// Text and Seconds are the expected results; the other values are passed in or set on the item.
// Single asks for the nearest ramp only.
struct TCountdownCase
{
    const char* Name;
    bool Single;
    double Position;
    double DisplayEnd;
    QString Text;
    double Seconds;
};

// Ramps behind the position are skipped, and one exactly at it counts as behind: at 30 nothing is
// left. From 10 the nearest ramp is 20, so the text is "10", or "5" if the display ends at 15.
// That limit never falls below the cue-in: with a display end of 1 and cue-in 2, the count from 0
// is 2. With several ramps the seconds belong to the last one shown.
TEST_F(ItemRoutinesTest, CueCountdownsCountToTheRampsAhead)
{
    // Ramps out of marker order: the nearest is not the first.
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    item->SetCuePosition(ptCueIn, 2.0);
    item->SetCuePosition(ptRamp1, 20.0);
    item->SetCuePosition(ptRamp2, 5.0);
    item->SetCuePosition(ptRamp3, 30.0);
    const TCountdownCase cases[] = {
        {"single: nearest ahead", true, 10.0, 100.0, QStringLiteral("10"), 10.0},
        {"single: limited by the display end", true, 10.0, 15.0, QStringLiteral("5"), 5.0},
        {"all ahead in marker order", false, 10.0, 100.0, QStringLiteral("10 / 20"), 20.0},
        {"all before the first", false, 0.0, 100.0, QStringLiteral("20 / 5 / 30"), 30.0},
        {"display end before the cue-in", true, 0.0, 1.0, QStringLiteral("2"), 2.0},
        {"none ahead", true, 30.0, 100.0, QString(), 0.0},
        {"none ahead of several", false, 31.0, 100.0, QString(), 0.0},
    };
    for (const TCountdownCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        item->SetEffectiveDisplayEnd(c.DisplayEnd);
        // Starts with leftover values, so the rows with no ramp ahead also prove that the routine
        // clears both outputs and does not leave them alone.
        QString text = QStringLiteral("old");
        double seconds = -1.0;
        FormatCueCountdownsEx(*item, c.Single, QStringLiteral("sss"), text, seconds, QStringLiteral(" / "), c.Position);
        EXPECT_EQ(text, c.Text);
        EXPECT_DOUBLE_EQ(seconds, c.Seconds);
        QString plain;
        // The variant without seconds has to give the same text for the same arguments.
        FormatCueCountdowns(*item, c.Single, QStringLiteral("sss"), plain, QStringLiteral(" / "), c.Position);
        EXPECT_EQ(plain, c.Text);
    }
}

// A cueable source counts from its position: at 25 ramp 20 is behind and ramp 30 is 5 away.
// Without a source, or with one that is not cueable, counting starts at cue-in 4, which gives 16
// and 26.
TEST_F(ItemRoutinesTest, CueCountdownsStartAtACueableSourceOrTheCueIn)
{
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    item->SetEffectiveDisplayEnd(100.0);
    item->SetCuePosition(ptCueIn, 4.0);
    item->SetCuePosition(ptRamp1, 20.0);
    item->SetCuePosition(ptRamp3, 30.0);
    const TRef<TFakeAudioSource> playing = MakeRef<TFakeAudioSource>(true, 25.0);
    const TRef<TFakeAudioSource> stream = MakeRef<TFakeAudioSource>(false, 25.0);
    const struct
    {
        const char* Name;
        const IAudioSource* Source;
        QString Text;
    } cases[] = {
        {"no source", nullptr, QStringLiteral("16 26")},
        {"cueable source", playing.Get(), QStringLiteral("5")},
        {"source that is not cueable", stream.Get(), QStringLiteral("16 26")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        QString text;
        double seconds = 0.0;
        FormatCueCountdowns(*item, c.Source, false, text, seconds, QStringLiteral(" "), QStringLiteral("sss"));
        EXPECT_EQ(text, c.Text);
    }
}

TEST_F(ItemRoutinesTest, CueCountdownDurationsShowZeroForRampsBehindOnlyWhenAsked)
{
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    // Far behind both ramps, so the display end does not limit the durations in this test.
    item->SetEffectiveDisplayEnd(100.0);
    item->SetCuePosition(ptRamp1, 20.0);
    item->SetCuePosition(ptRamp2, 35.0);
    const TRef<TFakeAudioSource> at30 = MakeRef<TFakeAudioSource>(true, 30.0);
    const TRef<TFakeAudioSource> at40 = MakeRef<TFakeAudioSource>(true, 40.0);
    const QString format = QStringLiteral("nn:ss");
    const QString sep = QStringLiteral(" | ");
    // The calls differ in the three flags at the end. The first shows zero for ramps that are not
    // ahead, the second drops the leading zero of the text, and the third gives one duration
    // instead of a list.
    EXPECT_EQ(FormatCueCountdownDurations(*item, at30.Get(), format, sep, false, false, false),
              QStringLiteral("00:05"));
    // At 30 ramp 20 is behind and ramp 35 is 5 seconds ahead. The third zero stands for the ramp
    // that was never set, so the list keeps a fixed place for each of the three ramps.
    EXPECT_EQ(FormatCueCountdownDurations(*item, at30.Get(), format, sep, true, false, false),
              QStringLiteral("00:00 | 00:05 | 00:00"));
    EXPECT_EQ(FormatCueCountdownDurations(*item, at30.Get(), format, sep, false, true, true), QStringLiteral("0:05"));
    EXPECT_EQ(FormatCueCountdownDurations(*item, at40.Get(), format, sep, false, false, true), QString());
    // With no ramp ahead, the single form shows one zero when zeros are asked for, and an empty
    // text otherwise, as in the call before.
    EXPECT_EQ(FormatCueCountdownDurations(*item, at40.Get(), format, sep, true, false, true), QStringLiteral("00:00"));
    EXPECT_EQ(FormatCueCountdownDurations(*item, nullptr, format, sep, false, false, true), QStringLiteral("00:20"));

    const TRef<TFakePlaylistItem> stream = NewItem(QStringLiteral("Stream"), {picPlayable});
    stream->SetCuePosition(ptRamp1, 20.0);
    // An item that is not cueable gives no text, even though zeros are asked for and it has a ramp
    // at 20.
    EXPECT_EQ(FormatCueCountdownDurations(*stream, nullptr, format, sep, true, false, true), QString());
}

} // namespace
