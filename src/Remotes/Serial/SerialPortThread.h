#pragma once

// TSerialPortThread: one serial device on a Qt event-loop thread of its own.
// The device is opened, written, read and closed only there; received bytes
// are handed to OnData on that thread, one call per arrival, in order.
//
// Writes are queued in order. Unsent bytes are bounded (cMaxPendingWrite): a
// device that takes nothing (a stopped flow control, a peer that went) does
// not make the queue grow without end; what would pass the bound is dropped
// and reported once through OnError until the device takes bytes again.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QThread;

struct TSerialPortSettings
{
    // The device file, e.g. /dev/ttyUSB0.
    QString Device;
    qint32 BaudRate = 9600;
    // 7 or 8.
    int DataBits = 8;
    // 'E', 'O', 'M', 'S'; anything else is none.
    QChar Parity = u'N';
    // 1 or 2.
    int StopBits = 1;
    // RTS/CTS.
    bool HardwareFlow = false;
    // The DTR line raised while open.
    bool DTR = false;
    // Bytes kept unread at most; 0 is unlimited.
    qint32 RxBuffer = 4096;
};

class TSerialPortThread
{
public:
    static constexpr qint64 cMaxPendingWrite = 1024 * 1024;

    using TDataEvent = std::function<void(const QByteArray& iData)>;
    using TErrorEvent = std::function<void(const QString& iText)>;

    // The thread starts at once, named iThreadName (15 characters kept).
    TSerialPortThread(const QString& iThreadName, TDataEvent iOnData, TErrorEvent iOnError);
    // Closes the device and ends the thread.
    ~TSerialPortThread();
    TSerialPortThread(const TSerialPortThread&) = delete;
    TSerialPortThread& operator=(const TSerialPortThread&) = delete;

    // Waits until the device is open; raises EInOutError with the system's
    // reason when it cannot be opened. An open device is closed first.
    void Open(const TSerialPortSettings& iSettings);
    // Applies the line settings to the open device (nothing while closed).
    void Configure(const TSerialPortSettings& iSettings);
    // Waits until the device is closed.
    void Close();
    bool IsOpen() const;
    // Queued; dropped while the device is closed.
    void Write(const QByteArray& iData);
    // Queued.
    void SetDTR(bool iValue);

private:
    class TWorker;

    std::unique_ptr<QThread> fThread;
    // Lives on fThread; deleted there.
    TWorker* fWorker = nullptr;
};
