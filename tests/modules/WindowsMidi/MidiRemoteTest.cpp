/*
 * Drives the MIDI module, its remotes, scripts and configuration form over a fake device layer
 * with the inputs Pad A and Pad B and the output Synth. A test injects a message through the
 * handler the module has set in the layer; it passes to the remotes that use the device, and
 * matching commands end up as MSG_EXECUTE at the recorder. The layer's list of calls shows when
 * devices are opened, closed and sent to. Delivery is asynchronous, so tests poll for results, and
 * where nothing more may come they wait a little longer.
 */
#include "modules/WindowsMidi/MidiRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/FileTools.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/ModuleList.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/WindowsMidi/Bindings/MidiNotificationScriptPlugin.h"
#include "modules/WindowsMidi/Bindings/MidiScriptPlugin.h"
#include "modules/WindowsMidi/MidiRemoteConfigForm.h"
#include "modules/WindowsMidi/MidiScriptFunctions.h"
#include "modules/WindowsMidi/WindowsMidiModule.h"
#include "modules/WindowsMidi/FakeMidiLayer.h"
#include "scripting/KestrovaScript.h"
#include "scripting/NotificationScript.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {

class MidiRemoteTest : public TRemoteTest
{
protected:
    MidiRemoteTest()
    {
        RegisterActionEnumerationTables();
        // The layer is owned by the module, but its state is shared with the fixture, so the tests
        // can still reach the handler and the calls. The module is initialized and in the
        // instance's module list before a test makes a remote.
        fModule = MakeInstanceObject<TWindowsMidiModule>(&fInstance, std::make_unique<TFakeMidiLayer>(fLayer, QStringList{QStringLiteral("Pad A"), QStringLiteral("Pad B")}, QStringList{QStringLiteral("Synth")}));
        fModule->Initialize();
        fModules->Add(fModule.Get());
        fInstance.SetModules(fModules.Get());
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        // The recorder listens to the controller, which is where the executed commands are seen.
        fController->AddObserver(fRecorder->Handle());
    }
    ~MidiRemoteTest() override
    {
        // The module is finalized first, then the instance's pointers to the controller and the
        // module list are cleared, before the members they point to are released.
        fModule->Finalize();
        fInstance.SetRemoteController(nullptr);
        fInstance.SetModules(nullptr);
    }

    // Returns a remote that is configured and active. Without a Device line in the configuration
    // it uses device 0.
    TRef<TMidiRemote> MakeRemote(const QStringList& iConfig)
    {
        TRef<TMidiRemote> remote = Make<TMidiRemote>();
        remote->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        remote->SetActive(true);
        return remote;
    }

    void Inject(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2)
    {
        TMidiInputEvent event;
        event.Status = iStatus;
        event.Data1 = iData1;
        event.Data2 = iData2;
        // The handler is called with the layer's lock held, so it cannot be replaced during the
        // call. The lock is not recursive: a handler that called back into the layer on this
        // thread would deadlock.
        const std::lock_guard lock(fLayer->Lock);
        if (fLayer->Handler)
            fLayer->Handler(iDevice, event);
    }

    QStringList Executed() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    QStringList LayerCalls() const
    {
        const std::lock_guard lock(fLayer->Lock);
        return fLayer->Calls;
    }

    std::shared_ptr<TFakeMidiLayer::TState> fLayer = std::make_shared<TFakeMidiLayer::TState>();
    TRef<TModuleList> fModules = MakeRef<TModuleList>();
    TRef<TWindowsMidiModule> fModule;
    TRef<TRemoteController> fController;
};

const QStringList cVolumeCommand = {"Command0_Status=176", "Command0_Data1=7", "Command0_Data2=0",
                                    "Command0_Data2Condition=Greater", "Command0_Command=MIXER VOLUME $DATA2"};

// Waits until the executed commands are iCount (10 s at most).
bool WaitForExecuted(const TPostRecorder& iRecorder, qsizetype iCount)
{
    for (int i = 0; i < 1000; ++i) {
        if (iRecorder.MessagesOf(MSG_EXECUTE).size() >= iCount)
            return true;
        QThread::msleep(10);
    }
    return false;
}

