/*
 * Checks how a playback routing turns a node ID into a device. A node's own assignment comes
 * first, then its default device, then whatever its default node resolves to, and at the end of
 * the chain the general default device; listening (PFL) nodes are kept off the on-air part of that
 * chain. Tests make a routing over the fixture's device list, add nodes, set assignments and
 * compare the results of Resolve or GetPlaybackDevice. Other tests cover the region and item-type
 * nodes derived from a player, name-based matches, change announcements and cycles.
 */
#include "modules/BassAudio/Routing/AudioRouting.h"

#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/DeviceTestSupport.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "Classes/Messaging/MessageQueue.h"

#include <gtest/gtest.h>

namespace {

class AudioRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        fDevices = MakeInstanceObject<TPlaybackDeviceList>(&fSetup.Instance);
        // NOAUDIO comes first on purpose for the checks below: an unassigned node resolves to
        // WASAPI:default, so the fallback is not simply the first entry of the list.
        fDevices->Add(fSetup.Device(QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"), QStringLiteral("No audio")).Get());
        fDevices->Add(fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:default"), QStringLiteral("Default")).Get());
        fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card 1")).Get());
    }

    void TearDown() override
    {
        // The routings are locals of the tests and already gone here, so this drops the fixture's
        // reference to the list before the dispatchers are finalised.
        fDevices = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    // The routing is bound to the list fDevices holds at the time of the call; a test that wants
    // another list must replace it first.
    TRef<TPlaybackAudioRouting> Routing(const QStringList& iRegions = {}, TPlaylistItemTypes iTypes = {})
    {
        return MakeInstanceObject<TPlaybackAudioRouting>(&fSetup.Instance, TRef<IPlaybackDeviceList>(fDevices),
                                                         iRegions, iTypes);
    }

    // Keeps the routing's own order, which some tests compare.
    static QStringList NodeIDs(const IAudioRouting& iRouting)
    {
        QStringList ids;
        for (const TAudioRoutingNode& node : iRouting.GetNodes())
            ids.append(node.NodeID);
        return ids;
    }

    // Gives the device ID only; Resolve throws when the node is unknown.
    static QString Device(TAudioRouting& iRouting, const QString& iNode)
    {
        return iRouting.Resolve(iNode).DeviceLookupResult.Device;
    }

    TConfiguredInstance fSetup;
    TRef<TPlaybackDeviceList> fDevices;
};

} // namespace

TEST_F(AudioRoutingTest, PlayerNodesGetRegionAndItemTypeNodes)
{
    // Regions are numbered from 1 in the order given, so North is Region1 and South is Region2.
    // The item types are passed with jingle first, against their enumeration order, so that the
    // order of the resulting nodes can be checked.
    const TRef<TPlaybackAudioRouting> routing =
        Routing({QStringLiteral("North"), QStringLiteral("South")}, {pitJingle, pitAdvertising});
    routing->AddPlaybackNode(QStringLiteral("Default"), QString(), QString(), QStringLiteral("Default"), 0,
                             ncDefaultPlayback, {});
    routing->AddPlaybackNode(QStringLiteral("DefaultPFL"), QString(), QString(), QStringLiteral("PFL"), 0,
                             ncDefaultPFL, {});
    routing->AddPlaybackNode(QStringLiteral("X"), QStringLiteral("Default"), QString(), QStringLiteral("Players\\X"), 5,
                             ncPlayback, {QStringLiteral("ASIO")});
    routing->AddPlaybackNode(QStringLiteral("X_PFL"), QString(), QString(), QStringLiteral("Players\\X PFL"), 5, ncPFL, {});
    routing->AddPlaybackNode(QStringLiteral("Cart"), QString(), QString(), QStringLiteral("Cart"), 0, ncDefaultPlayback, {});

    const QString advertising = TEnum<TPlaylistItemType>::ToKey(pitAdvertising);
    const QString jingle = TEnum<TPlaylistItemType>::ToKey(pitJingle);
    struct TCase
    {
        QString ID;
        QString DefaultNode;
        bool HasRegions;
    };
    // A region node falls back to the same region of its player's default node: X has Default, so
    // X_Region2 gets Default_Region2. X_PFL names no default node and gets the regions of
    // DefaultPFL. Cart is itself a default node without a parent, so its region falls back to
    // Cart. Item-type nodes fall back to the player itself.
    const TCase cases[] = {
        {QStringLiteral("X"), QStringLiteral("Default"), true},
        {QStringLiteral("X_Region1"), QStringLiteral("Default_Region1"), false},
        {QStringLiteral("X_Region2"), QStringLiteral("Default_Region2"), false},
        // Item types in their enumeration order, without regions.
        {QStringLiteral("X_ItemType_") + advertising, QStringLiteral("X"), false},
        {QStringLiteral("X_ItemType_") + jingle, QStringLiteral("X"), false},
        {QStringLiteral("X_PFL_Region1"), QStringLiteral("DefaultPFL_Region1"), false},
        {QStringLiteral("X_PFL_Region2"), QStringLiteral("DefaultPFL_Region2"), false},
        {QStringLiteral("Cart_Region1"), QStringLiteral("Cart"), false},
    };
    for (const TCase& c : cases) {
        TAudioRoutingNode node;
        ASSERT_TRUE(routing->TryGetNode(c.ID, node)) << c.ID.toStdString();
        EXPECT_EQ(node.DefaultNodeID, c.DefaultNode) << c.ID.toStdString();
        EXPECT_EQ(node.HasRegions, c.HasRegions) << c.ID.toStdString();
    }
    const QStringList ids = NodeIDs(*routing);
    // The advertising node must stand directly before the jingle node.
    EXPECT_EQ(ids.indexOf(QStringLiteral("X_ItemType_") + advertising) + 1,
              ids.indexOf(QStringLiteral("X_ItemType_") + jingle));
    // A PFL node gets region nodes but no item-type nodes.
    EXPECT_FALSE(ids.contains(QStringLiteral("X_PFL_ItemType_") + jingle));

    TAudioRoutingNode region;
    routing->TryGetNode(QStringLiteral("X_Region2"), region);
    // The readable path carries the region's name, while the ID carries its number.
    EXPECT_EQ(region.ReadablePath, QStringLiteral("Players\\X\\Regions\\South"));
    // A region node takes over the priority of X, but not its blocked class ASIO.
    EXPECT_TRUE(region.BlockClasses.isEmpty());
    EXPECT_EQ(region.Priority, 5);
    // A node with regions plays on its own device and on one for each region, here 1 + 2 = 3; a
    // region node has just its own.
    EXPECT_EQ(routing->GetPlaybackDevices(QStringLiteral("X")).size(), 3);
    EXPECT_EQ(routing->GetPlaybackDevices(QStringLiteral("X_Region1")).size(), 1);

    // Item-type nodes play where the player plays until they are assigned.
    routing->SetSingleAssignment(QStringLiteral("X"), QStringLiteral("BASS:1"));
    // The jingle node has no assignment, so its default node X answers with BASS:1.
    EXPECT_EQ(Device(*routing, QStringLiteral("X_ItemType_") + jingle), QStringLiteral("BASS:1"));
}

TEST_F(AudioRoutingTest, WithoutRegionsEveryNodeHasOneDevice)
{
    const TRef<TPlaybackAudioRouting> routing = Routing();
    routing->AddPlaybackNode(QStringLiteral("X"), QString(), QString(), QStringLiteral("X"), 0, ncPlayback, {});
    EXPECT_EQ(NodeIDs(*routing), QStringList{QStringLiteral("X")});
    const QList<TRef<IPlaybackDevice>> devices = routing->GetPlaybackDevices(QStringLiteral("X"));
    ASSERT_EQ(devices.size(), 1);
    // With no assignment, default device or default node, the general default is left.
    EXPECT_EQ(devices[0]->GetID(), QStringLiteral("WASAPI:default"));
    EXPECT_THROW(routing->GetPlaybackDevices(QStringLiteral("Y")), Exception);
}

TEST_F(AudioRoutingTest, FallbackChainAndInvalidVersusFuzzyAssignments)
{
    // The history records that BASS:9 was once called "Card 1". The list below has that name under
    // BASS:1, which is what lets an assignment to BASS:9 be matched by name. BASS:8 has no such
    // entry and cannot be matched.
    fSetup.Config()->WriteString(QStringLiteral("devicehistory"), QStringLiteral("Playback"), QStringLiteral("BASS:9"),
                                 QStringLiteral("Card 1"));
    // A new list is made after the history is written, and before Routing() binds to it.
    fDevices = MakeInstanceObject<TPlaybackDeviceList>(&fSetup.Instance);
    fDevices->Add(fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:default"), QStringLiteral("Default")).Get());
    fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card 1")).Get());
    const TRef<TPlaybackAudioRouting> routing = Routing();
    // Uses AddNode, so the nodes stand alone, with the ID serving as the path too.
    auto add = [&](const char* iID, const char* iDefaultNode, const char* iDefaultDevice) {
        routing->AddNode(QString::fromLatin1(iID), QString::fromLatin1(iDefaultNode),
                         QString::fromLatin1(iDefaultDevice), QString::fromLatin1(iID), false, 0, {});
    };
    add("Base", "", "BASS:1");
    add("Plain", "", "");
    add("Child", "Base", "");
    add("OwnDefault", "Base", "WASAPI:default");
    add("Fuzzy", "Base", "");
    add("Invalid", "Base", "");
    add("BadDefault", "Base", "BASS:7");
    routing->SetSingleAssignment(QStringLiteral("Fuzzy"), QStringLiteral("BASS:9"));
    routing->SetSingleAssignment(QStringLiteral("Invalid"), QStringLiteral("BASS:8"));

    struct TCase
    {
        const char* Node;
        const char* Device;
        bool Fuzzy;
        bool Inherited;
        bool Invalid;
    };
    // Inherited means that the device did not come from the node's own assignment, so Base with
    // its default device counts as inherited as well. Fuzzy keeps its assignment through the name
    // match and is not inherited. Invalid and BadDefault name devices that cannot be found, one as
    // assignment and one as default device; both are flagged and still play, by way of Base, on
    // BASS:1.
    const TCase cases[] = {
        {"Base", "BASS:1", false, true, false},
        {"Plain", "WASAPI:default", false, true, false},
        {"Child", "BASS:1", false, true, false},
        {"OwnDefault", "WASAPI:default", false, true, false},
        {"Fuzzy", "BASS:1", true, false, false},
        {"Invalid", "BASS:1", false, true, true},
        {"BadDefault", "BASS:1", false, true, true},
    };
    for (const TCase& c : cases) {
        const TAudioRoutingResolveResult result = routing->Resolve(QString::fromLatin1(c.Node));
        EXPECT_TRUE(result.DeviceLookupResult.Found) << c.Node;
        EXPECT_EQ(result.DeviceLookupResult.Device, QString::fromLatin1(c.Device)) << c.Node;
        EXPECT_EQ(result.DeviceLookupResult.Fuzzy, c.Fuzzy) << c.Node;
        EXPECT_EQ(result.IsInherited, c.Inherited) << c.Node;
        EXPECT_EQ(result.IsInvalid, c.Invalid) << c.Node;
    }
    // Invalid and BadDefault make 2: a missing default device counts like a missing assigned one.
    EXPECT_EQ(routing->GetInvalidNodeCount(), 2);
    EXPECT_EQ(routing->GetFuzzyNodeCount(), 1);
    const QList<TAudioRoutingNodeAndResolveResult> fuzzy = routing->GetFuzzyNodes();
    ASSERT_EQ(fuzzy.size(), 1);
    EXPECT_EQ(fuzzy[0].Node.NodeID, QStringLiteral("Fuzzy"));
    EXPECT_THROW(routing->Resolve(QStringLiteral("Nowhere")), Exception);
}

TEST_F(AudioRoutingTest, ADevicePluggedInLaterIsResolved)
{
    const TRef<TPlaybackAudioRouting> routing = Routing();
    routing->AddNode(QStringLiteral("X"), QString(), QString(), QStringLiteral("X"), false, 0, {});
    routing->SetSingleAssignment(QStringLiteral("X"), QStringLiteral("WASAPI:usb"));
    // A device that is not there can be assigned; the assignment is kept and only flagged as
    // invalid.
    EXPECT_TRUE(routing->Resolve(QStringLiteral("X")).IsInvalid);

    // Read before the device is added; read afterwards, it might already include the change, and
    // the wait would run out.
    const qint32 state = routing->GetUpdateState();
    fDevices->Add(fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:usb"), QStringLiteral("USB")).Get());
    // Sinks hear of it: the routing announces a change of its own.
    EXPECT_TRUE(WaitUntil([&] { return routing->GetUpdateState() != state; }, 5000));
    // The stored assignment now finds its device without being set again.
    const TAudioRoutingResolveResult result = routing->Resolve(QStringLiteral("X"));
    EXPECT_FALSE(result.IsInvalid);
    EXPECT_EQ(result.DeviceLookupResult.Device, QStringLiteral("WASAPI:usb"));
    EXPECT_EQ(routing->GetPlaybackDevice(QStringLiteral("X"))->GetDisplayName(), QStringLiteral("USB"));
}

TEST_F(AudioRoutingTest, NodeBookkeeping)
{
    const TRef<TPlaybackAudioRouting> routing = Routing();
    // IDs are case-sensitive: P1_1 and p1_1 are two nodes and no duplicates.
    for (const char* id : {"P1_1", "P1_1_PFL", "p1_1", "Cart"})
        routing->AddNode(QString::fromLatin1(id), QString(), QString(), QString(), false, 0, {});
    try {
        routing->AddNode(QStringLiteral("Cart"), QString(), QString(), QString(), false, 0, {});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Duplicate audio routing node: Cart"));
    }
    routing->SetSingleAssignment(QStringLiteral("P1_1"), QStringLiteral("BASS:1"));
    // The prefix is case-sensitive too: P1_1 and P1_1_PFL go, p1_1 stays.
    routing->DeleteNodesByPrefix(QStringLiteral("P"));
    EXPECT_EQ(NodeIDs(*routing), (QStringList{QStringLiteral("p1_1"), QStringLiteral("Cart")}));
    // The assignment of a removed node stays for when it comes back.
    EXPECT_EQ(routing->GetAssignment()->GetValue(QStringLiteral("P1_1")), QStringLiteral("BASS:1"));

    // Every assignment posts a change, also one that changes nothing.
    const qint32 state = routing->GetUpdateState();
    routing->SetSingleAssignment(QStringLiteral("P1_1"), QStringLiteral("BASS:1"));
    EXPECT_NE(routing->GetUpdateState(), state);
    // An empty device removes the line instead of storing an empty value, so the name is no longer
    // found.
    routing->SetSingleAssignment(QStringLiteral("P1_1"), QString());
    EXPECT_EQ(routing->GetAssignment()->IndexOfName(QStringLiteral("P1_1")), -1);

    const TRef<TPlaybackAudioRouting> copy = Routing();
    routing->SetSingleAssignment(QStringLiteral("Cart"), QStringLiteral("BASS:1"));
    // Assign brings over the nodes as well as the assignments; the copy had neither before.
    copy->Assign(routing.Get());
    EXPECT_EQ(NodeIDs(*copy), NodeIDs(*routing));
    EXPECT_EQ(copy->Resolve(QStringLiteral("Cart")).DeviceLookupResult.Device, QStringLiteral("BASS:1"));
}

TEST_F(AudioRoutingTest, ACycleOfDefaultNodesIsReportedNotFollowedForever)
{
    const TRef<TPlaybackAudioRouting> routing = Routing();
    // Adding the nodes succeeds, since the first one names a node that does not exist yet; the
    // cycle only shows when it is resolved.
    routing->AddNode(QStringLiteral("A"), QStringLiteral("B"), QString(), QString(), false, 0, {});
    routing->AddNode(QStringLiteral("B"), QStringLiteral("A"), QString(), QString(), false, 0, {});
    EXPECT_THROW(routing->Resolve(QStringLiteral("A")), Exception);
    // The walk from A now ends at B, whose own assignment answers before its default node is
    // asked, so the cycle is never closed.
    routing->SetSingleAssignment(QStringLiteral("B"), QStringLiteral("BASS:1"));
    EXPECT_EQ(Device(*routing, QStringLiteral("A")), QStringLiteral("BASS:1"));
}

// Pre-fade listening never falls back onto the air: a player's or the
// cartwall's PFL node, whose default node is its on-air one, plays on the
// PFL device assigned to it or else on the default PFL device, and with
// neither on no device at all; the on-air nodes keep their fallbacks.
TEST_F(AudioRoutingTest, PreFadeListeningNeverFallsBackOntoTheAir)
{
    // A pair of node and device, used both for what is assigned and for what is expected.
    struct TAssignment
    {
        const char* Node;
        const char* Device;
    };
    struct TCase
    {
        const char* Name;
        QList<TAssignment> Assignments;
        // Node, expected device ("" for none).
        QList<TAssignment> Expected;
    };
    // Cartwall_1_PFL falls back to Cartwall_PFL because that node is a listening one too, so the
    // device assigned there reaches it. Player0_0_PFL has the on-air Player0_0 as default node, so
    // a card assigned to the player does not reach it; it goes to DefaultPFL instead. NOAUDIO is a
    // device in the list and counts as found, unlike "", which stands for no device.
    const QList<TCase> cases{
        {"nothing assigned",
         {},
         {{"Player0_0", "WASAPI:default"},
          {"Player0_0_PFL", ""},
          {"Cartwall_PFL", ""},
          {"CueEditor", ""},
          {"DefaultPFL", ""},
          {"X_PFL_Region1", ""}}},
        {"the player on a card of its own",
         {{"Player0_0", "BASS:1"}},
         {{"Player0_0", "BASS:1"}, {"Player0_0_PFL", ""}}},
        {"a default PFL device",
         {{"DefaultPFL", "BASS:1"}},
         {{"Player0_0", "WASAPI:default"},
          {"Player0_0_PFL", "BASS:1"},
          {"Cartwall_PFL", "BASS:1"},
          {"CueEditor", "BASS:1"},
          {"X_PFL_Region1", "BASS:1"}}},
        {"the player's own PFL device",
         {{"DefaultPFL", "BASS:1"}, {"Player0_0_PFL", "NOAUDIO"}},
         {{"Player0_0_PFL", "NOAUDIO"}, {"Cartwall_PFL", "BASS:1"}}},
        {"the cartwall's PFL device",
         {{"Cartwall_PFL", "BASS:1"}},
         {{"Cartwall_1_PFL", "BASS:1"}, {"Player0_0_PFL", ""}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new routing for each case, so that no assignment carries over. The one region is there
        // to give X_PFL its node X_PFL_Region1.
        const TRef<TPlaybackAudioRouting> routing = Routing({QStringLiteral("North")});
        const auto add = [&](const char* iID, const char* iDefault, TPlaybackRoutingNodeClass iClass) {
            routing->AddPlaybackNode(QString::fromLatin1(iID), QString::fromLatin1(iDefault), QString(),
                                     QString::fromLatin1(iID), 1, iClass, {});
        };
        // As the instance, the playout, the cartwall and the cue editor register them.
        add("Default", "", ncDefaultPlayback);
        // Names the on-air Default as its default node, and must still resolve to nothing while it
        // has no device of its own.
        add("DefaultPFL", "Default", ncDefaultPFL);
        add("Player0_0", "Default", ncPlayback);
        add("Player0_0_PFL", "Player0_0", ncPFL);
        add("Cartwall_OnAir", "Default", ncPlayback);
        add("Cartwall_PFL", "Cartwall_OnAir", ncPFL);
        add("Cartwall_1_OnAir", "Cartwall_OnAir", ncPlayback);
        add("Cartwall_1_PFL", "Cartwall_PFL", ncPFL);
        add("CueEditor", "DefaultPFL", ncPFL);
        // Without a default node, its region node goes by way of DefaultPFL_Region1 to DefaultPFL,
        // which is how BASS:1 reaches X_PFL_Region1 in the third case.
        add("X_PFL", "", ncPFL);
        for (const TAssignment& assignment : c.Assignments)
            routing->SetSingleAssignment(QString::fromLatin1(assignment.Node), QString::fromLatin1(assignment.Device));
        for (const TAssignment& expected : c.Expected) {
            const QString node = QString::fromLatin1(expected.Node);
            const TAudioRoutingResolveResult result = routing->Resolve(node);
            EXPECT_EQ(result.DeviceLookupResult.Device, QString::fromLatin1(expected.Device)) << expected.Node;
            // The first character is the terminator only for "", so Found must be false exactly
            // where no device is expected.
            EXPECT_EQ(result.DeviceLookupResult.Found, *expected.Device != 0) << expected.Node;
            const TRef<IPlaybackDevice> device = routing->GetPlaybackDevice(node);
            // A null device is turned into an empty ID, so one comparison covers both outcomes.
            EXPECT_EQ(device ? device->GetID() : QString(), QString::fromLatin1(expected.Device)) << expected.Node;
        }
        TAudioRoutingNode node;
        ASSERT_TRUE(routing->TryGetNode(QStringLiteral("Player0_0_PFL"), node));
        EXPECT_TRUE(node.Listening);
        // The on-air default node stays recorded in the node; it is passed over when the device is
        // resolved, not rewritten when the node is added.
        EXPECT_EQ(node.DefaultNodeID, QStringLiteral("Player0_0")) << "registered as given";
        ASSERT_TRUE(routing->TryGetNode(QStringLiteral("Player0_0"), node));
        EXPECT_FALSE(node.Listening);
    }
}
