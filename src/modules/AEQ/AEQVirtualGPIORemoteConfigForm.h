#pragma once

// TAEQVirtualGPIORemoteConfigForm: the UDP settings with the allowed
// sender, and the page "GPI", a row per GPI 0 .. 255 with its "ON" and
// "OFF" commands. Loading copies the remote's commands, saving ends an open
// cell edit and stores them.

#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "modules/AEQ/AEQVirtualGPIORemote.h"

#include <QLineEdit>

class TAEQVirtualGPIORemoteConfigForm : public TUDPServerRemoteConfigForm
{
    KV_CLASS(TAEQVirtualGPIORemoteConfigForm, TUDPServerRemoteConfigForm)

public:
    TAEQVirtualGPIORemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAEQVirtualGPIORemoteConfigForm() override;

    TCommandGrid* GPIGrid() const { return fGPIGrid; }
    QLineEdit* AllowedSenderEdit() const { return fAllowedSenderEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TAEQVirtualGPIOConfigData fData;
    TCommandGrid* fGPIGrid = nullptr;
    QLineEdit* fAllowedSenderEdit = nullptr;
};
