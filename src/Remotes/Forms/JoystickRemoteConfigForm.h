#pragma once

// TJoystickRemoteConfigForm ("Joystick/Gamepad Configuration"): the
// controller ("(First available device)" or one of those attached) and the
// commands of its buttons when pressed and when released; the grid shows
// as many buttons as the chosen controller has (256 for the first
// available one, and for one that cannot be opened).

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QComboBox>
#include <QList>
#include <QTableWidget>

class TJoystickRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TJoystickRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TJoystickRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TJoystickRemoteConfigForm() override;

    QComboBox* JoystickCombo() const { return fJoystickCombo; }
    // "Button", "Pressed", "Released"; rows beyond the button count hidden.
    QTableWidget* Commands() const { return fCommands; }
    int VisibleButtons() const;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    struct TDeviceEntry
    {
        QString ID;
        QString Name;
        int ButtonCount = 256;
    };

    void DeviceChanged();

    QList<TDeviceEntry> fDevices;
    QComboBox* fJoystickCombo = nullptr;
    QTableWidget* fCommands = nullptr;
};
