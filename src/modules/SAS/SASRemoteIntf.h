#pragma once

// The interfaces of the SAS console remotes as actions, scripts and the
// configuration forms reach them. ISASRemote is the console: the sources it
// reported on its faders and the commands it understands; every operation
// that names a source sends to the fader the console put it on and raises
// "SAS: Unknown source: \"%s\"" when there is none (GetFader gives 0
// instead). Sends raise the transport's errors ("SAS: Not connected",
// "SAS: Serial port is not open."). Getters take the read lock, setters
// the update lock; any thread.

#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/SAS/SASConfigData.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class IStrings;

class ISASRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{00C61FCE-D7A1-4CD0-83BD-C37FC81661AE}")
public:
    virtual TSASRemoteConfigData GetConfigData() const = 0;
    // Equal data change nothing; other data mark the remote changed.
    virtual void SetConfigData(const TSASRemoteConfigData& iValue) = 0;
    // One packet of this code and data, announced as MSG_SAS_SEND first.
    virtual void SendCommand(quint16 iCommand, const QByteArray& iData) = 0;
    virtual quint8 GetFader(const QString& iSourceName) const = 0;
    // Sorted: the players' sources, the cartwall's and voice tracking's, the others.
    virtual TRef<IStrings> GetAllSources() const = 0;
    // dB; then asks for the gain back.
    virtual void SetFaderInputGain(const QString& iSourceName, qint8 iLevel) = 0;
    // dB over iFadeTime steps of 40 ms; the console takes at most 255 steps
    // (10.2 s), longer fades are sent as 255. Then asks for the level back.
    virtual void SetFaderLevel(const QString& iSourceName, qint8 iLevel, quint16 iFadeTime) = 0;
    virtual void SetPrelisten1On(const QString& iSourceName) = 0;
    virtual void SetPrelisten1Off(const QString& iSourceName) = 0;
    // GPI 1 to 64, value 1 on and 0 off; other numbers raise
    // "SAS: GPI number out of range (%d), 1 to 64".
    virtual void SetGPI(quint8 iNumber, quint8 iValue) = 0;
    // The fader start light: 1 on, 0 off.
    virtual void SetFaderStart(const QString& iSourceName, quint8 iStatus) = 0;
    virtual void SetFaderReady(const QString& iSourceName) = 0;
    virtual void ResetFaderReady(const QString& iSourceName) = 0;
    virtual void FetchFaderStatus(const QString& iSourceName) = 0;
    // What the console last reported (2: fader open).
    virtual quint8 GetFaderStatus(const QString& iSourceName) const = 0;
    virtual void FetchFaderLevel(const QString& iSourceName) = 0;
    virtual qint8 GetFaderLevel(const QString& iSourceName) const = 0;

protected:
    ~ISASRemote() override = default;
};

class ISerialSASRemote : public virtual ISASRemote
{
    KV_INTERFACE_ID("{A06C88B3-38B0-4AAE-9C0C-DF11E38067A7}")
public:
    // A port name of the instance's serial ports ("COM1", ...).
    virtual QString GetPort() const = 0;
    virtual void SetPort(const QString& iValue) = 0;

protected:
    ~ISerialSASRemote() override = default;
};

class IIPSASRemote : public virtual ISASRemote
{
    KV_INTERFACE_ID("{411A81E8-AE78-49FC-B9AB-2308DB24F36F}")
public:
    virtual QString GetHost() const = 0;
    virtual void SetHost(const QString& iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;

protected:
    ~IIPSASRemote() override = default;
};

inline constexpr qint32 cDefaultSASTCPPort = 18512;
