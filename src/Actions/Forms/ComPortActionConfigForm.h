#pragma once

// TComPortActionConfigForm: the form of the serial action, tab "General":
// the port (the serial port manager's ports to pick from, any name may be
// typed) and the data.

#include "Actions/Forms/ActionConfigForms.h"

#include <QComboBox>
#include <QLineEdit>

class TComPortActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TComPortActionConfigForm, TBaseActionConfigForm)

public:
    TComPortActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TComPortActionConfigForm() override;

    QComboBox* PortCombo() const { return fPortCombo; }
    QLineEdit* DataEdit() const { return fDataEdit; }

private:
    QComboBox* fPortCombo = nullptr;
    QLineEdit* fDataEdit = nullptr;
};
