/*
 * Exercises the encoder's status window, its configuration page and the connection dialogs against
 * a real encoder module that keeps its configuration in a temporary ini file. The fixture builds
 * the module, and forms find the encoder through the instance's module list, so a change made in a
 * form can be read back from the same encoder. Dialogs are opened through the form registry, which
 * tests the registration along with the dialog. Two tests stream to local Icecast servers and are
 * skipped where none is installed; they wait by running the Qt event loop, since the forms live on
 * the test's thread.
 */
#include "modules/Encoder/Forms/EncoderStatusToolWindow.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Peakmeter.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/ARAICYPEncoderConnection.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/EncoderModule.h"
#include "modules/Encoder/Forms/ARAICYPEncoderConnectionConfigForm.h"
#include "modules/Encoder/Forms/AircheckEncoderConnectionConfigForm.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/Encoder/Forms/BaseEncoderConnectionConfigForm.h"
#include "modules/Encoder/Forms/EncoderConfigPage.h"
#include "modules/Encoder/Forms/EncoderStatusHelperWindow.h"
#include "modules/Encoder/Forms/EncoderStatusToolWindowConfig.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"
#include "modules/Encoder/YbridModule.h"
#include "Support/IcecastServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Polls iCondition until it holds or the time is up. Events are processed between polls because
// labels and timers of the forms run on this thread; sleeping alone would keep them from ever
// changing. The condition is tested before the deadline, so one that already holds succeeds
// whatever the timeout.
bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A port on which nothing listens: bound, then given back.
quint16 ClosedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number has to be read before close, after which
    // the server reports 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A silent level source with a chosen number of channels, for checks that depend on the channel
// count and not on sound.
class TFixedLevelInfo final : public TRefCounted, public virtual ILevelInfo
{
public:
    explicit TFixedLevelInfo(int iChannels) : fChannels(iChannels) {}
    TLevelState GetLevels() const override { return TLevelState::Silence(fChannels); }

private:
    // The destructor is private, so an object can only be made with new and is deleted by its
    // reference count.
    ~TFixedLevelInfo() override = default;
    int fChannels;
};

// Holds one encoder module with its encoder, set up as in a running program but without any
// connection. Tests add the connections they need.
class EncoderFormsTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        RegisterGUIEnumerationTables();
        RegisterBassAudioEnumerationTables();
        // Stored chains name their plug-ins by class.
        ProvideClass(fInstance.GetFactory(), ClassOf<TAmplificationDSPPlugin>(), 0);
        // The configuration is given to the instance before the module is made, because an encoder
        // reads its stored values while it is constructed.
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fEncoderModule = MakeInstanceObject<TEncoderModule>(&fInstance);
        // Forms look the encoder up in this list. Tests that need a missing encoder empty it with
        // DropTestModules, while the fixture's own references keep the module alive for TearDown.
        fModules->Add(fEncoderModule.Get());
        fEncoderModule->InitializeClasses();
        fEncoderModule->Initialize();
        fYbridModule = MakeInstanceObject<TYbridModule>(&fInstance);
        // Only the classes of this module are needed, so that its connection and dialog can be
        // found; it is neither initialized nor added to the module list.
        fYbridModule->InitializeClasses();
        fEncoder = fEncoderModule->GetStreamingEncoder();
        ASSERT_TRUE(fEncoder);
    }

    // Takes things down in the reverse order of SetUp: the encoder is disconnected and released
    // before its module is finalized, and the configuration goes last because the others were
    // built on it. DropTestModules may already have run in the test, so it has to bear a second
    // call.
    void TearDown() override
    {
        fEncoder->Disconnect();
        fEncoder = nullptr;
        fEncoderModule->Finalize();
        fEncoderModule = nullptr;
        DropTestModules();
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        SourceTestBase::TearDown();
    }

    // Makes a connection that belongs to no encoder. It takes part in connecting only after it is
    // added to the encoder's connection list.
    template <class T>
    TRef<T> NewConnection()
    {
        return MakeInstanceObject<T>(&fInstance);
    }

    // The dialog the registry chooses for iObject, loaded.
    template <class F>
    std::unique_ptr<F> OpenDialog(IInterface* iObject)
    {
        // The dialog is picked by the class of the object, so a wrong or absent registration shows
        // up here as a failed cast.
        auto form = TBaseConfigForm::AutoCreate(nullptr, &fInstance, nullptr, iObject, false);
        auto* typed = dynamic_cast<F*>(form.get());
        EXPECT_NE(typed, nullptr) << "the registry chose another dialog";
        // Ownership passes from the base pointer to the typed one; without the release both would
        // delete the form.
        form.release();
        return std::unique_ptr<F>(typed);
    }

    // Makes a status window with the given options. They are set before ApplyConfig, which is what
    // carries them into the window. Every call replaces fStatusConfig, so that field belongs to
    // the latest window.
    std::unique_ptr<TEncoderStatusToolWindowForm> NewStatusWindow(TStreamingToolWindowOptions iOptions)
    {
        fStatusConfig = MakeInstanceObject<TEncoderStatusToolWindowConfigObject>(&fInstance);
        fStatusConfig->SetOptions(iOptions);
        auto window = std::make_unique<TEncoderStatusToolWindowForm>(
            nullptr, static_cast<IFormConfigObject*>(fStatusConfig.Get()), nullptr, &fInstance);
        window->ApplyConfig();
        return window;
    }

    // Adds an Icecast connection on the local host to the encoder's list without connecting it.
    // The delays and the listener interval are set to 1 so that a connect, a retry and a listener
    // count all fit into the time WaitUntil allows.
    TRef<TIcecastEncoderConnection> AddIcecast(quint16 iPort, const QString& iMount, const QString& iPassword)
    {
        auto connection = NewConnection<TIcecastEncoderConnection>();
        connection->SetHostname(QStringLiteral("127.0.0.1"));
        connection->SetPort(iPort);
        connection->SetMount(iMount);
        connection->SetFieldValue(QStringLiteral("Password"), iPassword);
        connection->SetFieldValue(QStringLiteral("ConnectDelay"), 1);
        connection->SetFieldValue(QStringLiteral("ReconnectDelay"), 1);
        connection->SetFieldValue(QStringLiteral("FetchListenersInterval"), 1);
        fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
        return connection;
    }

    TRef<TIniFileConfiguration> fConfig;
    TRef<TEncoderModule> fEncoderModule;
    TRef<TYbridModule> fYbridModule;
    // The module's own encoder, the same one the forms work on, so their effects can be checked
    // here.
    TRef<IBassStreamingEncoder> fEncoder;
    TRef<TEncoderStatusToolWindowConfigObject> fStatusConfig;
};

} // namespace

