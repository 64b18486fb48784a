/*
 * Checks how a main window class turns into the settings of the instance it creates. Small window
 * classes carry different attributes, and the tests either create a window through its class info
 * or ask for the settings alone, then compare run mode, configuration parts and system log
 * options. The fixture sets up the shared dispatchers and enumerations first and gives each test
 * its own root folder with a config subfolder. One more test covers a display setting that is read
 * through the window's instance.
 */
#include "Classes/Instance/BaseMainWindow.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Messaging/MessageQueue.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TPlainMainWindow : public TBaseMainWindow
{
    KV_CLASS(TPlainMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings*) override {}
};
// Declares no attributes, so the settings of this class show the defaults.
KV_DEFINE_CLASS(TPlainMainWindow, [](TClassInfoBuilder<TPlainMainWindow>&) {})

class TPlayoutMainWindow : public TPlainMainWindow
{
    KV_CLASS(TPlayoutMainWindow, TPlainMainWindow)

public:
    using TPlainMainWindow::TPlainMainWindow;
};
KV_DEFINE_CLASS(TPlayoutMainWindow, [](TClassInfoBuilder<TPlayoutMainWindow>& b) {
    b.Attribute(RunModeAttribute(rmPlayout));
    b.Attribute(ConfigPartsAttribute(TInstanceConfigParts{icpAudio}));
    b.Attribute(SystemLogPersistentAttribute(true));
    b.Attribute(SystemLogPrefixAttribute(QStringLiteral("Playout")));
})

class TInheritingMainWindow : public TPlayoutMainWindow
{
    KV_CLASS(TInheritingMainWindow, TPlayoutMainWindow)

public:
    using TPlayoutMainWindow::TPlayoutMainWindow;
};
// Declares the log prefix alone; run mode, parts and persistence have to come from the parent
// class.
KV_DEFINE_CLASS(TInheritingMainWindow, [](TClassInfoBuilder<TInheritingMainWindow>& b) {
    b.Attribute(SystemLogPrefixAttribute(QStringLiteral("Importer")));
})

class BaseMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        BuildEnumerationTables();
        RegisterInstanceEnumerations();
        ASSERT_TRUE(fRoot.isValid());
        // The instance keeps its configuration in the config subfolder of the root, so the folder
        // has to exist before a window is created.
        ASSERT_TRUE(QDir(fRoot.path()).mkdir(QStringLiteral("config")));
    }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    QTemporaryDir fRoot;
};

TEST_F(BaseMainWindowTest, WindowWithoutAttributesAsksForTheDefaultInstance)
{
    // Held outside the block so that the instance outlives the window and can still be asked
    // afterwards what the window's destruction left behind.
    TRef<TInstanceData> instance;
    {
        const std::unique_ptr<TBaseMainWindow> window =
            TBaseMainWindow::Create(ClassOf<TPlainMainWindow>(), fRoot.path(), QStringLiteral("plain"),
                                    QStringLiteral("P"), QStringLiteral("Studio"));
        instance = TRef<TInstanceData>(window->Instance());
        ASSERT_TRUE(instance);
        EXPECT_EQ(window->RunModeID(), QStringLiteral("plain"));

        const TInstanceSettings& settings = instance->GetSettings();
        // The root folder is passed without a trailing slash and stored with one.
        EXPECT_EQ(settings.RootFolder, fRoot.path() + u'/');
        EXPECT_EQ(settings.InstanceName, QStringLiteral("Studio"));
        EXPECT_EQ(settings.IconText, QStringLiteral("P"));
        // Without a run mode attribute the mode is rmOther, and without a parts attribute audio,
        // encoder and remotes are enabled together.
        EXPECT_EQ(settings.Config.RunMode, rmOther);
        EXPECT_EQ(settings.Config.ConfigParts, (TInstanceConfigParts{icpAudio, icpEncoder, icpRemotes}));
        EXPECT_FALSE(settings.Config.SystemLogConfig.PersistencyEnabled);
        EXPECT_TRUE(settings.Config.SystemLogConfig.PersistencyPrefix.isEmpty());
        EXPECT_NE(instance->GetModules(), nullptr);
    }
    // The window finalised its instance as it went.
    EXPECT_EQ(instance->GetConfig(), nullptr);
    EXPECT_EQ(instance->GetModules(), nullptr);
}

TEST_F(BaseMainWindowTest, AttributesComeFromTheNearestClassThatDeclaresThem)
{
    // Computes the settings from the class alone; no window or instance is created here.
    const TInstanceSettings playout =
        TBaseMainWindow::InstanceSettingsFor(ClassOf<TPlayoutMainWindow>(), fRoot.path(), {}, {});
    EXPECT_EQ(playout.Config.RunMode, rmPlayout);
    EXPECT_EQ(playout.Config.ConfigParts, TInstanceConfigParts{icpAudio});
    EXPECT_TRUE(playout.Config.SystemLogConfig.PersistencyEnabled);
    EXPECT_EQ(playout.Config.SystemLogConfig.PersistencyPrefix, QStringLiteral("Playout"));

    const TInstanceSettings inheriting =
        TBaseMainWindow::InstanceSettingsFor(ClassOf<TInheritingMainWindow>(), fRoot.path(), {}, {});
    // The lookup works per attribute: overriding the prefix does not hide the parent's other
    // attributes, so rmPlayout stays while the prefix changes from Playout to Importer.
    EXPECT_EQ(inheriting.Config.RunMode, rmPlayout);
    EXPECT_EQ(inheriting.Config.ConfigParts, TInstanceConfigParts{icpAudio});
    EXPECT_TRUE(inheriting.Config.SystemLogConfig.PersistencyEnabled);
    EXPECT_EQ(inheriting.Config.SystemLogConfig.PersistencyPrefix, QStringLiteral("Importer"));
}

} // namespace

TEST_F(BaseMainWindowTest, RemoteSessionBufferingFollowsTheSetting)
{
    const std::unique_ptr<TBaseMainWindow> window =
        TBaseMainWindow::Create(ClassOf<TPlainMainWindow>(), fRoot.path(), {}, {}, {});
    EXPECT_TRUE(window->ApplyRemoteSessionBuffering()) << "on by default";
    // Changes the setting in the configuration of the living window; the next call has to read it
    // again rather than reuse its earlier answer.
    window->Instance()->GetConfig()->WriteOnOff(QStringLiteral("gui"), QStringLiteral("MainForm"),
                                                QStringLiteral("ReduceRDPFlickr"), false);
    EXPECT_FALSE(window->ApplyRemoteSessionBuffering());
}
