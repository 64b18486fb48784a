#pragma once

// The aircheck recorder actions' dialog: page "General" with the remote ID
// the action's command goes to.

#include "Actions/Forms/ActionConfigForms.h"

#include <QLineEdit>

class TBaseAircheckRecorderActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TBaseAircheckRecorderActionConfigForm, TBaseActionConfigForm)

public:
    TBaseAircheckRecorderActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseAircheckRecorderActionConfigForm() override;

    QLineEdit* RemoteIDEdit() const { return edRemoteID; }

private:
    QLineEdit* edRemoteID = nullptr;
};
