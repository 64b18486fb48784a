#pragma once

// Configuration forms of DSP plug-ins. They edit the live plug-in: every
// change is heard at once, Cancel puts the plug-in back as it was.
// - TBaseParameterizedDSPPluginConfigForm: the generic form of every
//   plug-in with typed parameters: "Enable (uncheck to bypass)", one row per
//   parameter (a track bar 0..1000 with an edit that takes "1,5" and "1.5"
//   alike and "dB" or "LUFS" beside levels; a check box "enabled" for
//   on/off), "Load Defaults", the "In" and "Out" meters, and on the
//   "Advanced" tab the channel selection.
// - TBassDSPPluginsConfigPageForm: the page of a chain (add, configure,
//   remove, order) with the chain's "In" and "Out" meters; a new plug-in
//   joins the running chain before its dialog opens and leaves it again
//   when the dialog is cancelled.

#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <QLineEdit>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TPeakmeter;

// An edit that keeps the Enter key: Enter commits its value instead of
// pressing the dialog's default button.
class TReturnKeyEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* iEvent) override;
};

// The controls of one parameter row; those a type does not use are null.
struct TParameterControlSet
{
    QLabel* NameLabel = nullptr;
    QSlider* TrackBar = nullptr;
    TReturnKeyEdit* EditBox = nullptr;
    QLabel* UnitLabel = nullptr;
    QCheckBox* CheckBox = nullptr;
};

class TBaseParameterizedDSPPluginConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseParameterizedDSPPluginConfigForm, TBaseConfigForm)

public:
    TBaseParameterizedDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseParameterizedDSPPluginConfigForm() override;

    QCheckBox* EnabledBox() const { return cbEnabled; }
    QLineEdit* ChannelsEdit() const { return edChannels; }
    QPushButton* LoadDefaultsButton() const { return btnLoadDefaults; }
    TPeakmeter* MeterIn() const { return fPeakmeterIn; }
    TPeakmeter* MeterOut() const { return fPeakmeterOut; }
    // One per parameter, in list order.
    const QList<TParameterControlSet>& ParameterControls() const { return fParameterControls; }
    const TDSPParameterValues& CurrentParameters() const { return fCurrentParameters; }
    // Puts the plug-in back as it was when the form loaded: its switch and
    // every parameter.
    void Cancel();
    // Every value to its default, sent to the plug-in (the button asks first).
    void LoadDefaults();
    // What moving a row's bar to iPosition and committing a row's edit do.
    void TrackBarMoved(int iIndex, int iPosition);
    void EditCommitted(int iIndex);

    // The bar position (0..1000) of a value, and the value of a position
    // (clamped to the parameter's bounds). A linear parameter whose bounds
    // are equal sits at position 0.
    static int SliderPosition(const TDSPParameter& iParameter, double iValue);
    static double SliderValue(const TDSPParameter& iParameter, int iPosition);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoCancel() override;

private:
    void BuildControls();
    void ShowValue(int iIndex);
    void StoreValue(int iIndex, const QVariant& iValue);

    QTabWidget* fTabs = nullptr;
    QWidget* tsSettings = nullptr;
    QWidget* fParameterPanel = nullptr;
    QCheckBox* cbEnabled = nullptr;
    QLineEdit* edChannels = nullptr;
    QPushButton* btnLoadDefaults = nullptr;
    TPeakmeter* fPeakmeterIn = nullptr;
    TPeakmeter* fPeakmeterOut = nullptr;
    TRef<IParameterizedDSPPlugin> fPlugin;
    TDSPParameterList fParameterList;
    TDSPParameterValues fCurrentParameters;
    TDSPParameterValues fOriginalParameters;
    QList<TParameterControlSet> fParameterControls;
    bool fWasEnabled = true;
    bool fUpdating = false;
};

class TBassDSPPluginsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TBassDSPPluginsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TBassDSPPluginsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassDSPPluginsConfigPageForm() override;

    // Also binds the meters to the chain's levels before and after (none
    // without a list).
    void SetList(IBaseList* iList) override;
    // Moves the selected plug-in iDelta places (the running chain re-sorts
    // its priorities without a gap).
    void MoveSelected(int iDelta);

    TPeakmeter* MeterIn() const { return fPeakmeterIn; }
    TPeakmeter* MeterOut() const { return fPeakmeterOut; }

private:
    TPeakmeter* fPeakmeterIn = nullptr;
    TPeakmeter* fPeakmeterOut = nullptr;
};
