#pragma once

// The forms of the HID remotes:
// - TBaseHIDRemoteConfigForm: the device by vendor and product ID (four
//   hexadecimal digits, empty for 0), serial number and path, and "Select
//   Device..." that lists the attached devices passing the form's filter.
// - TIOWarriorRemoteConfigForm: the IO-Warrior's commands per pin, showing
//   only the pins of the model the IDs name.

#include "Remotes/Devices/HIDDevice.h"
#include "Remotes/Devices/IOWarriorRemote.h"
#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class TBaseHIDRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseHIDRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseHIDRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseHIDRemoteConfigForm() override;

    QLineEdit* VendorIDEdit() const { return fVendorIDEdit; }
    QLineEdit* ProductIDEdit() const { return fProductIDEdit; }
    QLineEdit* SerialEdit() const { return fSerialEdit; }
    QLineEdit* PathEdit() const { return fPathEdit; }
    // The texts "Select Device..." offers, one per device passing the filter.
    QStringList DeviceChoices(THIDDeviceInfos& oDevices) const;
    // Fills the edits from the device, as choosing it does.
    void TakeDevice(const THIDDeviceInfo& iDevice);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    virtual quint16 VendorFilter() const { return 0; }
    virtual quint16 ProductFilter() const { return 0; }
    virtual bool DeviceFilter(const THIDDeviceInfo&) const { return true; }
    virtual void AfterDeviceSelection() {}
    // The IDs as the edits hold them now, 0 for empty or invalid text.
    int EditedVendorID() const;
    int EditedProductID() const;

private:
    void SelectDevice();

    QLineEdit* fVendorIDEdit = nullptr;
    QLineEdit* fProductIDEdit = nullptr;
    QLineEdit* fSerialEdit = nullptr;
    QLineEdit* fPathEdit = nullptr;
    QPushButton* fSelectButton = nullptr;
};

class TIOWarriorRemoteConfigForm : public TBaseHIDRemoteConfigForm
{
    KV_CLASS(TIOWarriorRemoteConfigForm, TBaseHIDRemoteConfigForm)

public:
    TIOWarriorRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TIOWarriorRemoteConfigForm() override;

    // 90 rows: "Pin", "On", "Off".
    QTableWidget* Commands() const { return fCommands; }
    void UpdateVisibility();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    quint16 VendorFilter() const override { return cIOWarriorVendorID; }
    void AfterDeviceSelection() override { UpdateVisibility(); }

private:
    QTableWidget* fCommands = nullptr;
};
