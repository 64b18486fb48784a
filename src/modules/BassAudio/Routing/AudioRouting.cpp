/*
 * Decides which audio device each named node uses. Nodes are registered with defaults, a separate
 * "node=device" assignment overrides them, and resolving walks from a node's own device through
 * its default nodes to the device list's default. Results are cached per node, and changes to the
 * nodes, the assignment or the device list drop the cache, which the next resolve refills.
 * Resolving therefore writes state and runs inside an update even for callers that only ask a
 * question. The playback variant expands one registration into region and item type nodes and
 * keeps listening nodes off the on-air devices; the record variant adds plain nodes.
 */
#include "AudioRouting.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QCoreApplication>

namespace {

// Bit flags, so one update can report several kinds of change: cdNodes | cdAssignment is 3.
constexpr quint32 cdNodes = 1;
constexpr quint32 cdAssignment = 2;
constexpr quint32 cdDevices = 4;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

Exception UnknownNode(const QString& iNodeID)
{
    return Exception(QStringLiteral("Unknown audio routing node ID: %1").arg(iNodeID));
}

// Registration and lookup both build the ID here, so they must agree: "Main" with region 2 gives
// "Main_Region2". AddPlaybackNode also spells this pattern out for the default PFL regions.
QString RegionNodeID(const QString& iNodeID, int iRegion)
{
    return QStringLiteral("%1_Region%2").arg(iNodeID).arg(iRegion);
}

const QString cDefaultPFLNode = QStringLiteral("DefaultPFL");

} // namespace

// ---- TAudioRouting ----

KV_DEFINE_CLASS(TAudioRouting, [](TClassInfoBuilder<TAudioRouting>& b) {
    b.Attribute(ChangeMessageAttribute(MSG_AUDIOROUTING_CHANGE));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TAudioRouting::TAudioRouting(IInstanceData* iInstance, TRef<IAudioDeviceList> iDevices)
    : TUpdateObject(iInstance), fDevices(std::move(iDevices)), fAssignment(MakeRef<TStringsAdapter>())
{
}

TAudioRouting::~TAudioRouting() = default;

void TAudioRouting::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    if (MessageQueue())
        MessageQueue()->BeginObserve(fDevices.Get());
}

void TAudioRouting::BeforeDestroy()
{
    if (MessageQueue())
        MessageQueue()->EndObserve(fDevices.Get());
    TUpdateObject::BeforeDestroy();
}

void TAudioRouting::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    // The devices changed: what the nodes resolve to may have too.
    if (iMessage.MessageType == fDevices->GetChangeMessage()) {
        fCacheValid = false;
        MarkChanged(cdDevices);
    }
}

void TAudioRouting::Assign(IAudioRouting* iOther)
{
    // Both lists are fetched before the update starts and before anything is cleared, so the nodes
    // to copy are complete by the time fNodes is emptied, even if iOther is this object.
    const QList<TAudioRoutingNode> nodes = iOther->GetNodes();
    const TRef<IStrings> assignment = iOther->GetAssignment();
    RunInUpdate([&] {
        MarkChanged(cdNodes | cdAssignment);
        fCacheValid = false;
        // The map holds bare pointers to the infos that fNodes owns, so it is emptied first.
        fNodesMap.clear();
        fNodes.clear();
        fAssignment->Assign(assignment.Get());
        for (const TAudioRoutingNode& node : nodes)
            AddNodeInfo(node);
    });
}

void TAudioRouting::AddNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                            const QString& iReadablePath, bool iHasRegions, int iPriority,
                            const QStringList& iBlockClasses)
{
    RunInUpdate([&] {
        TAudioRoutingNode node;
        node.NodeID = iNodeID;
        node.DefaultNodeID = iDefaultNodeID;
        node.DefaultDeviceID = iDefaultDeviceID;
        node.ReadablePath = iReadablePath;
        node.HasRegions = iHasRegions;
        node.Priority = iPriority;
        // Numbers nodes in the order of registration. The counter is not turned back when nodes
        // are deleted.
        node.Sequence = fSequence++;
        node.BlockClasses = iBlockClasses;
        AddNodeInfo(node);
    });
}

