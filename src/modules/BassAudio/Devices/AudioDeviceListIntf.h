#pragma once

// The instance's two device lists, as the rest of the program (and scripts)
// see them: every logical output, every logical input, found by ID or by
// display name (AudioDeviceList.h holds the class).

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"

#include <QString>

class IStrings;

struct TAudioDeviceLookupResult
{
    bool Found = false;
    // Matched through the display-name history.
    bool Fuzzy = false;
    // The ID of the device found; empty when none.
    QString Device;
    QString DeviceCaption;

    bool operator==(const TAudioDeviceLookupResult&) const = default;
};

class IAudioDeviceList : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{3F8C6A21-D74B-4E90-A5C3-1B9E7D2F0A68}")
public:
    virtual int GetCount() const = 0;
    // Exact comparison; -1 when absent.
    virtual int IndexOfID(const QString& iID) const = 0;
    virtual bool TryFindByID(const QString& iID, TRef<IAudioDevice>& oDevice) const = 0;
    virtual bool TryFindByDisplayName(const QString& iDisplayName, TRef<IAudioDevice>& oDevice) const = 0;
    // Null when absent.
    virtual TRef<IAudioDevice> FindByID(const QString& iID) const = 0;
    // The device added last under that name; null when absent.
    virtual TRef<IAudioDevice> FindByDisplayName(const QString& iDisplayName) const = 0;
    // The ID itself, else the device now carrying the display name saved for
    // it (Fuzzy); cached until the next change of the list.
    virtual TAudioDeviceLookupResult Lookup(const QString& iID) = 0;
    // Raises EArgumentOutOfRangeException outside 0 .. count - 1.
    virtual TRef<IAudioDevice> GetAudioDevice(int iIndex) const = 0;
    // The same device objects in the same order; false for null.
    virtual bool Equals(const IAudioDeviceList* iValue) const = 0;
    // Raises EListError "Duplicate device ID: %s" (and adds nothing) for an
    // ID already listed. The new index.
    virtual int Add(IAudioDevice* iDevice) = 0;
    virtual void DeleteByDeviceClass(const QString& iClass) = 0;
    virtual TRef<IAudioDevice> GetDefaultDevice() const = 0;
    virtual TRef<IAudioDevice> GetNoAudioDevice() const = 0;
    // A copy of the history read at creation (escaped ID = display name).
    virtual TRef<IStrings> GetHistory() const = 0;
    // Writes the current devices' display names to the history storage.
    virtual void SaveHistory() = 0;
    // Advances with every change of the devices listed (not with lookups).
    virtual quint64 GetGeneration() const = 0;

protected:
    ~IAudioDeviceList() override = default;
};

class IPlaybackDeviceList : public virtual IAudioDeviceList
{
    KV_INTERFACE_ID("{A15D7E93-0C4F-4B28-96E1-5F3B8C20D7A4}")
public:
    virtual TRef<IPlaybackDevice> GetItem(int iIndex) const = 0;
    virtual TRef<IPlaybackDevice> GetNoAudioPlaybackDevice() const = 0;

protected:
    ~IPlaybackDeviceList() override = default;
};

class IRecordDeviceList : public virtual IAudioDeviceList
{
    KV_INTERFACE_ID("{6B2E40D8-F391-4A57-8C06-D2A9E14B7F35}")
protected:
    ~IRecordDeviceList() override = default;
};
