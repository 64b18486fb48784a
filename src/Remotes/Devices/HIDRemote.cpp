#include "Remotes/Devices/HIDRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"
#include "logging/SystemLogIntf.h"

KV_DEFINE_CLASS(TBaseHIDRemote, [](TClassInfoBuilder<TBaseHIDRemote>& b) {
    b.Field("fVendorID", &TBaseHIDRemote::fVendorID, PersistentIntegerAttribute(QStringLiteral("VendorID"), 0));
    b.Field("fProductID", &TBaseHIDRemote::fProductID, PersistentIntegerAttribute(QStringLiteral("ProductID"), 0));
    b.Field("fSerial", &TBaseHIDRemote::fSerial, PersistentStringAttribute(QStringLiteral("Serial"), QString()));
    b.Field("fPath", &TBaseHIDRemote::fPath, PersistentStringAttribute(QStringLiteral("Path"), QString()));
    b.Implements<IHIDRemote>();
})

TBaseHIDRemote::TBaseHIDRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseHIDRemote::~TBaseHIDRemote() = default;

int TBaseHIDRemote::GetVendorID() const
{
    return LockedRead(fVendorID);
}

void TBaseHIDRemote::SetVendorID(int iValue)
{
    LockedWrite(fVendorID, iValue);
}

int TBaseHIDRemote::GetProductID() const
{
    return LockedRead(fProductID);
}

void TBaseHIDRemote::SetProductID(int iValue)
{
    LockedWrite(fProductID, iValue);
}

QString TBaseHIDRemote::GetSerial() const
{
    return LockedRead(fSerial);
}

void TBaseHIDRemote::SetSerial(const QString& iValue)
{
    LockedWrite(fSerial, iValue);
}

QString TBaseHIDRemote::GetPath() const
{
    return LockedRead(fPath);
}

void TBaseHIDRemote::SetPath(const QString& iValue)
{
    LockedWrite(fPath, iValue);
}

void TBaseHIDRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    IHIDLayer& layer = HIDLayer();
    if (!fPath.isEmpty()) {
        fDevice = std::make_unique<THIDDevice>(layer.OpenPath(fPath));
    } else {
        CheckHIDIDs(fVendorID, fProductID);
        fDevice = std::make_unique<THIDDevice>(
            layer.Open(static_cast<quint16>(fVendorID), static_cast<quint16>(fProductID), fSerial));
    }
    fDevice->SetNonBlockingRead(true);
    fReadThread = std::make_unique<TSimpleThread>(
        true, [this] { ReadThreadProc(); },
        QStringLiteral("HID ReadThread %1").arg(GetObjectClassDescription()));
    fReadThreadBody = fReadThread.get();
    fReadThread->Start();
}

void TBaseHIDRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    fReadThread.reset();
    fDevice.reset();
}

void TBaseHIDRemote::DoDataReceived(const QByteArray&)
{
}

void TBaseHIDRemote::ReadThreadProc()
{
    TSimpleThread* thread = fReadThreadBody;
    while (!thread->IsTerminated()) {
        try {
            const QByteArray data = fDevice->Read(1000);
            if (!data.isEmpty())
                DoDataReceived(data);
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("HID Read error: %1").arg(e.Message()));
            if (!thread->IsTerminated())
                thread->WaitForEvent(1000);
        }
    }
}
