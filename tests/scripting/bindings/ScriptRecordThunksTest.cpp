/*
 * Drives the script binding from the program's side: C++ objects are handed to the Run function of
 * a small script, and the string it returns shows what crossed over and in which form. The fixture
 * compiles a fresh script for each RunOn call, so between two calls state survives in the C++
 * objects and the shared instance data, not in the script. Stub interfaces keep what they were
 * handed or compute results from their arguments, which the expected strings then spell out. Two
 * tests take another path: one converts hand-built record values directly, the other compares
 * record descriptions with the types the compiler knows.
 */
#include "scripting/bindings/ScriptRecords.h"

#include "Actions/MixerControl.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/Auth/DBPermissions.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playout/PlaylistContentInfo.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/KestrovaScript.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A database tree that keeps what AddNode was given.
class TRecordingTree : public TInstanceObject, public virtual IDatabaseTree
{
public:
    using TInstanceObject::TInstanceObject;
    // The parent id is not kept, so the tree is a flat list in the order of the calls.
    quint32 AddNode(quint32, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType, const QString& iCaption,
                    bool iExpectChildren, double iDuration, const QString& iData, const QString& iData2,
                    qint32 iSubType, IPlaylistItem* iItem) override
    {
        // The braces fill the record by position, in the order of its members and not of the
        // parameters: the duration comes before the expect-children flag here.
        Nodes.push_back({TRef<IDatabase>(iDatabase), iNodeType, iCaption, iDuration, iExpectChildren, iData, iData2,
                         iSubType, TRef<IPlaylistItem>(iItem)});
        // The id is the index just filled, so the first node gets 0 and the getters below can use
        // an id without a lookup.
        return quint32(Nodes.size() - 1);
    }
    // The record is returned by value, and at() throws for an unknown id instead of reading past
    // the end.
    TDatabaseNodeData GetDataOfNode(quint32 iNode) const override { return Nodes.at(iNode); }
    QString GetCaptionOfNode(quint32 iNode) const override { return Nodes.at(iNode).Caption; }
    std::vector<TDatabaseNodeData> Nodes;
};

class TFixedLevels : public TInstanceObject, public virtual ILevelInfo
{
public:
    using TInstanceObject::TInstanceObject;
    TLevelState GetLevels() const override
    {
        TLevelState state;
        // One inner pair of braces per channel. 0.25 and 0.5 are exact in binary, so their sum
        // prints as 0.75 without a rounding tail.
        state.ChannelLevels = {{0.25f}, {0.5f}};
        return state;
    }
};

// A mixer whose volume reads say what they were handed: destination 9
// fails after writing its results.
class TProbeMixer : public TInstanceObject, public virtual IMixer
{
public:
    using TInstanceObject::TInstanceObject;
    QString GetProductName() override { return QStringLiteral("probe"); }
    int GetDestinationCount() override { return 10; }
    void Mute(int, int) override {}
    void Unmute(int, int) override {}
    bool IsMuted(int, int) override { return false; }
    void GetVolume(int iDestination, int iConnection, int& oLeft, int& oRight) override
    {
        // Must come before the two writes below, since the parameters are references and would
        // otherwise show the results instead of what the caller passed in.
        Handed.append(QStringLiteral("%1 %2").arg(oLeft).arg(oRight));
        // Destination 2 with connection 5 gives 200 and 5, so swapped arguments or swapped results
        // would show in the text.
        oLeft = iDestination * 100;
        oRight = iConnection;
        // Thrown after both results are set: at this point the caller's references already hold
        // 900 and the connection number, which lets a test see whether they leak out of a failed
        // call.
        if (iDestination == 9)
            throw EMessage(QStringLiteral("No such destination"));
    }
    void SetVolume(int, int, int, int) override {}
    QStringList Handed;
};

