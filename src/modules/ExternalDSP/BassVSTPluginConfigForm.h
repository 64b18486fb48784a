#pragma once

// The VST plug-in's form: no VST effect can load on this system, so the
// editor panel explains that ("Error loading VST plugin." and the reason),
// and the form keeps the remote-control ID of the screen object that would
// show the editor. A new plug-in first asks for its effect library.

#include "modules/ExternalDSP/ExternalDSPPluginConfigForm.h"

class QLabel;
class QLineEdit;

class TBassVSTPluginConfigForm : public TExternalDSPPluginConfigForm
{
    KV_CLASS(TBassVSTPluginConfigForm, TExternalDSPPluginConfigForm)

public:
    TBassVSTPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBassVSTPluginConfigForm() override;

    QLabel* EditorPanel() const { return pnlVST; }
    QLineEdit* ScreenObjectRemoteIDEdit() const { return edScreenObjectRemoteID; }
    // "VSTPluginConfig " and the effect's path.
    QString GetPreferencesSection() const override;

protected:
    bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject) override;
    void DoLoad(IInterface* iObject) override;
    void DoLoadConfig(const IConfigValues* iConfig) override;
    void DoSaveConfig(IConfigValues* iConfig) override;

private:
    QLabel* pnlVST = nullptr;
    QLineEdit* edScreenObjectRemoteID = nullptr;
    QString fFilename;
};