void TAudioRouting::AddNodeInfo(const TAudioRoutingNode& iNode)
{
    // Checked before anything is stored, so a duplicate leaves the existing node as it was.
    if (fNodesMap.contains(iNode.NodeID))
        throw Exception(QStringLiteral("Duplicate audio routing node: %1").arg(iNode.NodeID));
    auto info = std::make_unique<TNodeInfo>();
    info->Node = iNode;
    // The info lives on the heap, so this pointer stays valid when the vector grows. It is taken
    // before the move, which leaves the local pointer empty.
    fNodesMap.insert(iNode.NodeID, info.get());
    fNodes.push_back(std::move(info));
    fCacheValid = false;
    MarkChanged(cdNodes);
}

// An unknown ID is ignored without an error, so a node has to be added before it is marked.
void TAudioRouting::MarkListening(const QString& iNodeID)
{
    if (TNodeInfo* info = fNodesMap.value(iNodeID)) {
        info->Node.Listening = true;
        fCacheValid = false;
    }
}

const TAudioRoutingNode* TAudioRouting::FindNode(const QString& iNodeID) const
{
    const TNodeInfo* info = fNodesMap.value(iNodeID);
    return info ? &info->Node : nullptr;
}

void TAudioRouting::DeleteNodesByPrefix(const QString& iPrefix)
{
    RunInUpdate([&] {
        MarkChanged(cdNodes);
        fCacheValid = false;
        for (auto it = fNodes.begin(); it != fNodes.end();) {
            // A plain text prefix: "Deck1" removes "Deck1_Region1", but "Deck10" as well.
            if ((*it)->Node.NodeID.startsWith(iPrefix, Qt::CaseSensitive)) {
                // The map entry goes first, since erasing the info destroys the node ID that
                // serves as the key.
                fNodesMap.remove((*it)->Node.NodeID);
                it = fNodes.erase(it);
            } else {
                ++it;
            }
        }
    });
}

QList<TAudioRoutingNode> TAudioRouting::GetNodes() const
{
    return RunInRead([&] {
        QList<TAudioRoutingNode> nodes;
        for (const auto& info : fNodes)
            nodes.append(info->Node);
        return nodes;
    });
}

bool TAudioRouting::TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const
{
    return RunInRead([&] {
        const TNodeInfo* info = fNodesMap.value(iNodeID);
        if (!info)
            return false;
        oNode = info->Node;
        return true;
    });
}

// Drops the per-node results lazily. The generation check also catches a change of the device list
// whose message has not been processed yet.
void TAudioRouting::InvalidateNodeCache()
{
    // Read once, before the flags are cleared: if the list changes in between, the stored number
    // is already old and the next call clears again.
    const quint64 generation = fDevices->GetGeneration();
    if (fCacheValid && generation == fCacheGeneration)
        return;
    for (const auto& info : fNodes)
        info->CacheValid = false;
    fCacheValid = true;
    fCacheGeneration = generation;
}

