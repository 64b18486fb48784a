/*
 * Checks what the core module sets up in an instance: the live feed inputs in its record routing,
 * and objects its factory can make once the classes are initialized. Each test builds a fake
 * instance, puts in only the parts it needs, and then runs one of the module's initialization
 * calls. Routing and factory are taken out of the instance again at the end, because locals die in
 * reverse order and the instance outlives them.
 */
#include "CoreModule.h"

#include "KestrovaUnits.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// The routing observes its device list on the shared dispatch threads.
class CoreModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }
};

TEST_F(CoreModuleTest, InitializeAddsTheLiveFeedInputsToTheRecordRouting)
{
    TFakeInstanceData instance;
    const TRef<TRecordAudioRouting> routing = MakeInstanceObject<TRecordAudioRouting>(
        &instance, TRef<IRecordDeviceList>(MakeInstanceObject<TRecordDeviceList>(&instance)));
    // The routing must be in place before Initialize, which adds its nodes to it.
    instance.SetRecordRouting(routing.Get());
    const TRef<TCoreModule> module = MakeInstanceObject<TCoreModule>(&instance);
    module->Initialize();

    const QList<TAudioRoutingNode> nodes = routing->GetNodes();
    // An assertion, not an expectation: the loop indexes up to nodes[15] and must not run on a
    // shorter list.
    ASSERT_EQ(nodes.size(), 16);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // Input numbers start at 1 and list positions at 0, so nodes[0] is LiveFeed_Input1 and
        // nodes[15] is LiveFeed_Input16. The order of the list is checked along with its content.
        const TAudioRoutingNode& node = nodes[n - 1];
        EXPECT_EQ(node.NodeID, QStringLiteral("LiveFeed_Input%1").arg(n));
        EXPECT_TRUE(node.DefaultNodeID.isEmpty());
        EXPECT_EQ(node.DefaultDeviceID, QStringLiteral("NOAUDIO"));
        EXPECT_EQ(node.ReadablePath, QStringLiteral("Live Feed\\Live Feed Input %1").arg(n));
        EXPECT_EQ(node.Priority, 10);
        EXPECT_TRUE(node.BlockClasses.isEmpty());
    }
    module->Finalize();
    instance.SetRecordRouting(nullptr);
}

TEST_F(CoreModuleTest, WithoutARecordRoutingInitializeAddsNothing)
{
    TFakeInstanceData instance;
    const TRef<TCoreModule> module = MakeInstanceObject<TCoreModule>(&instance);
    // The instance was given no record routing, so Initialize has to get by without one.
    EXPECT_NO_THROW(module->Initialize());
    module->Finalize();
}

TEST_F(CoreModuleTest, TheFactoryMakesTheLibrarysConfigurationObjects)
{
    RegisterAllEnumerationTables();
    TFakeInstanceData instance;
    TFactoryConstructors constructors;
    AddPlaylistConstructors(constructors);
    // The constructors are moved into the factory, so they have to be added to the table before
    // this line.
    TFactory factory(&instance, std::move(constructors));
    instance.SetFactory(&factory);
    const TRef<TCoreModule> module = MakeInstanceObject<TCoreModule>(&instance);
    module->InitializeClasses();

    EXPECT_TRUE(Query<IDBImportSettings>(factory.TryCreateObject(IDBImportSettings::InterfaceID(), 0).Get()));
    const TRef<IDBSmartFolderConfig> smartFolder =
        Query<IDBSmartFolderConfig>(factory.TryCreateObject(IDBSmartFolderConfig::InterfaceID(), 0).Get());
    // Stops the test here if there is no object, since the next line dereferences it.
    ASSERT_TRUE(smartFolder);
    EXPECT_TRUE(smartFolder->GetSearchQuery());
    EXPECT_TRUE(Query<IStandardAttribute>(factory.TryCreateObject(IStandardAttribute::InterfaceID(), 0).Get()));
    instance.SetFactory(nullptr);
}

} // namespace