TEST(EncoderStatusTextsTest, LabelButtonAndHintFollowTheConnections)
{
    RegisterEncoderEnumerationTables();
    // The values are the name, whether the connection is enabled, its state, whether it counts
    // listeners, and the number of listeners.
    const TEncoderConnectionStatus online{QStringLiteral("Icecast - a:8000/live"), true, ecsConnected, true, 3};
    const TEncoderConnectionStatus quiet{QStringLiteral("Internal"), true, ecsConnected, false, 0};
    const TEncoderConnectionStatus trying{QStringLiteral("Backup"), true, ecsConnecting, true, 2};
    const TEncoderConnectionStatus off{QStringLiteral("Spare"), false, ecsDisconnected, false, 0};
    const TEncoderConnectionStatus failed{QStringLiteral("Broken"), true, ecsError, false, 0};
    // The totals cover enabled connections only: online, quiet and off give "2/2", not "2/3". The
    // listener part appears only when some connection counts listeners, which is why quiet with
    // trying shows 2 and quiet with failed shows none. While the encoder itself is disconnected,
    // the label is "Offline" whatever the connections say.
    const struct
    {
        const char* Name;
        TEncoderState State;
        QList<TEncoderConnectionStatus> Connections;
        const char* Label;
        const char* Button;
    } rows[] = {
        {"offline", esDisconnected, {online}, "Offline", "Connect"},
        {"every connection disabled", esConnected, {off, off}, "No connections", "Disconnect"},
        {"one of two connected", esConnected, {quiet, trying}, "Connecting... (1/2) - Listeners: 2", "Disconnect"},
        {"one of two, none counting", esConnected, {quiet, failed}, "Connecting... (1/2)", "Disconnect"},
        {"all online", esConnected, {online, quiet, off}, "Online (2/2) - Listeners: 3", "Disconnect"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TEncoderStatusTexts texts = EncoderStatusTexts(row.State, row.Connections);
        EXPECT_EQ(texts.Label, QString::fromLatin1(row.Label));
        EXPECT_EQ(texts.Button, QString::fromLatin1(row.Button));
        // The hint has one entry per connection with a carriage return between them, so two
        // connections give one separator. Disabled connections are listed too.
        EXPECT_EQ(texts.Hint.count(u'\r'), row.Connections.size() - 1);
    }
    // Listeners are named only for a connected entry: trying has 2, which count in the label, but
    // its hint just says that it is connecting.
    EXPECT_EQ(EncoderStatusTexts(esConnected, {online, trying, off, failed}).Hint,
              QStringLiteral("Icecast - a:8000/live - connected - 3 listeners\rBackup - connecting...\r"
                             "Spare - disabled\rBroken - Error"));
}

TEST_F(EncoderFormsTest, StatusWindowNeedsTheEncoderModule)
{
    // With the module list emptied the window finds no encoder, and its constructor has to throw
    // rather than leave a window without one.
    DropTestModules();
    fStatusConfig = MakeInstanceObject<TEncoderStatusToolWindowConfigObject>(&fInstance);
    try {
        TEncoderStatusToolWindowForm window(nullptr, static_cast<IFormConfigObject*>(fStatusConfig.Get()), nullptr,
                                            &fInstance);
        // Reached only when the constructor did not throw.
        ADD_FAILURE() << "the window was made without the encoder";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BassStreaming module not found."));
    }
    EXPECT_THROW(TEncoderStatusHelperWindowForm(nullptr, nullptr, &fInstance), Exception);
}

TEST_F(EncoderFormsTest, StatusWindowOptionsAreStoredPerKeyAndShapeTheButtons)
{
    const auto config = MakeInstanceObject<TEncoderStatusToolWindowConfigObject>(&fInstance);
    EXPECT_EQ(config->GetObjectClassID(), QStringLiteral("EncoderStatus"));
    EXPECT_EQ(config->GetOptions(), (TStreamingToolWindowOptions{stwoShowMicButton, stwoShowLineButton}));
    config->SetOptions({stwoShowLineButton, stwoAlwaysShowLevel});
    const TRef<IConfigValues> section = config->GetConfig();
    // Each option has a key of its own, and options that are not set are written as "off" instead
    // of being left out. A reader can then tell a switched-off MIC button from a missing key, for
    // which the button would be shown by default.
    EXPECT_EQ(section->ReadString(QStringLiteral("ShowMicButton"), QString()), QStringLiteral("off"));
    EXPECT_EQ(section->ReadString(QStringLiteral("ShowLineButton"), QString()), QStringLiteral("on"));
    EXPECT_EQ(section->ReadString(QStringLiteral("AlwaysShowLevel"), QString()), QStringLiteral("on"));
    const auto loaded = MakeInstanceObject<TEncoderStatusToolWindowConfigObject>(&fInstance);
    loaded->SetConfig(section.Get());
    EXPECT_EQ(loaded->GetOptions(), (TStreamingToolWindowOptions{stwoShowLineButton, stwoAlwaysShowLevel}));

    const struct
    {
        const char* Name;
        TStreamingToolWindowOptions Options;
        bool Panel, Mic, Line;
    } rows[] = {{"both", {stwoShowMicButton, stwoShowLineButton}, true, true, true},
                {"LINE only", {stwoShowLineButton}, true, false, true},
                {"MIC only", {stwoShowMicButton}, true, true, false},
                {"neither", {}, false, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto window = NewStatusWindow(row.Options);
        // The window is never shown, so isVisible would be false for everything. isVisibleTo tells
        // whether the widget would be visible if the window were.
        EXPECT_EQ(window->ButtonPanel()->isVisibleTo(window.get()), row.Panel);
        EXPECT_EQ(window->MicButton()->isVisibleTo(window.get()), row.Mic);
        EXPECT_EQ(window->LineButton()->isVisibleTo(window.get()), row.Line);
        // The row of buttons takes 32 pixels when at least one button is shown and none when both
        // are hidden, so the preferred height shrinks with it.
        const int buttons = row.Panel ? 32 : 0;
        EXPECT_EQ(window->GetPreferredHeight(), window->MeterPanel()->height() + window->MiddlePanel()->height() + buttons);
    }
    // The dialog moves the options both ways.
    auto dialog = OpenDialog<TEncoderStatusToolWindowConfigForm>(static_cast<IEncoderStatusToolWindow*>(config.Get()));
    // The list follows the order MIC, LINE, always show level. The settings hold LINE and the
    // level option, so row 0 is clear and row 1 ticked; ticking row 0 and clearing row 2 leaves
    // MIC and LINE.
    EXPECT_EQ(dialog->OptionList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog->OptionList()->item(1)->checkState(), Qt::Checked);
    dialog->OptionList()->item(0)->setCheckState(Qt::Checked);
    dialog->OptionList()->item(2)->setCheckState(Qt::Unchecked);
    dialog->Save(static_cast<IEncoderStatusToolWindow*>(config.Get()));
    EXPECT_EQ(config->GetOptions(), (TStreamingToolWindowOptions{stwoShowMicButton, stwoShowLineButton}));
}

TEST_F(EncoderFormsTest, StatusWindowMeterFollowsItsSourceAndTheEncoderState)
{
    const auto window = NewStatusWindow({stwoShowMicButton, stwoShowLineButton});
    EXPECT_EQ(window->SourceMenu()->actions().size(), 4 + 1 + 5) << "four mixers, a separator, five inputs";
    // The height is 12 pixels per channel plus 2: 14 for one channel, 26 for two and 74 for six.
    const struct
    {
        int Channels;
        int Height;
    } rows[] = {{1, 14}, {2, 26}, {6, 74}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Channels);
        // Adopt takes over the reference the object was born with, so the level source goes away
        // once the window and this call have let go of it.
        window->ShowLevel(TRef<ILevelInfo>::Adopt(new TFixedLevelInfo(row.Channels)));
        EXPECT_EQ(window->MeterPanel()->height(), row.Height);
    }
    window->SelectMixer(emMaster);
    // The comparison is by address: the meter has to read the encoder's own level source for the
    // chosen mixer or input.
    EXPECT_EQ(window->Meter()->LevelInfo(), fEncoder->GetMixerLevelInfo(emMaster).Get());
    window->SelectInput(eiHighPriority);
    EXPECT_EQ(window->Meter()->LevelInfo(), fEncoder->GetInputLevelInfo(eiHighPriority).Get());

    EXPECT_EQ(window->StateLabel()->text(), QStringLiteral("Offline"));
    EXPECT_TRUE(window->Meter()->GetMuted()) << "no level while offline";
    // The encoder is still offline here; the option alone keeps this meter running.
    const auto showing = NewStatusWindow({stwoAlwaysShowLevel});
    EXPECT_FALSE(showing->Meter()->GetMuted());

    // MIC and LINE switch the encoder's inputs, each on its own.
    for (TEncoderInput input : {eiMic, eiLine}) {
        SCOPED_TRACE(int(input));
        const bool before = fEncoder->GetInputEnabled(input);
        (input == eiMic ? window->MicButton() : window->LineButton())->click();
        EXPECT_EQ(fEncoder->GetInputEnabled(input), !before);
        // The expected value depends on the turn. When MIC is clicked, LINE is still off; when
        // LINE is clicked next, MIC is still on from the turn before.
        EXPECT_EQ(fEncoder->GetInputEnabled(input == eiMic ? eiLine : eiMic), input == eiMic ? false : true)
            << "the other input stays as it was";
    }
}

TEST_F(EncoderFormsTest, StatusWindowCountsConnectionsAndListenersOfRealServers)
{
    if (!TIcecastServer::IsAvailable())
        GTEST_SKIP() << "icecast2 is not installed";
    TIcecastServer first;
    ASSERT_TRUE(first.Start()) << first.LastError().toStdString();
    TIcecastServer second;
    const auto up = AddIcecast(first.Port(), QStringLiteral("/up"), first.SourcePassword());
    // This connection points at a port without a server, so it keeps trying and the count stays at
    // one of two until its port is changed below.
    const auto later = AddIcecast(ClosedPort(), QStringLiteral("/later"), QStringLiteral("x"));
    const auto window = NewStatusWindow({stwoShowMicButton, stwoShowLineButton});
    window->ConnectButton()->click();
    EXPECT_EQ(window->ConnectButton()->text(), QStringLiteral("Disconnect"));
    // The listener count is already shown as 0, because a connection that counts listeners is
    // there even though nobody listens yet.
    EXPECT_TRUE(WaitUntil([&] { return window->StateLabel()->text() == QStringLiteral("Connecting... (1/2) - Listeners: 0"); }))
        << window->StateLabel()->text().toStdString();
    EXPECT_FALSE(window->Meter()->GetMuted());
    EXPECT_FALSE(window->MiddlePanel()->toolTip().contains(first.SourcePassword())) << "no password in the hint";

    ASSERT_TRUE(second.Start()) << second.LastError().toStdString();
    // Port and password belong together, so they are changed inside one update; taken singly, the
    // new port would be paired with the old password.
    later->BeginUpdate();
    later->SetPort(second.Port());
    later->SetFieldValue(QStringLiteral("Password"), second.SourcePassword());
    later->EndUpdate();
    EXPECT_TRUE(WaitUntil([&] { return window->StateLabel()->text() == QStringLiteral("Online (2/2) - Listeners: 0"); }))
        << window->StateLabel()->text().toStdString();
    QProcess listener;
    // curl plays the listener: it reads the stream and throws it away for as long as it runs,
    // which is until it is killed below.
    listener.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                            first.URL(QStringLiteral("/up"))});
    EXPECT_TRUE(WaitUntil([&] { return window->StateLabel()->text() == QStringLiteral("Online (2/2) - Listeners: 1"); }))
        << window->StateLabel()->text().toStdString();
    listener.kill();
    // The process has to be gone before its QProcess object is destroyed.
    listener.waitForFinished();
    window->ConnectButton()->click();
    // There is no waiting here: the click itself has to bring the label and the button back to the
    // offline texts.
    EXPECT_EQ(window->StateLabel()->text(), QStringLiteral("Offline"));
    EXPECT_EQ(window->ConnectButton()->text(), QStringLiteral("Connect"));
}

