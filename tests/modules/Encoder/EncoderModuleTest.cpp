/*
 * Exercises the encoder module through device lists, routing, level meters, actions, a
 * configuration form, REST requests and scripts, and checks that they reach one and the same
 * streaming encoder. The base fixture starts a module and fetches its encoder before the test
 * body; the script fixture builds on it with two script plug-ins and a local connection. Actions,
 * plug-ins and scripts are handed just the shared instance and find the encoder through it.
 * Teardown runs in reverse: connections stop, encoder references go, then the module is finalised.
 * Script events write from another thread, so their output is locked and polled for.
 */
#include "modules/Encoder/EncoderModule.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/Recorders/AircheckRecorderActions.h"
#include "modules/Encoder/Recorders/AircheckRecorderModule.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/Bindings/EncoderScriptPlugins.h"
#include "modules/Encoder/Bindings/EncoderTypesBinding.h"
#include "modules/Encoder/EncoderActions.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/EncoderRESTPlugin.h"
#include "modules/Encoder/EncoderSwitchInputActionConfigForm.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "scripting/KestrovaScript.h"

#include <QThread>

#include <mutex>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Gives each test a module that is already initialised. A test that finalises the module itself
// has to initialise it again before it ends, because TearDown finalises it once more.
class EncoderModuleTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the instance and the module list used below belong
        // to it.
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        fEncoderModule = MakeInstanceObject<TEncoderModule>(&fInstance);
        // Joining the module list is what lets actions find the module through the instance;
        // without it they throw, as ActionWithoutTheModuleFails shows.
        fModules->Add(fEncoderModule.Get());
        fEncoderModule->Initialize();
        fEncoder = fEncoderModule->GetStreamingEncoder();
        // A fatal failure here makes GoogleTest skip the test body, so tests can use fEncoder
        // without checking it.
        ASSERT_TRUE(fEncoder);
    }

    void TearDown() override
    {
        // The fixture gives up its encoder reference before the module finalises, so that it does
        // not hold on to an encoder whose module has shut down.
        fEncoder = nullptr;
        fEncoderModule->Finalize();
        fEncoderModule = nullptr;
        // This may be the second call in one test, as ActionWithoutTheModuleFails has dropped the
        // modules by then, so dropping must stay repeatable.
        DropTestModules();
        SourceTestBase::TearDown();
    }

    // Sends one request straight to a fresh REST plug-in, with no HTTP server between. As the
    // plug-in lives for a single call, what a later call sees must come from the instance.
    // Exceptions from HandleRequest pass through to the caller, which the EXPECT_THROW checks rely
    // on.
    TRef<IPersistentStorage> Get(const QString& iDocument, const QString& iMethod = QStringLiteral("GET"),
                                 TRESTParameters iParameters = {}, bool iBearer = false)
    {
        auto plugin = MakeInstanceObject<TEncoderRESTPlugin>(&fInstance);
        TRESTRequest request;
        request.Method = iMethod;
        request.Document = iDocument;
        request.Parameters = std::move(iParameters);
        request.BearerAuthenticated = iBearer;
        TRef<IPersistentStorage> response;
        plugin->HandleRequest(request, response);
        return response;
    }

    // This reference keeps the module alive after DropTestModules, so TearDown can still finalise
    // it.
    TRef<TEncoderModule> fEncoderModule;
    TRef<IBassStreamingEncoder> fEncoder;
};

} // namespace

