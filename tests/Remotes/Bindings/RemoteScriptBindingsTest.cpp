/*
 * Compiles and runs short Pascal scripts against remote objects and checks both what the script
 * returns and what the objects hold afterwards. A test reaches an object in one of two ways: the
 * script looks it up by index through the instance's remote controller, or the test passes it in
 * as an interface argument. RunWith ties the steps together by building a host with one extra
 * plug-in, compiling the text, calling Run and turning the result or the exception into one
 * string. The controller has to be set on the instance before a lookup runs, which the fixture
 * does. An in-memory peer and a temporary file stand in for the REST service and the port device.
 */
#include "Remotes/Bindings/CoreRemoteScriptPlugin.h"
#include "Remotes/Bindings/RemoteScriptBindings.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Devices/IOPort.h"
#include "Remotes/Devices/IOWarriorRemote.h"
#include "Remotes/Devices/JoystickRemote.h"
#include "Remotes/Devices/K8055Remote.h"
#include "Remotes/REST/RESTClient.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTScriptPlugins.h"
#include "Remotes/RemoteTestSupport.h"
#include "scripting/KestrovaScript.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// A script host with one more plug-in than the instance's factory gives.
class TPluginScript : public TKestrovaScript
{
public:
    // The plug-in is told of its host first and then joins the host's list. Both happen in the
    // constructor, so the plug-in is in place before RunWith compiles a text that uses its
    // functions.
    TPluginScript(IInstanceData* iInstance, const TRef<IScriptPlugin>& iPlugin)
        : TKestrovaScript(iInstance, nullptr)
    {
        iPlugin->OnCreate(this);
        fScriptPlugins.push_back(iPlugin);
    }
};

// Runs the script's function Run with the arguments: what it returns, or
// "error: " and the message.
std::string RunWith(IInstanceData* iInstance, const TRef<IScriptPlugin>& iPlugin, const QString& iText,
                    const QVariantList& iArguments = {0})
{
    // A new host is built for each run, so no compiled code or script variable carries over from
    // one call to the next. The default argument list holds a single 0, which fits the unused "i:
    // integer" parameter of the scripts that need no input.
    TPluginScript script(iInstance, iPlugin);
    script.SetText(iText);
    try {
        script.Compile();
        // The result passes through QVariant's text form, so a test compares strings whatever the
        // script computes. Compile errors and run-time errors end in the same handler, since both
        // calls stand inside the try block.
        return script.FindProcedure(QStringLiteral("Run"))(iArguments).toString().toStdString();
    } catch (const Exception& e) {
        return "error: " + e.Message().toStdString();
    }
}

// Wraps an interface pointer for an argument list. The variant holds exactly a TRef<IInterface>,
// whichever interface the caller cast to, and its counted reference keeps the object alive while
// the arguments exist.
QVariant Interface(IInterface* iValue)
{
    return QVariant::fromValue(TRef<IInterface>(iValue));
}

class RemoteScriptBindingsTest : public TRemoteTest
{
protected:
    // The member fController is initialised before this body runs, so the instance receives a
    // finished controller.
    RemoteScriptBindingsTest()
    {
        RegisterRemoteScriptBindings();
        fInstance.SetRemoteController(fController.Get());
    }
    // The instance was given a plain pointer. It is cleared here because the destructor body runs
    // before the member fController gives up its reference.
    ~RemoteScriptBindingsTest() override { fInstance.SetRemoteController(nullptr); }