TEST_F(EncoderFormsTest, PageAppliesOnlySampleRatesWithinTheEncodersRange)
{
    const qint32 current = fEncoder->GetSamplerate();
    // Rates from 8000 to 192000 are taken, both ends included. Everything else, such as 7999,
    // 192001, a negative number or text that is no number, gives back the current rate.
    const struct
    {
        const char* Text;
        qint32 Applied;
    } rows[] = {{"32000", 32000}, {"8000", 8000},  {"192000", 192000}, {"0", current},   {"-44100", current},
                {"7999", current}, {"192001", current}, {"abc", current}, {"", current}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(TEncoderConfigPageForm::SamplerateFromText(QString::fromLatin1(row.Text), current), row.Applied);
    }
    TEncoderConfigPageForm page(nullptr, &fInstance);
    EXPECT_EQ(page.SamplerateEdit()->text(), QString::number(current));
    // An out-of-range rate may stand in the field; it is turned back into the current rate when
    // the page is applied.
    page.SamplerateEdit()->setText(QStringLiteral("0"));
    page.ApplyConfig();
    EXPECT_EQ(fEncoder->GetSamplerate(), current) << "0 keeps the current rate";
    page.SamplerateEdit()->setText(QStringLiteral("32000"));
    page.DuckSpeed()->setValue(5000);
    EXPECT_EQ(page.DuckSpeed()->value(), 2000) << "the up-down keeps its bounds";
    page.RegionCount()->setValue(3);
    // The rows of the option list are in the order of the enumeration, so the option's value
    // serves as the row.
    page.Options()->item(eoDuckPlayerVolumeMic)->setCheckState(Qt::Checked);
    page.ApplyConfig();
    EXPECT_EQ(fEncoder->GetSamplerate(), 32000);
    EXPECT_EQ(fEncoder->GetDuckSpeed(), 2000);
    EXPECT_TRUE(fEncoder->GetOptions().Contains(eoDuckPlayerVolumeMic));
    EXPECT_EQ(fEncoder->GetRegionCount(), 0) << "the region count needs a restart";

    // The saved configuration builds the next encoder.
    fEncoder->GetMixerDSPPlugins(emMaster)->Add(
        static_cast<IDSPPlugin*>(MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance).Get()));
    // Saving writes what the live encoder holds, including the plug-in just added, together with
    // the region count still waiting on the page: 3 is stored although the running encoder has 0.
    page.SaveConfig();
    const QString encoder = QStringLiteral("encoder");
    EXPECT_EQ(fConfig->ReadInteger(encoder, QStringLiteral("General"), QStringLiteral("SampleRate"), 0), 32000);
    EXPECT_EQ(fConfig->ReadInteger(encoder, QStringLiteral("General"), QStringLiteral("RegionCount"), 0), 3);
    EXPECT_TRUE(fConfig->ReadOnOff(encoder, QStringLiteral("Options"), QStringLiteral("DuckPlayerVolumeMic"), false));
    EXPECT_EQ(fConfig->ReadMultiSectionValues(encoder, QStringLiteral("MasterDSPPlugin"))->GetCount(), 1);
    // A second encoder on the same instance reads the saved values in its constructor; no call to
    // Initialize is needed. Its plug-in can be restored only because SetUp provided the plug-in's
    // class.
    const auto next = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
    EXPECT_EQ(next->GetRegionCount(), 3);
    // The effective count is not the stored one: 3 configured regions give 4 here, so the two
    // getters cannot stand in for each other.
    EXPECT_EQ(next->GetEffectiveRegionCount(), 4);
    EXPECT_EQ(next->GetMixerDSPPlugins(emMaster)->GetCount(), 1);
}

