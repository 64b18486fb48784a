/*
 * Opens the audio configuration pages on a started engine and checks what they show, what they
 * push into the engine and what they write. The fixture prepares the audio layer, a fake instance
 * and an ini configuration in a temporary folder, but leaves the module to Start, so that a test
 * can bring up a private sound server first. A test then sets widgets, saves the page and reads
 * the values back from disk through Bass. The PulseAudio and JACK tests skip themselves where
 * their server cannot start.
 */
#include "modules/BassAudio/Forms/BassASIOConfigPageForm.h"
#include "modules/BassAudio/Forms/BassAudioConfigPageForm.h"
#include "modules/BassAudio/Forms/BassNativeConfigPageForm.h"
#include "modules/BassAudio/Forms/BassWASAPIConfigPageForm.h"
#include "modules/BassAudio/Forms/EditChannelGroupsForm.h"

#include "AudioLayer/AudioLayer.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/SoundServerSupport.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each text is checked as parsed flags and again through the dialog. With 4 channels the pairs are
// 1,2 and 3,4, so "3,4" gives {false, true}.
TEST(EditChannelGroupsFormTest, GroupsTextsAndTheirPairs)
{
    struct TCase
    {
        const char* Groups;
        int Channels;
        QList<bool> Pairs;
        // The normal form the dialog returns: empty when every offered pair is checked, "-" when
        // none is. "1,2;3,4" on 4 channels therefore reads back as an empty text.
        const char* ReadBack;
    };
    const TCase cases[] = {
        {"", 4, {true, true}, ""},
        {"1,2;3,4", 4, {true, true}, ""},
        {"3,4", 4, {false, true}, "3,4"},
        {"-", 4, {false, false}, "-"},
        // Not a pair of the list: nothing is checked.
        {"2,3", 4, {false, false}, "-"},
        {"1,2,3", 4, {false, false}, "-"},
        {"5,6", 4, {false, false}, "-"},
        {"x", 4, {false, false}, "-"},
        // An odd last channel is not offered.
        {"1,2;5,6", 5, {false, false}, "-"},
        {"", 5, {true, true}, ""},
        {"1,2;5,6", 6, {true, false, true}, "1,2;5,6"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ChannelPairsOfGroups(QLatin1String(c.Groups), c.Channels), c.Pairs) << c.Groups;
        QStringList names;
        // Only the number of names matters here, as it tells the dialog how many channels there
        // are.
        for (int i = 0; i < c.Channels; ++i)
            names.append(QStringLiteral("Out %1").arg(i + 1));
        const TEditChannelGroupsForm dialog(nullptr, names, QLatin1String(c.Groups));
        // Integer division drops an odd last channel: 5 channels give 2 rows.
        EXPECT_EQ(dialog.Pairs()->count(), c.Channels / 2);
        EXPECT_EQ(dialog.GetGroups(), QLatin1String(c.ReadBack)) << c.Groups;
    }
    // The rows are labelled with the channel names, so row 1 joins the third and fourth.
    const TEditChannelGroupsForm dialog(nullptr, {"L", "R", "C", "LFE"}, QString());
    EXPECT_EQ(dialog.Pairs()->item(1)->text(), QStringLiteral("C + LFE"));
}

// A started audio engine on a fake instance with its configuration.
class BassAudioConfigPagesTest : public ::testing::Test
{
protected:
    // AlInit has to come before AlGetSampleRate, because the fake instance takes its system rate
    // from the running layer. The configuration and the module list are in place before a test
    // calls Start.
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        AlInit();
        fInstance.SetSystemSampleRate(int(AlGetSampleRate()));
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
    }
    // fModule is null here when a test skipped before Start or has already finalized the module
    // itself, as the JACK test does.
    void TearDown() override
    {
        if (fModule)
            fModule->Finalize();
        fModule = nullptr;
        FinalizeSharedMessageDispatchers();
    }
    // Kept out of SetUp so that a private server can be running before the module initializes.
    void Start()
    {
        fModule = MakeInstanceObject<TBassAudioModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->Initialize();
    }
    QString Bass(const QString& iSection, const char* iKey)
    {
        fConfig->Flush();
        return MakeRef<TIniFileConfiguration>(fFolder.path())->ReadString(QStringLiteral("bass"), iSection,
                                                                           QLatin1String(iKey), QStringLiteral("<none>"));
    }

    // Declared first and so destroyed last, after the configuration reference that works in this
    // folder.
    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
    TFakeInstanceData fInstance;
    TRef<TModuleList> fModules;
    TRef<TBassAudioModule> fModule;
};

