#pragma once

// TMixerActionConfigForm: the form of the mixer actions, tab "Mixer": the
// device, the destination line of that device and the source line of that
// destination ("(All channels)" first: the destination itself), from the
// machine's mixers (Actions/MixerDevices.h). A device that cannot be
// opened shows no lines. Choosing another device selects its first
// destination; another destination selects "(All channels)".

#include "Actions/Forms/ActionConfigForms.h"
#include "Actions/MixerDevices.h"

#include <QComboBox>
#include <QList>

class TMixerActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TMixerActionConfigForm, TBaseActionConfigForm)

public:
    TMixerActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMixerActionConfigForm() override;

    QComboBox* DeviceCombo() const { return fDeviceCombo; }
    QComboBox* DestinationCombo() const { return fDestinationCombo; }
    QComboBox* SourceCombo() const { return fSourceCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void FillDestinations();
    void FillSources();

    // Entry i of the device list.
    QList<TMixerDevice> fDevices;
    // Of the selected device.
    QList<TMixerDestination> fDestinations;
    QComboBox* fDeviceCombo = nullptr;
    QComboBox* fDestinationCombo = nullptr;
    QComboBox* fSourceCombo = nullptr;
    bool fLoading = false;
};