TEST_F(EncoderFormsTest, PageShowsTheLiveChainsOfEachKindAndTheConnectionColumnsOfTheRunMode)
{
    {
        TEncoderConfigPageForm page(nullptr, &fInstance);
        EXPECT_EQ(page.Pages()->tabText(0), QStringLiteral("Connections"));
        // For each kind of chain: the number of tabs, the tab to pick, and the encoder's list that
        // has to appear. Lists are compared by address, so a copy with the same plug-ins would not
        // pass, and edits on the page reach the live chain.
        const struct
        {
            TDSPPluginKind Kind;
            int Tabs;
            int Index;
            IDSPPluginList* Expected;
        } rows[] = {{pkMixes, 4, 1, fEncoder->GetMixerDSPPlugins(emMasterPreDSP).Get()},
                    {pkBusses, 5, 4, fEncoder->GetBusDSPPlugins(ebStereoMix4).Get()},
                    {pkInputs, 8, 6, fEncoder->GetInputDSPPlugins(eiLine).Get()}};
        for (const auto& row : rows) {
            SCOPED_TRACE(int(row.Kind));
            // The kind is chosen first because it decides which tabs there are; the tab index
            // means something only after that.
            page.PluginKinds()->setCurrentIndex(int(row.Kind));
            EXPECT_EQ(page.PluginTabs()->count(), row.Tabs);
            page.PluginTabs()->setCurrentIndex(row.Index);
            EXPECT_EQ(page.DSPPage()->List(), static_cast<IConfigObjectList*>(row.Expected));
        }
    }
    const auto connection = AddIcecast(8000, QStringLiteral("/live"), QStringLiteral("hackme-secret"));
    // The state and listener columns exist only in playout mode. Elsewhere the list has the server
    // column alone, and a row must have as many cells as there are columns.
    for (TInstanceRunMode mode : {rmOther, rmPlayout}) {
        SCOPED_TRACE(int(mode));
        const bool playout = mode == rmPlayout;
        const QList<TListColumn> columns = TEncoderConnectionListTreeView::Columns(playout);
        ASSERT_EQ(columns.size(), playout ? 3 : 1);
        EXPECT_EQ(columns.at(0).Caption, QStringLiteral("Server"));
        const QStringList cells = TEncoderConnectionListTreeView::CellTexts(
            static_cast<IEncoderConnection*>(connection.Get()), playout);
        ASSERT_EQ(cells.size(), columns.size());
        EXPECT_EQ(cells.at(0), QStringLiteral("Icecast - 127.0.0.1:8000/live"));
        if (playout) {
            EXPECT_EQ(cells.at(1), QStringLiteral("Disconnected"));
            EXPECT_EQ(cells.at(2), QString()) << "listeners only while connected";
        }
        // The password must not show up in any cell, in either mode.
        EXPECT_FALSE(cells.join(u' ').contains(QStringLiteral("hackme-secret")));
    }
}

