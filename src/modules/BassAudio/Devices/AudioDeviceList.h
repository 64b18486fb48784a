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
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"

#include <QHash>
#include <QList>
#include <QString>

class IStrings;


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
