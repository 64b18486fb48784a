#pragma once

// The instance's two device lists: every logical output, every logical
// input. Managers add their devices at start-up and remove them by device
// class at shut-down; everything else finds devices here by ID or display
// name. The list knows its default device (the first that is not the
// no-audio device) and keeps a history of the display name last saved for
// each ID, so a vanished ID can still be matched to the device that now
// carries its caption (a fuzzy match).

#include "Classes/Objects/UpdateObject.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumTypeInfo.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"

#include <QHash>
#include <QList>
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

// "=" cannot stand in a history key: every one becomes "_".
QString EscapeHistoryKey(const QString& iID);

class TAudioDeviceList : public TUpdateObject, public virtual IAudioDeviceList
{
    KV_CLASS(TAudioDeviceList, TUpdateObject)

public:
    // Reads the history of iType from configuration category "devicehistory".
    TAudioDeviceList(IInstanceData* iInstance, TAudioDeviceType iType);

    int GetCount() const override;
    int IndexOfID(const QString& iID) const override;
    bool TryFindByID(const QString& iID, TRef<IAudioDevice>& oDevice) const override;
    bool TryFindByDisplayName(const QString& iDisplayName, TRef<IAudioDevice>& oDevice) const override;
    TRef<IAudioDevice> FindByID(const QString& iID) const override;
    TRef<IAudioDevice> FindByDisplayName(const QString& iDisplayName) const override;
    TAudioDeviceLookupResult Lookup(const QString& iID) override;
    TRef<IAudioDevice> GetAudioDevice(int iIndex) const override;
    bool Equals(const IAudioDeviceList* iValue) const override;
    int Add(IAudioDevice* iDevice) override;
    void DeleteByDeviceClass(const QString& iClass) override;
    TRef<IAudioDevice> GetDefaultDevice() const override;
    TRef<IAudioDevice> GetNoAudioDevice() const override;
    TRef<IStrings> GetHistory() const override;
    void SaveHistory() override;
    quint64 GetGeneration() const override;

    TAudioDeviceType GetDeviceType() const { return fDeviceType; }

protected:
    ~TAudioDeviceList() override;

private:
    QString DeviceTypeKey() const;
    // After every change of the devices: default device, cache, generation.
    void DevicesChanged();

    const TAudioDeviceType fDeviceType;
    QList<TRef<IAudioDevice>> fDevices;
    QHash<QString, TRef<IAudioDevice>> fIDMap;
    QHash<QString, TRef<IAudioDevice>> fDisplayNameMap;
    QHash<QString, TAudioDeviceLookupResult> fLookupCache;
    TRef<IStrings> fHistory;
    TRef<IAudioDevice> fDefaultDevice;
    TRef<IAudioDevice> fNoAudioDevice;
    quint64 fGeneration = 0;
};

class TPlaybackDeviceList : public TAudioDeviceList, public virtual IPlaybackDeviceList
{
    KV_CLASS(TPlaybackDeviceList, TAudioDeviceList)

public:
    explicit TPlaybackDeviceList(IInstanceData* iInstance);

    TRef<IPlaybackDevice> GetItem(int iIndex) const override;
    TRef<IPlaybackDevice> GetNoAudioPlaybackDevice() const override;

protected:
    ~TPlaybackDeviceList() override = default;
};

class TRecordDeviceList : public TAudioDeviceList, public virtual IRecordDeviceList
{
    KV_CLASS(TRecordDeviceList, TAudioDeviceList)

public:
    explicit TRecordDeviceList(IInstanceData* iInstance);

protected:
    ~TRecordDeviceList() override = default;
};
