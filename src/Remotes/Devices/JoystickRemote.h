#pragma once

// TJoystickRemote ("Joystick"): a game controller's buttons as command
// keys: each button runs one text command when pressed and another when
// released. A poll thread reads the pressed state of the buttons every
// "PollInterval" ms and acts on the buttons whose pressed state changed;
// a failed read changes nothing. It sends nothing back.
//
// "JoystickID" names the controller (Remotes/JoystickDevices.h); empty is
// the first one attached. Commands: "Down%d" and "Up%d" for buttons 1 to
// 256 (only the first 32 are ever reported).

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Devices/JoystickDevices.h"

#include <QString>

#include <array>
#include <memory>

class IConfigValues;
class TSimpleThread;

inline constexpr int cMaxJoystickButton = 256;

struct TJoystickRemoteConfigData
{
    // [button][pressed]
    std::array<std::array<QString, 2>, cMaxJoystickButton> Commands;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    bool operator==(const TJoystickRemoteConfigData&) const = default;
};

class IJoystickRemote : public virtual IInterface
{
    KV_INTERFACE_ID("{7F4EB6C8-CD6F-4009-BA2F-B109D35B128F}")
public:
    virtual QString GetGUID() const = 0;
    virtual void SetGUID(const QString& iValue) = 0;
    virtual TJoystickRemoteConfigData GetConfigData() const = 0;
    // Marks a change only when the data differ.
    virtual void SetConfigData(const TJoystickRemoteConfigData& iValue) = 0;

protected:
    ~IJoystickRemote() override = default;
};

class TJoystickRemote : public TBaseRemote, public virtual IJoystickRemote
{
    KV_CLASS(TJoystickRemote, TBaseRemote)

public:
    explicit TJoystickRemote(IInstanceData* iInstance);

    QString GetGUID() const override;
    void SetGUID(const QString& iValue) override;
    TJoystickRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TJoystickRemoteConfigData& iValue) override;

protected:
    ~TJoystickRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    // "No joystick found" without a controller.
    void DoTurnOn() override;
    void DoTurnOff() override;

private:
    void PollThreadProc();

    QString fGUID;
    qint32 fPollInterval = 10;
    TJoystickRemoteConfigData fConfigData;
    // While turned on; the thread reads only these copies.
    std::unique_ptr<IJoystickDevice> fDevice;
    TJoystickRemoteConfigData fRunningData;
    int fRunningInterval = 10;
    std::unique_ptr<TSimpleThread> fPollThread;
    TSimpleThread* fPollThreadBody = nullptr;
};