TEST_F(EncoderModuleTest, InputsArePlaybackDevicesUntilTheModuleGoes)
{
    const TRef<IPlaybackDeviceList> devices = GetBassAudioModule(&fInstance)->GetPlaybackDevices();
    for (const char* id : {"Encoder", "Encoder_Secondary", "Encoder_Player3", "Encoder_Player4", "Encoder_HighPriority"}) {
        SCOPED_TRACE(id);
        TRef<IAudioDevice> device;
        EXPECT_TRUE(devices->TryFindByID(QString::fromLatin1(id), device));
    }
    TRef<IAudioDevice> mic;
    // The microphone is a record input, so it has a node in the record routing below but must not
    // show up among the playback devices.
    EXPECT_FALSE(devices->TryFindByID(QStringLiteral("Encoder_Mic"), mic));
    // The routing nodes of local playback and of the record inputs; the
    // record inputs on "NOAUDIO" get no source and log nothing.
    TAudioRoutingNode node;
    EXPECT_TRUE(GetBassAudioModule(&fInstance)->GetPlaybackRouting()->TryGetNode(QStringLiteral("Encoder"), node));
    for (const char* id : {"Encoder_Mic", "Encoder_Line", "Encoder_Aux"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(GetBassAudioModule(&fInstance)->GetRecordRouting()->TryGetNode(QString::fromLatin1(id), node));
    }
    // The log also holds what SetUp caused, so this covers the start of the record inputs during
    // Initialize.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        EXPECT_FALSE(entry.Message.startsWith(QStringLiteral("Unable to start recording"))) << entry.Message.toStdString();
    EXPECT_TRUE(fEncoderModule->GetCommandList()->IndexOf(QStringLiteral("ENCODER INPUT AUX ON/OFF")) >= 0);
    // Pins the command to the last place: in a list of 40 commands its index has to be 39. A
    // command appended after it breaks this check.
    EXPECT_EQ(fEncoderModule->GetCommandList()->IndexOf(QStringLiteral("FLIPBIT TRIGGER")),
              fEncoderModule->GetCommandList()->GetCount() - 1);
}

// The routing nodes and devices go with the module, so it starts again.
TEST_F(EncoderModuleTest, TheModuleStartsAgainAfterItFinalised)
{
    // Released first for the same reason as in TearDown; the encoder is fetched anew after the
    // restart instead of being reused.
    fEncoder = nullptr;
    fEncoderModule->Finalize();
    const TRef<IBassAudioModule> engine = GetBassAudioModule(&fInstance);
    TAudioRoutingNode node;
    // Both routings are checked, since a node left behind in either would show that Finalize had
    // not undone what Initialize added.
    EXPECT_FALSE(engine->GetPlaybackRouting()->TryGetNode(QStringLiteral("Encoder"), node));
    EXPECT_FALSE(engine->GetRecordRouting()->TryGetNode(QStringLiteral("Encoder_Mic"), node));
    ASSERT_NO_THROW(fEncoderModule->Initialize());
    fEncoder = fEncoderModule->GetStreamingEncoder();
    ASSERT_TRUE(fEncoder);
    EXPECT_TRUE(engine->GetPlaybackRouting()->TryGetNode(QStringLiteral("Encoder"), node));
    EXPECT_TRUE(engine->GetRecordRouting()->TryGetNode(QStringLiteral("Encoder_Mic"), node));
    TRef<IAudioDevice> device;
    EXPECT_TRUE(engine->GetPlaybackDevices()->TryFindByID(QStringLiteral("Encoder"), device));
}

TEST_F(EncoderModuleTest, MastersAreRecordDevicesAndEveryStageAnnouncesItsLevels)
{
    const TRef<IRecordDeviceList> records = GetBassAudioModule(&fInstance)->GetRecordDevices();
    for (const char* id : {"Encoder_Master", "Encoder_MasterPreDSP"}) {
        SCOPED_TRACE(id);
        TRef<IAudioDevice> device;
        ASSERT_TRUE(records->TryFindByID(QString::fromLatin1(id), device));
        const TRef<IRecordDevice> record = Query<IRecordDevice>(device);
        ASSERT_TRUE(record);
        // The format is read while the device is acquired. The checks up to ReleaseDevice are
        // non-fatal, so the release runs even when one of them fails.
        record->AcquireDevice();
        EXPECT_EQ(record->GetSamplerate(), fEncoder->GetSamplerate());
        EXPECT_EQ(record->GetChannelCount(), fEncoder->GetChannelCount());
        record->ReleaseDevice();
    }
    TRef<IAudioDevice> none;
    EXPECT_FALSE(records->TryFindByID(QStringLiteral("Encoder_PlayerLine"), none));

    const TRef<ILevelDistributor> levels = GetBassAudioModule(&fInstance)->GetLevelDistributor();
    // The IDs are gathered first so that one pass over the sources serves both the expected names
    // and the one that must be absent.
    QStringList announced;
    for (const TLevelSourceInfo& info : levels->GetAvailableLevelSources())
        announced.append(info.ID);
    for (const char* id : {"Encoder_Player", "Encoder_Secondary", "Encoder_HighPriority", "Encoder_Master",
                           "Encoder_MasterPreDSP", "Encoder_PlayerLine", "Encoder_PlayerLineMic"})
        EXPECT_TRUE(announced.contains(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(announced.contains(QStringLiteral("Encoder_Mic")));

    // A tone into the player input shows on the master's meter through the distributor.
    const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6.0);
    // Looping keeps the signal going however long the polling below takes; a tone that ended early
    // could leave the meter silent.
    const TBassHandle tone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
    ASSERT_NE(tone, 0u);
    ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), tone, 0));
    const TRef<ILevelInfo> master = levels->GetLevelInfo(QStringLiteral("Encoder_Master"));
    // A steady clock keeps the limit independent of changes to the system time. With 20 ms between
    // looks, 20 s allows roughly 1000 of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    float peak = 0.0f;
    // The peak is the highest value over all channels and all looks so far, so a short reading is
    // not lost when the next one is lower. The loop ends at the first value of 0.2 or more, and a
    // working meter therefore costs little time.
    while (peak < 0.2f && std::chrono::steady_clock::now() < deadline) {
        for (const TChannelLevelState& channel : master->GetLevels().ChannelLevels)
            peak = std::max(peak, channel.Peak);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(peak, 0.2f);
    // The stream is freed while the encoder and its input mixer still exist, before TearDown
    // finalises the module.
    AlStreamFree(tone);
}

