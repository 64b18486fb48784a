#pragma once

// TStreamDeckRemoteConfigForm: the Stream Deck remote's dialog. Besides the
// port and the network switch it offers to install the plug-in for the
// Stream Deck software: the package ships beside the program, and opening
// it hands it to that software.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TStreamDeckRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TStreamDeckRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TStreamDeckRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStreamDeckRemoteConfigForm() override;

    // The plug-in package in the program's folder.
    static QString PluginPackageFile();

    QLabel* IntroLabel() const { return fIntroLabel; }
    QLabel* SoftwareLabel() const { return fSoftwareLabel; }
    QLineEdit* PortEdit() const { return fPortEdit; }
    QCheckBox* AllowNetworkCheck() const { return fAllowNetworkCheck; }
    QPushButton* InstallPluginButton() const { return fInstallPluginButton; }

private:
    void InstallPlugin();

    QLabel* fIntroLabel = nullptr;
    QLabel* fSoftwareLabel = nullptr;
    QLineEdit* fPortEdit = nullptr;
    QCheckBox* fAllowNetworkCheck = nullptr;
    QPushButton* fInstallPluginButton = nullptr;
};
