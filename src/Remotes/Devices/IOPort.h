#pragma once

// TIOPort: byte-wide access to one PC I/O port (a parallel port used for
// contact closures, say) through the kernel's port device. Only the ports
// the installation allows are reached: "remote"/"IOPort"/"AllowedPorts"
// lists addresses and ranges ("0x378-0x37A;0x3BC", decimal or 0x hex);
// nothing is allowed while it is empty. Every access opens the device
// anew, so a port object holds nothing between calls.
//
// WriteAND, WriteOR and WriteXOR read the port and write the result back:
// two accesses, with nothing that keeps another writer out in between.

#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

class IInstanceData;

class IIOPort : public virtual IInterface
{
    KV_INTERFACE_ID("{B9780715-8F72-4BE2-AD2D-2E7FA0D4C2F9}")
public:
    virtual quint8 Read() = 0;
    virtual void Write(quint8 iValue) = 0;
    virtual void WriteAND(quint8 iValue) = 0;
    virtual void WriteOR(quint8 iValue) = 0;
    virtual void WriteXOR(quint8 iValue) = 0;

protected:
    ~IIOPort() override = default;
};

using TIOPortRanges = QList<std::pair<quint16, quint16>>;

// Raises EConvertError for an entry that is no address or range.
TIOPortRanges ParseIOPortRanges(const QString& iText);
// The installation's ranges.
TIOPortRanges AllowedIOPorts(const IInstanceData* iInstance);

class TIOPort final : public TRefCounted, public IIOPort
{
public:
    // Raises EMessage when iPort lies outside iAllowed. iDevice is the
    // kernel's port device unless a test gives a file.
    TIOPort(quint16 iPort, const TIOPortRanges& iAllowed, QString iDevice = QStringLiteral("/dev/port"));

    quint8 Read() override;
    void Write(quint8 iValue) override;
    void WriteAND(quint8 iValue) override;
    void WriteOR(quint8 iValue) override;
    void WriteXOR(quint8 iValue) override;

protected:
    ~TIOPort() override;

private:
    const quint16 fPort;
    const QString fDevice;
};
