#pragma once

// The dialogs of the DHD actions: the page "Parameters" before the options
// of every action. The channel actions take the value and either a fader
// channel or a fixed fader; the PFL action the auto mute; the logic action
// the address (0 to 4095) and the value.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/BaseRemoteActionConfigForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

class TBaseDHDActionConfigForm : public TBaseRemoteActionConfigForm
{
    KV_CLASS(TBaseDHDActionConfigForm, TBaseRemoteActionConfigForm)

public:
    TBaseDHDActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDHDActionConfigForm() override;

    QWidget* ParametersPage() const { return fParametersPage; }

protected:
    // "On"/"Off" radios as a row of the parameters page.
    void AddValueRow(QRadioButton*& oOn, QRadioButton*& oOff);

private:
    QWidget* fParametersPage = nullptr;
};

class TBaseDHDChannelValueActionConfigForm : public TBaseDHDActionConfigForm
{
    KV_CLASS(TBaseDHDChannelValueActionConfigForm, TBaseDHDActionConfigForm)

public:
    TBaseDHDChannelValueActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDHDChannelValueActionConfigForm() override;

    QRadioButton* OnButton() const { return fOn; }
    QRadioButton* OffButton() const { return fOff; }
    QLineEdit* FaderChannelEdit() const { return fFaderChannelEdit; }
    QLineEdit* FaderEdit() const { return fFaderEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QRadioButton* fOn = nullptr;
    QRadioButton* fOff = nullptr;
    QLineEdit* fFaderChannelEdit = nullptr;
    QLineEdit* fFaderEdit = nullptr;
};

class TDHDSetPFLActionConfigForm : public TBaseDHDChannelValueActionConfigForm
{
    KV_CLASS(TDHDSetPFLActionConfigForm, TBaseDHDChannelValueActionConfigForm)

public:
    TDHDSetPFLActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDSetPFLActionConfigForm() override;

    QCheckBox* AutoMuteCheck() const { return fAutoMute; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QCheckBox* fAutoMute = nullptr;
};

class TDHDSetLogicActionConfigForm : public TBaseDHDActionConfigForm
{
    KV_CLASS(TDHDSetLogicActionConfigForm, TBaseDHDActionConfigForm)

public:
    TDHDSetLogicActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDSetLogicActionConfigForm() override;

    QSpinBox* AddressEdit() const { return fAddress; }
    QRadioButton* OnButton() const { return fOn; }
    QRadioButton* OffButton() const { return fOff; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fAddress = nullptr;
    QRadioButton* fOn = nullptr;
    QRadioButton* fOff = nullptr;
};
