#pragma once

// TMambaNetRemote ("MambaNet"): the program as a node on a MambaNet network
// (the control network of D&R AXITE and AXUM consoles), through the node
// library loaded at run time from the setting "Library" (the maker's file
// name by default; none exists for this platform). The node has 64
// actuators (objects 1024 to 1087), which the console writes to run the
// configured on and off commands, and 64 sensors (1088 to 1151), which
// scripts set. The library's actuator callback only posts a message to the
// remote's queue.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Devices/DeviceLibrary.h"
#include "modules/MambaNet/MambaNetLibraryAbi.h"
#include "modules/MambaNet/MambaNetTypes.h"

#include <QStringList>

#include <array>
#include <memory>

inline constexpr int cMambaNetActuatorOffset = 0;
inline constexpr int cMambaNetActuatorCount = 64;
inline constexpr int cMambaNetSensorOffset = 64;
inline constexpr int cMambaNetSensorCount = 64;
inline constexpr int cMambaNetObjectCount = 128;
inline constexpr int cMambaNetFirstActuator = MBN_FIRST_OBJECT;
inline constexpr int cMambaNetFirstSensor = MBN_FIRST_OBJECT + cMambaNetSensorOffset;
inline constexpr const char* cMambaNetDefaultLibrary = "mbn.dll";

struct TMambaNetRemoteConfigData
{
    // [actuator][0 off, 1 on].
    std::array<std::array<QString, 2>, cMambaNetActuatorCount> ActuatorCommands{};

    // "ActuatorOn%d" and "ActuatorOff%d" (actuators from 0) when not empty.
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TMambaNetRemoteConfigData&, const TMambaNetRemoteConfigData&) = default;
};

// The node's 128 objects: actuators "Command0" .. "Command63", then sensors
// "Sensor0" .. "Sensor63", all states of one byte, 0 to 1.
std::array<mbn_object, cMambaNetObjectCount> MambaNetObjects();

struct TMambaNetCallbackInfo
{
    IInstanceData* Instance = nullptr;
    TMessageHandle MessageHandle = 0;
};

// The library's actuator callback: objects 1024 to 1087 post
// MSG_MAMBANET_COMMAND [actuator, value] through the handler's user data
// and give 0; others give -1 (refused).
extern "C" int MambaNetSetActuatorData(mbn_handler* iHandler, uint16_t iObject, mbn_data iValue);

class IMambaNetRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{2F9C6A81-E435-4B07-9D1E-7A58C3B2F640}")
public:
    virtual TMambaNetRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TMambaNetRemoteConfigData& iValue) = 0;
    // Sensor 0 .. 63 (else EAssertionFailed); raises while the node is off.
    virtual void SetSensor(int iIndex, bool iState) = 0;

protected:
    ~IMambaNetRemote() override = default;
};

class TMambaNetRemote final : public TBaseRemote, public virtual IMambaNetRemote
{
    KV_CLASS(TMambaNetRemote, TBaseRemote)

public:
    explicit TMambaNetRemote(IInstanceData* iInstance);

    TMambaNetRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TMambaNetRemoteConfigData& iValue) override;
    void SetSensor(int iIndex, bool iState) override;

    MambaNetTypes::TCommunicationMode GetCommunicationMode() const { return RunInRead([&] { return fCommunicationMode; }); }
    void SetCommunicationMode(MambaNetTypes::TCommunicationMode iValue) { RunInUpdate([&] { fCommunicationMode = iValue; }); }
    QString GetIP() const { return RunInRead([&] { return fIP; }); }
    void SetIP(const QString& iValue) { RunInUpdate([&] { fIP = iValue; }); }
    int GetPort() const { return RunInRead([&] { return fPort; }); }
    void SetPort(int iValue) { RunInUpdate([&] { fPort = iValue; }); }
    QString GetEthernetDevice() const { return RunInRead([&] { return fEthernetDevice; }); }
    void SetEthernetDevice(const QString& iValue) { RunInUpdate([&] { fEthernetDevice = iValue; }); }
    int GetAddress() const { return RunInRead([&] { return fAddress; }); }
    void SetAddress(int iValue) { RunInUpdate([&] { fAddress = iValue; }); }
    int GetUniqueID() const { return RunInRead([&] { return fUniqueID; }); }
    void SetUniqueID(int iValue) { RunInUpdate([&] { fUniqueID = iValue; }); }
    QString GetLibrary() const { return RunInRead([&] { return fLibrary; }); }
    void SetLibrary(const QString& iValue) { RunInUpdate([&] { fLibrary = iValue; }); }
    bool IsOnline() const { return RunInRead([&] { return fHandler != nullptr; }); }

    static const QStringList& EntryPoints();
    // The node's information for iAddress and iUniqueID; a unique ID outside
    // 16 bits raises EArgumentOutOfRangeException.
    static mbn_node_info NodeInfo(int iAddress, int iUniqueID);

protected:
    ~TMambaNetRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    MambaNetTypes::TCommunicationMode fCommunicationMode = MambaNetTypes::cmTCP;
    QString fIP;
    int fPort = 34848;
    QString fEthernetDevice;
    int fAddress = 0x1234;
    int fUniqueID = 1;
    QString fLibrary = QString::fromLatin1(cMambaNetDefaultLibrary);

    TMambaNetRemoteConfigData fConfigData;
    TMambaNetCallbackInfo fCallbackInfo;
    mbn_node_info fNodeInfo{};
    std::array<mbn_object, cMambaNetObjectCount> fObjects;
    std::shared_ptr<const TDeviceLibrary> fDevice;
    mbn_handler* fHandler = nullptr;
};

// The Ethernet interfaces the library reports, each name with its MAC
// address as "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x"; raises with the library's
// error text when it reports none.
struct TMambaNetEthernetInterface
{
    QString Name;
    QString Address;
};
QList<TMambaNetEthernetInterface> MambaNetEthernetInterfaces(const QString& iLibrary);