// Tries the node's assigned device or, if there is none, its default device, then the node it
// inherits from, and last the list's default device. Must run inside the update, because it fills
// caches and sets the Resolving flag. The reference points into the node's info, so callers copy
// it before they leave the update.
const TAudioRoutingResolveResult& TAudioRouting::ResolveNode(TNodeInfo& ioInfo)
{
    InvalidateNodeCache();
    if (ioInfo.CacheValid)
        return ioInfo.ResolveResult;
    // Still set when the recursion comes back to a node it is working on: with A defaulting to B
    // and B to A, resolving A throws here instead of recursing without end.
    if (ioInfo.Resolving)
        throw Exception(QStringLiteral("Audio routing node %1 is its own default").arg(ioInfo.Node.NodeID));
    ioInfo.Resolving = true;
    TAudioRoutingResolveResult result;
    QString deviceID = fAssignment->GetValue(ioInfo.Node.NodeID);
    bool fromDefault = false;
    // The default device is used only when nothing is assigned. If "X" is assigned but not listed,
    // the default device is not tried: the node inherits and is flagged invalid.
    if (deviceID.isEmpty()) {
        deviceID = ioInfo.Node.DefaultDeviceID;
        fromDefault = true;
    }
    bool found = false;
    bool invalid = false;
    if (!deviceID.isEmpty()) {
        const TAudioDeviceLookupResult lookup = fDevices->Lookup(deviceID);
        if (lookup.Found) {
            result.DeviceLookupResult = {true, lookup.Fuzzy, lookup.Device, lookup.DeviceCaption};
            result.IsInherited = fromDefault;
            found = true;
        } else {
            invalid = true;
        }
    }
    if (!found) {
        try {
            // A default node that is not registered (yet) counts as none.
            const QString inherited = InheritedNodeID(ioInfo.Node);
            TNodeInfo* defaultNode = inherited.isEmpty() ? nullptr : fNodesMap.value(inherited);
            if (defaultNode) {
                // The recursion caches the default node's result too, so siblings that share it do
                // not repeat the work.
                result = ResolveNode(*defaultNode);
            } else if (ioInfo.Node.Listening) {
                // Pre-fade listening with no listening device: nowhere,
                // never the list's default device, which is on air.
                result.DeviceLookupResult = {};
            } else {
                const TRef<IAudioDevice> device = fDevices->GetDefaultDevice();
                result.DeviceLookupResult = {true, false, device ? device->GetID() : QString(),
                                             device ? device->GetDisplayName() : QString()};
            }
        } catch (...) {
            // Without this reset, the next attempt to resolve the node would report a loop that
            // does not exist.
            ioInfo.Resolving = false;
            throw;
        }
        // Overwrites what came from the default node. If a parent's assigned device is missing and
        // three children inherit from it, only the parent counts as invalid, as the children have
        // no bad device of their own.
        result.IsInherited = true;
        result.IsInvalid = invalid;
    }
    ioInfo.Resolving = false;
    ioInfo.ResolveResult = result;
    ioInfo.CacheValid = true;
    return ioInfo.ResolveResult;
}

void TAudioRouting::ResolveAll()
{
    for (const auto& info : fNodes)
        ResolveNode(*info);
}

TAudioRoutingResolveResult TAudioRouting::Resolve(const QString& iNodeID)
{
    TAudioRoutingResolveResult result;
    // An update rather than a read, since a resolve may write the cache. The result is copied out
    // before the update ends.
    RunInUpdate([&] {
        TNodeInfo* info = fNodesMap.value(iNodeID);
        if (!info)
            throw UnknownNode(iNodeID);
        result = ResolveNode(*info);
    });
    return result;
}

int TAudioRouting::GetInvalidNodeCount()
{
    int count = 0;
    RunInUpdate([&] {
        // Everything is resolved first, because the loop reads the stored results directly and
        // these may be stale or never filled.
        ResolveAll();
        for (const auto& info : fNodes)
            count += info->ResolveResult.IsInvalid ? 1 : 0;
    });
    return count;
}

int TAudioRouting::GetFuzzyNodeCount()
{
    return int(GetFuzzyNodes().size());
}

QList<TAudioRoutingNodeAndResolveResult> TAudioRouting::GetFuzzyNodes()
{
    QList<TAudioRoutingNodeAndResolveResult> nodes;
    RunInUpdate([&] {
        ResolveAll();
        for (const auto& info : fNodes) {
            // Fuzzy is copied along with an inherited result, so without the first test every node
            // below a fuzzy match would be listed. It also leaves out nodes that use their default
            // device.
            if (!info->ResolveResult.IsInherited && info->ResolveResult.DeviceLookupResult.Fuzzy)
                nodes.append({info->Node, info->ResolveResult});
        }
    });
    return nodes;
}

TRef<IStrings> TAudioRouting::GetAssignment() const
{
    // Returns a clone, so changes a caller makes to it do not reach the routing.
    return RunInRead([&] { return fAssignment->Clone(); });
}

void TAudioRouting::SetAssignment(const IStrings* iValue)
{
    RunInUpdate([&] {
        MarkChanged(cdAssignment);
        fCacheValid = false;
        // Null clears the assignment. Names without a registered node are kept, so an assignment
        // may be set before its nodes are added.
        if (iValue)
            fAssignment->Assign(iValue);
        else
            fAssignment->Clear();
    });
}

