#pragma once

// TSonifexS0RemoteConfigForm: the serial port and the page "Commands", a
// row per channel 1 .. 9 and event (in the events' order) with the
// columns "Ch.", "Event" and "Command". Loading copies the remote's
// commands, saving ends an open cell edit and stores them.

#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "modules/Sonifex/SonifexS0Remote.h"

class TSonifexS0RemoteConfigForm : public TBaseComPortRemoteConfigForm
{
    KV_CLASS(TSonifexS0RemoteConfigForm, TBaseComPortRemoteConfigForm)

public:
    TSonifexS0RemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSonifexS0RemoteConfigForm() override;

    TCommandGrid* CommandGrid() const { return fCommandGrid; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TSonifexS0RemoteConfigData fData;
    TCommandGrid* fCommandGrid = nullptr;
};
