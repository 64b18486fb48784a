#pragma once

// The forms of the Livewire actions. TBaseLivewireActionConfigForm offers
// only Axia remotes in the remote choice; TLivewireSetGPIActionConfigForm
// adds the page "Parameters" with "Port:" (1 to 128, linked to Port) and
// "New State:" as five choices of "x", "H" and "L", one per pin.

#include "Remotes/Forms/BaseRemoteActionConfigForm.h"

#include <QComboBox>
#include <QSpinBox>

#include <array>

class TBaseLivewireActionConfigForm : public TBaseRemoteActionConfigForm
{
    KV_CLASS(TBaseLivewireActionConfigForm, TBaseRemoteActionConfigForm)

public:
    TBaseLivewireActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseLivewireActionConfigForm() override;
};

class TLivewireSetGPIActionConfigForm : public TBaseLivewireActionConfigForm
{
    KV_CLASS(TLivewireSetGPIActionConfigForm, TBaseLivewireActionConfigForm)

public:
    TLivewireSetGPIActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLivewireSetGPIActionConfigForm() override;

    QSpinBox* PortEdit() const { return fPortEdit; }
    QComboBox* PinBox(int iPin) const { return fPins[std::size_t(iPin - 1)]; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fPortEdit = nullptr;
    std::array<QComboBox*, 5> fPins{};
};
