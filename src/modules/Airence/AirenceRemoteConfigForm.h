#pragma once

// TAirenceRemoteConfigForm ("D&R Airence Configuration"): the Airence
// remote's settings on a copy of its record, written back on save. Per
// player "USB channel used by this player:" and the options; the page
// "Cartwall" with "Use control switches for cartwall", "Buttons to use for
// Cartwall" and the "Color Settings"; the page "Switches" with the pressed
// and released command of switches 1 to 39; the page "Advanced" with the
// read timeout, the debug log and the library to load.
//
// A GUI object: create and use it on the GUI thread.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/LampColorGrid.h"
#include "modules/Airence/AirenceRemote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

class TAirenceRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TAirenceRemoteConfigForm, TBaseRemoteConfigForm)

public:
    static constexpr int cOnColumn = 1;
    static constexpr int cOffColumn = 2;

    TAirenceRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAirenceRemoteConfigForm() override;

    QComboBox* USBChannelBox() const { return fUSBChannelBox; }
    QListWidget* OptionsList() const { return fOptionsList; }
    QCheckBox* CartwallEnabledBox() const { return fCartwallEnabledBox; }
    QComboBox* CartwallButtonsBox() const { return fCartwallButtonsBox; }
    TLampColorGrid* ColorGrid() const { return fColorGrid; }
    TCommandGrid* SwitchGrid() const { return fSwitchGrid; }
    QSpinBox* ReadModeBox() const { return fReadModeBox; }
    QCheckBox* LoggingBox() const { return fLoggingBox; }
    QLineEdit* LibraryEdit() const { return fLibraryEdit; }
    const TAirenceRemoteConfigData& Data() const { return fData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();

    TAirenceRemoteConfigData fData;
    QComboBox* fUSBChannelBox = nullptr;
    QListWidget* fOptionsList = nullptr;
    QCheckBox* fCartwallEnabledBox = nullptr;
    QComboBox* fCartwallButtonsBox = nullptr;
    TLampColorGrid* fColorGrid = nullptr;
    TCommandGrid* fSwitchGrid = nullptr;
    QSpinBox* fReadModeBox = nullptr;
    QCheckBox* fLoggingBox = nullptr;
    QLineEdit* fLibraryEdit = nullptr;
    bool fShowing = false;
};
