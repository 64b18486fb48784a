#pragma once

// TComPortAdapter: one shared serial port of an instance ("COM3"), made and
// owned by the serial port manager. It takes its settings from the port's
// section in category "serial" (BaudRate, ByteSize, Parity, StopBits,
// RxBuffer, TxBuffer, UseDTR, UseRTS, RequireDSR, RequireCTS and Device,
// see Remotes/SerialPortManagerIntf.h) and runs the device on a thread of
// its own (TSerialPortThread), which also tells the observers about every
// block received (MSG_COMPORT_DATA [port name, bytes]).
//
// The flow settings map to what a Linux serial line has: UseRTS or
// RequireCTS give RTS/CTS flow control; UseDTR raises DTR while the port is
// open; RequireDSR has no counterpart and is ignored. TxBuffer has none
// either (the unsent bytes are bounded by the port's thread).

#include "Classes/Objects/UpdateObject.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "Remotes/Serial/SerialPortThread.h"

#include <QString>

#include <memory>

class IConfiguration;

// The settings of port iPort (number iNumber) in iConfig, numbers bounded
// to what a serial line can have; the defaults without a configuration.
TSerialPortSettings ComPortSettings(IConfiguration* iConfig, const QString& iPort, int iNumber);

class TComPortAdapter final : public TUpdateObject, public virtual IComPort
{
    KV_CLASS(TComPortAdapter, TUpdateObject)

public:
    // Raises EMessage "Invalid port: %s" unless iPort starts with "COM" and a number.
    TComPortAdapter(IInstanceData* iInstance, const QString& iPort);

    void SetParameters(qint32 iBaudRate, quint8 iByteSize, QChar iParity, double iStopBits) override;
    void SetRxBuffer(qint32 iSize) override;
    void SetTxBuffer(qint32 iSize) override;
    void Open() override;
    void Close() override;
    void SendStr(const QByteArray& iTx) override;
    qint32 GetPort() const override;
    void SetDTR(bool iValue) override;

    // "COM3".
    QString GetName() const { return fPort; }
    // The device file the port stands for.
    QString GetDevice() const;
    bool IsOpen() const;

    // The device file of port iPort (number iNumber) in iConfig (null: the default).
    static QString DeviceOf(IConfiguration* iConfig, const QString& iPort, int iNumber);

protected:
    ~TComPortAdapter() override;

private:
    void DataReceived(const QByteArray& iData);
    void DeviceFailed(const QString& iText);

    const QString fPort;
    int fNumber = 0;
    TSerialPortSettings fSettings;
    qint32 fTxBuffer = 4096;
    // Made last, freed first: its thread calls back into this object.
    std::unique_ptr<TSerialPortThread> fComPort;
};