TEST_F(MidiRemoteTest, AControllerMessageRunsItsCommandWithTheValueInPlaceOfDATA2)
{
    const TRef<TMidiRemote> remote = MakeRemote(cVolumeCommand);
    Inject(0, 176, 7, 0);
    Inject(0, 176, 7, 64);
    ASSERT_TRUE(WaitForExecuted(*fRecorder, 1));
    // The wait above ends with the first command. The pause gives a wrong second one, from the
    // value 0, time to show up: 0 is not greater than 0, so only 64 runs the command.
    QThread::msleep(50);
    EXPECT_EQ(Executed(), QStringList{QStringLiteral("MIXER VOLUME 64")});
}

TEST_F(MidiRemoteTest, MatchingTakesTheChannelTheConditionAndTheListOrder)
{
    const TRef<TMidiRemote> remote =
        MakeRemote({"Command0_Status=144", "Command0_Data1=60", "Command0_Data2Condition=Any", "Command0_Command=FIRST",
                    "Command1_Status=144", "Command1_Data1=60", "Command1_Data2=100",
                    "Command1_Data2Condition=LessOrEqual", "Command1_Command=SECOND", "Command2_Status=144",
                    "Command2_Data1=60", "Command2_Data2Condition=Any", "Command2_Enabled=off",
                    "Command2_Command=DISABLED"});
    // Status 145 is the same note message on another channel, and the whole status byte has to be
    // equal, so nothing runs. The value 127 matches FIRST but is above SECOND's limit of 100. The
    // value 100 matches both, which run in the order of the list. The disabled command would match
    // twice and never runs.
    Inject(0, 145, 60, 10); // channel 2
    Inject(0, 144, 60, 127);
    Inject(0, 144, 60, 100);
    ASSERT_TRUE(WaitForExecuted(*fRecorder, 3));
    QThread::msleep(50);
    EXPECT_EQ(Executed(), (QStringList{"FIRST", "FIRST", "SECOND"}));
}

TEST_F(MidiRemoteTest, TheConditionsCompareTheSecondDataByte)
{
    struct TCase
    {
        TDataCondition Condition;
        quint8 Value;
        bool Expected;
    };
    // The command's value is 5, and the rows test it and its neighbours. The row for dcAny uses
    // 200, which is no valid data byte, to show that the value is not looked at.
    const TCase cases[] = {{dcEquals, 5, true},        {dcEquals, 6, false},        {dcNotEquals, 6, true},
                           {dcLess, 4, true},          {dcLess, 5, false},          {dcLessOrEqual, 5, true},
                           {dcGreaterOrEqual, 5, true}, {dcGreaterOrEqual, 4, false}, {dcGreater, 6, true},
                           {dcGreater, 5, false},      {dcAny, 200, true}};
    const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(&fInstance);
    command->SetStatus(176);
    command->SetData1(1);
    command->SetData2(5);
    for (const TCase& c : cases) {
        command->SetData2Condition(c.Condition);
        EXPECT_EQ(command->Matches(176, 1, c.Value), c.Expected) << int(c.Condition) << " " << int(c.Value);
    }
    // The value 5 would do, but the first data byte is 2 instead of 1, so the condition does not
    // come into play.
    EXPECT_FALSE(command->Matches(176, 2, 5));
}

TEST_F(MidiRemoteTest, ARemoteHearsOnlyItsOwnDeviceAndSharesItWithOthers)
{
    const TRef<TMidiRemote> first = MakeRemote(cVolumeCommand);
    QStringList second = cVolumeCommand;
    second.append(QStringLiteral("Device=1"));
    // The copy gets a command text of its own, so the result tells which of the two remotes
    // reacted.
    second.replaceInStrings(QStringLiteral("MIXER VOLUME"), QStringLiteral("DEVICE1"));
    const TRef<TMidiRemote> other = MakeRemote(second);
    const TRef<TMidiRemote> sameDevice = MakeRemote({"Device=1"});
    // Two remotes share input 1. The module counts its users, opens the device for the first and
    // closes it after the last.
    EXPECT_EQ(fModule->InputUseCount(1), 2);

    Inject(1, 176, 7, 9);
    ASSERT_TRUE(WaitForExecuted(*fRecorder, 1));
    QThread::msleep(50);
    EXPECT_EQ(Executed(), QStringList{QStringLiteral("DEVICE1 9")});

    sameDevice->SetActive(false);
    EXPECT_EQ(fModule->InputUseCount(1), 1);
    other->SetActive(false);
    first->SetActive(false);
    // Input 1 appears once as opened and once as closed although two remotes used it. It closes
    // before input 0 because the remote on input 0 is stopped last.
    EXPECT_EQ(LayerCalls(), (QStringList{"open in 0", "open in 1", "close in 1", "close in 0"}));
}

