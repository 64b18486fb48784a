#pragma once

// TMambaNetRemoteConfigForm: the MambaNet node's settings. The page
// "General" with "Communication" ("TCP", "UDP", "Ethernet"), "IP:",
// "Port:", "Device:" (the library's Ethernet interfaces by MAC address; the
// interface's name is what is stored), "Address:", "Unique ID:" and the
// library to load; the page "Commands" with the on and off command of
// actuators 0 to 63.
//
// A GUI object: create and use it on the GUI thread.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "modules/MambaNet/MambaNetRemote.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

class TMambaNetRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TMambaNetRemoteConfigForm, TBaseRemoteConfigForm)

public:
    static constexpr int cOnColumn = 1;
    static constexpr int cOffColumn = 2;

    TMambaNetRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMambaNetRemoteConfigForm() override;

    QRadioButton* ModeButton(MambaNetTypes::TCommunicationMode iMode) const { return fModeButtons[std::size_t(iMode)]; }
    QLineEdit* IPEdit() const { return fIPEdit; }
    QSpinBox* PortBox() const { return fPortBox; }
    QComboBox* DeviceBox() const { return fDeviceBox; }
    QSpinBox* AddressBox() const { return fAddressBox; }
    QSpinBox* UniqueIDBox() const { return fUniqueIDBox; }
    QLineEdit* LibraryEdit() const { return fLibraryEdit; }
    TCommandGrid* CommandGrid() const { return fCommandGrid; }
    // The interfaces of the library named in the form; its error text when
    // it has none ("" when the library cannot be loaded at all).
    QString FillDevices();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TMambaNetRemoteConfigData fData;
    std::array<QRadioButton*, 3> fModeButtons{};
    QLineEdit* fIPEdit = nullptr;
    QSpinBox* fPortBox = nullptr;
    QComboBox* fDeviceBox = nullptr;
    QSpinBox* fAddressBox = nullptr;
    QSpinBox* fUniqueIDBox = nullptr;
    QLineEdit* fLibraryEdit = nullptr;
    TCommandGrid* fCommandGrid = nullptr;
};