TEST_F(EncoderModuleTest, ActionsDriveTheEncoder)
{
    // The test adds no connection, so this also shows that the encoder reaches esConnected with an
    // empty connection list.
    MakeInstanceObject<TEncoderConnectAction>(&fInstance)->Execute(0, 0);
    EXPECT_EQ(fEncoder->GetState(), esConnected);
    // A new action already stands for the microphone switched on, so it can be executed without
    // setting a field.
    auto action = MakeInstanceObject<TEncoderSwitchInputAction>(&fInstance);
    EXPECT_EQ(action->GetInput(), eiMic);
    EXPECT_TRUE(action->GetNewState());
    action->Execute(0, 0);
    EXPECT_TRUE(fEncoder->GetInputEnabled(eiMic));
    // Disabling comes first so that the enable action has a real change to make; otherwise an
    // output that was already on would pass unnoticed.
    MakeInstanceObject<TEncoderLocalOutputDisableAction>(&fInstance)->Execute(0, 0);
    EXPECT_FALSE(fEncoder->GetLocalOutputEnabled());
    MakeInstanceObject<TEncoderLocalOutputEnableAction>(&fInstance)->Execute(0, 0);
    EXPECT_TRUE(fEncoder->GetLocalOutputEnabled());
    MakeInstanceObject<TEncoderDisconnectAction>(&fInstance)->Execute(0, 0);
    EXPECT_EQ(fEncoder->GetState(), esDisconnected);
}

TEST_F(EncoderModuleTest, OlderActionClassIDsLoadAsSwitchInputActions)
{
    // The lookups below go through the factory by class ID, and SetUp itself calls just Initialize
    // on the module.
    fEncoderModule->InitializeClasses();
    for (const char* id : {"EncoderLiveFeedEnable", "EncoderLiveFeedDisable", "EncoderMicInputEnable",
                           "EncoderMicInputDisable", "EncoderLineInputEnable", "EncoderLineInputDisable"}) {
        SCOPED_TRACE(id);
        TRef<IInterface> object;
        ASSERT_TRUE(fInstance.GetFactory()->TryCreateObjectByClassID(IAction::InterfaceID(), QString::fromLatin1(id), object));
        const TRef<IEncoderSwitchInputAction> action = Query<IEncoderSwitchInputAction>(object);
        // The query proves the type: each of these IDs has to yield an object that offers the
        // switch-input interface, not merely some action.
        ASSERT_TRUE(action);
        // An entry without fields takes the defaults: the microphone, switched on.
        EXPECT_EQ(action->GetInput(), eiMic);
        EXPECT_TRUE(action->GetNewState());
    }
    TRef<IInterface> object;
    ASSERT_TRUE(fInstance.GetFactory()->TryCreateObjectByClassID(IAction::InterfaceID(),
                                                                 QStringLiteral("EncoderMicInputDisable"), object));
    // The class ID carries no state of its own. Input and state come from the fields, so this
    // object, created without any, turns the microphone on although its ID ends in Disable.
    Query<IAction>(object)->Execute(0, 0);
    EXPECT_TRUE(fEncoder->GetInputEnabled(eiMic));
}