TEST_F(MidiRemoteTest, TheOlderConfigurationIsReadAfterTheCommandSection)
{
    struct TCase
    {
        QString Message;
        int Status, Data1, Data2;
        TDataCondition Condition;
    };
    // The older form is three bytes in hex, where the top bits of the two data bytes encode the
    // condition. Neither set is dcEquals, only the second data byte's is dcLess, only the first
    // one's is dcGreater, both are dcAny. B0873F gives status 176, 87 without its top bit is 7,
    // and 3F is 63, so the command wants a value greater than 63.
    const TCase cases[] = {{"903C80", 144, 60, 0, dcLess},
                           {"B0873F", 176, 7, 63, dcGreater},
                           {"B08780", 176, 7, 0, dcAny},
                           {"903C40", 144, 60, 64, dcEquals}};
    for (const TCase& c : cases) {
        const TRef<TMidiRemote> remote = Make<TMidiRemote>();
        remote->SetConfig(MakeRef<TConfigStringList>(
                              QStringList{"Command0_Status=1", "Message0=" + c.Message, "Action0=PLAY", "Message2=000000"})
                              .Get());
        const TRef<IMidiCommandList> commands = remote->GetCommands();
        // Command0 comes first, then Message0 with Action0. Message2 is not read, because the
        // numbering breaks off at the missing Message1.
        ASSERT_EQ(commands->GetCount(), 2);
        const TRef<IMidiCommand> command = commands->GetItem(1);
        EXPECT_EQ(command->GetStatus(), c.Status) << c.Message.toStdString();
        EXPECT_EQ(command->GetData1(), c.Data1);
        EXPECT_EQ(command->GetData2(), c.Data2);
        EXPECT_EQ(command->GetData2Condition(), c.Condition);
        EXPECT_EQ(command->GetCommand(), QStringLiteral("PLAY"));
    }
    const TRef<TMidiRemote> remote = Make<TMidiRemote>();
    // Text that is not hex throws out of SetConfig instead of being skipped like a gap in the
    // numbering.
    EXPECT_THROW(remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"Message0=xyz"}).Get()), EConvertError);
}

TEST_F(MidiRemoteTest, TheConfigurationReadsBackAndAWrongDeviceIsReported)
{
    const TRef<TMidiRemote> remote = Make<TMidiRemote>();
    remote->SetConfig(MakeRef<TConfigStringList>(cVolumeCommand + QStringList{"Device=1"}).Get());
    const TRef<TMidiRemote> copy = Make<TMidiRemote>();
    copy->SetConfig(remote->GetConfig().Get());
    EXPECT_EQ(copy->GetDevice(), 1);
    ASSERT_EQ(copy->GetCommands()->GetCount(), 1);
    EXPECT_EQ(copy->GetCommands()->GetItem(0)->GetData2Condition(), dcGreater);
    EXPECT_EQ(copy->GetCommands()->GetItem(0)->GetCommand(), QStringLiteral("MIXER VOLUME $DATA2"));

    // The layer has two inputs, so device 7 does not exist. Setting it is accepted; the error
    // comes on activation, which does not throw but logs and leaves the remote inactive.
    copy->SetDevice(7);
    copy->SetActive(true);
    EXPECT_FALSE(copy->GetActive());
    EXPECT_TRUE(LogTexts().join(u'\n').contains(QStringLiteral("Invalid device")));
}