// Peaks counted up from the offset, as many as the caller asked for; a
// resolution of 0 fails after the values were written.
class TCountingPeaks : public TInstanceObject, public virtual IPeakAnalyzer
{
public:
    using TInstanceObject::TInstanceObject;
    void Initialize(IPlaylistItem*) override {}
    // The size of the vector is the request and is never changed here. With offset 1.5, resolution
    // 2 and three elements the values are 1.5, 2 and 2.5.
    bool GetData(double iOffset, double iResolution, std::vector<float>& ioData) override
    {
        // A resolution of 0 or less skips the division and fills the buffer with the bare offset.
        for (size_t i = 0; i < ioData.size(); ++i)
            ioData[i] = float(iOffset + (iResolution > 0 ? double(i) / iResolution : 0.0));
        // Checked after the loop on purpose of the test: the buffer has to be altered already when
        // the call fails.
        if (iResolution <= 0)
            throw EMessage(QStringLiteral("Invalid resolution"));
        // False for an empty or one-element buffer, which gives the tests both results without
        // another input.
        return ioData.size() > 1;
    }
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override {}
};

// Gives each test its own instance data with a real factory attached, and a way to run one script
// function on one object.
class ScriptRecordThunksTest : public ::testing::Test
{
protected:
    ScriptRecordThunksTest() { fInstance.SetFactory(fFactory.get()); }
    // The factory is destroyed before fInstance, so it is detached first and the instance is not
    // left with a pointer to a dead object.
    ~ScriptRecordThunksTest() override { fInstance.SetFactory(nullptr); }

    // The result of the script's function Run(iObject).
    QString RunOn(IInterface* iObject, const QString& iText)
    {
        // The script lives for this one call. Its result is turned into a QString before it goes,
        // and nothing is caught here, so an error the script does not handle itself ends the test.
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(iText);
        script.Compile();
        // The procedure is looked up after Compile. The object travels as a plain IInterface
        // reference, while the script's Run declares the interface it wants to use.
        return script.FindProcedure(QStringLiteral("Run"))({QVariant::fromValue(TRef<IInterface>(iObject))}).toString();
    }

    // Declaration order matters: the factory is built with the address of fInstance, so the
    // instance must be constructed earlier and destroyed later.
    TFakeInstanceData fInstance;
    const TRealPlaylistRuntime fRuntime;
    const std::unique_ptr<TFactory> fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
};

// Records come back whole, nested arrays of records too, with nil and
// assigned interfaces in their fields.
TEST_F(ScriptRecordThunksTest, RecordResultsCarryTheirFields)
{
    const TRef<TRecordingTree> tree = MakeInstanceObject<TRecordingTree>(&fInstance);
    const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    item->SetTitle(QStringLiteral("Song"));
    // Database is left unset on purpose of the nil check: the script reads it with Assigned and
    // must get False, while Item is set and must be callable.
    TDatabaseNodeData node;
    node.NodeType = 3;
    node.Caption = QStringLiteral("Folder");
    node.Duration = 61.5;
    node.ExpectChildren = true;
    node.Data2 = QStringLiteral("x");
    node.SubType = -2;
    node.Item = TRef<IPlaylistItem>(item.Get());
    // Stored directly instead of through AddNode, so the test covers the returned record alone. It
    // becomes node 0, the id the script asks for.
    tree->Nodes.push_back(node);
    // The fields differ in type and value, so a field read from a neighbour's place would change
    // the text. The negative SubType also shows that the sign survives.
    EXPECT_EQ(RunOn(tree.Get(), QStringLiteral(
                  "function Run(iTree: IDatabaseTree): string;\n"
                  "var d: TDatabaseNodeData;\n"
                  "begin\n"
                  "  d := iTree.GetDataOfNode(0);\n"
                  "  Result := IntToStr(d.NodeType) + ',' + d.Caption + ',' + FloatToStr(d.Duration) + ','\n"
                  "    + BoolToStr(d.ExpectChildren, True) + ',' + d.Data2 + ',' + IntToStr(d.SubType) + ','\n"
                  "    + BoolToStr(Assigned(d.Database), True) + ',' + d.Item.GetTitle;\n"
                  "end;\n"))
                  .toStdString(),
              "3,Folder,61.5,True,x,-2,False,Song");

    // Here the record holds an array of records: the script must see its length, 2, and reach a
    // field inside both elements.
    const TRef<TFixedLevels> levels = MakeInstanceObject<TFixedLevels>(&fInstance);
    EXPECT_EQ(RunOn(levels.Get(), QStringLiteral(
                  "function Run(iInfo: ILevelInfo): string;\n"
                  "var s: TLevelState;\n"
                  "begin s := iInfo.GetLevels; Result := IntToStr(Length(s.ChannelLevels)) + ':'\n"
                  "  + FloatToStr(s.ChannelLevels[0].Peak + s.ChannelLevels[1].Peak); end;\n"))
                  .toStdString(),
              "2:0.75");
}

