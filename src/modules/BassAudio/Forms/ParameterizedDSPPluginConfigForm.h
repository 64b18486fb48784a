#pragma once

// Configuration forms of DSP plug-ins:
// - TBaseParameterizedDSPPluginConfigForm: the generic form of every
//   plug-in with typed parameters: "Enable (uncheck to bypass)" (switches
//   the running plug-in at once; Cancel puts it back), one row per
//   parameter (a number within its bounds, "dB" or "LUFS" beside levels, a
//   check box for on/off), and on the "Advanced" tab the channel selection.
// - TBassDSPPluginsConfigPageForm: the page of a chain (add, configure,
//   remove, order).

#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <QList>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QTabWidget;
class QWidget;

class TBaseParameterizedDSPPluginConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseParameterizedDSPPluginConfigForm, TBaseConfigForm)

public:
    TBaseParameterizedDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseParameterizedDSPPluginConfigForm() override;

    QCheckBox* EnabledBox() const { return cbEnabled; }
    QLineEdit* ChannelsEdit() const { return edChannels; }
    // One per parameter, in list order: a QDoubleSpinBox or a QCheckBox.
    QList<QWidget*> ParameterControls() const { return fControls; }
    // Puts the plug-in's switch back as it was when the form loaded.
    void Cancel();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTabWidget* fTabs = nullptr;
    QWidget* tsSettings = nullptr;
    QCheckBox* cbEnabled = nullptr;
    QLineEdit* edChannels = nullptr;
    QList<QWidget*> fControls;
    TRef<IDSPPlugin> fPlugin;
    bool fOriginalEnabled = true;
    bool fLoading = false;
};

class TBassDSPPluginsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TBassDSPPluginsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TBassDSPPluginsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassDSPPluginsConfigPageForm() override;

    // Moves the selected plug-in iDelta places (the running chain re-sorts
    // its priorities without a gap).
    void MoveSelected(int iDelta);
};