TEST_F(MidiRemoteTest, OutputsSendOnlyWhileOpen)
{
    // Three different errors: device 0 exists but is not open, device 1 does not exist, and a
    // release without an acquire breaks the use count.
    EXPECT_THROW(fModule->MidiOut(0, 144, 60, 100), EMessage);
    EXPECT_THROW(fModule->MidiOut(1, 144, 60, 100), EArgumentOutOfRangeException);
    EXPECT_THROW(fModule->ReleaseOutputDevice(0), EAssertionFailed);
    fModule->AcquireOutputDevice(0);
    fModule->MidiOut(0, 144, 60, 100);
    // An empty system exclusive message is refused even though the device is open.
    EXPECT_THROW(fModule->MidiOutSysEx(0, QByteArray()), EArgumentOutOfRangeException);
    fModule->MidiOutSysEx(0, QByteArray::fromHex("f07e7f0601f7"));
    fModule->ReleaseOutputDevice(0);
    // None of the refused calls reached the layer. The list holds only what was sent between
    // opening and closing.
    EXPECT_EQ(LayerCalls(), (QStringList{"open out 0", "short 0 144 60 100", "sysex 0 f07e7f0601f7", "close out 0"}));
    EXPECT_EQ(fModule->GetOutputDevices()->GetItem(0), QStringLiteral("Synth"));
    EXPECT_EQ(fModule->GetInputDevices()->GetCount(), 2);
}

TEST_F(MidiRemoteTest, ScriptsSendThroughTheModulesOutputFunctions)
{
    try {
        MidiOut(&fInstance, 0, 144, 60, 1);
        // Reached only if MidiOut did not throw, which has to fail the test as well as a wrong
        // text would.
        ADD_FAILURE();
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MIDI device not open"));
    }
    MidiOutOpen(&fInstance, 0);
    MidiOut(&fInstance, 0, 144, 60, 1);
    MidiOutClose(&fInstance, 0);
    EXPECT_EQ(midiOutGetNumDevs(&fInstance), 1u);
    MidiOutListDevices(&fInstance);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Device 0: Synth")));
}

// A background script as the program runs it: the MIDI bindings module's
// notification plug-in, the messages of an input a remote holds open.
TEST_F(MidiRemoteTest, ABackgroundScriptHearsEveryMessageOfAnInputInUse)
{
    EXPECT_TRUE(ModuleRegistrations(ClassOf<TWindowsMidiBindingsModule>())
                    .contains(QStringLiteral("class TMidiNotificationScriptPlugin")));
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("config")));
    // The background script needs the instance's configuration and a factory that knows the
    // notification plug-in, so both are set before a script is started.
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.filePath(QStringLiteral("config")));
    fInstance.SetConfig(config.Get());
    TFactory factory(&fInstance, TFactoryConstructors());
    factory.RegisterClass(INotificationScriptPlugin::InterfaceID(),
                          TInstanceObject::CreateAdapter(ClassOf<TMidiNotificationScriptPlugin>()), 0);
    fInstance.SetFactory(&factory);

    // Writes the text to a file and starts a script from it, since a background script is loaded
    // by its filename. A script that does not compile fails here, with the log in the message.
    const auto start = [&](const QString& iName, const char* iText) {
        const QString path = folder.filePath(iName);
        WriteFileBytes(path, QByteArray(iText));
        TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
        script->SetFilename(path);
        script->SetActive(true);
        EXPECT_TRUE(script->IsLoaded()) << LogTexts().join(u'\n').toStdString();
        return script;
    };
    // The sysex bytes come as one character each; the procedure shows them in hex.
    const TRef<TNotificationScript> listening = start(QStringLiteral("listening.kvs"), R"(
var gCount: integer;
procedure OnMidiMessage(Device: Integer; Status, Data1, Data2: Byte);
begin
  gCount := gCount + 1;
  SystemLog(Format('message %d: %d %d %d %d', [gCount, Device, Status, Data1, Data2]));
end;
procedure OnMidiSysex(Device: Integer; Data: string);
var i: integer; s: string;
begin
  gCount := gCount + 1;
  for i := 1 to Length(Data) do s := s + IntToHex(Ord(Data[i]), 2);
  SystemLog(Format('sysex %d: %d %s', [gCount, Device, s]));
end;
)");
    // Neither procedure: the messages pass it by.
    const TRef<TNotificationScript> other = start(QStringLiteral("other.kvs"), R"(
procedure OnOnAir; begin SystemLog('on air'); end;
)");

    // A remote holds input 1 open.
    const TRef<TMidiRemote> remote = MakeRemote({"Device=1"});
    Inject(1, 176, 7, 64);
    TMidiInputEvent sysex;
    // Inject only builds short messages, so the system exclusive one is filled in and handed to
    // the handler directly, under the same lock.
    sysex.SysEx = true;
    sysex.Status = 0xF0;
    sysex.SysExData = QByteArray::fromHex("f07e7f0601f7");
    {
        const std::lock_guard lock(fLayer->Lock);
        fLayer->Handler(1, sysex);
    }
    Inject(1, 144, 60, 0);
    // The counter is shared by both procedures, so the numbers prove the order across the two
    // kinds of message. The remote has no commands, yet each message is heard: the script depends
    // on the input being open, not on a match.
    const QStringList expected{"message 1: 1 176 7 64", "sysex 2: 1 F07E7F0601F7", "message 3: 1 144 60 0"};
    QDeadlineTimer deadline(30000);
    // The last message is awaited, and the earlier ones have to be in the log by then if the order
    // is kept.
    while (!deadline.hasExpired() && !LogTexts().contains(expected.last()))
        QThread::msleep(10);
    QStringList heard;
    for (const QString& text : LogTexts())
        if (text.startsWith(QStringLiteral("message ")) || text.startsWith(QStringLiteral("sysex ")))
            heard.append(text);
    EXPECT_EQ(heard, expected) << LogTexts().join(u'\n').toStdString();
    // Nothing went wrong in either script, and both are still loaded.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        EXPECT_NE(entry.Category, lcError) << entry.Message.toStdString();
    EXPECT_TRUE(listening->IsLoaded());
    EXPECT_TRUE(other->IsLoaded());

    // The scripts stop before the factory and the configuration are taken from the instance. The
    // factory is a local object, so the instance must not keep its pointer after the test.
    listening->SetActive(false);
    other->SetActive(false);
    fInstance.SetFactory(nullptr);
    fInstance.SetConfig(nullptr);
}

