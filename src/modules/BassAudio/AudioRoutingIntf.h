#pragma once

// The playback routing as a virtual mixer uses it: producers name routing
// nodes, never devices; the routing says which device plays a node and each
// of its regions, and posts MSG_AUDIOROUTING_CHANGE to its observers after
// every change. The record routing does the same for inputs: a live feed or
// a recorder names its node, the routing says which input device feeds it.

#include "Classes/ObservableIntf.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QStringList>

class IPlaybackDevice;

struct TAudioRoutingNode
{
    QString NodeID;
    // The node whose device this one uses without an assignment of its own.
    QString DefaultNodeID;
    QString DefaultDeviceID;
    // Caption path of the configuration tree, levels separated by "\".
    QString ReadablePath;
    // One child node per region ("<NodeID>_Region<r>").
    bool HasRegions = false;
    int Priority = 0;
    int Sequence = 0;
    // Device classes the device selection does not offer for the node.
    QStringList BlockClasses;
};

class IPlaybackAudioRouting : public virtual IObservable
{
    KV_INTERFACE_ID("{4C7F2A18-B63E-4D95-A0C1-8E5D2B7F9634}")
public:
    virtual bool TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const = 0;
    // Element 0 the node's own device, element r that of region r; an entry
    // is null where no device resolves. Raises for a node that is not registered.
    virtual QList<TRef<IPlaybackDevice>> GetPlaybackDevices(const QString& iNodeID) const = 0;

protected:
    ~IPlaybackAudioRouting() override = default;
};

class IRecordAudioRouting : public virtual IObservable
{
    KV_INTERFACE_ID("{FABF455F-523C-4CD4-B3E2-5323D11246FF}")
public:
    // Appends iNode to the nodes; record nodes have no regions.
    virtual void AddNode(const TAudioRoutingNode& iNode) = 0;
    virtual bool TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const = 0;

protected:
    ~IRecordAudioRouting() override = default;
};
