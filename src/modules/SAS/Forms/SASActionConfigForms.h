#pragma once

// The dialogs of the SAS actions: the page "Parameters" before the options
// of every action: the source (an editable list of the chosen remote's
// sources; OK only while it is not empty), the level in dB for the level
// actions, the fade time for the fader level action (at most the console's
// 10.2 s), and the GPI 1 to 64 for the GPI actions.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/BaseRemoteActionConfigForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

class ISASRemote;

class TBaseSASActionConfigForm : public TBaseRemoteActionConfigForm
{
    KV_CLASS(TBaseSASActionConfigForm, TBaseRemoteActionConfigForm)

public:
    TBaseSASActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSASActionConfigForm() override;

    QWidget* ParametersPage() const { return fParametersPage; }
    // The remote of the selector's entry; none for "Default remote".
    ISASRemote* CurrentRemote() const { return fCurrentRemote.Get(); }
    QPushButton* OkButton() const;

protected:
    void DoLoad(IInterface* iObject) override;
    // After the remote selector changed.
    virtual void RemoteChanged() {}

private:
    void ChooseRemote();

    QWidget* fParametersPage = nullptr;
    QList<TRef<ISASRemote>> fRemotes;
    TRef<ISASRemote> fCurrentRemote;
};

class TBaseSASSourceActionConfigForm : public TBaseSASActionConfigForm
{
    KV_CLASS(TBaseSASSourceActionConfigForm, TBaseSASActionConfigForm)

public:
    TBaseSASSourceActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSASSourceActionConfigForm() override;

    QComboBox* SourceCombo() const { return fSourceCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void RemoteChanged() override;

private:
    void UpdateOk();

    QComboBox* fSourceCombo = nullptr;
};

class TBaseSASSourceLevelActionConfigForm : public TBaseSASSourceActionConfigForm
{
    KV_CLASS(TBaseSASSourceLevelActionConfigForm, TBaseSASSourceActionConfigForm)

public:
    TBaseSASSourceLevelActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSASSourceLevelActionConfigForm() override;

    QSpinBox* LevelEdit() const { return fLevelEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fLevelEdit = nullptr;
};

class TSASSetFaderLevelActionConfigForm final : public TBaseSASSourceLevelActionConfigForm
{
    KV_CLASS(TSASSetFaderLevelActionConfigForm, TBaseSASSourceLevelActionConfigForm)

public:
    TSASSetFaderLevelActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSASSetFaderLevelActionConfigForm() override;

    // The console fades at most 255 steps of 40 ms.
    static constexpr int cMaxFadeTime = 10200;

    QSpinBox* FadeTimeEdit() const { return fFadeTimeEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fFadeTimeEdit = nullptr;
};

class TBaseSASSetGPIActionConfigForm final : public TBaseSASActionConfigForm
{
    KV_CLASS(TBaseSASSetGPIActionConfigForm, TBaseSASActionConfigForm)

public:
    TBaseSASSetGPIActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSASSetGPIActionConfigForm() override;

    QSpinBox* NumberEdit() const { return fNumberEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fNumberEdit = nullptr;
};
