#pragma once

// The serial ports of an instance, as every user sees them: console remotes,
// the serial remote and the serial action share each port through the
// instance's one ISerialPortManager, which opens a port at most once and
// hands the same IComPort to everybody who asks for its name.
//
// Ports are named "COM1" to "COM50". On this system the name stands for a
// device file: the key "Device" of the port's section in category "serial"
// (any serial device or pseudo-terminal), "/dev/ttyS<n-1>" when the key is
// absent.
//
// A port reads and writes on a thread of its own. Every block of received
// bytes goes to the port's observers as MSG_COMPORT_DATA [port name,
// bytes]; sends are queued to that thread and written in the order given.

#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QChar>
#include <QString>

class IStrings;

class IComPort : public virtual IObservable
{
    KV_INTERFACE_ID("{4D8A2F61-3C95-4B07-A1E6-9F2C7D5B8E13}")
public:
    // iParity: 'E', 'O', 'M', 'S' or anything else for none; iStopBits 1 gives
    // one stop bit, 1.5 or 2 give two, other values keep the setting. Takes
    // effect at the next Open.
    virtual void SetParameters(qint32 iBaudRate, quint8 iByteSize, QChar iParity, double iStopBits) = 0;
    // Bytes.
    virtual void SetRxBuffer(qint32 iSize) = 0;
    virtual void SetTxBuffer(qint32 iSize) = 0;
    // Opening an open port does nothing. Raises EInOutError when the device
    // cannot be opened.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Queues the bytes for the port's thread and returns. A closed port is
    // opened first (raising as Open does).
    virtual void SendStr(const QByteArray& iTx) = 0;
    // The COM number.
    virtual qint32 GetPort() const = 0;
    virtual void SetDTR(bool iValue) = 0;

protected:
    ~IComPort() override = default;
};

class ISerialPortManager : public virtual IInterface
{
    KV_INTERFACE_ID("{9E3B7C14-6A02-4F58-B8D1-2C5E0A7F3B96}")
public:
    // A copy of the selectable port names, COM1 to COM50 in order (built once).
    virtual TRef<IStrings> GetPortList() const = 0;
    // The shared port of that name (any case once the port exists), not
    // opened here. Raises EMessage "Invalid serial port: %s" for a name that
    // is not COM1 to COM50 or names a port this machine does not have.
    // The port lives as long as the manager.
    virtual IComPort* GetPort(const QString& iName) = 0;

protected:
    ~ISerialPortManager() override = default;
};