TEST_F(EncoderModuleTest, SwitchInputFormLoadsAndSavesInputAndState)
{
    // SetUp registers the encoder's enumeration tables alone, so the action tables are added
    // before the form is built.
    RegisterActionEnumerationTables();
    auto action = MakeInstanceObject<TEncoderSwitchInputAction>(&fInstance);
    // Line and off both differ from a new action's defaults, microphone and on, so the form can
    // show them only if Load really copies the fields.
    action->SetInput(eiLine);
    action->SetNewState(false);
    TEncoderSwitchInputActionConfigForm form(nullptr, nullptr, &fInstance);
    ASSERT_EQ(form.InputCombo()->count(), TEnum<TEncoderInput>::Table().Count());
    // Combo positions must equal the enumeration's ordinals, because the index is compared with
    // the enum value here and set from it below. Sorting or leaving out entries would make the
    // form pick the wrong input.
    EXPECT_EQ(form.InputCombo()->itemText(eiPlayer), TEnum<TEncoderInput>::ToCaption(eiPlayer));
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Settings"));
    EXPECT_EQ(form.InputCombo()->currentIndex(), int(eiLine));
    EXPECT_TRUE(form.NewStateOffButton()->isChecked());
    EXPECT_FALSE(form.NewStateOnButton()->isChecked());

    // Both values change again before Save, so an action left untouched would still hold line and
    // off and fail the checks.
    form.InputCombo()->setCurrentIndex(int(eiAux));
    form.NewStateOnButton()->setChecked(true);
    form.Save(action.Get());
    EXPECT_EQ(action->GetInput(), eiAux);
    EXPECT_TRUE(action->GetNewState());
}

TEST_F(EncoderModuleTest, ActionWithoutTheModuleFails)
{
    // The fixture's own reference keeps the module object alive, but the instance no longer lists
    // it, and the action looks there when it executes.
    DropTestModules();
    // A try block is used because the message is checked too, not just the exception type.
    // Reaching ADD_FAILURE means that Execute returned normally.
    try {
        MakeInstanceObject<TEncoderConnectAction>(&fInstance)->Execute(0, 0);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BassStreaming module not found."));
    }
}

TEST_F(EncoderModuleTest, RESTEndpointsReadTheSameEncoder)
{
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    local->SetCustomCaption(QStringLiteral("Monitor"));
    local->SetPlaybackDevice(QStringLiteral("NOAUDIO"));
    // The list is empty before this, so the connection gets index 0 in the REST paths, and index 1
    // is the first invalid one.
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    EXPECT_FALSE(Get(QStringLiteral("/encoder/connected"))->AsBoolean()->GetValue());
    // The change is made on the encoder directly and read back over REST, which shows that the
    // plug-in holds no state of its own.
    fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECT"));
    EXPECT_TRUE(Get(QStringLiteral("/encoder/connected"))->AsBoolean()->GetValue());
    EXPECT_EQ(Get(QStringLiteral("/encoder/connection/0/name"))->AsString()->GetValue(), QStringLiteral("Monitor"));
    EXPECT_TRUE(Get(QStringLiteral("/encoder/connection/0/connected"))->AsBoolean()->GetValue());
    EXPECT_EQ(Get(QStringLiteral("/encoder/listeners"))->AsNumber()->GetValue(), 0.0);
    EXPECT_THROW(Get(QStringLiteral("/encoder/connection/1/name")), Exception);
    // Changing state wants a bearer token.
    EXPECT_THROW(Get(QStringLiteral("/encoder/streamtitle"), QStringLiteral("POST"), {{QStringLiteral("title"), QStringLiteral("News")}}),
                 Exception);
    // The same request as above with just the bearer flag set, so the flag alone decides between
    // the exception and the reply.
    EXPECT_EQ(Get(QStringLiteral("/encoder/streamtitle"), QStringLiteral("POST"), {{QStringLiteral("title"), QStringLiteral("News")}}, true)
                  ->AsString()
                  ->GetValue(),
              QStringLiteral("ok"));
    // The base TearDown does not disconnect, so a test that connects has to do so itself.
    fEncoder->Disconnect();
}

