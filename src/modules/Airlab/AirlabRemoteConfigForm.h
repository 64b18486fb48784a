#pragma once

// TAirlabRemoteConfigForm ("D&R Airlab Configuration"): the serial port on
// the page "Communication", the on and off command of every channel on the
// page "Channels" and of both on-air signals on the page "On Air". Loading
// copies the remote's commands, saving ends an open cell edit and stores
// them.

#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "modules/Airlab/AirlabRemote.h"

class TAirlabRemoteConfigForm : public TBaseComPortRemoteConfigForm
{
    KV_CLASS(TAirlabRemoteConfigForm, TBaseComPortRemoteConfigForm)

public:
    TAirlabRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAirlabRemoteConfigForm() override;

    TCommandGrid* ChannelGrid() const { return fChannelGrid; }
    TCommandGrid* OnAirGrid() const { return fOnAirGrid; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TAirlabRemoteConfigData fData;
    TCommandGrid* fChannelGrid = nullptr;
    TCommandGrid* fOnAirGrid = nullptr;
};
