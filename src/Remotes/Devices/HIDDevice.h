#pragma once

// USB HID devices through hidapi: the enumeration of attached devices and
// one open device (THIDDevice), which reads input reports with a time-out
// and writes output reports, one writer at a time.
//
// The remotes reach hidapi only through IHIDLayer, which a test replaces.

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

KV_DECLARE_EXCEPTION(EHIDError, Exception)

struct THIDDeviceInfo
{
    QString Path;
    quint16 VendorID = 0;
    quint16 ProductID = 0;
    QString SerialNumber;
    quint16 ReleaseNumber = 0;
    QString ManufacturerString;
    QString ProductString;
    quint16 UsagePage = 0;
    quint16 Usage = 0;
    int InterfaceNumber = 0;
};
using THIDDeviceInfos = QList<THIDDeviceInfo>;

// One open device.
class IHIDDevice
{
public:
    virtual ~IHIDDevice() = default;
    virtual void SetNonBlockingRead(bool iValue) = 0;
    // One input report, empty after iTimeout ms without one; EHIDError on failure.
    virtual QByteArray Read(int iTimeout) = 0;
    // One output report, the report ID first.
    virtual void Write(const QByteArray& iData) = 0;
};

class IHIDLayer
{
public:
    virtual ~IHIDLayer() = default;
    // 0 matches any ID.
    virtual THIDDeviceInfos Enumerate(quint16 iVendorID, quint16 iProductID) = 0;
    // EHIDError "hid_open: %s" / "hid_open_path: %s" when it fails.
    virtual std::unique_ptr<IHIDDevice> Open(quint16 iVendorID, quint16 iProductID, const QString& iSerial) = 0;
    virtual std::unique_ptr<IHIDDevice> OpenPath(const QString& iPath) = 0;
};

// hidapi, unless a test set another; SetHIDLayer does not own it.
IHIDLayer& HIDLayer();
void SetHIDLayer(IHIDLayer* iLayer);

// Range error unless both IDs fit in 16 bits.
void CheckHIDIDs(int iVendorID, int iProductID);

// An open device with the writes serialised.
class THIDDevice
{
public:
    explicit THIDDevice(std::unique_ptr<IHIDDevice> iDevice);

    void SetNonBlockingRead(bool iValue) { fDevice->SetNonBlockingRead(iValue); }
    QByteArray Read(int iTimeout) { return fDevice->Read(iTimeout); }
    void Write(const QByteArray& iData);
    // iID, then the bytes of iData.
    void WriteReport(quint8 iID, const QByteArray& iData);

private:
    std::unique_ptr<IHIDDevice> fDevice;
    std::mutex fWriteLock;
};