namespace {

// A script with the encoder's plug-ins, its output kept (the event
// procedures write from the queue's thread).
class TEncoderScriptRun
{
public:
    // Compiles and runs the script at once and keeps the message of an Exception instead of
    // throwing it, so tests check Error() before the output. The object must outlive the events it
    // should receive, because its procedures are called after the main block has ended.
    TEncoderScriptRun(IInstanceData* iInstance, const QString& iText) : fScript(iInstance, nullptr)
    {
        fScript.SetText(iText);
        // Set before Execute so that output of the main block is caught as well. The inner iText
        // is the piece being written, not the script's source. The callback keeps a pointer to
        // this object, which therefore must stay where it is.
        fScript.SetOutput([this](const QString& iText) {
            const std::lock_guard lock(fLock);
            fOutput += iText;
        });
        try {
            fScript.Compile();
            fScript.Execute();
        } catch (const Exception& e) {
            fError = e.Message();
        }
    }
    QString Error() const { return fError; }
    QString Output() const
    {
        // The returned copy is made while the lock is still held, so the caller gets a consistent
        // text even if an event is writing.
        const std::lock_guard lock(fLock);
        return fOutput;
    }
    // Waits up to 10 s until the output contains iText.
    bool WaitForOutput(const QString& iText) const
    {
        for (int attempt = 0; attempt < 1000 && !Output().contains(iText); ++attempt)
            QThread::msleep(10);
        // Looks once more, so text that arrived during the last sleep still counts.
        return Output().contains(iText);
    }

private:
    TKestrovaScript fScript;
    mutable std::mutex fLock;
    QString fOutput;
    QString fError;
};

// Adds what scripts need to the running module: the plug-in classes and one connection, which
// scripts reach as item 0.
class EncoderScriptTest : public EncoderModuleTest
{
protected:
    void SetUp() override
    {
        EncoderModuleTest::SetUp();
        // Registered before a test creates its script, since the scripts use names such as Encoder
        // and the event procedures without declaring them.
        for (TClass plugin : {ClassOf<TEncoderScriptPlugin>(), ClassOf<TEncoderNotificationScriptPlugin>()})
            fFactory->RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(plugin), 0);
        fLocal = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
        fLocal->SetPlaybackDevice(QStringLiteral("NOAUDIO"));
        // The expected script outputs contain this caption, so changing it breaks them.
        fLocal->SetCustomCaption(QStringLiteral("Studio"));
        fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(fLocal.Get()));
    }
    void TearDown() override
    {
        // Runs after tests that never connected too, so disconnecting an idle encoder must do no
        // harm. It comes before the connection and the encoder are released.
        fEncoder->Disconnect();
        fLocal = nullptr;
        EncoderModuleTest::TearDown();
    }
    TRef<TLocalAudioEncoderConnection> fLocal;
};

} // namespace