TEST_F(BassAudioConfigPagesTest, TheGeneralPagePushesItsValuesIntoTheEngineAndWritesThem)
{
    Start();
    TBassAudioConfigPageForm page(nullptr, &fInstance);
    EXPECT_TRUE(page.InfoText()->toPlainText().startsWith(QStringLiteral("Kestrova audio layer Version 1.0.0.0\n")));
    EXPECT_TRUE(page.InfoText()->toPlainText().contains(QStringLiteral("libavcodec Version ")));
    EXPECT_FALSE(page.FileFormatSummary()->text().isEmpty());
    // The page and the engine use different units for some values: 7 seconds become 7000
    // milliseconds, and 128 kilobytes become 128 * 1024 = 131072 bytes. The network buffer stays
    // 7000 in both.
    page.NetworkBufferBox()->setValue(7000);
    page.ConnectionTimeoutBox()->setValue(7);
    page.ReadTimeoutBox()->setValue(3);
    page.AsyncBufferBox()->setValue(128);
    page.SilenceThresholdBox()->setValue(-45);
    page.ClockSourceBox()->setCurrentIndex(int(bnacsBassDevice0));
    // The row is looked up from the option's value, so the test does not depend on the order of
    // the list.
    page.OptionsList()->item(page.OptionsList()->RowOf(int(boStreamPrescan)))->setCheckState(Qt::Checked);
    // Applying alone has to reach the engine; nothing has been saved when the next checks run.
    page.ApplyConfig();
    EXPECT_EQ(AlGetConfig(alcNetBuffer), 7000);
    EXPECT_EQ(AlGetConfig(alcNetTimeout), 7000);
    EXPECT_EQ(AlGetConfig(alcNetReadTimeout), 3000);
    EXPECT_EQ(AlGetConfig(alcAsyncFileBuffer), 128 * 1024);
    EXPECT_EQ(fModule->GetSilenceDetectionThreshold(), -45);
    EXPECT_TRUE(fModule->GetOptions().Contains(boStreamPrescan));
    // The file holds the engine's units, not those of the boxes, so the timeout typed as 7 is
    // expected as 7000.
    page.SaveConfig();
    const QString general = QStringLiteral("General");
    EXPECT_EQ(Bass(general, "NetworkConnectionTimeout"), QStringLiteral("7000"));
    EXPECT_EQ(Bass(general, "AsyncFileBuffer"), QStringLiteral("131072"));
    EXPECT_EQ(Bass(general, "SilenceDetectionThreshold"), QStringLiteral("-45"));
    // Enumeration values are stored by name, not by number.
    EXPECT_EQ(Bass(QStringLiteral("NoAudio"), "ClockSource"), QStringLiteral("BassDevice0"));
    EXPECT_EQ(Bass(QStringLiteral("Options"), "StreamPrescan"), QStringLiteral("on"));
    // An option left unchecked is written too, as "off", rather than omitted.
    EXPECT_EQ(Bass(QStringLiteral("Options"), "Pitching"), QStringLiteral("off"));
    EXPECT_NE(Bass(QStringLiteral("DefaultFileFormat"), "AudioFormat"), QStringLiteral("<none>"));
}

