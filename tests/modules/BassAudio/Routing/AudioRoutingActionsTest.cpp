/*
 * Checks the routing action base class through a small subclass that hands it a routing and a
 * device list built by the fixture. Executing an action sets a node's device in the routing and,
 * when saving is on, also writes or removes the node's key in the configuration. Assigned and
 * Stored read those two places back, so a test can tell them apart. The message dispatchers are
 * initialised before the list and the routing are made and finalised after both are released.
 */
#include "modules/BassAudio/Routing/AudioRoutingActions.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The playback kind's behaviour on a routing and device list of the test's.
class TTestRoutingAction final : public TBaseAudioRoutingAction
{
    KV_CLASS(TTestRoutingAction, TBaseAudioRoutingAction)

public:
    TTestRoutingAction(IInstanceData* iInstance, TRef<IAudioRouting> iRouting, TRef<IAudioDeviceList> iDevices)
        : TBaseAudioRoutingAction(iInstance), fRouting(std::move(iRouting)), fDevices(std::move(iDevices))
    {
    }

protected:
    // Protected, so an action is released through its reference count and cannot be deleted
    // directly or put on the stack.
    ~TTestRoutingAction() override = default;

    TRef<IAudioRouting> GetRouting() const override { return fRouting; }
    TRef<IAudioDeviceList> GetDevices() const override { return fDevices; }
    // Names the section below "devices" that saved assignments go to; Stored reads the same one.
    QString GetConfigSection() const override { return QStringLiteral("Playback"); }

private:
    TRef<IAudioRouting> fRouting;
    TRef<IAudioDeviceList> fDevices;
};

KV_DEFINE_CLASS(TTestRoutingAction, [](TClassInfoBuilder<TTestRoutingAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestRouting")));
    // This description is also the start of every caption expected below, and the whole caption
    // while no node is set.
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Set playback audio routing")));
})

class AudioRoutingActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        fDevices = MakeInstanceObject<TPlaybackDeviceList>(&fSetup.Instance);
        fDevices->Add(fSetup.Device(QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"), QStringLiteral("No audio")).Get());
        fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card 1")).Get());
        fRouting = MakeInstanceObject<TPlaybackAudioRouting>(&fSetup.Instance, TRef<IPlaybackDeviceList>(fDevices),
                                                             QStringList(), TPlaylistItemTypes());
        // The backslash separates the levels of the path; captions show it as an arrow.
        fRouting->AddPlaybackNode(QStringLiteral("Player0_0"), QString(), QString(),
                                  QStringLiteral("Playlist 1\\Player 1"), 0, ncOther, {});
    }
    void TearDown() override
    {
        // The routing holds a reference to the device list, so it is released first, and both go
        // before the dispatchers they were created under.
        fRouting = nullptr;
        fDevices = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    TRef<TTestRoutingAction> NewAction(const QString& iNode, const QString& iDevice, bool iSave)
    {
        const TRef<TTestRoutingAction> action = MakeInstanceObject<TTestRoutingAction>(
            &fSetup.Instance, TRef<IAudioRouting>(fRouting), TRef<IAudioDeviceList>(fDevices));
        action->SetNodeID(iNode);
        action->SetDeviceID(iDevice);
        action->SetSaveToConfig(iSave);
        return action;
    }
    QString Stored() const
    {
        return fSetup.Config()->ReadString(QStringLiteral("devices"), QStringLiteral("Playback"),
                                           QStringLiteral("Player0_0"), QStringLiteral("<none>"));
    }
    // Empty when the node has no line in the assignment.
    QString Assigned() const { return fRouting->GetAssignment()->GetValue(QStringLiteral("Player0_0")); }

    TConfiguredInstance fSetup;
    TRef<TPlaybackDeviceList> fDevices;
    TRef<TPlaybackAudioRouting> fRouting;
};

TEST_F(AudioRoutingActionsTest, TheAssignmentIsSetAndStoredOrItsKeyRemoved)
{
    // Without saving, only the routing changes; the configuration still has no key.
    NewAction(QStringLiteral("Player0_0"), QStringLiteral("BASS:1"), false)->Execute(0, 0);
    EXPECT_EQ(Assigned(), QStringLiteral("BASS:1"));
    EXPECT_EQ(Stored(), QStringLiteral("<none>"));

    // The device is already assigned, yet the key is still written: saving does not depend on a
    // change.
    NewAction(QStringLiteral("Player0_0"), QStringLiteral("BASS:1"), true)->Execute(0, 0);
    EXPECT_EQ(Stored(), QStringLiteral("BASS:1"));

    // The default device: no line in the routing, no key in the section.
    NewAction(QStringLiteral("Player0_0"), QString(), true)->Execute(0, 0);
    EXPECT_EQ(Assigned(), QString());
    EXPECT_EQ(Stored(), QStringLiteral("<none>"));
}

TEST_F(AudioRoutingActionsTest, AnUnknownNodeChangesNothing)
{
    NewAction(QStringLiteral("Player0_0"), QStringLiteral("BASS:1"), true)->Execute(0, 0);
    try {
        NewAction(QStringLiteral("Player9_9"), QStringLiteral("NOAUDIO"), true)->Execute(0, 0);
        // Reached only when Execute returns normally, which would mean the unknown node was
        // accepted.
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown audio routing node ID: Player9_9"));
    }
    // The one line is that of Player0_0 from the first action; neither the routing nor the
    // configuration got an entry for Player9_9.
    EXPECT_EQ(fRouting->GetAssignment()->GetCount(), 1);
    EXPECT_EQ(fSetup.Config()->ReadString(QStringLiteral("devices"), QStringLiteral("Playback"),
                                          QStringLiteral("Player9_9"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));
}

TEST_F(AudioRoutingActionsTest, CaptionsNameThePathAndTheDevice)
{
    EXPECT_EQ(NewAction(QString(), QString(), false)->GetCaption(), QStringLiteral("Set playback audio routing"));
    EXPECT_EQ(NewAction(QStringLiteral("Player0_0"), QStringLiteral("BASS:1"), false)->GetCaption(),
              QStringLiteral("Set playback audio routing (Playlist 1 → Player 1: Card 1)"));
    // What cannot be looked up is shown by its ID, so a caption can be made for a node or device
    // that is gone, although executing such an action throws.
    EXPECT_EQ(NewAction(QStringLiteral("Gone"), QStringLiteral("BASS:7"), false)->GetCaption(),
              QStringLiteral("Set playback audio routing (Gone: BASS:7)"));
    EXPECT_EQ(NewAction(QStringLiteral("Player0_0"), QString(), false)->GetCaption(),
              QStringLiteral("Set playback audio routing (Playlist 1 → Player 1: (Default))"));
}

} // namespace