// When no encoder is found the page builds no controls at all. Applying and saving must still be
// possible, because they are called whatever the page holds, and must leave the configuration
// untouched.
TEST_F(EncoderFormsTest, PageWithoutAnEncoderShowsNoControls)
{
    DropTestModules();
    TEncoderConfigPageForm page(nullptr, &fInstance);
    EXPECT_EQ(page.Pages(), nullptr);
    page.ApplyConfig();
    page.SaveConfig();
    EXPECT_FALSE(fConfig->SectionExists(QStringLiteral("encoder"), QStringLiteral("General")));
}

TEST_F(EncoderFormsTest, StreamingDialogsMapStoredFormatsBitratesAndRates)
{
    // The stored values are ones this dialog does not offer. Ogg Vorbis opens as MP3 and a bit
    // rate of 100 as 24, while the sample rate is free text and stays as it is.
    const auto shoutcast = NewConnection<TShoutcastEncoderConnection>();
    shoutcast->SetAudioFormat(sfOggVorbis);
    shoutcast->SetBitrate(100);
    shoutcast->SetSamplerate(22050);
    auto dialog = OpenDialog<TShoutcastEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(shoutcast.Get()));
    QStringList formats;
    for (int index = 0; index < dialog->AudioFormatCombo()->count(); ++index)
        formats << dialog->AudioFormatCombo()->itemText(index);
    EXPECT_EQ(formats, (QStringList{QStringLiteral("MP3"), QStringLiteral("Custom")}));
    EXPECT_EQ(dialog->AudioFormatCombo()->currentText(), QStringLiteral("MP3"));
    EXPECT_EQ(dialog->BitrateCombo()->currentText(), QStringLiteral("24"));
    EXPECT_EQ(dialog->SamplerateEdit()->text(), QStringLiteral("22050"));
    EXPECT_FALSE(dialog->MimeTypeEdit()->isVisibleTo(dialog.get())) << "the content type only for Custom";
    // Index 1 is Custom. The dialog is then switched back to MP3, so the save below stores that
    // format.
    dialog->AudioFormatCombo()->setCurrentIndex(1);
    EXPECT_TRUE(dialog->MimeTypeEdit()->isVisibleTo(dialog.get()));
    dialog->AudioFormatCombo()->setCurrentIndex(0);
    dialog->SamplerateEdit()->clear();
    dialog->Save(static_cast<IEncoderConnection*>(shoutcast.Get()));
    // Saving stores what the dialog showed, so the values it could not offer are replaced for
    // good.
    EXPECT_EQ(shoutcast->GetAudioFormat(), sfMP3);
    EXPECT_EQ(shoutcast->GetBitrate(), 24);
    EXPECT_EQ(shoutcast->GetSamplerate(), 0) << "an empty rate is the bus's";

    const struct
    {
        const char* Text;
        qint32 Rate;
    } rates[] = {{"", 0}, {"abc", 0}, {"48000", 48000}};
    for (const auto& row : rates)
        EXPECT_EQ(TBaseEncoderConnectionConfigForm::SamplerateFromText(QString::fromLatin1(row.Text)), row.Rate) << row.Text;
    // Text that is no number gives 128, unlike the stored 100 above, which opened as 24: the two
    // cases have separate fallbacks.
    EXPECT_EQ(TBaseBassEncEncoderConnectionConfigForm::BitrateFromText(QStringLiteral("x")), 128);
}