    // Builds a new plug-in per call, so two runs in one test do not share one that already belongs
    // to an earlier host.
    TRef<IScriptPlugin> CorePlugin() { return MakeInstanceObject<TCoreRemoteScriptPlugin>(&fInstance); }
    TRef<IScriptPlugin> RESTPlugin() { return MakeInstanceObject<TRESTScriptPlugin>(&fInstance); }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

TEST_F(RemoteScriptBindingsTest, AScriptFindsTheHardwareRemotesByTheirPlaceAndSeesTheirErrors)
{
    // The K8055 remote is added between the two IO-Warriors, so the controller's order is first,
    // K8055, second. IOWarriorRemote(1) must skip the K8055 and yield the object at controller
    // position 2, which shows that the index counts within one kind.
    const TRef<TIOWarriorRemote> first = MakeInstanceObject<TIOWarriorRemote>(&fInstance);
    const TRef<TIOWarriorRemote> second = MakeInstanceObject<TIOWarriorRemote>(&fInstance);
    first->SetPath(QStringLiteral("/dev/first"));
    second->SetPath(QStringLiteral("/dev/second"));
    fController->Add(first.Get());
    fController->Add(MakeInstanceObject<TK8055Remote>(&fInstance).Get());
    fController->Add(second.Get());

    // The script changes the vendor ID and then reads it back through the same reference. The two
    // trailing numbers, 256 and 90, show that the constants are known to the script compiler.
    EXPECT_EQ(RunWith(&fInstance, CorePlugin(),
                      QStringLiteral("function Run(i: integer): string;\n"
                                     "var r: IIOWarriorRemote;\n"
                                     "begin r := IOWarriorRemote(1); r.SetVendorID(1984);\n"
                                     "  Result := Format('%s %d %d %d', [r.GetPath, r.GetVendorID,\n"
                                     "    MAX_JOYSTICK_BUTTON, IOWARRIOR_MAX_IOPIN_COUNT]); end;\n")),
              "/dev/second 1984 256 90");
    // Read from the C++ side, the new ID proves that the script worked on the controller's own
    // object and not on a copy.
    EXPECT_EQ(second->GetVendorID(), 1984);

    // Call is the statement put into the script text, and Error is a part of the message it must
    // raise.
    struct TCase
    {
        const char* Call;
        const char* Error;
    };
    // Both indexes are one past the end of their kind: there is one K8055 remote, so 1 fails, and
    // there are two IO-Warriors, so 2 fails, although the controller holds three remotes in all.
    for (const TCase& c : {TCase{"K8055Remote(1).ClearAllDigital", "Unable to locate remote: No such item"},
                           TCase{"IOWarriorRemote(2).GetPin(1)", "Unable to locate remote: No such item"},
                           // Nothing is allowed on this instance.
                           TCase{"IOPort($378).Read", "not among the allowed ports"}}) {
        // If the statement raised nothing, the script would go on and return 'ran', which the two
        // checks below would both report.
        const std::string result =
            RunWith(&fInstance, CorePlugin(),
                    QStringLiteral("function Run(i: integer): string;\nbegin %1; Result := 'ran'; end;\n")
                        .arg(QLatin1String(c.Call)));
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix and not for the word somewhere in the text.
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.Call << ": " << result;
        EXPECT_NE(result.find(c.Error), std::string::npos) << c.Call << ": " << result;
    }
    // The IO-Warrior's configuration record is not offered: the method keeps its place only.
    EXPECT_EQ(RunWith(&fInstance, CorePlugin(),
                      QStringLiteral("function Run(i: integer): string;\n"
                                     "begin IOWarriorRemote(0).GetConfigData; Result := 'ran'; end;\n"))
                  .rfind("error: ", 0),
              0u);
}

// The records index by button from 0 and by K8055 input from 1, then by
// pressed/on (True) or released/off (False); what a script sets is what the
// remote stores under its keys.
TEST_F(RemoteScriptBindingsTest, AScriptReadsAndWritesTheJoystickAndK8055Commands)
{
    // The remote is not added to the controller, because the script receives it as an argument and
    // needs no lookup.
    const TRef<TK8055Remote> k8055 = MakeInstanceObject<TK8055Remote>(&fInstance);
    TK8055RemoteConfigData inputs;
    // The second index is 1 for on and 0 for off, so this entry is Commands[1, True] in the script
    // and the next one is Commands[5, False].
    inputs.Commands[1][1] = QStringLiteral("CART 1");
    inputs.Commands[5][0] = QStringLiteral("CART 5 OFF");
    k8055->SetConfigData(inputs);
    // Result is put together before the record is changed. Commands[1, False] was not set, so it
    // adds nothing between two bars: "CART 1" + "|" + "" + "|" + "CART 5 OFF". The changes reach
    // the remote only through the final SetConfigData, which takes the whole record.
    EXPECT_EQ(RunWith(&fInstance, CorePlugin(),
                      QStringLiteral("function Run(r: IK8055Remote): string;\n"
                                     "var d: TK8055RemoteConfigData;\n"
                                     "begin d := r.GetConfigData;\n"
                                     "  Result := d.Commands[1, True] + '|' + d.Commands[1, False] + '|' + d.Commands[5, False];\n"
                                     "  d.Commands[2, True] := 'PLAYER 1 START'; d.Commands[1, True] := '';\n"
                                     "  r.SetConfigData(d); end;\n"),
                      {Interface(static_cast<IK8055Remote*>(k8055.Get()))}),
              "CART 1||CART 5 OFF");
    // One entry is added, one is emptied and one is left alone. The untouched input 5 must survive
    // the trip into the script's record and back.
    const TK8055RemoteConfigData stored = k8055->GetConfigData();
    EXPECT_EQ(stored.Commands[2][1], QStringLiteral("PLAYER 1 START"));
    EXPECT_TRUE(stored.Commands[1][1].isEmpty());
    EXPECT_EQ(stored.Commands[5][0], QStringLiteral("CART 5 OFF"));
    // The stored keys are made of the input number and the state: Commands[2][1] is found under
    // "Port2on" and Commands[5][0] under "Port5off".
    const TRef<IConfigValues> keys = stored.GetConfig();
    EXPECT_EQ(keys->ReadString(QStringLiteral("Port2on"), {}), QStringLiteral("PLAYER 1 START"));
    EXPECT_EQ(keys->ReadString(QStringLiteral("Port5off"), {}), QStringLiteral("CART 5 OFF"));

    const TRef<TJoystickRemote> joystick = MakeInstanceObject<TJoystickRemote>(&fInstance);
    TJoystickRemoteConfigData buttons;
    // The first and the last button are used to check both ends of the range, which runs from 0 to
    // cMaxJoystickButton - 1.
    buttons.Commands[0][1] = QStringLiteral("first down");
    buttons.Commands[cMaxJoystickButton - 1][0] = QStringLiteral("last up");
    joystick->SetConfigData(buttons);
    // With MAX_JOYSTICK_BUTTON at 256 the script reads index 255 as the last one, and Length
    // reports the first dimension, 256, not the number of texts.
    EXPECT_EQ(RunWith(&fInstance, CorePlugin(),
                      QStringLiteral("function Run(r: IJoystickRemote): string;\n"
                                     "var d: TJoystickRemoteConfigData;\n"
                                     "begin d := r.GetConfigData;\n"
                                     "  Result := Format('%s|%s|%d', [d.Commands[0, True], d.Commands[MAX_JOYSTICK_BUTTON - 1, False],\n"
                                     "    Length(d.Commands)]);\n"
                                     "  d.Commands[7, False] := 'eighth up'; r.SetConfigData(d); end;\n"),
                      {Interface(static_cast<IJoystickRemote*>(joystick.Get()))}),
              "first down|last up|256");
    // Entry [7][0] comes from the script. The two end entries must still be there, since the
    // script wrote back the full array.
    const TJoystickRemoteConfigData changed = joystick->GetConfigData();
    EXPECT_EQ(changed.Commands[7][0], QStringLiteral("eighth up"));
    EXPECT_EQ(changed.Commands[0][1], QStringLiteral("first down"));
    EXPECT_EQ(changed.Commands[cMaxJoystickButton - 1][0], QStringLiteral("last up"));
}

TEST_F(RemoteScriptBindingsTest, AnIOPortPassedToAScriptCombinesItsByteWithTheValue)
{
    // An ordinary file takes the place of the port device, so the test needs no hardware, and the
    // folder is removed when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString device = folder.filePath(QStringLiteral("port"));
    {
        // The inner block closes the file, and so flushes it, before the port object is created on
        // the same path.
        QFile file(device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The port number serves as the offset in the file: 0x378 is 888, which lies within the
        // 1024 bytes written. The byte there starts as 240.
        QByteArray bytes(0x400, '\0');
        bytes[0x378] = char(240);
        file.write(bytes);
    }
    // The allowed ranges consist of just the port that is opened.
    const TRef<TIOPort> port = MakeRef<TIOPort>(0x378, ParseIOPortRanges(QStringLiteral("0x378")), device);
    // Starting from 240, WriteOR(1) gives 240 or 1 = 241, and WriteXOR($FF) then gives 241 xor 255
    // = 14. Both methods therefore have to read the current byte before they write.
    EXPECT_EQ(RunWith(&fInstance, CorePlugin(),
                      QStringLiteral("function Run(p: IIOPort): string;\n"
                                     "begin p.WriteOR(1); Result := IntToStr(p.Read); p.WriteXOR($FF);\n"
                                     "  Result := Result + ' ' + IntToStr(p.Read); end;\n"),
                      {Interface(static_cast<IIOPort*>(port.Get()))}),
              "241 14");
}

// Records what a script hands to the REST remote and the REST client.
class TRecordingRESTPeer : public TRefCounted, public IRESTRemote, public IRESTClient
{
public:
    // Holds one text per recorded call, in the order of the calls. The auth database accessors and
    // the plain Get, Delete, Post, Put and PutJSON add nothing to it.
    QStringList Calls;

    void ExecuteRESTCommand(const QString& iCommand) override { Calls << "command " + iCommand; }
    void WSBroadcastText(const QString& iDocument, const QString& iData) override
    {
        Calls << "broadcast " + iDocument + " " + iData;
    }
    void WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData) override
    {
        Calls << QStringLiteral("except %1 %2 %3").arg(iDocument).arg(iConnection).arg(iData);
    }
    void WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData) override
    {
        Calls << QStringLiteral("send %1 %2 %3").arg(iDocument).arg(iConnection).arg(iData);
    }
    void WSCloseConnection(const QString& iDocument, quint32 iConnection) override
    {
        Calls << QStringLiteral("close %1 %2").arg(iDocument).arg(iConnection);
    }
    QString GetAuthDatabase() const override { return fAuthDatabase; }
    void SetAuthDatabase(const QString& iValue) override { fAuthDatabase = iValue; }
    void WSBroadcastJSON(const QString& iDocument, const IPersistentStorage& iData) override
    {
        // The data is turned into text during the call, so the journal does not depend on the
        // storage living on.
        Calls << "broadcast json " + iDocument + " " + iData.AsJSon(false, false);
    }
    void WSBroadcastExceptJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData) override
    {
        Calls << QStringLiteral("except json %1 %2 %3").arg(iDocument).arg(iConnection).arg(iData.AsJSon(false, false));
    }
    void WSSendJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData) override
    {
        Calls << QStringLiteral("send json %1 %2 %3").arg(iDocument).arg(iConnection).arg(iData.AsJSon(false, false));
    }

    TRef<IPersistentStorage> Get(const QString&, const IStrings*) override { return Reply(); }
    TRef<IPersistentStorage> Delete(const QString&, const IStrings*) override { return Reply(); }
    TRef<IPersistentStorage> Post(const QString&, const IStrings*) override { return Reply(); }
    // Expects an upload that is not null, because it is dereferenced at once for the journal.
    TRef<IPersistentStorage> PostJSON(const QString& iDocument, const IPersistentStorage* iUpload) override
    {
        Calls << "post " + iDocument + " " + iUpload->AsJSon(false, false);
        return Reply();
    }
    TRef<IPersistentStorage> Put(const QString&, const IStrings*) override { return Reply(); }
    TRef<IPersistentStorage> PutJSON(const QString&, const IPersistentStorage*) override { return Reply(); }

