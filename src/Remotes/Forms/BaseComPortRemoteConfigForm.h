#pragma once

// TBaseComPortRemoteConfigForm ("Serial Port Configuration"): the form of
// every serial remote, tab "Serial Port Setup": the port, chosen from the
// serial port manager's list. A port that is not listed shows as the
// first entry.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QComboBox>

class TBaseComPortRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseComPortRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseComPortRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseComPortRemoteConfigForm() override;

    QComboBox* PortCombo() const { return fPortCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* fPortCombo = nullptr;
};
