#include "Remotes/Devices/HIDDevice.h"

#include <hidapi/hidapi.h>

#include <atomic>

namespace {

QString WideText(const wchar_t* iText)
{
    return iText ? QString::fromWCharArray(iText) : QString();
}

QString LastError(hid_device* iDevice)
{
    const QString text = WideText(hid_error(iDevice));
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

void InitializeHIDApi()
{
    if (hid_init() != 0)
        throw EHIDError(QStringLiteral("hid_init: %1").arg(LastError(nullptr)));
}

class THIDApiDevice final : public IHIDDevice
{
public:
    explicit THIDApiDevice(hid_device* iDevice)
        : fDevice(iDevice)
    {
    }
    ~THIDApiDevice() override { hid_close(fDevice); }

    void SetNonBlockingRead(bool iValue) override { hid_set_nonblocking(fDevice, iValue ? 1 : 0); }

    QByteArray Read(int iTimeout) override
    {
        QByteArray buffer(cBufferSize, '\0');
        const int count =
            hid_read_timeout(fDevice, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), iTimeout);
        if (count < 0)
            throw EHIDError(QStringLiteral("hid_read_timeout: %1").arg(LastError(fDevice)));
        buffer.truncate(count);
        return buffer;
    }

    void Write(const QByteArray& iData) override
    {
        // The result is not looked at: a lost output report shows at the next one.
        hid_write(fDevice, reinterpret_cast<const unsigned char*>(iData.constData()), static_cast<size_t>(iData.size()));
    }

private:
    static constexpr int cBufferSize = 2048;
    hid_device* const fDevice;
};

class THIDApiLayer final : public IHIDLayer
{
public:
    THIDDeviceInfos Enumerate(quint16 iVendorID, quint16 iProductID) override
    {
        InitializeHIDApi();
        THIDDeviceInfos result;
        hid_device_info* list = hid_enumerate(iVendorID, iProductID);
        for (const hid_device_info* info = list; info; info = info->next) {
            THIDDeviceInfo device;
            device.Path = QString::fromLocal8Bit(info->path);
            device.VendorID = info->vendor_id;
            device.ProductID = info->product_id;
            device.SerialNumber = WideText(info->serial_number);
            device.ReleaseNumber = info->release_number;
            device.ManufacturerString = WideText(info->manufacturer_string);
            device.ProductString = WideText(info->product_string);
            device.UsagePage = info->usage_page;
            device.Usage = info->usage;
            device.InterfaceNumber = info->interface_number;
            result.append(device);
        }
        hid_free_enumeration(list);
        return result;
    }

    std::unique_ptr<IHIDDevice> Open(quint16 iVendorID, quint16 iProductID, const QString& iSerial) override
    {
        InitializeHIDApi();
        const std::wstring serial = iSerial.toStdWString();
        hid_device* device = hid_open(iVendorID, iProductID, iSerial.isEmpty() ? nullptr : serial.c_str());
        if (!device)
            throw EHIDError(QStringLiteral("hid_open: %1").arg(LastError(nullptr)));
        return std::make_unique<THIDApiDevice>(device);
    }

    std::unique_ptr<IHIDDevice> OpenPath(const QString& iPath) override
    {
        InitializeHIDApi();
        hid_device* device = hid_open_path(iPath.toLocal8Bit().constData());
        if (!device)
            throw EHIDError(QStringLiteral("hid_open_path: %1").arg(LastError(nullptr)));
        return std::make_unique<THIDApiDevice>(device);
    }
};

std::atomic<IHIDLayer*> gLayer{nullptr};

} // namespace

IHIDLayer& HIDLayer()
{
    if (IHIDLayer* layer = gLayer.load())
        return *layer;
    static THIDApiLayer hidapi;
    return hidapi;
}

void SetHIDLayer(IHIDLayer* iLayer)
{
    gLayer.store(iLayer);
}

void CheckHIDIDs(int iVendorID, int iProductID)
{
    for (const int id : {iVendorID, iProductID}) {
        if (id < 0 || id > 0xFFFF)
            throw EArgumentOutOfRangeException(QStringLiteral("Range check error: %1").arg(id));
    }
}

THIDDevice::THIDDevice(std::unique_ptr<IHIDDevice> iDevice)
    : fDevice(std::move(iDevice))
{
}

void THIDDevice::Write(const QByteArray& iData)
{
    const std::lock_guard lock(fWriteLock);
    fDevice->Write(iData);
}

void THIDDevice::WriteReport(quint8 iID, const QByteArray& iData)
{
    Write(QByteArray(1, static_cast<char>(iID)) + iData);
}