// A record a script builds reaches the program field by field; a record
// out of the program reaches the script's variable.
TEST_F(ScriptRecordThunksTest, RecordArgumentsReachTheProgram)
{
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(&fInstance, TRef<IMutex>());
    // The script changes v after handing it over. Reading back '7' shows that the program got the
    // values as they were at the call and not a link to the script's variable.
    const QString result = RunOn(info.Get(), QStringLiteral(
        "function Run(iInfo: IPlaylistContentInfo): string;\n"
        "var v, w: TPlaylistVersionInfo;\n"
        "begin\n"
        "  v.Version := '7'; v.EditUser := 'anna'; v.EditComputer := 'studio'; v.EditTime := 45000.5;\n"
        "  iInfo.SetBaseVersionInfo(v);\n"
        "  v.Version := 'changed after the call';\n"
        "  w := iInfo.GetBaseVersionInfo;\n"
        "  Result := w.Version + ',' + w.EditUser + ',' + w.EditComputer + ',' + FloatToStr(w.EditTime);\n"
        "end;\n"));
    EXPECT_EQ(result.toStdString(), "7,anna,studio,45000.5");
    // Read again from C++, because two conversions with the same mistake in opposite directions
    // would cancel out in the script's own round trip.
    const TPlaylistVersionInfo stored = info->GetBaseVersionInfo();
    EXPECT_EQ(stored.Version, QStringLiteral("7"));
    EXPECT_EQ(stored.EditUser, QStringLiteral("anna"));
    EXPECT_DOUBLE_EQ(stored.EditTime.Value(), 45000.5);
}

// An array given to the program is an open array: a bracketed list and an
// array variable both pass; GUIDs cross as their text.
TEST_F(ScriptRecordThunksTest, ArraysAndGuidsCross)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(dir.filePath(QStringLiteral("config")));
    // The key exists under B alone. The list ['A', 'B'] therefore finds it, while the array
    // variable holding just 'A' falls back to 'none', which proves that the elements and the
    // length both arrive.
    config->WriteString(QStringLiteral("custom"), QStringLiteral("B"), QStringLiteral("Key"), QStringLiteral("from B"));
    fInstance.SetConfig(config.Get());
    EXPECT_EQ(RunOn(config.Get(), QStringLiteral(
                  "function Run(iConfig: IConfiguration): string;\n"
                  "var s: TStringArray;\n"
                  "begin\n"
                  "  Result := iConfig.ReadStringEx('custom', ['A', 'B'], 'Key', 'none');\n"
                  "  SetLength(s, 1); s[0] := 'A';\n"
                  "  Result := Result + ',' + iConfig.ReadStringEx('custom', s, 'Key', 'none');\n"
                  "end;\n"))
                  .toStdString(),
              "from B,none");
    // fInstance outlives the local config reference, so the config is detached before this test
    // goes on with playlists.
    fInstance.SetConfig(nullptr);

    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance, true);
    // The script compares a GUID returned by a method with a GUID constant, so both must arrive in
    // the same written form.
    EXPECT_EQ(RunOn(playlist.Get(), QStringLiteral(
                  "function Run(iList: IPlaylist): string;\n"
                  "begin Result := BoolToStr(iList.GetItemGUID = IID_IPlaylistItem, True); end;\n"))
                  .toStdString(),
              "True");

    // Refusals and program errors are exceptions a script catches by class.
    playlist->Add(MakeInstanceObject<TFakePlaylistItem>(&fInstance).Get());
    // The list has one item by now, so index 5 does not exist. The first failure is compared by
    // its message, the second by the class name the script sees, which is Exception for an error
    // raised in the program.
    EXPECT_EQ(RunOn(playlist.Get(), QStringLiteral(
                  "function Run(iList: IPlaylist): string;\n"
                  "begin\n"
                  "  try Factory.CreateObject('not a guid', 0); Result := 'created';\n"
                  "  except on E: Exception do Result := E.Message; end;\n"
                  "  try iList.GetItem(5); except on E: Exception do Result := Result + '|' + E.ClassName; end;\n"
                  "end;\n"))
                  .toStdString(),
              "Invalid GUID: not a guid|Exception");
}

