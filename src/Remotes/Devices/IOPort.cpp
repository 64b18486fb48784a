#include "Remotes/Devices/IOPort.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

quint16 PortNumber(const QString& iText)
{
    bool ok = false;
    const QString text = iText.trimmed();
    const uint value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                  : text.toUInt(&ok, 10);
    if (!ok || value > 0xFFFF)
        throw EConvertError(QStringLiteral("'%1' is not a valid I/O port address").arg(iText));
    return static_cast<quint16>(value);
}

// Opens the device for one access.
class TPortFile
{
public:
    TPortFile(const QString& iDevice, int iFlags)
        : fFile(open(QFile::encodeName(iDevice).constData(), iFlags | O_CLOEXEC))
    {
        if (fFile < 0)
            throw EMessage(QStringLiteral("Error opening %1: %2").arg(iDevice, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~TPortFile() { close(fFile); }
    TPortFile(const TPortFile&) = delete;
    TPortFile& operator=(const TPortFile&) = delete;

    int Handle() const { return fFile; }

private:
    const int fFile;
};

} // namespace

TIOPortRanges ParseIOPortRanges(const QString& iText)
{
    TIOPortRanges ranges;
    for (const QString& entry : iText.split(u';', Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty())
            continue;
        const QStringList bounds = entry.split(u'-');
        if (bounds.size() > 2)
            throw EConvertError(QStringLiteral("'%1' is not a valid I/O port range").arg(entry));
        const quint16 first = PortNumber(bounds.first());
        const quint16 last = bounds.size() == 2 ? PortNumber(bounds.last()) : first;
        if (last < first)
            throw EConvertError(QStringLiteral("'%1' is not a valid I/O port range").arg(entry));
        ranges.append({first, last});
    }
    return ranges;
}

TIOPortRanges AllowedIOPorts(const IInstanceData* iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return {};
    return ParseIOPortRanges(
        config->ReadString(QStringLiteral("remote"), QStringLiteral("IOPort"), QStringLiteral("AllowedPorts"), QString()));
}

TIOPort::TIOPort(quint16 iPort, const TIOPortRanges& iAllowed, QString iDevice)
    : fPort(iPort)
    , fDevice(std::move(iDevice))
{
    bool allowed = false;
    for (const auto& [first, last] : iAllowed)
        allowed = allowed || (iPort >= first && iPort <= last);
    if (!allowed)
        throw EMessage(QStringLiteral("I/O port $%1 is not among the allowed ports").arg(iPort, 0, 16));
}

TIOPort::~TIOPort() = default;

quint8 TIOPort::Read()
{
    const TPortFile file(fDevice, O_RDONLY);
    unsigned char value = 0;
    if (pread(file.Handle(), &value, 1, fPort) != 1)
        throw EInOutError(QStringLiteral("I/O port $%1: read failed").arg(fPort, 0, 16));
    return value;
}

void TIOPort::Write(quint8 iValue)
{
    const TPortFile file(fDevice, O_WRONLY);
    if (pwrite(file.Handle(), &iValue, 1, fPort) != 1)
        throw EInOutError(QStringLiteral("I/O port $%1: write failed").arg(fPort, 0, 16));
}

void TIOPort::WriteAND(quint8 iValue)
{
    Write(Read() & iValue);
}

void TIOPort::WriteOR(quint8 iValue)
{
    Write(Read() | iValue);
}

void TIOPort::WriteXOR(quint8 iValue)
{
    Write(Read() ^ iValue);
}