TAudioRouting::TUnmatchedAssignments TAudioRouting::GetUnmatchedAssignments() const
{
    TUnmatchedAssignments result;
    RunInRead([&] {
        for (int index = 0; index < fAssignment->GetCount(); ++index) {
            const QString node = fAssignment->GetName(index);
            const QString device = fAssignment->GetValueFromIndex(index);
            const QString entry = node + u'=' + device;
            // An entry lands in one list at most: an unknown node is reported as such even if its
            // device is missing too. An empty device on a known node is not reported, as it means
            // the default.
            if (!fNodesMap.contains(node))
                result.NoNode.append(entry);
            else if (!device.isEmpty() && !fDevices->Lookup(device).Found)
                result.NoDevice.append(entry);
        }
    });
    return result;
}

void TAudioRouting::SetSingleAssignment(const QString& iNodeID, const QString& iDeviceID)
{
    RunInUpdate([&] {
        MarkChanged(cdAssignment);
        fCacheValid = false;
        const int index = fAssignment->IndexOfName(iNodeID);
        // An empty device removes the entry, which puts the node back on its defaults; an existing
        // entry is changed in place.
        if (iDeviceID.isEmpty()) {
            if (index >= 0)
                fAssignment->Delete(index);
        } else if (index >= 0) {
            fAssignment->SetValueFromIndex(index, iDeviceID);
        } else {
            fAssignment->AddValue(iNodeID, iDeviceID);
        }
    });
}

// ---- TPlaybackAudioRouting ----

KV_DEFINE_CLASS(TPlaybackAudioRouting, [](TClassInfoBuilder<TPlaybackAudioRouting>&) {})

TPlaybackAudioRouting::TPlaybackAudioRouting(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iDevices,
                                             const QStringList& iRegionNames, TPlaylistItemTypes iRoutableItemTypes)
    : TAudioRouting(iInstance, std::move(iDevices)), fRegions(iRegionNames), fRoutableItemTypes(iRoutableItemTypes)
{
}

// Expands one registration into several nodes in a single update. With two regions, "Deck" of
// class ncPlayback and default "Main" gives "Deck", then "Deck_Region1" and "Deck_Region2", which
// default to "Main_Region1" and "Main_Region2", then one node for each routable item type, which
// defaults to "Deck".
void TPlaybackAudioRouting::AddPlaybackNode(const QString& iNodeID, const QString& iDefaultNodeID,
                                            const QString& iDefaultDeviceID, const QString& iReadablePath,
                                            int iPriority, TPlaybackRoutingNodeClass iClass,
                                            const QStringList& iBlockClasses)
{
    RunInUpdate([&] {
        const bool hasRegions =
            (iClass == ncPlayback || iClass == ncPFL || iClass == ncDefaultPlayback || iClass == ncDefaultPFL)
            && !fRegions.isEmpty();
        const bool listening = iClass == ncPFL || iClass == ncDefaultPFL;
        AddNode(iNodeID, iDefaultNodeID, iDefaultDeviceID, iReadablePath, hasRegions, iPriority, iBlockClasses);
        if (listening)
            MarkListening(iNodeID);
        if (hasRegions) {
            // Region numbers in IDs start at 1, while the name list starts at 0.
            for (int r = 1; r <= fRegions.size(); ++r) {
                QString defaultNode;
                // A PFL region goes to the default PFL node of the same region, whatever default
                // the node itself has. Without a default node, a region of another class falls
                // back to its own base node.
                if (iClass == ncPFL)
                    defaultNode = QStringLiteral("DefaultPFL_Region%1").arg(r);
                else if (!iDefaultNodeID.isEmpty())
                    defaultNode = RegionNodeID(iDefaultNodeID, r);
                else
                    defaultNode = iNodeID;
                AddNode(RegionNodeID(iNodeID, r), defaultNode, iDefaultDeviceID,
                        QStringLiteral("%1\\%2\\%3").arg(iReadablePath, Tr("Regions"), fRegions[r - 1]), false,
                        iPriority, {});
                if (listening)
                    MarkListening(RegionNodeID(iNodeID, r));
            }
        }
        if (iClass == ncPlayback) {
            for (int ordinal = 0; ordinal < cPlaylistItemTypeCount; ++ordinal) {
                const auto type = static_cast<TPlaylistItemType>(ordinal);
                if (!fRoutableItemTypes.Contains(type))
                    continue;
                // The recursion stops after one level, because ncItemType gets neither regions nor
                // item types.
                AddPlaybackNode(iNodeID + QStringLiteral("_ItemType_") + TEnum<TPlaylistItemType>::ToKey(type),
                                iNodeID, iDefaultDeviceID,
                                QStringLiteral("%1\\%2\\%3")
                                    .arg(iReadablePath, Tr("Item Types"), TEnum<TPlaylistItemType>::ToCaption(type)),
                                iPriority, ncItemType, {});
            }
        }
    });
}