// var and out parameters: the program gets the script variable's value (an
// out variable is reset at the call) and the variable gets what the program
// wrote; a call that fails writes nothing back.
TEST_F(ScriptRecordThunksTest, VarAndOutParametersComeBackToTheScriptsVariables)
{
    const TRef<TProbeMixer> mixer = MakeInstanceObject<TProbeMixer>(&fInstance);
    // The first call turns 7 and 8 into 200 and 5. The second fails, and the variables then hold 0
    // and 0: not 7 and 8, because out variables are reset at the call, and not 900 and 1, because
    // nothing is copied back after a failure.
    EXPECT_EQ(RunOn(mixer.Get(), QStringLiteral(
                  "function Run(iMixer: IMixer): string;\n"
                  "var l, r: integer;\n"
                  "begin\n"
                  "  l := 7; r := 8;\n"
                  "  iMixer.GetVolume(2, 5, l, r);\n"
                  "  Result := Format('%d %d', [l, r]);\n"
                  "  l := 7; r := 8;\n"
                  "  try iMixer.GetVolume(9, 1, l, r); except on E: Exception do Result := Result + ' | ' + E.Message; end;\n"
                  "  Result := Result + Format(' | %d %d', [l, r]);\n"
                  "end;\n"))
                  .toStdString(),
              "200 5 | No such destination | 0 0");
    // The mixer saw zeros both times, although the script had set 7 and 8 before each call.
    EXPECT_EQ(mixer->Handed, (QStringList{"0 0", "0 0"}));

    const TRef<TCountingPeaks> peaks = MakeInstanceObject<TCountingPeaks>(&fInstance);
    // The array goes in with length 3 and comes back as 1.5, 2 and 2.5, replacing the -1. The
    // failing call fills the program's buffer with 9, yet a[0] is still 1.5 afterwards. An empty
    // array is passed as it is, gives False and stays empty.
    EXPECT_EQ(RunOn(peaks.Get(), QStringLiteral(
                  "function Run(iPeaks: IPeakAnalyzer): string;\n"
                  "var a: TSingleArray; i: integer; exact: boolean;\n"
                  "begin\n"
                  "  SetLength(a, 3); a[0] := -1;\n"
                  "  exact := iPeaks.GetData(1.5, 2, a);\n"
                  "  Result := BoolToStr(exact, True);\n"
                  "  for i := 0 to Length(a) - 1 do Result := Result + ' ' + FloatToStr(a[i]);\n"
                  "  try iPeaks.GetData(9, 0, a); except on E: Exception do Result := Result + ' | ' + E.Message; end;\n"
                  "  Result := Result + ' ' + FloatToStr(a[0]);\n"
                  "  SetLength(a, 0);\n"
                  "  Result := Result + ' | ' + BoolToStr(iPeaks.GetData(0, 1, a), True) + ' ' + IntToStr(Length(a));\n"
                  "end;\n"))
                  .toStdString(),
              "True 1.5 2 2.5 | Invalid resolution 1.5 | False 0");
}