TEST_F(EncoderFormsTest, PasswordsAreMaskedAndNewConnectionsShowTheStoredListenerInterval)
{
    const auto icecast = NewConnection<TIcecastEncoderConnection>();
    const auto shoutcast = NewConnection<TShoutcastEncoderConnection>();
    const auto ybrid = NewConnection<TARAICYPEncoderConnection>();
    auto icecastDialog = OpenDialog<TIcecastEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(icecast.Get()));
    auto shoutcastDialog =
        OpenDialog<TShoutcastEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(shoutcast.Get()));
    auto ybridDialog = OpenDialog<TARAICYPEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(ybrid.Get()));
    for (QLineEdit* edit : {icecastDialog->PasswordEdit(), shoutcastDialog->PasswordEdit(), ybridDialog->PasswordEdit()})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The casts give both dialogs their common base type, which the list in the loop needs. The
    // interval is the connection's default, as nothing was set on it.
    for (auto* dialog : {static_cast<TBaseShoutcastEncoderConnectionConfigForm*>(icecastDialog.get()),
                         static_cast<TBaseShoutcastEncoderConnectionConfigForm*>(shoutcastDialog.get())})
        EXPECT_EQ(dialog->FetchListenersInterval()->value(), 30);
}

TEST_F(EncoderFormsTest, CancelledItemTypeSelectionKeepsThePendingSet)
{
    const auto connection = NewConnection<TIcecastEncoderConnection>();
    connection->SetIncludeItemTypes({pitMusic, pitJingle});
    auto dialog = OpenDialog<TIcecastEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(connection.Get()));
    // The callback takes the place of the user: it gets the selection form, changes its marks and
    // returns the dialog result. News is marked here but the result is Rejected, so the mark has
    // to be dropped.
    dialog->SelectItemTypes([](TSelectItemsForm& iForm) {
        iForm.SetSelected(int(pitNews), true);
        return int(QDialog::Rejected);
    });
    // Saving after the cancelled selection shows that the dialog's pending set was left alone, not
    // merely the connection.
    dialog->Save(static_cast<IEncoderConnection*>(connection.Get()));
    EXPECT_EQ(connection->GetIncludeItemTypes(), (TPlaylistItemTypes{pitMusic, pitJingle}));
    // Jingle is not touched here yet ends up in the result, so the form has to open with the
    // pending set already marked. From music and jingle, removing music and adding news leaves
    // jingle and news.
    dialog->SelectItemTypes([](TSelectItemsForm& iForm) {
        iForm.SetSelected(int(pitMusic), false);
        iForm.SetSelected(int(pitNews), true);
        return int(QDialog::Accepted);
    });
    dialog->Save(static_cast<IEncoderConnection*>(connection.Get()));
    EXPECT_EQ(connection->GetIncludeItemTypes(), (TPlaylistItemTypes{pitJingle, pitNews}));
}