// Called while ResolveNode holds the update, which FindNode relies on. A listening node "DeckPFL"
// that defaults to the on-air "Main" is sent to "DefaultPFL"; if that is not registered as a
// listening node, the empty result leaves "DeckPFL" without a device.
QString TPlaybackAudioRouting::InheritedNodeID(const TAudioRoutingNode& iNode) const
{
    if (!iNode.Listening)
        return iNode.DefaultNodeID;
    const TAudioRoutingNode* defaultNode = FindNode(iNode.DefaultNodeID);
    if (defaultNode && defaultNode->Listening)
        return iNode.DefaultNodeID;
    const TAudioRoutingNode* defaultPFL = FindNode(cDefaultPFLNode);
    return defaultPFL && defaultPFL->Listening && iNode.NodeID != cDefaultPFLNode ? cDefaultPFLNode : QString();
}

TRef<IPlaybackDevice> TPlaybackAudioRouting::GetPlaybackDevice(const QString& iNodeID)
{
    const TAudioRoutingResolveResult result = Resolve(iNodeID);
    return Query<IPlaybackDevice>(Devices()->FindByID(result.DeviceLookupResult.Device));
}

QList<TRef<IPlaybackDevice>> TPlaybackAudioRouting::GetPlaybackDevices(const QString& iNodeID)
{
    QList<TRef<IPlaybackDevice>> devices;
    // One update around all lookups, so the devices come from the same state of the routing; the
    // calls inside nest their own reads and updates.
    RunInUpdate([&] {
        TAudioRoutingNode node;
        if (!TryGetNode(iNodeID, node))
            throw UnknownNode(iNodeID);
        // The node's own device comes first and region r follows at index r, so two regions give
        // three entries. Devices are not merged, so one that serves several regions appears
        // repeatedly.
        devices.append(GetPlaybackDevice(iNodeID));
        if (node.HasRegions) {
            for (int r = 1; r <= fRegions.size(); ++r)
                devices.append(GetPlaybackDevice(RegionNodeID(iNodeID, r)));
        }
    });
    return devices;
}

// ---- TRecordAudioRouting ----

KV_DEFINE_CLASS(TRecordAudioRouting, [](TClassInfoBuilder<TRecordAudioRouting>&) {})

TRecordAudioRouting::TRecordAudioRouting(IInstanceData* iInstance, TRef<IRecordDeviceList> iDevices)
    : TAudioRouting(iInstance, std::move(iDevices))
{
}

void TRecordAudioRouting::AddRecordNode(const QString& iNodeID, const QString& iDefaultNodeID,
                                        const QString& iDefaultDeviceID, const QString& iReadablePath, int iPriority,
                                        const QStringList& iBlockClasses)
{
    // Record nodes have no regions, so one registration gives exactly one node.
    AddNode(iNodeID, iDefaultNodeID, iDefaultDeviceID, iReadablePath, false, iPriority, iBlockClasses);
}

TRef<IRecordDevice> TRecordAudioRouting::GetRecordDevice(const QString& iNodeID)
{
    const TAudioRoutingResolveResult result = Resolve(iNodeID);
    return Query<IRecordDevice>(Devices()->FindByID(result.DeviceLookupResult.Device));
}