// Covers both kinds of machine: with a playback device it checks editing and saving, without one
// it checks that the controls are disabled.
TEST_F(BassAudioConfigPagesTest, TheNativePageDisablesItsControlsWithoutADevice)
{
    Start();
    TBassNativeConfigPageForm page(nullptr, &fInstance);
    EXPECT_EQ(page.PlaybackDevices()->count(), page.PlaybackSettings().size());
    if (page.PlaybackDevices()->count() > 0) {
        EXPECT_TRUE(page.MixerBufferBox()->isEnabled());
        page.MixerBufferBox()->setValue(250);
        // A text that is not a number does not reach the file; the system sample rate is saved in
        // its place.
        page.PlaybackRateEdit()->setText(QStringLiteral("not a rate"));
        page.SaveConfig();
        const QString section = page.PlaybackSettings().at(0).SectionName;
        EXPECT_EQ(Bass(section, "MixerBufferSize"), QStringLiteral("250"));
        EXPECT_EQ(Bass(section, "Samplerate"), QString::number(fInstance.GetSystemSampleRate()));
        // Not touched by the test, so this is the value the page starts with.
        EXPECT_EQ(Bass(section, "SampleFloat"), QStringLiteral("on"));
    } else {
        EXPECT_FALSE(page.MixerBufferBox()->isEnabled());
        EXPECT_FALSE(page.PlaybackOptionsList()->isEnabled());
        EXPECT_FALSE(page.PlaybackInfoButton()->isEnabled());
    }
}

// Runs against a private server with one null sink of a known rate, channel count and description,
// so the expected texts do not depend on the machine.
TEST_F(BassAudioConfigPagesTest, TheSoundServerPageListsTheServersSinksAndSources)
{
    TPrivatePulseServer server;
    QString error;
    if (!server.Start({QStringLiteral("module-null-sink sink_name=kvcfg rate=32000 channels=2 "
                                      "sink_properties=device.description=ConfigCard")},
                      error))
        GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
    // Makes sure the server itself knows the sink, so that a failure further down points to the
    // page or the engine.
    QString sinks;
    TPrivatePulseServer::Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &sinks);
    ASSERT_TRUE(sinks.contains(QStringLiteral("kvcfg")));
    // Comes after the server has started, so that the module initializes with the sink present.
    Start();
    TBassWASAPIConfigPageForm page(nullptr, &fInstance);
    ASSERT_TRUE(page.ServerError().isEmpty()) << page.ServerError().toStdString();
    QStringList ids;
    for (const TWASAPIEndpointSettings& endpoint : page.PlaybackSettings())
        ids.append(endpoint.DeviceID);
    EXPECT_TRUE(ids.contains(QStringLiteral("kvcfg")));
    // The position in the settings is used below as the index of the device box, which relies on
    // both having the same order.
    const int sink = int(ids.indexOf(QStringLiteral("kvcfg")));
    QStringList inputs;
    for (const TWASAPIEndpointSettings& endpoint : page.RecordSettings())
        inputs.append(endpoint.DeviceName);
    // The sink's monitor is offered as a recording endpoint, marked by the "Loopback: " prefix.
    EXPECT_TRUE(inputs.contains(QStringLiteral("Loopback: Monitor of ConfigCard"))) << inputs.join(u',').toStdString();

    // Shared mode shows the sink's own format and takes it.
    page.Devices()->setCurrentIndex(sink);
    EXPECT_EQ(page.Devices()->currentText(), QStringLiteral("ConfigCard"));
    EXPECT_EQ(page.SampleRateEdit()->text(), QStringLiteral("32000"));
    EXPECT_FALSE(page.SampleRateEdit()->isEnabled());
    // Exclusive mode opens the rate for editing and begins with the shared rate, 32000, instead of
    // an empty field.
    page.ModeBox()->setCurrentIndex(int(wmExclusive));
    EXPECT_TRUE(page.SampleRateEdit()->isEnabled());
    EXPECT_EQ(page.SampleRateEdit()->text(), QStringLiteral("32000"));
    page.SampleRateEdit()->setText(QStringLiteral("48000"));
    page.BufferBox()->setValue(80);
    page.SaveConfig();
    // The section name ends in the endpoint's ID, not in the description shown in the box.
    const QString section = QStringLiteral("WASAPI Playback Device kvcfg");
    EXPECT_EQ(Bass(section, "Mode"), QStringLiteral("Exclusive"));
    EXPECT_EQ(Bass(section, "SampleRate"), QStringLiteral("48000"));
    // Never edited here, so it comes from the two channels of the sink.
    EXPECT_EQ(Bass(section, "Channels"), QStringLiteral("2"));
    EXPECT_EQ(Bass(section, "BufferSize"), QStringLiteral("80"));
    EXPECT_EQ(Bass(section, "RawMode"), QStringLiteral("off"));

    // Tab 1 holds the recording endpoints; switching must refill the device box from the other
    // list.
    page.KindTabs()->setCurrentIndex(1);
    EXPECT_EQ(page.Devices()->count(), page.RecordSettings().size());
}