private:
    // The fixed answer is a string value, so its JSON form carries quotation marks: the tests see
    // "\"done\"" and not the bare word.
    static TRef<IPersistentStorage> Reply() { return TRef<IPersistentStorage>(CreatePersistentString("done").Get()); }
    QString fAuthDatabase;
};

TEST_F(RemoteScriptBindingsTest, AScriptAnswersOnTheRESTRemotesWebSocketsAndPostsJSONThroughAClient)
{
    // One object plays both the remote and the client, so calls to either land in a single list
    // and their relative order can be compared.
    const TRef<TRecordingRESTPeer> peer = MakeRef<TRecordingRESTPeer>();
    // Both interfaces are passed as separate arguments, each cast from the same peer. The upload
    // is parsed inside the script, and the client's reply travels back through AsJSon as the
    // result.
    EXPECT_EQ(RunWith(&fInstance, RESTPlugin(),
                      QStringLiteral("function Run(r: IRESTRemote; c: IRESTClient): string;\n"
                                     "begin r.WSBroadcastText('/ws', 'hello'); r.WSSendText('/ws', 7, 'you');\n"
                                     "  r.WSBroadcastExceptText('/ws', 7, 'others'); r.WSCloseConnection('/ws', 7);\n"
                                     "  Result := c.PostJSON('/items', JSONToPersistentStorage('{\"a\":\"b\"}')).AsJSon(False, False);\n"
                                     "end;\n"),
                      {Interface(static_cast<IRESTRemote*>(peer.Get())), Interface(static_cast<IRESTClient*>(peer.Get()))}),
              "\"done\"");
    EXPECT_EQ(peer->Calls, (QStringList{"broadcast /ws hello", "send /ws 7 you", "except /ws 7 others", "close /ws 7",
                                        R"(post /items {"a":"b"})"}));

    // No REST remote is configured; a nil upload is refused before the client.
    const std::string missing = RunWith(&fInstance, RESTPlugin(),
                                        QStringLiteral("function Run(i: integer): string;\n"
                                                       "begin RESTRemote(0).WSBroadcastText('/ws', 'x'); end;\n"));
    // The controller is empty in this test, so even index 0 finds no REST remote.
    EXPECT_NE(missing.find("Unable to locate remote: No such item"), std::string::npos) << missing;
    const std::string nilUpload =
        RunWith(&fInstance, RESTPlugin(),
                QStringLiteral("function Run(c: IRESTClient): string;\n"
                               "begin Result := c.PostJSON('/items', nil).AsJSon(False, False); end;\n"),
                {Interface(static_cast<IRESTClient*>(peer.Get()))});
    EXPECT_NE(nilUpload.find("is nil"), std::string::npos) << nilUpload;
    // The five entries are those of the first script: three texts sent, one close and one post.
    // The refused upload must not have added a sixth.
    EXPECT_EQ(peer->Calls.size(), 5);
}

} // namespace
