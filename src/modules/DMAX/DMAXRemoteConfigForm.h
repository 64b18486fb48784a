#pragma once

// TDMAXRemoteConfigForm ("D.MAX Interface Configuration"): the serial port;
// the page "Commands" with a tab per key ("Fader", "PFL", "Next", "OPT")
// over one list of the input channels 1 .. 32 with the commands for on and
// off; the page "Volume" with the volume template of each channel. Loading
// copies all of them from the remote, saving writes them back.

#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "modules/DMAX/DMAXRemote.h"

#include <QTabBar>

class TDMAXRemoteConfigForm : public TBaseComPortRemoteConfigForm
{
    KV_CLASS(TDMAXRemoteConfigForm, TBaseComPortRemoteConfigForm)

public:
    TDMAXRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDMAXRemoteConfigForm() override;

    QTabBar* KeyTabs() const { return fKeyTabs; }
    TCommandGrid* CommandGrid() const { return fCommandGrid; }
    TCommandGrid* VolumeGrid() const { return fVolumeGrid; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    // The grid's texts into the form's copy, and the copy of another key
    // into the grid.
    void StoreKey();
    void ShowKey();

    TDMAXCommands fData;
    QTabBar* fKeyTabs = nullptr;
    TCommandGrid* fCommandGrid = nullptr;
    TCommandGrid* fVolumeGrid = nullptr;
    int fShownKey = 0;
};
