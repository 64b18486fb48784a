#pragma once

// The WheatNet-IP remotes' forms, both with the connection page: the
// mixer's page "Input Commands" (a row per input and function, the command
// editable) and the blade's page "SLIO" (a row per SLIO, its ON and OFF
// commands). Loading copies the remote's settings, saving ends an open
// cell edit and stores them.

#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/NetworkRemoteConfigForms.h"

class TWheatNetMixerRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TWheatNetMixerRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TWheatNetMixerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TWheatNetMixerRemoteConfigForm() override;

    // 256 rows: input r / 4 + 1, function r % 4; columns "Input", "Function", "Command".
    TCommandGrid* Grid() const { return fGrid; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TCommandGrid* fGrid = nullptr;
};

class TWheatNetBladeRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TWheatNetBladeRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TWheatNetBladeRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TWheatNetBladeRemoteConfigForm() override;

    // 192 rows; columns "SLIO", "ON", "OFF".
    TCommandGrid* Grid() const { return fGrid; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TCommandGrid* fGrid = nullptr;
};
