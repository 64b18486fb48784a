#pragma once

// TIOWarriorRemote ("IOWarrior"): the I/O chips of the IO-Warrior family
// as a HID remote. Each input pin that goes active (pulled low) or
// inactive runs its "On%d" or "Off%d" command (pins counted from 0); pins
// switched on as outputs with SetPin are not read as inputs. An output
// report always carries the whole output state.
//
// The pin table has a lock of its own: the read thread updates it while
// the remote's lock may be held by a turn-off that waits for that thread.

#include "Foundation/EnumTypeInfo.h"
#include "Remotes/Devices/HIDRemote.h"

#include <QString>

#include <array>
#include <bitset>
#include <mutex>

inline constexpr int cIOWarriorMaxPinCount = 90;
inline constexpr int cIOWarriorVendorID = 0x07C0;

KV_ENUM(TIOWarriorModel, quint8, iowUnknown, iow24, iow28, iow28L, iow40, iow56, iow100)

using TIOWarriorPinSet = std::bitset<256>;

TIOWarriorModel IdentifyIOWarriorModel(int iVendorID, int iProductID);
TIOWarriorPinSet IOWarriorModelPins(TIOWarriorModel iModel);
// (highest pin) div 8 + 1; 0 for an unknown model.
int IOWarriorPortCount(TIOWarriorModel iModel);

struct TIOWarriorRemoteConfigData
{
    // [pin][active]
    std::array<std::array<QString, 2>, cIOWarriorMaxPinCount> Commands;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    bool operator==(const TIOWarriorRemoteConfigData&) const = default;
};

class IIOWarriorRemote : public virtual IHIDRemote
{
    KV_INTERFACE_ID("{8F5E9AA8-B3F0-4877-87EA-99F4E6187E14}")
public:
    virtual TIOWarriorRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TIOWarriorRemoteConfigData& iValue) = 0;
    // The same as GetPin and SetPin.
    virtual bool GetPort(int iPort) const = 0;
    virtual void SetPort(int iPort, bool iValue) = 0;
    // "Invalid pin number" for a pin the model lacks or while the remote is off.
    virtual bool GetPin(quint8 iPin) const = 0;
    virtual void SetPin(quint8 iPin, bool iValue) = 0;

protected:
    ~IIOWarriorRemote() override = default;
};

class TIOWarriorRemote : public TBaseHIDRemote, public virtual IIOWarriorRemote
{
    KV_CLASS(TIOWarriorRemote, TBaseHIDRemote)

public:
    explicit TIOWarriorRemote(IInstanceData* iInstance);

    TIOWarriorRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TIOWarriorRemoteConfigData& iValue) override;
    bool GetPort(int iPort) const override;
    void SetPort(int iPort, bool iValue) override;
    bool GetPin(quint8 iPin) const override;
    void SetPin(quint8 iPin, bool iValue) override;
    // "IO-Warrior (serial)".
    QString GetCaption() const override;

protected:
    ~TIOWarriorRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoDataReceived(const QByteArray& iData) override;

private:
    struct TPinState
    {
        bool Active = false;
        bool Output = false;
    };

    void CheckPin(int iPin) const;

    TIOWarriorRemoteConfigData fConfigData;
    // The rest under fPinLock.
    mutable std::mutex fPinLock;
    TIOWarriorRemoteConfigData fRunningData;
    std::array<TPinState, cIOWarriorMaxPinCount> fPinState{};
    TIOWarriorPinSet fAvailablePins;
    int fPortCount = 0;
};
