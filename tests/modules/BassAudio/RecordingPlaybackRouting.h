/*
 * Lets a test see which routing nodes a module registers: AddPlaybackNode appends its arguments to
 * Added, and the test reads that list afterwards. Queries return empty, zero or null values, so
 * code under test cannot get a device from it.
 */
#pragma once

// A playback routing that records the nodes it is given and does nothing
// else, for modules that add their routing nodes.

#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QList>
#include <QStringList>

// Records the nodes it is given; everything else does nothing.
class TRecordingRouting final : public TRefCounted, public IPlaybackAudioRouting
{
public:
    struct TAdded
    {
        // The order of the fields must match the braced list in AddPlaybackNode; swapped strings
        // would still compile.
        QString ID, DefaultID, DefaultDevice, Path;
        int Priority;
        TPlaybackRoutingNodeClass Class;
        QStringList Blocked;
    };
    // Holds the calls in order, repeated IDs included; nothing here clears it.
    QList<TAdded> Added;

    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return 1; }
    void Assign(IAudioRouting*) override {}
    // Not recorded: only nodes added through AddPlaybackNode reach the list.
    void AddNode(const QString&, const QString&, const QString&, const QString&, bool, int, const QStringList&) override {}
    void DeleteNodesByPrefix(const QString&) override {}
    QList<TAudioRoutingNode> GetNodes() const override { return {}; }
    // The output argument is left untouched.
    bool TryGetNode(const QString&, TAudioRoutingNode&) const override { return false; }
    int GetInvalidNodeCount() override { return 0; }
    int GetFuzzyNodeCount() override { return 0; }
    QList<TAudioRoutingNodeAndResolveResult> GetFuzzyNodes() override { return {}; }
    TRef<IStrings> GetAssignment() const override { return {}; }
    void SetAssignment(const IStrings*) override {}
    void SetSingleAssignment(const QString&, const QString&) override {}
    // An unknown ID does not throw here, unlike in TPlaybackAudioRouting.
    TAudioRoutingResolveResult Resolve(const QString&) override { return {}; }
    void AddPlaybackNode(const QString& iNodeID, const QString& iDefaultNodeID, const QString& iDefaultDeviceID,
                         const QString& iReadablePath, int iPriority, TPlaybackRoutingNodeClass iClass,
                         const QStringList& iBlockClasses) override
    {
        Added.append({iNodeID, iDefaultNodeID, iDefaultDeviceID, iReadablePath, iPriority, iClass, iBlockClasses});
    }
    TRef<IPlaybackDevice> GetPlaybackDevice(const QString&) override { return {}; }
    QList<TRef<IPlaybackDevice>> GetPlaybackDevices(const QString&) override { return {}; }
};