TEST_F(EncoderFormsTest, ConnectionKeepsItsOwnDSPChainAndTheDialogEditsIt)
{
    const auto connection = NewConnection<TIcecastEncoderConnection>();
    auto dialog = OpenDialog<TIcecastEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(connection.Get()));
    // The page edits the connection's own chain directly, not a copy and not one of the encoder's
    // chains.
    EXPECT_EQ(dialog->DSPPage()->List(), static_cast<IConfigObjectList*>(connection->GetDSPPlugins().Get()));
    EXPECT_FALSE(dialog->Pages()->isTabVisible(dialog->Pages()->indexOf(dialog->RegionsPage())))
        << "no regions in the encoder";
    connection->GetDSPPlugins()->Add(static_cast<IDSPPlugin*>(MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance).Get()));
    // The chain is stored inside the connection's section, so a connection loaded from it gets its
    // plug-in back.
    const TRef<IConfigValues> section = connection->GetConfig();
    const auto loaded = NewConnection<TIcecastEncoderConnection>();
    loaded->SetConfig(section.Get());
    EXPECT_EQ(loaded->GetDSPPlugins()->GetCount(), 1);
    // A connection with an empty chain writes no plug-in entries, which shows that the one above
    // did not end up in a shared chain.
    EXPECT_EQ(NewConnection<TIcecastEncoderConnection>()->GetConfig()->ReadSubSection(QStringLiteral("DSPPlugin"))->GetCount(), 0);
}

TEST_F(EncoderFormsTest, AdvancedICYDialogEditsBitratesAndItemTypes)
{
    const auto connection = NewConnection<TARAICYPEncoderConnection>();
    auto dialog = OpenDialog<TARAICYPEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(connection.Get()));
    // The columns are the bit rate with its check box, the channel mode and the quality. By
    // default only 128 is ticked, rates below 96 are mono and the others joint stereo, so 96
    // itself is already joint stereo.
    ASSERT_EQ(dialog->BitrateTree()->topLevelItemCount(), 16);
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(cARAICBitrates[size_t(row)]);
        const QTreeWidgetItem* item = dialog->BitrateTree()->topLevelItem(row);
        EXPECT_EQ(item->text(0), QString::number(cARAICBitrates[size_t(row)]));
        EXPECT_EQ(item->checkState(0), cARAICBitrates[size_t(row)] == 128 ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(item->text(1), cARAICBitrates[size_t(row)] < 96 ? QStringLiteral("Mono") : QStringLiteral("Joint Stereo"));
        EXPECT_EQ(item->text(2), QStringLiteral("4"));
    }
    // The arguments are the row, the column and the typed text. Column 2 takes a number and column
    // 1 the caption of a channel mode, which is turned back into its enumeration value.
    dialog->vstBitrateConfigNewText(0, 2, QStringLiteral("abc"));
    EXPECT_EQ(dialog->EditedBitrates()[0].Quality, 4) << "no number keeps the quality";
    dialog->vstBitrateConfigNewText(0, 2, QStringLiteral("7"));
    dialog->vstBitrateConfigNewText(0, 1, QStringLiteral("Dual Channel"));
    EXPECT_EQ(dialog->EditedBitrates()[0].Quality, 7);
    EXPECT_EQ(dialog->EditedBitrates()[0].Mode, smDualChannel);
    EXPECT_EQ(dialog->ItemTypes().size(), 14);
    // The first choice is empty. Picking it for music below clears the mapping, and the empty text
    // has to survive saving.
    EXPECT_EQ(dialog->ItemTypes().first(), QString());
    dialog->vstItemTypeMappingNewText(int(pitMusic), QString());
    // A quality still being typed when OK is pressed counts.
    const QModelIndex quality = dialog->BitrateTree()->model()->index(1, 2);
    dialog->BitrateTree()->setCurrentIndex(quality);
    // Opens the cell's editor and leaves it open. The 9 set below exists only in that editor until
    // Save takes it over, so without this step the dialog could lose the last thing typed.
    dialog->BitrateTree()->edit(quality);
    auto* editor = qobject_cast<QLineEdit*>(dialog->BitrateTree()->indexWidget(quality));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("9"));
    // Every bit rate is switched off, but the rows keep their quality: after saving, row 0 still
    // has 7 and row 1 has 9.
    for (int row = 0; row < 16; ++row)
        dialog->BitrateTree()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
    dialog->Save(static_cast<IEncoderConnection*>(connection.Get()));
    EXPECT_EQ(connection->GetBitrateConfig()[0].Quality, 7);
    EXPECT_EQ(connection->GetBitrateConfig()[1].Quality, 9);
    EXPECT_EQ(connection->GetItemTypeMapping()[size_t(pitMusic)], QString());
    for (const TARAICBitrateConfig& bitrate : connection->GetBitrateConfig())
        EXPECT_FALSE(bitrate.Enabled);

    // Saved without bitrates, the connection refuses to connect and says why.
    connection->SetFieldValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    // The address is filled in but has no server behind it. The refusal looked for below is about
    // the bit rates, not about the address.
    connection->SetFieldValue(QStringLiteral("Port"), int(ClosedPort()));
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    // The reason may reach the log after Connect has returned, so all entries are searched again
    // on each poll.
    EXPECT_TRUE(WaitUntil([&] {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Message.contains(QStringLiteral("No bitrates configured")))
                return true;
        return false;
    }));
}

TEST_F(EncoderFormsTest, YbridModuleOffersTheConnectionAndItsDialog)
{
    bool connection = false;
    bool form = false;
    // The module's class declares what it offers as attributes. They are read from the class
    // itself, so the check holds whether or not a module object has been initialized.
    for (const ProvidesClassAttribute* provided : ClassOf<TYbridModule>()->Attributes<ProvidesClassAttribute>())
        connection = connection || provided->FactoryClassType() == ClassOf<TARAICYPEncoderConnection>();
    for (const ProvidesFormAttribute* provided : ClassOf<TYbridModule>()->Attributes<ProvidesFormAttribute>())
        form = form || provided->FormClassType() == ClassOf<TARAICYPEncoderConnectionConfigForm>();
    EXPECT_TRUE(connection);
    EXPECT_TRUE(form);
    EXPECT_FALSE(ClassOf<TYbridModule>()->Attributes<HiddenModuleAttribute>().isEmpty());
}