TEST_F(EncoderScriptTest, ScriptsDriveTheEncoderThroughItsTypesAndInterfaces)
{
    TEncoderScriptRun run(&fInstance, QStringLiteral(
        "var e: IBassStreamingEncoder; c: IEncoderConnection; l: ILocalAudioEncoderConnection;\n"
        "begin\n"
        "  e := Encoder;\n"
        "  e.SetInputEnabled(eiMic, true);\n"
        "  c := e.GetConnections.GetItem(0);\n"
        "  l := c as ILocalAudioEncoderConnection;\n"
        "  WriteLn(e.GetInputEnabled(eiMic), ' ', e.GetInputEnabled(eiLine), ' ', c.GetCustomCaption, ' ', l.GetPlaybackDevice);\n"
        "  c.SetCustomCaption('Booth');\n"
        "  e.SetOptions([eoLinkOnAir, eoPFLMute]);\n"
        "  WriteLn(Ord(c.GetState) = Ord(ecsDisconnected), ' ', Ord(c.GetBus) = Ord(ebMain), ' ', eoPFLMute in e.GetOptions,\n"
        "          ' ', c.GetDSPPlugins.GetCount);\n"
        "  WriteLn(AllBassStreamingFormats, ' ', PlayerInputs, ' ', MicInputs, ' ', RecordInputs, ' ', MixerInputs, ' ',\n"
        "          MixerOutputs, ' ', DefaultEncoderOptions, ' ', cdECConnectionDetails, ' ', cdECBusAudioSink);\n"
        "end."));
    // Checked first, so a script that fails to compile or run reports its message rather than a
    // puzzling difference in output.
    ASSERT_EQ(run.Error().toStdString(), "");
    // The caption is printed before the script changes it, hence Studio and not Booth. Sets print
    // as masks in which ordinal n is bit n: five formats give 1+2+4+8+16 = 31, MicInputs is bit 5
    // = 32, and RecordInputs is bits 5 to 7, 32+64+128 = 224.
    EXPECT_EQ(run.Output().toStdString(), "TRUE FALSE Studio NOAUDIO\nTRUE TRUE TRUE 0\n31 15 32 224 31 1 0 16388 131072\n");
    // Read back from the C++ side, which shows that the script worked on the fixture's objects and
    // not on copies.
    EXPECT_TRUE(fEncoder->GetInputEnabled(eiMic));
    EXPECT_EQ(fLocal->GetCustomCaption(), QStringLiteral("Booth"));
    EXPECT_EQ(fEncoder->GetOptions(), (TEncoderOptions{eoLinkOnAir, eoPFLMute}));
}

// Needs no fixture, as it compares constants and type tables without a module or an instance.
TEST(EncoderScriptTypesTest, EverySetConstantIsTheMaskOfItsMembers)
{
    // All formats: one bit per member of the enumeration, whatever its length.
    const int formats = EnumTypeInfoOf(TBassStreamingFormat{}).Count();
    // With the five formats listed below this is (1 << 5) - 1 = 31. A format added to the
    // enumeration but not to the constant fails here.
    EXPECT_EQ(AllBassStreamingFormats.Mask(), (1u << formats) - 1);
    // Constants whose names start with cd may be large, such as 131072. The others must stay below
    // 256, that is within eight bits; the highest input set, 224, just uses the eighth.
    for (const TPSImport_EncoderTypes::TConstant& constant : TPSImport_EncoderTypes::Constants()) {
        if (!constant.Name.startsWith(QLatin1String("cd")))
            EXPECT_LT(constant.Value, qint64(1) << 8) << constant.Name.toStdString();
    }
    // Each enumeration as the program declares it.
    const auto types = TPSImport_EncoderTypes::TypeDeclarations();
    EXPECT_EQ(types.front().second, QStringLiteral("( sfMP3, sfOggVorbis, sfOpus, sfFLAC, sfCustom )"));
}

