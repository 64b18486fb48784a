#pragma once

// TAxiaRemoteConfigForm: the Axia Livewire GPIO remote's settings. The
// connection page (host, port); on the players' page the selected player's
// "GPIO Number:" (an empty edit is 0) and its options; the page "GPO
// Events" with a row per port and pin and the commands of its High and Low
// levels. Loading copies the remote's settings, saving ends an open cell
// edit and stores them.

#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "modules/Axia/AxiaRemoteIntf.h"

#include <QListWidget>

class TAxiaRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TAxiaRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TAxiaRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAxiaRemoteConfigForm() override;

    QLineEdit* GPIOEdit() const { return fGPIOEdit; }
    QListWidget* OptionsList() const { return fOptionsList; }
    // 120 rows: port r / 5 + 1, pin r % 5 + 1; columns "#", "Pin", "High", "Low".
    TCommandGrid* EventGrid() const { return fEventGrid; }
    const TAxiaRemoteConfigData& Data() const { return fData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();

    TAxiaRemoteConfigData fData;
    QLineEdit* fGPIOEdit = nullptr;
    QListWidget* fOptionsList = nullptr;
    TCommandGrid* fEventGrid = nullptr;
    bool fShowing = false;
};
