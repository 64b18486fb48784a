#pragma once

// TAirliteRemoteConfigForm: the Airlite and Webstation remotes' settings on
// a copy of their record, laid out for the edited remote's model. Per
// player "USB channel used by this player:" ("none", "Module %d (USB %d)")
// and the options; the page "Cartwall" ("Use control switches for
// cartwall", "Buttons to use for Cartwall", "USB channel used by
// cartwall:", "Color Settings"); the page "Modules" with the on and off
// command of each module's cue, on, fader, start and VT; the page
// "Switches" (the model's switches only); the page "Advanced" with the UDP
// ports, the host and the library to load.
//
// A GUI object: create and use it on the GUI thread.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/LampColorGrid.h"
#include "modules/Airlite/AirliteRemote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

class TAirliteRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TAirliteRemoteConfigForm, TBaseRemoteConfigForm)

public:
    static constexpr int cOnColumn = 1;
    static constexpr int cOffColumn = 2;

    TAirliteRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAirliteRemoteConfigForm() override;

    QComboBox* USBChannelBox() const { return fUSBChannelBox; }
    QListWidget* OptionsList() const { return fOptionsList; }
    QCheckBox* CartwallEnabledBox() const { return fCartwallEnabledBox; }
    QComboBox* CartwallButtonsBox() const { return fCartwallButtonsBox; }
    QComboBox* CartwallUSBChannelBox() const { return fCartwallUSBChannelBox; }
    TLampColorGrid* ColorGrid() const { return fColorGrid; }
    // Rows: module 1 Cue, On, Fader, Start, VT, module 2 ...
    TCommandGrid* ModuleGrid() const { return fModuleGrid; }
    // Rows: the 19 switches; those the model lacks are hidden.
    TCommandGrid* SwitchGrid() const { return fSwitchGrid; }
    QLineEdit* SendPortEdit() const { return fSendPortEdit; }
    QLineEdit* ReceivePortEdit() const { return fReceivePortEdit; }
    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* LibraryEdit() const { return fLibraryEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void ShowModel();
    void StorePlayer();

    TAirliteModelConfig fModel;
    TAirliteRemoteConfigData fData;
    QComboBox* fUSBChannelBox = nullptr;
    QListWidget* fOptionsList = nullptr;
    QCheckBox* fCartwallEnabledBox = nullptr;
    QComboBox* fCartwallButtonsBox = nullptr;
    QComboBox* fCartwallUSBChannelBox = nullptr;
    TLampColorGrid* fColorGrid = nullptr;
    TCommandGrid* fModuleGrid = nullptr;
    TCommandGrid* fSwitchGrid = nullptr;
    QLineEdit* fSendPortEdit = nullptr;
    QLineEdit* fReceivePortEdit = nullptr;
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fLibraryEdit = nullptr;
    bool fShowing = false;
};
