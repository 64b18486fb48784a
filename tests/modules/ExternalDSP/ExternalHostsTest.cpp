/*
 * Tests two hosts for external audio effects, VST and Winamp DSP, on a system where neither can
 * run, so a failed start must log one error and let the audio through unchanged. The fixture's
 * chain helper puts a plug-in on a constant stream and checks both the log and the samples. The
 * load registry behind the Winamp plug-in is process-wide state; its tests swap in a fake host
 * that journals calls, and the fixture puts the default host back after each test. Other tests
 * cover parameter text, the config forms and the classes the module registers.
 */
#include "modules/BassAudio/DSP/BassVSTPlugin.h"
#include "modules/BassAudio/DSP/BassWADSPPlugin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/ExternalDSP/BassVSTPluginConfigForm.h"
#include "modules/ExternalDSP/BassWADSPPluginConfigForm.h"
#include "modules/ExternalDSP/ExternalDSPModule.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Fills interleaved stereo, hence two floats per frame. The value 0.5 is exact in binary, so the
// tests can compare samples for equality.
uint32_t ConstantProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    std::fill(oBuffer, oBuffer + size_t(iFrames) * 2, 0.5f);
    return iFrames;
}

class ExternalHostsTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        RegisterBassAudioEnumerationTables();
        EngineTestBase::SetUp();
    }

    void TearDown() override
    {
        // The journal tests install lambdas that point to a journal local to the test body, which
        // is already destroyed when this runs. Restoring the default keeps later tests from
        // calling into it.
        SetWADSPHost(DefaultWADSPHost());
        EngineTestBase::TearDown();
    }

    template <class T>
    TRef<T> New()
    {
        const TRef<T> plugin = MakeInstanceObject<T>(&fInstance);
        plugin->SetActive(true);
        return plugin;
    }

    // A chain with iPlugin on a stream of 0.5: what comes out, and what the log got.
    void RunInChain(IStreamDSPPlugin* iPlugin, const QString& iExpectedError)
    {
        const TBassStreamOwner stream(AlStreamCreate(48000, 2, kAlStreamDecode, &ConstantProc, nullptr));
        const TRef<TBassStreamDSPPluginList> chain = MakeInstanceObject<TBassStreamDSPPluginList>(&fInstance, false);
        chain->Add(iPlugin);
        // Only entries added from here on count, so messages logged while the plug-in was being
        // set up don't disturb the check for exactly one error.
        const qsizetype logged = fInstance.SystemLog().Entries().size();
        // A failed start surfaces here as a log entry, not as an exception; the chain stays usable
        // and is read below.
        chain->Attach(stream.Get());
        const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries().mid(logged);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].Category, lcError);
        EXPECT_TRUE(entries[0].Message.endsWith(iExpectedError)) << qPrintable(entries[0].Message);
        std::vector<float> block(2048);
        // The length is in bytes: 2048 floats are 1024 stereo frames or 8192 bytes, and the full
        // amount must arrive although the effect did not start.
        ASSERT_EQ(AlChannelGetData(stream.Get(), block.data(), uint32_t(block.size() * 4)), qint64(block.size() * 4));
        for (const float sample : block)
            ASSERT_EQ(sample, 0.5f);
        chain->Detach();
    }
};

// The journal of a host that loads everything.
struct TJournalHost
{
    // The lambdas from Host() capture this object by pointer, so it must stay in place and outlive
    // every use of the host. In return, a test can flip LoadFails after the host is installed and
    // the next load sees it.
    QStringList Calls;
    quint32 Next = 0;
    bool LoadFails = false;

    TWADSPHost Host()
    {
        TWADSPHost host;
        host.Init = [this] {
            Calls << QStringLiteral("init");
            return true;
        };
        host.Load = [this](const QString& iPath, QString& oError) -> quint32 {
            // Journalled before the failure check, so a refused load shows up in Calls too.
            Calls << QStringLiteral("load ") + iPath;
            if (LoadFails) {
                oError = QStringLiteral("bad library");
                return 0;
            }
            // Handles start at 1 because 0 reports failure. A failed load uses up no number.
            return ++Next;
        };
        host.FreeDSP = [this](quint32 iHandle) {
            Calls << QStringLiteral("freedsp %1").arg(iHandle);
            return true;
        };
        host.Free = [this] { Calls << QStringLiteral("free"); };
        // Start succeeds without a journal entry, so expected call lists never mention it.
        host.Start = [](quint32, qint32, QString&) { return true; };
        return host;
    }
};