// A script host with the MIDI plug-in beside the instance's own.
class TMidiScript : public TKestrovaScript
{
public:
    explicit TMidiScript(IInstanceData* iInstance)
        : TKestrovaScript(iInstance, nullptr)
    {
        // The plug-in is told of its host first and then joins the list, so it is in place before
        // Compile is called.
        const TRef<IScriptPlugin> plugin = MakeInstanceObject<TMidiScriptPlugin>(iInstance);
        plugin->OnCreate(this);
        fScriptPlugins.push_back(plugin);
    }
};

// Puts iBody into a Run function, compiles and calls it. Errors from compiling and from running
// both come back as text with "error: " in front, so a test can check them like a result.
std::string RunMidiScript(IInstanceData* iInstance, const QString& iBody)
{
    TMidiScript script(iInstance);
    script.SetText(QStringLiteral("function Run(i: integer): string;\nbegin %1 end;\n").arg(iBody));
    try {
        script.Compile();
        return script.FindProcedure(QStringLiteral("Run"))({0}).toString().toStdString();
    } catch (const Exception& e) {
        return "error: " + e.Message().toStdString();
    }
}

TEST_F(MidiRemoteTest, AScriptSendsThroughTheMidiFunctionsAndGetsTheModulesErrors)
{
    EXPECT_EQ(RunMidiScript(&fInstance, QStringLiteral("MidiOutOpen(0); MidiOut(0, 144, 60, 100); MidiOutSysEx(0, 'AB');\n"
                                                       "MidiOutClose(0); MidiOutListDevices;\n"
                                                       "Result := IntToStr(midiOutGetNumDevs);")),
              "1");
    // The string 'AB' is sent as its character codes, 41 and 42 in hex.
    EXPECT_EQ(LayerCalls(), (QStringList{"open out 0", "short 0 144 60 100", "sysex 0 4142", "close out 0"}));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Device 0: Synth")));

    // The script above closed output 0 again, so sending to it fails, and device 5 does not exist.
    // Result := 'ran' must not be reached in either case.
    for (const char* call : {"MidiOut(0, 144, 60, 100)", "MidiOutOpen(5)"}) {
        const std::string result = RunMidiScript(&fInstance, QString::fromLatin1(call) + QStringLiteral("; Result := 'ran';"));
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << call << ": " << result;
    }
    EXPECT_NE(RunMidiScript(&fInstance, QStringLiteral("MidiOut(0, 144, 60, 100);")).find("MIDI device not open"),
              std::string::npos);
}

