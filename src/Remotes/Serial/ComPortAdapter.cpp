/*
 * Turns one named serial port into a device with bounded settings and a thread that reads it.
 * ComPortSettings reads the configuration once, in the constructor; later setters change the kept
 * copy and hand it whole to the thread object. SendStr opens the port when needed, and received
 * data and device errors come back through two callbacks, to the observers and to the system log.
 * The methods that change the port do so inside an update scope, which holds the port's lock.
 */
#include "Remotes/Serial/ComPortAdapter.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <QRegularExpression>

namespace {

const QString cCategory = QStringLiteral("serial");

// Outside the range a serial line can have, a value is a typing error.
constexpr qint32 cMaxBaudRate = 4000000;
// Buffer sizes from the configuration or a caller are bounded before a port opens.
constexpr qint32 cMinBufferSize = 64;
constexpr qint32 cMaxBufferSize = 1024 * 1024;

int PortNumberOf(const QString& iPort)
{
    // The digits may be followed by other text. A number too large for an int makes toInt fail, so
    // it raises like "COM0" and a name without digits.
    static const QRegularExpression pattern(QStringLiteral("^COM(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(iPort);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok || number < 1)
        throw EMessage(QStringLiteral("Invalid port: %1").arg(iPort));
    return number;
}

} // namespace

KV_DEFINE_CLASS(TComPortAdapter, [](TClassInfoBuilder<TComPortAdapter>& b) {
    b.Implements<IComPort>();
    b.Attribute(IsRefCountedAttribute(false));
    b.Attribute(ChangeMessageAttribute(MSG_NONE));
})

TComPortAdapter::TComPortAdapter(IInstanceData* iInstance, const QString& iPort)
    : TUpdateObject(iInstance)
    , fPort(iPort)
    , fNumber(PortNumberOf(iPort))
{
    // The settings are complete before the thread object is made, and both use fPort and fNumber
    // from the initialiser list.
    fSettings = ComPortSettings(iInstance->GetConfig(), fPort, fNumber);
    fComPort = std::make_unique<TSerialPortThread>(
        QStringLiteral("ComPort ") + fPort, [this](const QByteArray& iData) { DataReceived(iData); },
        [this](const QString& iText) { DeviceFailed(iText); });
}

TComPortAdapter::~TComPortAdapter()
{
    // The thread goes first: it calls back into this object.
    fComPort.reset();
}

TSerialPortSettings ComPortSettings(IConfiguration* iConfig, const QString& iPort, int iNumber)
{
    TSerialPortSettings settings;
    settings.Device = TComPortAdapter::DeviceOf(iConfig, iPort, iNumber);
    if (!iConfig)
        return settings;
    // Values outside the range are moved to its nearest end and not refused: 0 becomes 1, and
    // 9000000 becomes 4000000.
    settings.BaudRate =
        qBound(1, iConfig->ReadInteger(cCategory, iPort, QStringLiteral("BaudRate"), 9600), cMaxBaudRate);
    // Only 7 and 8 data bits are used, so a configured 5 becomes 7.
    settings.DataBits = qBound(7, iConfig->ReadInteger(cCategory, iPort, QStringLiteral("ByteSize"), 8), 8);
    const QString parity = iConfig->ReadString(cCategory, iPort, QStringLiteral("Parity"), QStringLiteral("N"));
    // "even" is as good as "Even" or "E".
    settings.Parity = parity.isEmpty() ? QChar(u'N') : parity.at(0).toUpper();
    const QString stopBits = iConfig->ReadString(cCategory, iPort, QStringLiteral("StopBits"), QStringLiteral("1"));
    // Both "2" and "1.5" give two stop bits; any other text gives one.
    settings.StopBits = stopBits == QStringLiteral("2") || stopBits == QStringLiteral("1.5") ? 2 : 1;
    settings.RxBuffer =
        qBound(cMinBufferSize, iConfig->ReadInteger(cCategory, iPort, QStringLiteral("RxBuffer"), 4096), cMaxBufferSize);
    settings.DTR = iConfig->ReadOnOff(cCategory, iPort, QStringLiteral("UseDTR"), false);
    settings.HardwareFlow = iConfig->ReadOnOff(cCategory, iPort, QStringLiteral("UseRTS"), false)
                            || iConfig->ReadOnOff(cCategory, iPort, QStringLiteral("RequireCTS"), false);
    return settings;
}

// Without a configured device, COM numbers start at 1 and ttyS numbers at 0, so COM3 stands for
// /dev/ttyS2. A Device entry of blanks only counts as not configured.
QString TComPortAdapter::DeviceOf(IConfiguration* iConfig, const QString& iPort, int iNumber)
{
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(iNumber - 1);
    if (!iConfig)
        return fallback;
    const QString device = iConfig->ReadString(cCategory, iPort, QStringLiteral("Device"), QString()).trimmed();
    return device.isEmpty() ? fallback : device;
}

// Baud rate and data bits are bounded as in ComPortSettings. Stop bits other than 1, 1.5 and 2
// leave the earlier setting in place. These three values are exact in a double, so comparing with
// == is reliable.
void TComPortAdapter::SetParameters(qint32 iBaudRate, quint8 iByteSize, QChar iParity, double iStopBits)
{
    const TUpdateScope<TUpdateObject> update(*this);
    fSettings.BaudRate = qBound(1, iBaudRate, cMaxBaudRate);
    fSettings.DataBits = qBound<int>(7, iByteSize, 8);
    fSettings.Parity = iParity.toUpper();
    if (iStopBits == 1.0)
        fSettings.StopBits = 1;
    else if (iStopBits == 1.5 || iStopBits == 2.0)
        fSettings.StopBits = 2;
    fComPort->Configure(fSettings);
}

void TComPortAdapter::SetRxBuffer(qint32 iSize)
{
    const TUpdateScope<TUpdateObject> update(*this);
    fSettings.RxBuffer = qBound(cMinBufferSize, iSize, cMaxBufferSize);
    // Configure gets the complete settings, so the line parameters set earlier are passed along
    // with the new buffer size.
    fComPort->Configure(fSettings);
}

void TComPortAdapter::SetTxBuffer(qint32 iSize)
{
    const TUpdateScope<TUpdateObject> update(*this);
    fTxBuffer = qBound(cMinBufferSize, iSize, cMaxBufferSize);
}

void TComPortAdapter::Open()
{
    const TUpdateScope<TUpdateObject> update(*this);
    // Opening an open port does nothing, so several users of the shared port can each call Open.
    if (!fComPort->IsOpen())
        fComPort->Open(fSettings);
}

void TComPortAdapter::Close()
{
    const TUpdateScope<TUpdateObject> update(*this);
    fComPort->Close();
}

void TComPortAdapter::SendStr(const QByteArray& iTx)
{
    if (iTx.isEmpty())
        return;
    // Opened on first use, so a sender needs no remote that opened it.
    if (!fComPort->IsOpen())
        Open();
    fComPort->Write(iTx);
}

qint32 TComPortAdapter::GetPort() const
{
    return fNumber;
}

void TComPortAdapter::SetDTR(bool iValue)
{
    const TUpdateScope<TUpdateObject> update(*this);
    fComPort->SetDTR(iValue);
}

QString TComPortAdapter::GetDevice() const
{
    // Read under the lock because the settings can be changed from another thread.
    return LockedRead(fSettings.Device);
}

bool TComPortAdapter::IsOpen() const
{
    return fComPort->IsOpen();
}

void TComPortAdapter::DataReceived(const QByteArray& iData)
{
    // On the port's thread, without the port's lock: Open and Close wait
    // for this thread while they hold it.
    NotifyObservers(MSG_COMPORT_DATA, TVariantArray{fPort, iData}, {});
}

// Only logs the failure with the port's name; nothing is raised and no observer is told.
void TComPortAdapter::DeviceFailed(const QString& iText)
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcError, QStringLiteral("%1: %2").arg(fPort, iText));
}