// The library database's interfaces are a unit of every script.
TEST_F(ScriptRecordThunksTest, DatabaseInterfacesReachScripts)
{
    const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
    const TRef<TStringsAdapter> stations = MakeRef<TStringsAdapter>();
    stations->Add(QStringLiteral("North"));
    stations->Add(QStringLiteral("South"));
    permissions->SetStations(stations.Get());
    // The cast chooses the base through which the IInterface pointer is reached. The script
    // deletes index 0, North, from the list and hands the list back, so index 0 is then South.
    EXPECT_EQ(RunOn(static_cast<IDBPermissions*>(permissions.Get()), QStringLiteral(
                  "function Run(iPermissions: IDBPermissions): string;\n"
                  "var l: IStrings;\n"
                  "begin l := iPermissions.GetStations; l.Delete(0); iPermissions.SetStations(l);\n"
                  "  Result := iPermissions.GetStations.GetItem(0); end;\n"))
                  .toStdString(),
              "South");
    // The shorter list is seen from C++ as well, not just through the script's view of it.
    EXPECT_EQ(permissions->GetStations()->GetCount(), 1);
}

// Values inside records are checked like arguments: enumerations by
// their range, the record by its shape.
TEST(ScriptRecordConversionTest, FieldsAreCheckedLikeArguments)
{
    // Builds a log entry by position with just the level open, so an entry that is refused for its
    // level is correct in the other fields.
    const auto entry = [](qint64 iLevel) {
        return ScriptThunks::RecordResult({TPSValue::Int(4), TPSValue::Real(45000), TPSValue::Int(iLevel),
                                           TPSValue::Str(QStringLiteral("text")), TPSValue()});
    };
    const TSystemLogEntry ok = ScriptThunks::FromScript<TSystemLogEntry>(entry(lcWarning), 1);
    EXPECT_EQ(ok.SeqNo, 4);
    EXPECT_EQ(ok.LogLevel, lcWarning);
    EXPECT_EQ(ok.LogMessage, QStringLiteral("text"));
    // The last value was an empty TPSValue, which becomes an unset reference and not an error.
    EXPECT_FALSE(ok.Data);
    // Three ways to be wrong: the right shape with a level outside the enumeration, a record with
    // one field instead of five, and a value that is no record.
    const struct
    {
        TPSValue Value;
        const char* Message;
    } refused[] = {
        {entry(99), "Value out of range: 99"},
        {ScriptThunks::RecordResult({TPSValue::Int(4)}), "Type mismatch"},
        {TPSValue::Str(QStringLiteral("no record")), "Type mismatch"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Message);
        try {
            ScriptThunks::FromScript<TSystemLogEntry>(c.Value, 1);
            // Without this line a value that is wrongly accepted would leave the loop body without
            // a single check and the test would pass.
            ADD_FAILURE() << "accepted";
        } catch (const EScriptError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Message);
        }
    }
}

// Every record description has the fields of the script record it names,
// in the same order.
class TRecordProbe : public TKestrovaScript
{
public:
    using TKestrovaScript::TKestrovaScript;
    // Field names by record name, filled while compiling and read after it.
    std::map<QString, QStringList> Fields;

protected:
    void OnCompileHook(TScriptCompiler& iCompiler) override
    {
        // The base class goes first, so that whatever types it adds to the compiler can be found
        // below.
        TKestrovaScript::OnCompileHook(iCompiler);
        for (const TScriptRecordDescription& record : ScriptRecordDescriptions())
            if (const TPSType* type = iCompiler.FindType(record.Name); type && type->Kind == TPSTypeKind::Record)
                Fields[record.Name] = QStringList(type->FieldNames.begin(), type->FieldNames.end());
    }
};

TEST_F(ScriptRecordThunksTest, DescriptionsMatchTheScriptRecords)
{
    TRecordProbe probe(&fInstance, nullptr);
    // An empty program is enough, as the hook runs during compilation and the script is never
    // executed.
    probe.SetText(QStringLiteral("begin end."));
    probe.Compile();
    for (const TScriptRecordDescription& record : ScriptRecordDescriptions()) {
        SCOPED_TRACE(record.Name.toStdString());
        // Has to stop the test: the index operator in the next check would otherwise add an empty
        // list for the missing name and report a misleading difference.
        ASSERT_TRUE(probe.Fields.count(record.Name)) << "no script record of that name";
        // List equality includes the order. That matters because record values are built by
        // position, as in the conversion test above.
        EXPECT_EQ(probe.Fields[record.Name], record.Fields);
    }
}

}  // namespace
