#include "CoreModule.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "modules/BassAudio/AudioRoutingIntf.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Keeps the nodes added; the observable part does nothing.
class TRecordingRecordRouting final : public IRecordAudioRouting
{
public:
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}
    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return 0; }

    void AddNode(const TAudioRoutingNode& iNode) override { fNodes.append(iNode); }
    bool TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const override
    {
        for (const TAudioRoutingNode& node : fNodes) {
            if (node.NodeID == iNodeID) {
                oNode = node;
                return true;
            }
        }
        return false;
    }

    QList<TAudioRoutingNode> fNodes;
};

TEST(CoreModuleTest, InitializeAddsTheLiveFeedInputsToTheRecordRouting)
{
    TFakeInstanceData instance;
    TRecordingRecordRouting routing;
    instance.SetRecordRouting(&routing);
    const TRef<TCoreModule> module = MakeInstanceObject<TCoreModule>(&instance);
    module->Initialize();

    ASSERT_EQ(routing.fNodes.size(), 16);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const TAudioRoutingNode& node = routing.fNodes[n - 1];
        EXPECT_EQ(node.NodeID, QStringLiteral("LiveFeed_Input%1").arg(n));
        EXPECT_TRUE(node.DefaultNodeID.isEmpty());
        EXPECT_EQ(node.DefaultDeviceID, QStringLiteral("NOAUDIO"));
        EXPECT_EQ(node.ReadablePath, QStringLiteral("Live Feed\\Live Feed Input %1").arg(n));
        EXPECT_EQ(node.Priority, 10);
        EXPECT_TRUE(node.BlockClasses.isEmpty());
    }
    module->Finalize();
}

TEST(CoreModuleTest, WithoutARecordRoutingInitializeAddsNothing)
{
    TFakeInstanceData instance;
    const TRef<TCoreModule> module = MakeInstanceObject<TCoreModule>(&instance);
    EXPECT_NO_THROW(module->Initialize());
    module->Finalize();
}

} // namespace
