#pragma once

// The base of the outside processors' forms: "Enable (uncheck to bypass)"
// on the tab "Settings", which switches the running plug-in at once (Cancel
// puts it back), the channel selection on the tab "Advanced", OK and
// Cancel. The settings travel as the plug-in's configuration section:
// subclasses read their keys in DoLoadConfig and write them in
// DoSaveConfig; OK applies them in one change.

#include "GUI/BaseConfigForm.h"

class IConfigValues;
class IDSPPlugin;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

class TExternalDSPPluginConfigForm : public TBaseConfigForm
{
    KV_CLASS(TExternalDSPPluginConfigForm, TBaseConfigForm)

public:
    TExternalDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TExternalDSPPluginConfigForm() override;

    QCheckBox* EnabledBox() const { return cbEnabled; }
    QTabWidget* Tabs() const { return fTabs; }
    void Cancel();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    virtual void DoLoadConfig(const IConfigValues* iConfig) { Q_UNUSED(iConfig); }
    virtual void DoSaveConfig(IConfigValues* iConfig) { Q_UNUSED(iConfig); }
    // After the switch changed the running plug-in.
    virtual void EnabledChanged() {}

    IDSPPlugin* Plugin() const { return fPlugin.Get(); }
    QWidget* SettingsPage() const { return tsSettings; }
    QVBoxLayout* SettingsLayout() const { return fSettingsLayout; }

private:
    QTabWidget* fTabs = nullptr;
    QWidget* tsSettings = nullptr;
    QVBoxLayout* fSettingsLayout = nullptr;
    QCheckBox* cbEnabled = nullptr;
    QLineEdit* edChannels = nullptr;
    TRef<IDSPPlugin> fPlugin;
    bool fOriginalEnabled = true;
    bool fLoading = false;
};
