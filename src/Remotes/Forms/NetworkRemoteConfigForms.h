#pragma once

// The configuration forms of the network remotes and network log outputs.
// They have no code of their own: each control is linked to the field it
// edits (LinkToAttribute) and the base form loads and saves the links. Each
// form is offered for the objects of the interface it names:
//
//   TBaseNetworkClientRemoteConfigForm  INetworkClientRemote  host, port
//   TBaseTCPRemoteConfigForm            ITCPRemote            the same
//   TTCPClientRemoteConfigForm          ITCPClientRemote      + password, prefix, dummy mode
//   TBaseTCPServerRemoteConfigForm      IBaseTCPServerRemote  bind IP, port
//   TTCPServerRemoteConfigForm          ITCPServerRemote      + password, prefix
//   TUDPServerRemoteConfigForm          IUDPServerRemote      bind IP, port
//   TArtNetDMXRemoteConfigForm          IArtNetDMXRemote      broadcast address, port, bind IP, ID
//   TBaseNetworkLogInterfaceConfigForm  INetworkLogInterface  host, port, template, UTF-8 (see below)
//
// Ports are digits-only edits; passwords are masked.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

class TBaseNetworkClientRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseNetworkClientRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseNetworkClientRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseNetworkClientRemoteConfigForm() override;

    QWidget* ConnectionTab() const { return fConnectionTab; }
    QGroupBox* ParametersGroup() const { return fParametersGroup; }
    QFormLayout* ParametersLayout() const { return fParametersLayout; }
    QLabel* HostLabel() const { return fHostLabel; }
    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }

private:
    QWidget* fConnectionTab = nullptr;
    QGroupBox* fParametersGroup = nullptr;
    QFormLayout* fParametersLayout = nullptr;
    QLabel* fHostLabel = nullptr;
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
};

class TBaseTCPRemoteConfigForm : public TBaseNetworkClientRemoteConfigForm
{
    KV_CLASS(TBaseTCPRemoteConfigForm, TBaseNetworkClientRemoteConfigForm)

public:
    using TBaseNetworkClientRemoteConfigForm::TBaseNetworkClientRemoteConfigForm;
    ~TBaseTCPRemoteConfigForm() override;
};

class TTCPClientRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TTCPClientRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TTCPClientRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TTCPClientRemoteConfigForm() override;

    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* CommandPrefixEdit() const { return fCommandPrefixEdit; }
    QCheckBox* DummyModeCheck() const { return fDummyModeCheck; }

private:
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fCommandPrefixEdit = nullptr;
    QCheckBox* fDummyModeCheck = nullptr;
};

class TBaseTCPServerRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseTCPServerRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseTCPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseTCPServerRemoteConfigForm() override;

    QWidget* ConnectionTab() const { return fConnectionTab; }
    QLineEdit* BindIPEdit() const { return fBindIPEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }

private:
    QWidget* fConnectionTab = nullptr;
    QLineEdit* fBindIPEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
};

class TTCPServerRemoteConfigForm : public TBaseTCPServerRemoteConfigForm
{
    KV_CLASS(TTCPServerRemoteConfigForm, TBaseTCPServerRemoteConfigForm)

public:
    TTCPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TTCPServerRemoteConfigForm() override;

    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* CommandPrefixEdit() const { return fCommandPrefixEdit; }

private:
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fCommandPrefixEdit = nullptr;
};

class TUDPServerRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TUDPServerRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TUDPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TUDPServerRemoteConfigForm() override;

    QLineEdit* BindIPEdit() const { return fBindIPEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }

private:
    QLineEdit* fBindIPEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
};

class TArtNetDMXRemoteConfigForm : public TBaseNetworkClientRemoteConfigForm
{
    KV_CLASS(TArtNetDMXRemoteConfigForm, TBaseNetworkClientRemoteConfigForm)

public:
    TArtNetDMXRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TArtNetDMXRemoteConfigForm() override;

    QLineEdit* BindIPEdit() const { return fBindIPEdit; }
    QLineEdit* RemoteIDEdit() const { return fRemoteIDEdit; }

private:
    QLineEdit* fBindIPEdit = nullptr;
    QLineEdit* fRemoteIDEdit = nullptr;
};

// The network outputs are configuration objects of their own, not log
// interfaces of the logging base yet, so their form has only their own tab;
// once they take the base's filters it derives from TBaseLogInterfaceConfigForm.
class TBaseNetworkLogInterfaceConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseNetworkLogInterfaceConfigForm, TBaseConfigForm)

public:
    TBaseNetworkLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseNetworkLogInterfaceConfigForm() override;

    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }
    QPlainTextEdit* TemplateMemo() const { return fTemplateMemo; }
    QCheckBox* UTF8EncodingCheck() const { return fUTF8EncodingCheck; }
    QTabWidget* Tabs() const { return fTabs; }

private:
    QTabWidget* fTabs = nullptr;
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
    QPlainTextEdit* fTemplateMemo = nullptr;
    QCheckBox* fUTF8EncodingCheck = nullptr;
};
