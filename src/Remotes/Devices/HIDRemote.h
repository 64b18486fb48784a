#pragma once

// TBaseHIDRemote: the base of remotes that talk to a USB HID device. The
// device is named by "Path" or else by "VendorID", "ProductID" and an
// optional "Serial"; it is opened when the remote is turned on, and a read
// thread ("HID ReadThread <description>") hands every input report to
// DoDataReceived. A read error is logged ("HID Read error: %s") and the
// read retried a second later, so an unplugged device comes back by itself
// when its path is the same.
//
// DoDataReceived runs on the read thread and must not take the remote's
// lock (turning off holds it while it waits for the thread).

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Devices/HIDDevice.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TSimpleThread;

class IHIDRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{EC7766C0-7F69-4601-A27B-3720FE9DCC7F}")
public:
    virtual int GetVendorID() const = 0;
    virtual void SetVendorID(int iValue) = 0;
    virtual int GetProductID() const = 0;
    virtual void SetProductID(int iValue) = 0;
    virtual QString GetSerial() const = 0;
    virtual void SetSerial(const QString& iValue) = 0;
    virtual QString GetPath() const = 0;
    virtual void SetPath(const QString& iValue) = 0;

protected:
    ~IHIDRemote() override = default;
};

class TBaseHIDRemote : public TBaseRemote, public virtual IHIDRemote
{
    KV_CLASS(TBaseHIDRemote, TBaseRemote)

public:
    explicit TBaseHIDRemote(IInstanceData* iInstance);

    int GetVendorID() const override;
    void SetVendorID(int iValue) override;
    int GetProductID() const override;
    void SetProductID(int iValue) override;
    QString GetSerial() const override;
    void SetSerial(const QString& iValue) override;
    QString GetPath() const override;
    void SetPath(const QString& iValue) override;

protected:
    ~TBaseHIDRemote() override;

    void DoTurnOn() override;
    void DoTurnOff() override;
    // Each non-empty input report, on the read thread.
    virtual void DoDataReceived(const QByteArray& iData);

    // While turned on.
    THIDDevice* Device() const { return fDevice.get(); }

    qint32 fVendorID = 0;
    qint32 fProductID = 0;
    QString fSerial;
    QString fPath;

private:
    void ReadThreadProc();

    std::unique_ptr<THIDDevice> fDevice;
    std::unique_ptr<TSimpleThread> fReadThread;
    TSimpleThread* fReadThreadBody = nullptr;
};
