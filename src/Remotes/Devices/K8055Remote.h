#pragma once

// TK8055Remote ("K8055"): a Velleman K8055/K8055N board (Remotes/K8055Board.h).
// A poll thread ("K8055Remote PollThread") reads the five digital inputs
// every "UpdateInterval" ms and runs the "Port%don"/"Port%doff" command of
// each input that changed; an input already on at the first poll runs its
// "on" command once. Output operations are queued and carried out by the
// poll thread before its next read (queued while the remote is off, they
// wait for the next turn-on).
//
// When the board cannot be opened or read (unplugged, say), the error is
// logged once ("K8055 error: %s") and the thread opens the board again every
// second until it answers; the input states of before are kept, so a board
// that comes back runs only the changes.

#include "Remotes/Core/BaseRemote.h"

#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class TSimpleThread;

KV_ENUM(TPendingCommandType, quint8, ctSetDigital, ctClearDigital, ctClearAllDigital, ctOutputAnalog)

struct TPendingCommand
{
    TPendingCommandType CommandType = ctSetDigital;
    qint32 Channel = 0;
    qint32 Value = 0;
};

inline constexpr int cK8055InputCount = 5;

struct TK8055RemoteConfigData
{
    // [input 1..5][on]; element 0 is not used.
    std::array<std::array<QString, 2>, cK8055InputCount + 1> Commands;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    bool operator==(const TK8055RemoteConfigData&) const = default;
};

class IK8055Remote : public virtual IRemote
{
    KV_INTERFACE_ID("{11885E52-61E5-4D09-BF03-6EC9DB2295BF}")
public:
    virtual TK8055RemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TK8055RemoteConfigData& iValue) = 0;
    virtual void ClearDigitalChannel(int iChannel) = 0;
    virtual void ClearAllDigital() = 0;
    virtual void SetDigitalChannel(int iChannel) = 0;
    virtual void OutputAnalogChannel(int iChannel, int iValue) = 0;
    // Of the last poll.
    virtual bool ReadDigitalChannel(int iChannel) = 0;
    virtual int ReadAllDigital() = 0;

protected:
    ~IK8055Remote() override = default;
};

class TK8055Remote : public TBaseRemote, public virtual IK8055Remote
{
    KV_CLASS(TK8055Remote, TBaseRemote)

public:
    explicit TK8055Remote(IInstanceData* iInstance);

    TK8055RemoteConfigData GetConfigData() const override;
    void SetConfigData(const TK8055RemoteConfigData& iValue) override;
    void ClearDigitalChannel(int iChannel) override;
    void ClearAllDigital() override;
    void SetDigitalChannel(int iChannel) override;
    void OutputAnalogChannel(int iChannel, int iValue) override;
    bool ReadDigitalChannel(int iChannel) override;
    int ReadAllDigital() override;

protected:
    ~TK8055Remote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;

private:
    void Enqueue(const TPendingCommand& iCommand);
    void PollThreadProc();
    // One pass: the queued outputs, then the inputs; raises on a board error.
    void Poll(int iAddress, int& ioPreviousStatus);

    qint32 fDeviceAddress = 0;
    qint32 fUpdateInterval = 50;
    TK8055RemoteConfigData fConfigData;
    // Copies for the poll thread, taken when turned on.
    TK8055RemoteConfigData fRunningData;
    int fRunningAddress = 0;
    int fRunningInterval = 50;

    std::mutex fPendingLock;
    std::deque<TPendingCommand> fPendingCommands;
    // Read without the object's lock: the poll thread writes it.
    std::atomic<int> fLastStatus{0};
    std::unique_ptr<TSimpleThread> fPollThread;
    // Guarded by fPendingLock: Enqueue signals it.
    TSimpleThread* fPollThreadBody = nullptr;
};