TEST_F(EncoderFormsTest, IcecastConnectionAddedOnThePageStreamsAtTheDialogsBitRate)
{
    if (!TIcecastServer::IsAvailable())
        GTEST_SKIP() << "icecast2 is not installed";
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    const QString tone = MakeTone(QStringLiteral("tone.wav"), 2.0, 1000, -6.0);
    // The short tone is looped so that there is sound for as long as the stream is connected and
    // probed.
    const TBassHandle stream = AlStreamCreateFile(tone.toStdString(), kAlStreamLoop);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), stream, 0));

    TEncoderConfigPageForm page(nullptr, &fInstance);
    TRef<IFactoryClass> icecast;
    // The page offers the classes that can be added; the Icecast one is found by its class ID and
    // then added as a user would add it.
    for (const TRef<IFactoryClass>& candidate : page.ConnectionsPage()->AddableClasses())
        if (candidate->GetClassID() == QStringLiteral("Icecast"))
            icecast = candidate;
    ASSERT_TRUE(icecast);
    ASSERT_TRUE(page.ConnectionsPage()->AddObject(icecast.Get(), false));
    const TRef<IEncoderConnectionList> list = fEncoder->GetConnections();
    ASSERT_EQ(list->GetCount(), 1);
    // The connection is taken from the encoder's list, so what the page added is what gets edited
    // and connected.
    const TRef<IEncoderConnection> connection = list->GetItem(0);
    auto dialog = OpenDialog<TIcecastEncoderConnectionConfigForm>(connection.Get());
    dialog->HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog->PortEdit()->setText(QString::number(server.Port()));
    dialog->PasswordEdit()->setText(server.SourcePassword());
    dialog->MountEdit()->setText(QStringLiteral("/ninetysix"));
    dialog->BitrateCombo()->setCurrentText(QStringLiteral("96"));
    // Accepting saves the fields into the connection; there is no separate call to Save here.
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    fEncoder->Connect(true);
    // Both sides have to be ready: the connection may report connected before the server lists the
    // mount, and ffprobe would then find nothing to read.
    ASSERT_TRUE(WaitUntil([&] {
        return connection->GetState() == ecsConnected && server.HasMount(QStringLiteral("/ninetysix"));
    }));
    // The output options strip the wrappers and key names, so only the number is printed: 96
    // kbit/s as 96000.
    const QString probe = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=bit_rate"),
                                   QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"),
                                   server.URL(QStringLiteral("/ninetysix"))});
    EXPECT_EQ(probe.trimmed(), QStringLiteral("96000")) << probe.toStdString();
    // The encoder stops before the stream that feeds its player input is freed.
    fEncoder->Disconnect();
    AlStreamFree(stream);
}

TEST_F(EncoderFormsTest, FileAndDeviceOutputDialogsKeepTheirFormatItemTypesAndDevice)
{
    const auto aircheck = NewConnection<TAircheckEncoderConnection>();
    aircheck->SetCueSheetItemTypes({pitMusic});
    auto dialog = OpenDialog<TAircheckEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(aircheck.Get()));
    EXPECT_EQ(dialog->FormatSummary()->text(), dialog->EncoderSettings()->GetSummary());
    dialog->EncoderSettings()->SetAudioFormat(effFLAC);
    dialog->SplitDuration()->setValue(60);
    // The rows follow the item type enumeration. Music was ticked from the stored set, so adding
    // news gives both.
    dialog->CueSheetItemTypes()->item(int(pitNews))->setCheckState(Qt::Checked);
    EXPECT_NE(aircheck->GetEncoderSettings()->GetAudioFormat(), effFLAC) << "a private copy until saved";
    dialog->Save(static_cast<IEncoderConnection*>(aircheck.Get()));
    EXPECT_EQ(aircheck->GetEncoderSettings()->GetAudioFormat(), effFLAC);
    EXPECT_EQ(aircheck->GetSplitDuration(), 60);
    EXPECT_EQ(aircheck->GetCueSheetItemTypes(), (TPlaylistItemTypes{pitMusic, pitNews}));

    const auto local = NewConnection<TLocalAudioEncoderConnection>();
    local->SetPlaybackDevice(QStringLiteral("no such device"));
    auto devices = OpenDialog<TLocalAudioEncoderConnectionConfigForm>(static_cast<IEncoderConnection*>(local.Get()));
    // Later lines use the first device, so an empty list has to end the test here.
    ASSERT_FALSE(devices->DeviceIDs().isEmpty());
    for (const QString& id : devices->DeviceIDs())
        EXPECT_FALSE(id.startsWith(QStringLiteral("Encoder"))) << "the encoder's own devices would feed it back";
    EXPECT_EQ(devices->DeviceCombo()->currentIndex(), 0) << "an unknown device opens as the first";
    devices->Save(static_cast<IEncoderConnection*>(local.Get()));
    // Saving replaces the unknown name with the device the box fell back to, even though the user
    // chose nothing.
    EXPECT_EQ(local->GetPlaybackDevice(), devices->DeviceIDs().first());
}