// Both scripts have an empty main block, so whatever they print comes from their event procedures.
// Each declares one of the two, which shows that a script may leave out the other.
TEST_F(EncoderScriptTest, EventProceduresFollowInputsAndConnectionStates)
{
    // Only the connection procedure: switching an input calls nothing.
    TEncoderScriptRun connectionsOnly(&fInstance, QStringLiteral(
        "procedure OnEncoderConnectionStateChange(Connection: IEncoderConnection; OldState, NewState: TEncoderConnectionState);\n"
        "begin\n"
        "  WriteLn('state ', Connection.GetCustomCaption, ' ', Ord(OldState), ' ', Ord(NewState));\n"
        "end;\n"
        "begin end."));
    ASSERT_EQ(connectionsOnly.Error().toStdString(), "");
    // The procedure name is written in lower case on purpose of the check: handlers have to be
    // found whatever their case.
    TEncoderScriptRun both(&fInstance, QStringLiteral(
        "procedure onencoderinputtoggle(Input: TEncoderInput; NewState: Boolean);\n"
        "begin\n"
        "  WriteLn('input ', Ord(Input), ' ', NewState);\n"
        "end;\n"
        "begin end."));
    ASSERT_EQ(both.Error().toStdString(), "");

    fEncoder->SetInputEnabled(eiLine, true);
    // The number is the ordinal of eiLine, so reordering the inputs changes this text.
    EXPECT_TRUE(both.WaitForOutput(QStringLiteral("input 6 TRUE")));
    fEncoder->Connect(true);
    ASSERT_EQ(fLocal->GetState(), ecsConnected);
    // Connecting, then connected.
    EXPECT_TRUE(connectionsOnly.WaitForOutput(QStringLiteral("state Studio 2 1\nstate Studio 1 0\n")))
        << connectionsOnly.Output().toStdString();
    // The input message went to the other script only.
    EXPECT_FALSE(connectionsOnly.Output().contains(QStringLiteral("input")));
    // The absence checks follow the waits; made earlier, they could pass simply because no event
    // had been delivered yet.
    EXPECT_FALSE(both.Output().contains(QStringLiteral("state")));
}

// The recorder module is started next to the encoder module, is not put in the module list, and
// has to be finalised by the test itself.
TEST_F(EncoderModuleTest, TheAircheckRecorderModuleAddsItsInputsAndItsActionsSendItsCommands)
{
    auto module = MakeInstanceObject<TAircheckRecorderModule>(&fInstance);
    module->Initialize();
    TAudioRoutingNode node;
    // Recorder inputs count from 1, unlike the encoder's zero-based connections, so the valid
    // names end at 8 and the ninth must be missing.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(GetBassAudioModule(&fInstance)->GetRecordRouting()->TryGetNode(QStringLiteral("Aircheck_Input%1").arg(n), node))
            << n;
    EXPECT_FALSE(GetBassAudioModule(&fInstance)->GetRecordRouting()->TryGetNode(QStringLiteral("Aircheck_Input9"), node));
    ASSERT_NE(module->GetRecorder(), nullptr);
    EXPECT_EQ(module->GetRecorder()->GetState(), asNotInitialized);
    // Stored input numbers out of range are clamped.
    module->GetRecorder()->SetInputNumber(0);
    // Either end is tested one step outside the range: 0 becomes 1 and 9 becomes 8.
    EXPECT_EQ(module->GetRecorder()->GetInputNumber(), 1);
    module->GetRecorder()->SetInputNumber(9);
    EXPECT_EQ(module->GetRecorder()->GetInputNumber(), 8);

    // Pairs each action with the command text it should build. The commands are just compared, not
    // executed, so the recorder stays as it is.
    const struct
    {
        TRef<TBaseAircheckRecorderAction> Action;
        const char* Command;
    } rows[] = {
        {MakeInstanceObject<TAircheckRecorderOpenAction>(&fInstance), "AIRCHECK OPEN"},
        {MakeInstanceObject<TAircheckRecorderResumeAction>(&fInstance), "AIRCHECK ON"},
        {MakeInstanceObject<TAircheckRecorderPauseAction>(&fInstance), "AIRCHECK OFF"},
        {MakeInstanceObject<TAircheckRecorderCloseAction>(&fInstance), "AIRCHECK CLOSE"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.Action->Command(), QString::fromLatin1(row.Command));
    // Done after the loop, because it changes the first row. The remote ID takes the place of the
    // AIRCHECK prefix, turning AIRCHECK OPEN into STUDIO2 OPEN, while the class ID stays the same.
    rows[0].Action->SetRemoteID(QStringLiteral("STUDIO2"));
    EXPECT_EQ(rows[0].Action->Command(), QStringLiteral("STUDIO2 OPEN"));
    EXPECT_EQ(rows[0].Action->GetObjectClassID(), QStringLiteral("AircheckRecorderOpen"));
    module->Finalize();
}
