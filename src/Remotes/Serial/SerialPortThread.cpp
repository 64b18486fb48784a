/*
 * Each public call is carried to a worker object that lives on the thread and alone touches the
 * QSerialPort. Open, Configure and Close wait for the worker, while Write and SetDTR are posted
 * and return at once. The port's signals arrive on the same thread and lead to the data and error
 * callbacks there, so the callbacks must not assume the caller's thread. IsOpen is the exception
 * to the hop: it reads an atomic flag that the worker sets and clears.
 */
#include "Remotes/Serial/SerialPortThread.h"

#include "Foundation/Exceptions.h"
#include "Foundation/BlockingCall.h"

#include <QObject>
#include <QSerialPort>
#include <QThread>

#include <atomic>

namespace {

QSerialPort::Parity ParityOf(QChar iParity)
{
    switch (iParity.unicode()) {
    case u'E':
        return QSerialPort::EvenParity;
    case u'O':
        return QSerialPort::OddParity;
    case u'M':
        return QSerialPort::MarkParity;
    case u'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

} // namespace

class TSerialPortThread::TWorker final : public QObject
{
public:
    TWorker(TDataEvent iOnData, TErrorEvent iOnError)
        : fOnData(std::move(iOnData))
        , fOnError(std::move(iOnError))
    {
    }
    ~TWorker() override { Close(); }

    // On the worker's thread, as everything below.
    void Open(const TSerialPortSettings& iSettings)
    {
        Close();
        // Until the open succeeds the port belongs to the unique_ptr, so a raised error deletes it
        // and leaves fPort null and fOpen false.
        auto port = std::make_unique<QSerialPort>(iSettings.Device, this);
        Apply(*port, iSettings);
        if (!port->open(QIODevice::ReadWrite))
            throw EInOutError(QStringLiteral("Cannot open serial device %1: %2").arg(iSettings.Device, port->errorString()));
        // Pseudo-terminals have no modem lines: a refused DTR is no failure.
        if (iSettings.DTR)
            port->setDataTerminalReady(true);
        // The signals are connected only after a successful open, so a failed one is told by the
        // exception alone and not by OnError as well.
        fPort = port.release();
        QObject::connect(fPort, &QSerialPort::readyRead, this, [this] { ReadAvailable(); });
        QObject::connect(fPort, &QSerialPort::bytesWritten, this, [this] { fOverflowReported = false; });
        QObject::connect(fPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError iError) {
            // A device that went away (unplugged, the other end of a
            // pseudo-terminal closed) is reported once and closed.
            if (iError != QSerialPort::ResourceError)
                return;
            fOnError(fPort->errorString());
            // Not inside the port's own signal: closed once it has returned.
            QSerialPort* failed = fPort;
            // Close deletes the port, which must not happen while the port is still emitting. By
            // the time the queued call runs, Close or Open may have cleared or replaced fPort; the
            // comparison with the failed port then skips the close.
            QMetaObject::invokeMethod(
                this, [this, failed] {
                    if (fPort == failed)
                        Close();
                },
                Qt::QueuedConnection);
        });
        fOpen.store(true);
    }

    // Line settings of an open device change at once.
    void Configure(const TSerialPortSettings& iSettings)
    {
        if (fPort)
            Apply(*fPort, iSettings);
    }

    void Close()
    {
        fOpen.store(false);
        if (!fPort)
            return;
        // Disconnected first, so that nothing the port emits while closing comes back into the
        // worker's handlers.
        fPort->disconnect(this);
        fPort->close();
        delete fPort;
        fPort = nullptr;
    }

    void Write(const QByteArray& iData)
    {
        // The bound counts the new block too. With 1,000,000 bytes pending, a block of 100,000
        // would make 1,100,000, above 1,048,576, so the port is flushed; if the device takes
        // 60,000, the sum is 1,040,000 and the block is accepted. Otherwise the whole block is
        // dropped, never a part of it.
        if (!fPort)
            return;
        // A run of writes in one pass of the event loop would only pile up:
        // what the device takes now goes first.
        if (fPort->bytesToWrite() + iData.size() > cMaxPendingWrite)
            fPort->flush();
        if (fPort->bytesToWrite() + iData.size() > cMaxPendingWrite) {
            if (!fOverflowReported)
                fOnError(QStringLiteral("The serial device takes no data; %1 bytes dropped").arg(iData.size()));
            fOverflowReported = true;
            return;
        }
        // Copied into the port's buffer (see TTCPServerHost::Write).
        fPort->write(iData.constData(), iData.size());
    }

    void SetDTR(bool iValue)
    {
        if (fPort)
            fPort->setDataTerminalReady(iValue);
    }

    bool IsOpen() const { return fOpen.load(); }

private:
    static void Apply(QSerialPort& ioPort, const TSerialPortSettings& iSettings)
    {
        ioPort.setBaudRate(iSettings.BaudRate);
        ioPort.setDataBits(iSettings.DataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
        ioPort.setParity(ParityOf(iSettings.Parity));
        ioPort.setStopBits(iSettings.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        ioPort.setFlowControl(iSettings.HardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        // A negative size becomes 0, which QSerialPort takes as unlimited.
        ioPort.setReadBufferSize(qMax<qint32>(iSettings.RxBuffer, 0));
    }

    void ReadAvailable()
    {
        const QByteArray data = fPort->readAll();
        if (!data.isEmpty())
            fOnData(data);
    }

    const TDataEvent fOnData;
    const TErrorEvent fOnError;
    QSerialPort* fPort = nullptr;
    bool fOverflowReported = false;
    std::atomic<bool> fOpen{false};
};


TSerialPortThread::TSerialPortThread(const QString& iThreadName, TDataEvent iOnData, TErrorEvent iOnError)
    : fThread(std::make_unique<QThread>())
{
    // Linux thread names hold 15 characters and a terminator.
    fThread->setObjectName(iThreadName.left(15));
    // The worker gets no parent, because moveToThread refuses an object that has one.
    fWorker = new TWorker(std::move(iOnData), std::move(iOnError));
    fWorker->moveToThread(fThread.get());
    fThread->start();
}

TSerialPortThread::~TSerialPortThread()
{
    TWorker* worker = fWorker;
    // The worker and its port must be deleted on their own thread, which needs the event loop
    // still running; hence before quit. The wait after it keeps the QThread from being destroyed
    // while it runs.
    RunAndWait(worker, [worker] { delete worker; });
    fWorker = nullptr;
    fThread->quit();
    fThread->wait();
}

void TSerialPortThread::Open(const TSerialPortSettings& iSettings)
{
    TWorker* worker = fWorker;
    // iSettings can be captured by reference because the call waits; Write below returns before
    // its lambda runs and so captures the bytes by value.
    RunAndWait(worker, [worker, &iSettings] { worker->Open(iSettings); });
}

void TSerialPortThread::Configure(const TSerialPortSettings& iSettings)
{
    TWorker* worker = fWorker;
    RunAndWait(worker, [worker, &iSettings] { worker->Configure(iSettings); });
}

void TSerialPortThread::Close()
{
    TWorker* worker = fWorker;
    RunAndWait(worker, [worker] { worker->Close(); });
}

bool TSerialPortThread::IsOpen() const
{
    return fWorker->IsOpen();
}

void TSerialPortThread::Write(const QByteArray& iData)
{
    TWorker* worker = fWorker;
    PostCall(worker, [worker, iData] { worker->Write(iData); });
}

void TSerialPortThread::SetDTR(bool iValue)
{
    TWorker* worker = fWorker;
    PostCall(worker, [worker, iValue] { worker->SetDTR(iValue); });
}
