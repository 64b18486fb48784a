#pragma once

// The audio routing: producers name routing nodes, never devices; the
// routing holds the registered nodes, the user's assignment of devices to
// nodes, and resolves a node to a device with fallbacks (the node's default
// device, its default node, the device list's default). Every change posts
// MSG_AUDIOROUTING_CHANGE to its observers.
//
// Pre-fade listening never falls back onto the air: a listening node (PFL
// class) inherits only from listening nodes, and where its default node is
// an on-air one, the default PFL node ("DefaultPFL") takes its place; that
// one, without a device of its own, resolves to none (Found false), and
// whatever plays on such a node is heard nowhere.

#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QStringList>

class IPlaybackDevice;
class IRecordDevice;
class IStrings;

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
    // A pre-fade listening node (ncPFL, ncDefaultPFL and their regions).
    bool Listening = false;
};

struct TAudioRoutingDeviceLookup
{
    bool Found = false;
    bool Fuzzy = false;
    QString Device;
    QString DeviceCaption;
};

struct TAudioRoutingResolveResult
{
    TAudioRoutingDeviceLookup DeviceLookupResult;
    // The device does not come from the node's own assignment.
    bool IsInherited = false;
    // The node's assigned or default device ID is not in the device list.
    bool IsInvalid = false;
};

struct TAudioRoutingNodeAndResolveResult
{
    TAudioRoutingNode Node;
    TAudioRoutingResolveResult Result;
};

KV_ENUM(TPlaybackRoutingNodeClass, quint8, ncPlayback, ncPFL, ncDefaultPlayback, ncDefaultPFL, ncItemType, ncOther)

class IAudioRouting : public virtual IObservable
{
    KV_INTERFACE_ID("{8E1D4B72-3A95-4C06-B7F2-0D6C9A3E5B18}")
public:
    // Nodes and assignment become copies of iOther's.
    virtual void Assign(IAudioRouting* iOther) = 0;
    // Raises Exception "Duplicate audio routing node: %s".
    virtual void AddNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                         const QString& iReadablePath, bool iHasRegions, int iPriority,
                         const QStringList& iBlockClasses) = 0;
    // Case-sensitive; the assignments of removed nodes stay.
    virtual void DeleteNodesByPrefix(const QString& iPrefix) = 0;
    // In registration order.
    virtual QList<TAudioRoutingNode> GetNodes() const = 0;
    virtual bool TryGetNode(const QString& iNodeID, TAudioRoutingNode& oNode) const = 0;
    virtual int GetInvalidNodeCount() = 0;
    virtual int GetFuzzyNodeCount() = 0;
    virtual QList<TAudioRoutingNodeAndResolveResult> GetFuzzyNodes() = 0;
    // A copy: node ID = device ID lines.
    virtual TRef<IStrings> GetAssignment() const = 0;
    virtual void SetAssignment(const IStrings* iValue) = 0;
    // An empty device ID removes the node's line.
    virtual void SetSingleAssignment(const QString& iNodeID, const QString& iDeviceID) = 0;
    // Raises Exception "Unknown audio routing node ID: %s".
    virtual TAudioRoutingResolveResult Resolve(const QString& iNodeID) = 0;

protected:
    ~IAudioRouting() override = default;
};

class IPlaybackAudioRouting : public virtual IAudioRouting
{
    KV_INTERFACE_ID("{4C7F2A18-B63E-4D95-A0C1-8E5D2B7F9634}")
public:
    // Registers the node with its region nodes and, for ncPlayback, its
    // item-type nodes.
    virtual void AddPlaybackNode(const QString& iNodeID, const QString& iDefaultNodeID,
                                 const QString& iDefaultDeviceID, const QString& iReadablePath, int iPriority,
                                 TPlaybackRoutingNodeClass iClass, const QStringList& iBlockClasses) = 0;
    // Null when the resolved device is not in the list.
    virtual TRef<IPlaybackDevice> GetPlaybackDevice(const QString& iNodeID) = 0;
    // Element 0 the node's own device, element r that of region r; an entry
    // is null where no device resolves. Raises for a node that is not registered.
    virtual QList<TRef<IPlaybackDevice>> GetPlaybackDevices(const QString& iNodeID) = 0;

protected:
    ~IPlaybackAudioRouting() override = default;
};

class IRecordAudioRouting : public virtual IAudioRouting
{
    KV_INTERFACE_ID("{D02B7E65-91C3-4A8F-B546-7E3A0C1F9D82}")
public:
    // Registers without regions.
    virtual void AddRecordNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                               const QString& iReadablePath, int iPriority, const QStringList& iBlockClasses) = 0;
    virtual TRef<IRecordDevice> GetRecordDevice(const QString& iNodeID) = 0;

protected:
    ~IRecordAudioRouting() override = default;
};
