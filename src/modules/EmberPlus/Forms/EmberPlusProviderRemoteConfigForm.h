#pragma once

// TEmberPlusProviderRemoteConfigForm: the provider remote's settings: the
// server's bind address and port, and the group "Settings" with
// "Read-only access" (linked to ReadOnly).

#include "Remotes/Forms/NetworkRemoteConfigForms.h"

#include <QCheckBox>

class TEmberPlusProviderRemoteConfigForm : public TBaseTCPServerRemoteConfigForm
{
    KV_CLASS(TEmberPlusProviderRemoteConfigForm, TBaseTCPServerRemoteConfigForm)

public:
    TEmberPlusProviderRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEmberPlusProviderRemoteConfigForm() override;

    QCheckBox* ReadOnlyCheck() const { return fReadOnlyCheck; }

private:
    QCheckBox* fReadOnlyCheck = nullptr;
};
