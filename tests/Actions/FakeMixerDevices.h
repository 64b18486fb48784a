/*
 * Holds a set of mixer devices in memory and takes the place of the real ones as long as the
 * object lives. A mute request is checked against the given lines and then recorded, so a test can
 * compare the journal with what it expects. Only one object should exist at a time, since both
 * registrations are global and the destructor clears them whoever set them. Only the journal is
 * locked, so devices have to be added before other threads use the mixer.
 */
#pragma once

// Sound-card mixers for tests: the cards and lines a test gives, and a
// journal of the mute switches. Installed for its lifetime.

#include "Actions/MixerDevices.h"
#include "Actions/SystemMixer.h"

#include <QList>
#include <QMap>

#include <mutex>

// The default comparison covers all four fields, so whole journals can be compared at once.
struct TMuteCall
{
    int Device = 0;
    int Destination = 0;
    int Source = 0;
    bool Mute = false;
    bool operator==(const TMuteCall&) const = default;
};

class TFakeMixerDevices final : public IMixerDevices
{
public:
    // Both the actions' cards and the scripts' system mixer.
    TFakeMixerDevices()
    {
        SetMixerDevices(this);
        SetSystemMixerDevices(this);
    }
    ~TFakeMixerDevices() override
    {
        SetMixerDevices(nullptr);
        SetSystemMixerDevices(nullptr);
    }
    // Copies are ruled out because the global registrations hold the address of this one object.
    TFakeMixerDevices(const TFakeMixerDevices&) = delete;
    TFakeMixerDevices& operator=(const TFakeMixerDevices&) = delete;

    void AddDevice(int iNumber, const QString& iName, const QList<TMixerDestination>& iDestinations)
    {
        fDevices.append({iNumber, iName});
        fLines.insert(iNumber, iDestinations);
    }
    // Listed, but it cannot be opened.
    void AddBrokenDevice(int iNumber, const QString& iName) { fDevices.append({iNumber, iName}); }
    QList<TMuteCall> Calls() const
    {
        std::lock_guard lock(fLock);
        return fCalls;
    }

    QList<TMixerDevice> Devices() override { return fDevices; }
    // A device without an entry in fLines throws, which is how a broken one fails while still
    // being listed. A device added with an empty list of lines does not throw.
    QList<TMixerDestination> Destinations(int iDevice) override
    {
        if (!fLines.contains(iDevice))
            throw EMixerError(QStringLiteral("Cannot open mixer device %1").arg(iDevice));
        return fLines.value(iDevice);
    }
    void SetMute(int iDevice, int iDestination, int iSource, bool iMute) override
    {
        // An unknown or broken device throws here, before the range check. Refused calls never
        // reach the journal. Source -1 is allowed: with two sources, -1, 0 and 1 pass, while -2
        // and 2 throw.
        const QList<TMixerDestination> lines = Destinations(iDevice);
        if (iDestination < 0 || iDestination >= lines.size() || iSource < -1
            || iSource >= lines.at(iDestination).Sources.size())
            throw EMixerError(QStringLiteral("Mixer line %1/%2 not found").arg(iDestination).arg(iSource));
        std::lock_guard lock(fLock);
        fCalls.append({iDevice, iDestination, iSource, iMute});
    }

private:
    QList<TMixerDevice> fDevices;
    QMap<int, QList<TMixerDestination>> fLines;
    // Mutable so that the const Calls can lock it while copying the journal.
    mutable std::mutex fLock;
    QList<TMuteCall> fCalls;
};
