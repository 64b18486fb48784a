/*
 * Checks what EnsureDefaultRemotes leaves in the configuration's "remote" ini file, using a real
 * file in a temporary directory. The fixture wires an ini configuration and a remote controller
 * into a fake instance; the tests call the function and then read the file through their own Qt
 * objects, so what counts is what reached the disk.
 */
#include "Playout/PlayoutMainWindow.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Remotes/Core/RemoteController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class PlayoutMainWindowTest : public testing::Test
{
protected:
    PlayoutMainWindowTest() { InitializeSharedMessageDispatchers(); }
    ~PlayoutMainWindowTest() override
    {
        // The instance lets go of each object before the fixture drops its own reference, and the
        // shared dispatchers are finalized last, once both references are gone.
        fInstance.SetRemoteController(nullptr);
        fController = nullptr;
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fConfig = MakeRef<TIniFileConfiguration>(fRoot.path());
        fInstance.SetConfig(fConfig.Get());
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
    }

    QString RemoteFile() const { return fConfig->GetIniFileName(QStringLiteral("remote")); }

    QTemporaryDir fRoot;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TRemoteController> fController;
};

TEST_F(PlayoutMainWindowTest, TheDefaultRemotesReachTheDiskAtOnce)
{
    EnsureDefaultRemotes(&fInstance);
    ASSERT_TRUE(QFile::exists(RemoteFile()));
    const QSettings written(RemoteFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Remote0/Type")).toString(), QStringLiteral("TCPServer"));
    EXPECT_EQ(written.value(QStringLiteral("Remote0/BindIP")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(written.value(QStringLiteral("Remote1/Type")).toString(), QStringLiteral("REST"));
    EXPECT_EQ(written.value(QStringLiteral("Remote1/BindIP")).toString(), QStringLiteral("127.0.0.1"));
}

TEST_F(PlayoutMainWindowTest, RemoteSettingsAUserWroteStayAsTheyAre)
{
    QFile file(RemoteFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Remote0]\nType=UDPServer\n");
    file.close();
    // The file already holds Remote0 with a type other than the default TCPServer. Comparing the
    // bytes catches an added Remote1 section as well as a changed Remote0.
    EnsureDefaultRemotes(&fInstance);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Remote0]\nType=UDPServer\n"));
}

} // namespace