TEST_F(ExternalHostsTest, VSTParametersAreWrittenWithAPointAndReadWithEither)
{
    // Keeps the default locale, which is process-wide, for restoring at the end. The checks in
    // between are EXPECTs, which don't leave the test early on failure.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TRef<TBassVSTPlugin> plugin = New<TBassVSTPlugin>();
    TRef<IConfigValues> config = plugin->GetConfig();
    config->WriteString(QStringLiteral("Param0"), QStringLiteral("0,5"));
    config->WriteString(QStringLiteral("Param1"), QStringLiteral("0.25"));
    config->WriteString(QStringLiteral("Param2"), QStringLiteral("x"));
    // Param3 is left out on purpose: reading stops at the first gap, so this value is ignored.
    // "0,5", "0.25" and "x" become 0.5, 0.25 and 0.
    config->WriteString(QStringLiteral("Param4"), QStringLiteral("1"));
    plugin->SetConfig(config.Get());
    EXPECT_EQ(plugin->GetParams(), (QList<float>{0.5f, 0.25f, 0.0f}));
    config = plugin->GetConfig();
    // Written back with a point even though the German locale uses a comma.
    EXPECT_EQ(config->ReadString(QStringLiteral("Param0"), QString()), QStringLiteral("0.5"));
    EXPECT_EQ(config->ReadString(QStringLiteral("Param1"), QString()), QStringLiteral("0.25"));
    EXPECT_EQ(config->ReadString(QStringLiteral("Param3"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(config->IndexOfName(QStringLiteral("Param0")) < config->IndexOfName(QStringLiteral("Param1")), true);
    // The order of keys is fixed as well: ScreenObjectRemoteID, Filename, then the parameters by
    // number.
    EXPECT_GT(config->IndexOfName(QStringLiteral("Param0")), config->IndexOfName(QStringLiteral("Filename")));
    EXPECT_GT(config->IndexOfName(QStringLiteral("Filename")), config->IndexOfName(QStringLiteral("ScreenObjectRemoteID")));
    // A section without values keeps the ones the plug-in has.
    const TRef<IConfigValues> empty = plugin->GetConfig();
    for (const QString& key : {QStringLiteral("Param0"), QStringLiteral("Param1"), QStringLiteral("Param2")})
        empty->Delete(empty->IndexOfName(key));
    plugin->SetConfig(empty.Get());
    EXPECT_EQ(plugin->GetParams().size(), 3);
    QLocale::setDefault(previous);
}

TEST_F(ExternalHostsTest, AVSTEffectCannotStartAndTheAudioPasses)
{
    const TRef<TBassVSTPlugin> plugin = New<TBassVSTPlugin>();
    plugin->SetFilename(QStringLiteral("/effects/reverb.dll"));
    EXPECT_EQ(plugin->GetCaption(), QStringLiteral("/effects/reverb.dll"));
    RunInChain(plugin.Get(), QStringLiteral("VST plug-ins cannot run on this system."));
    // The chain has been detached by now; no handle may be left over from the failed start.
    EXPECT_FALSE(plugin->IsProcessing());
    EXPECT_EQ(plugin->GetHandle(), 0u);

    TBassVSTPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    EXPECT_TRUE(form.EditorPanel()->text().startsWith(QStringLiteral("Error loading VST plugin. ")));
    // The section name contains the file name, so each effect file gets preferences of its own.
    EXPECT_EQ(form.GetPreferencesSection(), QStringLiteral("VSTPluginConfig /effects/reverb.dll"));
    form.ScreenObjectRemoteIDEdit()->setText(QStringLiteral("VST1"));
    form.Save(plugin.Get());
    EXPECT_EQ(plugin->GetScreenObjectRemoteID(), QStringLiteral("VST1"));
}

TEST_F(ExternalHostsTest, AWinampPluginCannotStartAndLeavesTheHostShutDown)
{
    const TRef<TBassWADSPPlugin> plugin = New<TBassWADSPPlugin>();
    plugin->SetFilename(QStringLiteral("/plugins/dsp_stereo.dll"));
    EXPECT_EQ(plugin->GetCaption(), QStringLiteral("Winamp DSP Plugin (dsp_stereo.dll)"));
    // The fixture's default host is in use here. The prefix shows that loading failed, before any
    // start was tried.
    RunInChain(plugin.Get(), QStringLiteral("BASS_WADSP_Load: Winamp DSP plug-ins cannot run on this system."));
    EXPECT_EQ(WADSPPluginCount(), 0);
    EXPECT_FALSE(IsWADSPHostInitialized());

    TBassWADSPPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    EXPECT_FALSE(form.ConfigButton()->isEnabled());
}

TEST_F(ExternalHostsTest, TheRegistryLoadsALibraryOnceAndRunsTheHostWhileAnyIsLoaded)
{
    TJournalHost journal;
    SetWADSPHost(journal.Host());
    const quint32 first = AcquireWADSPPlugin(QStringLiteral("/p/DSP_A.dll"));
    try {
        // Differs from the first path only in case and must count as the same library.
        AcquireWADSPPlugin(QStringLiteral("/p/dsp_a.DLL"));
        ADD_FAILURE() << "the same library loaded twice";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Plugin is already in use."));
    }
    const quint32 second = AcquireWADSPPlugin(QStringLiteral("/p/dsp_b.dll"));
    ReleaseWADSPPlugin(first);
    EXPECT_TRUE(IsWADSPHostInitialized());
    ReleaseWADSPPlugin(second);
    EXPECT_FALSE(IsWADSPHostInitialized());
    // The refused duplicate leaves no trace: it is turned down before the host's Load is called.
    // One init and one free enclose both libraries, and free comes only after the last freedsp.
    EXPECT_EQ(journal.Calls, (QStringList{"init", "load /p/DSP_A.dll", "load /p/dsp_b.dll", "freedsp 1", "freedsp 2",
                                          "free"}));
    try {
        ReleaseWADSPPlugin(second);
        ADD_FAILURE() << "a released handle was released again";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ReleaseWADSPPlugin: Invalid handle"));
    }
}

TEST_F(ExternalHostsTest, AFailedFirstLoadShutsTheHostDownAgain)
{
    TJournalHost journal;
    journal.LoadFails = true;
    SetWADSPHost(journal.Host());
    EXPECT_THROW(AcquireWADSPPlugin(QStringLiteral("/p/broken.dll")), EBassAudio);
    EXPECT_FALSE(IsWADSPHostInitialized());
    // The host is initialized before the load, so a failure with nothing else loaded has to undo
    // that.
    EXPECT_EQ(journal.Calls, (QStringList{"init", "load /p/broken.dll", "free"}));
    // With a library loaded the host stays for it.
    journal.LoadFails = false;
    const quint32 handle = AcquireWADSPPlugin(QStringLiteral("/p/good.dll"));
    journal.LoadFails = true;
    EXPECT_THROW(AcquireWADSPPlugin(QStringLiteral("/p/broken.dll")), EBassAudio);
    EXPECT_TRUE(IsWADSPHostInitialized());
    ReleaseWADSPPlugin(handle);
    EXPECT_FALSE(IsWADSPHostInitialized());
}

TEST_F(ExternalHostsTest, AFailedStartGivesTheLibraryBack)
{
    TJournalHost journal;
    TWADSPHost host = journal.Host();
    // Replaces only Start; loading still succeeds through the journal's lambdas, so the failure
    // comes after the library has been acquired.
    host.Start = [](quint32, qint32, QString& oError) {
        oError = QStringLiteral("no module");
        return false;
    };
    SetWADSPHost(host);
    const TRef<TBassWADSPPlugin> plugin = New<TBassWADSPPlugin>();
    plugin->SetFilename(QStringLiteral("/p/dsp_c.dll"));
    RunInChain(plugin.Get(), QStringLiteral("BASS_WADSP_Start: no module"));
    // Count and handle both return to zero, and as this was the only library, the host shuts down
    // with it.
    EXPECT_EQ(WADSPPluginCount(), 0);
    EXPECT_FALSE(IsWADSPHostInitialized());
    EXPECT_EQ(plugin->GetHandle(), 0u);
}

TEST_F(ExternalHostsTest, TheModuleProvidesTheHosts)
{
    // Starts with no constructors, so the counts below come from the module alone.
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    {
        const TRef<TExternalDSPModule> module = MakeInstanceObject<TExternalDSPModule>(&fInstance);
        module->InitializeClasses();
        EXPECT_EQ(factory.GetClasses(IStreamDSPPlugin::InterfaceID()).size(), 3);
        EXPECT_EQ(factory.GetClasses(IFileDSPPlugin::InterfaceID()).size(), 1);
    }
    // The factory is a local that the instance only points to, so it is taken out before it goes
    // away. The inner block has released the module by then, while the factory was still set.
    fInstance.SetFactory(nullptr);
    // A query finds the chain kinds each host is made for, and no other.
    const TRef<TBassVSTPlugin> vst = New<TBassVSTPlugin>();
    EXPECT_TRUE(Supports<IStreamDSPPlugin>(vst.Get()));
    EXPECT_TRUE(Supports<IFileDSPPlugin>(vst.Get()));
    const TRef<TBassWADSPPlugin> winamp = New<TBassWADSPPlugin>();
    EXPECT_TRUE(Supports<IStreamDSPPlugin>(winamp.Get()));
    EXPECT_FALSE(Supports<IFileDSPPlugin>(winamp.Get()));
}

} // namespace
