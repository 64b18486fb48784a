#pragma once

// The Winamp DSP plug-in's form: "Show Plugin Configuration" is enabled
// only while the plug-in's library is loaded (never on this system). A new
// plug-in first asks for its library.

#include "modules/ExternalDSP/ExternalDSPPluginConfigForm.h"

class QPushButton;

class TBassWADSPPluginConfigForm : public TExternalDSPPluginConfigForm
{
    KV_CLASS(TBassWADSPPluginConfigForm, TExternalDSPPluginConfigForm)

public:
    TBassWADSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBassWADSPPluginConfigForm() override;

    QPushButton* ConfigButton() const { return btnConfig; }

protected:
    bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject) override;
    void DoLoad(IInterface* iObject) override;
    void EnabledChanged() override;

private:
    QPushButton* btnConfig = nullptr;
    quint32 fDSPHandle = 0;
};
