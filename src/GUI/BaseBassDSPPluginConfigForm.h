#pragma once

// The base of sound processing plug-in dialogs (configuration GUI): an
// "Enabled" switch that works on the running plug-in at once, OK and
// Cancel. Load shows the plug-in's state (DoLoad); Cancel puts the switch
// back as it was (DoCancel) before the dialog closes. Subclasses put their
// own controls into Body().

#include "modules/BassAudio/DSP/CustomDownmixDSPPluginIntf.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

class TBaseBassDSPPluginConfigForm : public QDialog
{
public:
    explicit TBaseBassDSPPluginConfigForm(QWidget* iParent = nullptr) : QDialog(iParent)
    {
        auto* layout = new QVBoxLayout(this);
        fEnabled = new QCheckBox(tr("Enabled"), this);
        fBody = new QWidget(this);
        fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(fEnabled);
        layout->addWidget(fBody, 1);
        layout->addWidget(fButtons);
        QObject::connect(fEnabled, &QCheckBox::toggled, this, [this](bool iOn) {
            if (fPlugin && !fLoading)
                fPlugin->SetEnabled(iOn);
        });
        QObject::connect(fButtons, &QDialogButtonBox::accepted, this, [this] { accept(); });
        QObject::connect(fButtons, &QDialogButtonBox::rejected, this, [this] { Cancel(); });
    }

    // Shows iPlugin's settings; the dialog works on it from now on.
    void Load(TRef<IBassDSPPlugin> iPlugin)
    {
        fPlugin = std::move(iPlugin);
        DoLoad();
    }
    // Undoes what the dialog did to the plug-in and closes it.
    void Cancel()
    {
        DoCancel();
        reject();
    }

    QCheckBox* EnabledSwitch() const { return fEnabled; }

protected:
    virtual void DoLoad()
    {
        fOriginalEnabled = fPlugin && fPlugin->GetEnabled();
        fLoading = true;
        fEnabled->setChecked(fOriginalEnabled);
        fLoading = false;
    }
    virtual void DoCancel()
    {
        if (fPlugin)
            fPlugin->SetEnabled(fOriginalEnabled);
    }

    IBassDSPPlugin* Plugin() const { return fPlugin.Get(); }
    QWidget* Body() const { return fBody; }

private:
    TRef<IBassDSPPlugin> fPlugin;
    QCheckBox* fEnabled = nullptr;
    QWidget* fBody = nullptr;
    QDialogButtonBox* fButtons = nullptr;
    bool fOriginalEnabled = false;
    bool fLoading = false;
};
