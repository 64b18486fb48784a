#pragma once

// The interfaces of the three DHD remotes, as scripts, actions and the
// configuration forms reach them: the DHD remote (TCP or serial, packets of
// DHDPacketProtocol.h), the RM2200D remote (RM2200DProtocol.h) and the
// Control API remote (JSON over a WebSocket). Every getter returns a copy
// taken under the remote's read lock; setters take its update lock and
// mark the remote changed only when the value differs, which restarts a
// running remote. The send operations may be called from any thread.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class IPersistentStorage;
class IStrings;

class IDHDRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{01AF8DBD-F2CA-4C14-B82C-E86D473FDDA5}")
public:
    virtual TDHDConsoleType GetConsoleType() const = 0;
    virtual void SetConsoleType(TDHDConsoleType iValue) = 0;
    virtual TCommunicationMode GetCommunicationMode() const = 0;
    virtual void SetCommunicationMode(TCommunicationMode iValue) = 0;
    // "COM1" ... of the instance's serial ports.
    virtual QString GetSerialPort() const = 0;
    virtual void SetSerialPort(const QString& iValue) = 0;
    virtual QString GetHostname() const = 0;
    virtual void SetHostname(const QString& iValue) = 0;
    virtual qint32 GetTCPPort() const = 0;
    virtual void SetTCPPort(qint32 iValue) = 0;
    virtual TDHDLevelNotification GetLevelNotification() const = 0;
    virtual void SetLevelNotification(TDHDLevelNotification iValue) = 0;
    // The name/value lists exported by the console's configuration tool.
    virtual TRef<IStrings> GetToolboxLogicIDs() const = 0;
    virtual TRef<IStrings> GetToolboxAudioIDs() const = 0;
    virtual TRef<IStrings> GetToolboxFaderChannels() const = 0;
    virtual TDHDRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TDHDRemoteConfigData& iValue) = 0;
    virtual TRef<IConfigValues> GetConsoleConfig() const = 0;
    virtual void SetConsoleConfig(IConfigValues* iValue) = 0;

    // Every packet is announced as MSG_DHD_SEND [ID, data] first. Raise
    // EDHDProtocolError ("Data is too long.", "Unsupported command" for an
    // operation the RM3200D lacks), "Serial port is not open." and the
    // connection's errors.
    virtual void SendPacket(quint32 iID, const QByteArray& iData) = 0;
    // The first iLength (0..8) of the eight bytes.
    virtual void SendPacketRaw(quint32 iID, qint32 iLength, quint8 iData0, quint8 iData1, quint8 iData2, quint8 iData3,
                               quint8 iData4, quint8 iData5, quint8 iData6, quint8 iData7) = 0;
    virtual void SetMonitorChannel(quint8 iNumber, quint16 iLeft, quint16 iRight) = 0;
    // iChannel is a fader address: 0..4095 a fader from 0, 4096 plus a
    // channel number the fader that channel lies on.
    virtual void SetPFL(quint16 iChannel, bool iValue, bool iAutoMute) = 0;
    virtual void SetAllPFLOff() = 0;
    virtual void SetFaderOn(quint16 iChannel, bool iValue) = 0;
    // Hundredths of a dB.
    virtual void SetFaderLevel(quint16 iFader, qint16 iValue) = 0;
    virtual void SetLogic(quint16 iAddress, bool iValue) = 0;
    virtual void RequestLogic(quint16 iAddress) = 0;
    virtual void SetChannelInputNumber(quint16 iFader, quint16 iChannel) = 0;
    virtual void SetOutputRouting(quint32 iOutput, quint32 iInput) = 0;
    virtual void SetChannelDisplay(quint16 iChannel, const QString& iText) = 0;
    virtual void ResetChannelDisplay(quint16 iChannel) = 0;
    virtual void RequestChannelInputNumber(quint16 iFader) = 0;
    virtual void RequestFaderOn(quint16 iFader) = 0;
    virtual void RequestFaderLevel(quint16 iFader) = 0;
    // Parsed anew from the fader channel list.
    virtual QList<TDHDChannelInfo> GetChannels() const = 0;
    // What the console reported of a channel of the list since the remote
    // was turned on; false for a channel the list does not name.
    virtual bool TryGetChannelState(qint32 iChannel, TDHDChannelState& oState) const = 0;

protected:
    ~IDHDRemote() override = default;
};

class IRM2200DRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{F95B5B02-2870-4E85-AF85-0AC5252C0135}")
public:
    virtual TRM2200DRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TRM2200DRemoteConfigData& iValue) = 0;
    // Frames 1 to 255 bytes (raises EDHDProtocolError otherwise) and hands
    // the frame to the connection's writer; announced as MSG_RM2200D_SEND first.
    virtual void SendPacket(const QByteArray& iData) = 0;

protected:
    ~IRM2200DRemote() override = default;
};

class IDHDControlAPIRemote : public virtual IWebSocketRemote
{
    KV_INTERFACE_ID("{DE78D47E-FAF1-4054-9B18-351ACE2F663E}")
public:
    virtual TDHDControlAPIRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TDHDControlAPIRemoteConfigData& iValue) = 0;
    // "get" of a node; its value comes back as any other.
    virtual void QueryNode(const QString& iPath) = 0;
    // "set" of a node to the value (a copy is sent).
    virtual void SetNodeValue(const QString& iPath, const IPersistentStorage* iValue) = 0;
    virtual void SetNodeValueString(const QString& iPath, const QString& iValue) = 0;
    virtual void SetNodeValueNumber(const QString& iPath, float iValue) = 0;
    virtual void SetNodeValueBoolean(const QString& iPath, bool iValue) = 0;

protected:
    ~IDHDControlAPIRemote() override = default;
};
