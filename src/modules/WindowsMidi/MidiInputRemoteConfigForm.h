#pragma once

// TBaseMidiInputRemoteConfigForm: the form base of MIDI input remotes; the
// tab "MIDI" with the group "Input Device", a list of the module's input
// devices in device-number order bound to "InputDevice" (the row is the
// device number, no selection -1, and a stored number beyond the list shows
// none). The players' tab of the base is there for descendants.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QComboBox>

class TBaseMidiInputRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseMidiInputRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseMidiInputRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseMidiInputRemoteConfigForm() override;

    QComboBox* InputDeviceBox() const { return cbInputDevice; }

private:
    QComboBox* cbInputDevice = nullptr;
};