TEST_F(BassAudioConfigPagesTest, TheJackPageListsTheServerWithItsPortsAndIgnoresItAtFirst)
{
    TPrivateJackServer server;
    QString error;
    // The three numbers come back in the info text below as 4 outputs, 2 inputs and a buffer of
    // 256 samples.
    if (!server.Start(4, 2, 256, error))
        GTEST_SKIP() << "JACK cannot start here: " << error.toStdString();
    Start();
    // The engine lets go of the server before the server ends.
    const auto stop = qScopeGuard([this] {
        // The guard is declared after the server and before the page, so it runs once the page is
        // gone and while the server still lives. Clearing fModule keeps TearDown from finalizing
        // it a second time.
        fModule->Finalize();
        fModule = nullptr;
    });
    TBassASIOConfigPageForm page(nullptr, &fInstance);
    ASSERT_EQ(page.Devices()->count(), 1);
    EXPECT_EQ(page.Devices()->itemText(0), QStringLiteral("JACK (jackd)"));
    EXPECT_FALSE(page.ConfigButton()->isEnabled());
    EXPECT_FALSE(page.IgnoredLabel()->isHidden());
    // A device without saved settings starts ignored and with float samples, which is why the
    // label above is visible.
    EXPECT_EQ(page.OptionsList()->Mask(), (TBassASIODeviceOptions{badoIgnoreDevice, badoSampleFloat}).Mask());

    QString info;
    // Takes the place of the message window, so InfoClicked returns at once and its text can be
    // checked.
    page.ShowInfo = [&](const QString& iText) { info = iText; };
    page.InfoClicked();
    EXPECT_TRUE(info.contains(QStringLiteral("Outputs: 4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Inputs: 2")));
    EXPECT_TRUE(info.contains(QStringLiteral("Default buffer length: 256 samples")));

    QStringList names;
    // Takes the place of the dialog: it receives the port names, changes the group text through
    // the reference and returns true to accept it.
    page.EditGroups = [&](const QStringList& iNames, QString& ioGroups) {
        names = iNames;
        EXPECT_EQ(ioGroups, QString());
        ioGroups = QStringLiteral("3,4");
        return true;
    };
    // Passing true edits the output side, as the playback port names show.
    page.EditGroupsClicked(true);
    EXPECT_EQ(names, (QStringList{"system:playback_1", "system:playback_2", "system:playback_3", "system:playback_4"}));
    EXPECT_EQ(page.OutputGroupsEdit()->text(), QStringLiteral("3,4"));
    page.OptionsList()->item(page.OptionsList()->RowOf(int(badoIgnoreDevice)))->setCheckState(Qt::Unchecked);
    page.SaveConfig();
    EXPECT_EQ(Bass(QStringLiteral("ASIO Device 0"), "OutputChannelGroups"), QStringLiteral("3,4"));
    EXPECT_EQ(Bass(QStringLiteral("ASIO Device 0"), "IgnoreDevice"), QStringLiteral("off"));
    EXPECT_EQ(Bass(QStringLiteral("ASIO Device 0"), "InputChannelGroups"), QString());
}

} // namespace
