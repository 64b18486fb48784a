#pragma once

// The playback and record routings of an instance (see AudioRoutingIntf.h).
// Resolution results are cached per node and recomputed after the next
// change of the routing or of the device list it resolves against: a device
// plugged in while running is then found, and since a change of the list
// also posts MSG_AUDIOROUTING_CHANGE, sinks rebind to it.
//
// Served on the shared "Default" dispatch queue (it observes its list).

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class IAudioDeviceList;
class IPlaybackDeviceList;
class IRecordDeviceList;

class TAudioRouting : public TUpdateObject, public virtual IAudioRouting
{
    KV_CLASS(TAudioRouting, TUpdateObject)

public:
    TAudioRouting(IInstanceData* iInstance, TRef<IAudioDeviceList> iDevices);

    void Assign(IAudioRouting* iOther) override;
    void AddNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                 const QString& iReadablePath, bool iHasRegions, int iPriority,
                 const QStringList& iBlockClasses) override;
    void DeleteNodesByPrefix(const QString& iPrefix) override;
    QList<TAudioRoutingNode> GetNodes() const override;
    bool TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const override;
    int GetInvalidNodeCount() override;
    int GetFuzzyNodeCount() override;
    QList<TAudioRoutingNodeAndResolveResult> GetFuzzyNodes() override;
    TRef<IStrings> GetAssignment() const override;
    void SetAssignment(const IStrings* iValue) override;
    void SetSingleAssignment(const QString& iNodeID, const QString& iDeviceID) override;
    TAudioRoutingResolveResult Resolve(const QString& iNodeID) override;

    // The assignment's entries that route nothing: "Node=Device" texts
    // whose node is not registered, and those whose device is not listed.
    struct TUnmatchedAssignments
    {
        QStringList NoNode;
        QStringList NoDevice;
    };
    TUnmatchedAssignments GetUnmatchedAssignments() const;

protected:
    ~TAudioRouting() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    IAudioDeviceList* Devices() const { return fDevices.Get(); }
    // Marks a registered node as a listening one (under the update lock).
    void MarkListening(const QString& iNodeID);
    // The node a node without a device of its own resolves through; empty
    // for none (the device list's default, or nothing for a listening node).
    virtual QString InheritedNodeID(const TAudioRoutingNode& iNode) const { return iNode.DefaultNodeID; }
    // The registered node of that ID, or null; inside the routing's lock.
    const TAudioRoutingNode* FindNode(const QString& iNodeID) const;

private:
    struct TNodeInfo
    {
        TAudioRoutingNode Node;
        bool CacheValid = false;
        bool Resolving = false;
        TAudioRoutingResolveResult ResolveResult;
    };

    void AddNodeInfo(const TAudioRoutingNode& iNode);
    void InvalidateNodeCache();
    const TAudioRoutingResolveResult& ResolveNode(TNodeInfo& ioInfo);
    void ResolveAll();

    TRef<IAudioDeviceList> fDevices;
    TRef<IStrings> fAssignment;
    std::vector<std::unique_ptr<TNodeInfo>> fNodes;
    QHash<QString, TNodeInfo*> fNodesMap;
    bool fCacheValid = false;
    // The device list's generation the cache was filled at.
    quint64 fCacheGeneration = 0;
    int fSequence = 0;
};

class TPlaybackAudioRouting : public TAudioRouting, public virtual IPlaybackAudioRouting
{
    KV_CLASS(TPlaybackAudioRouting, TAudioRouting)

public:
    // iRegionNames: one per active region; iRoutableItemTypes get nodes of
    // their own under every ncPlayback node.
    TPlaybackAudioRouting(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iDevices,
                          const QStringList& iRegionNames, TPlaylistItemTypes iRoutableItemTypes);

    void AddPlaybackNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                         const QString& iReadablePath, int iPriority, TPlaybackRoutingNodeClass iClass,
                         const QStringList& iBlockClasses) override;
    TRef<IPlaybackDevice> GetPlaybackDevice(const QString& iNodeID) override;
    QList<TRef<IPlaybackDevice>> GetPlaybackDevices(const QString& iNodeID) override;

    int GetRegionCount() const { return int(fRegions.size()); }

protected:
    ~TPlaybackAudioRouting() override = default;

    // A listening node whose default node is an on-air one goes to the
    // default PFL node instead (that one itself to none).
    QString InheritedNodeID(const TAudioRoutingNode& iNode) const override;

private:
    const QStringList fRegions;
    const TPlaylistItemTypes fRoutableItemTypes;
};

class TRecordAudioRouting : public TAudioRouting, public virtual IRecordAudioRouting
{
    KV_CLASS(TRecordAudioRouting, TAudioRouting)

public:
    TRecordAudioRouting(IInstanceData* iInstance, TRef<IRecordDeviceList> iDevices);

    void AddRecordNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                       const QString& iReadablePath, int iPriority, const QStringList& iBlockClasses) override;
    TRef<IRecordDevice> GetRecordDevice(const QString& iNodeID) override;

protected:
    ~TRecordAudioRouting() override = default;
};