// Lets the form take the messages its queue handed on.
bool WaitForRows(QTreeWidget* iMonitor, int iCount)
{
    // Up to 500 rounds of 10 ms, so about 5 s. The events have to be processed here, because the
    // form takes its messages on this thread and a plain sleep would leave the rows out.
    for (int i = 0; i < 500 && iMonitor->topLevelItemCount() < iCount; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return iMonitor->topLevelItemCount() >= iCount;
}

TEST_F(MidiRemoteTest, TheFormOfARunningRemoteMonitorsItsDeviceAndLearnsCommands)
{
    const TRef<TMidiRemote> remote = MakeRemote(cVolumeCommand + QStringList{"Device=1"});
    TMidiRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("MIDI Configuration"));
    EXPECT_EQ(form.DeviceCombo()->currentText(), QStringLiteral("Pad B"));
    // A running remote already holds its device, so the form shows the monitor as ticked and locks
    // both the tick and the device choice. The use count stays at 1: the form does not take the
    // device a second time.
    EXPECT_TRUE(form.MonitorCheck()->isChecked());
    EXPECT_FALSE(form.MonitorCheck()->isEnabled());
    EXPECT_FALSE(form.DeviceCombo()->isEnabled());
    EXPECT_EQ(fModule->InputUseCount(1), 1);
    EXPECT_EQ(form.WorkingCommands()->GetCount(), 1);

    // Sent first, so a row from the wrong device would stand at index 0 and fail the checks of the
    // texts below.
    Inject(0, 144, 1, 1); // another device
    Inject(1, 144, 60, 100);
    ASSERT_TRUE(WaitForRows(form.Monitor(), 1));
    EXPECT_EQ(form.Monitor()->topLevelItem(0)->text(0), QStringLiteral("144 (90)"));
    EXPECT_EQ(form.Monitor()->topLevelItem(0)->text(2), QStringLiteral("100 (64)"));
    EXPECT_TRUE(form.AddCommandFromMessage(0, false));
    // Adding the same message again gives another command. Duplicates are allowed, so the one
    // loaded command becomes three.
    EXPECT_TRUE(form.AddCommandFromMessage(0, false));
    EXPECT_EQ(form.WorkingCommands()->GetCount(), 3);
    // Nothing reaches the remote before the form is saved.
    EXPECT_EQ(remote->GetCommands()->GetCount(), 1);
    form.Save(remote.Get());
    ASSERT_EQ(remote->GetCommands()->GetCount(), 3);
    EXPECT_EQ(remote->GetCommands()->GetItem(2)->GetStatus(), 144);
    // The learned command takes the message's value as well: status 144 and second data byte 100
    // as injected.
    EXPECT_EQ(remote->GetCommands()->GetItem(2)->GetData2(), 100);
}

TEST_F(MidiRemoteTest, TheMonitorOfAStoppedRemoteHoldsTheDeviceWhileTicked)
{
    const TRef<TMidiRemote> remote = Make<TMidiRemote>();
    remote->SetDevice(5);
    {
        TMidiRemoteConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(remote.Get());
        // Beyond the devices: the last one.
        EXPECT_EQ(form.DeviceCombo()->currentIndex(), 1);
        EXPECT_TRUE(form.MonitorCheck()->isEnabled());
        form.MonitorCheck()->setChecked(true);
        // The remote is stopped, so this one use is the form's own. The device choice is locked
        // meanwhile, so that the same device is let go that was taken.
        EXPECT_EQ(fModule->InputUseCount(1), 1);
        EXPECT_FALSE(form.DeviceCombo()->isEnabled());
        TMidiInputEvent sysex;
        sysex.SysEx = true;
        sysex.SysExData = QByteArray::fromHex("f07e7ff7");
        {
            const std::lock_guard lock(fLayer->Lock);
            fLayer->Handler(1, sysex);
        }
        ASSERT_TRUE(WaitForRows(form.Monitor(), 1));
        EXPECT_EQ(form.Monitor()->topLevelItem(0)->text(2), QStringLiteral("F0 7E 7F F7"));
        // A system exclusive message is shown in the monitor but cannot be made into a command,
        // which knows only a status and two data bytes.
        EXPECT_FALSE(form.AddCommandFromMessage(0, false));
        form.MonitorCheck()->setChecked(false);
        EXPECT_EQ(fModule->InputUseCount(1), 0);
        // Ticked again so that the form is destroyed while it holds the device. Its end has to
        // release it without the tick being removed.
        form.MonitorCheck()->setChecked(true);
    }
    // Closing the form lets the device go.
    EXPECT_EQ(fModule->InputUseCount(1), 0);
}

} // namespace
