/*
 * Edits a running DSP plug-in through controls built from its parameter list, and orders the
 * plug-ins of a chain. A slider or an edit reaches StoreValue through TrackBarMoved or
 * EditCommitted, a check box directly; StoreValue keeps the value in fCurrentParameters, sends it
 * to the plug-in and shows it again. fUpdating marks values set by the form itself, so they do not
 * come back as user input. DoLoad has to run first: it takes the plug-in, its lists and the
 * snapshot that DoCancel sends back. Only the channel selection waits for DoSave.
 */
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/LevelTools.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/TextTools.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The bar's resolution: a linear parameter from 0 to 10 moves in steps of 0.01. Finer values can
// be typed.
constexpr int cSliderSteps = 1000;
// The top of the level sliders: +12 dB, as the players' volume sliders.
constexpr float cDBSliderTop = 12.0f;

} // namespace

// ---- TReturnKeyEdit ----

void TReturnKeyEdit::keyPressEvent(QKeyEvent* iEvent)
{
    if (iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter) {
        // Emitted by hand because the base class does not see this key. Accepting the event keeps
        // it from travelling on to the dialog, where it would press the default button.
        emit editingFinished();
        iEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(iEvent);
}

// ---- TBaseParameterizedDSPPluginConfigForm ----

KV_DEFINE_CLASS(TBaseParameterizedDSPPluginConfigForm,
                [](TClassInfoBuilder<TBaseParameterizedDSPPluginConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IParameterizedDSPPlugin::InterfaceID()));
                })

TBaseParameterizedDSPPluginConfigForm::TBaseParameterizedDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Sound Processing Configuration"));
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    tsSettings = new QWidget(fTabs);
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto* settings = new QVBoxLayout(tsSettings);
    cbEnabled = new QCheckBox(Tr("Enable (uncheck to bypass)"), tsSettings);
    cbEnabled->setObjectName(QStringLiteral("cbEnabled"));
    settings->addWidget(cbEnabled);
    fParameterPanel = new QWidget(tsSettings);
    // Stays empty until DoLoad knows the parameters. BuildControls casts this layout to
    // QGridLayout without a check, so its type must not change alone.
    fParameterPanel->setLayout(new QGridLayout());
    settings->addWidget(fParameterPanel);
    btnLoadDefaults = new QPushButton(Tr("Load Defaults"), tsSettings);
    settings->addWidget(btnLoadDefaults, 0, Qt::AlignLeft);
    settings->addStretch();
    fTabs->addTab(tsSettings, Tr("Settings"));
    auto* advanced = new QWidget(fTabs);
    advanced->setObjectName(QStringLiteral("tsAdvanced"));
    auto* advancedLayout = new QFormLayout(advanced);
    // No signal is connected here: the text reaches the plug-in only through DoSave, so Cancel has
    // nothing to undo for it.
    edChannels = new QLineEdit(advanced);
    advancedLayout->addRow(Tr("Channels:"), edChannels);
    advancedLayout->addRow(new QLabel(Tr("Leave empty to apply effect to all channels"), advanced));
    fTabs->addTab(advanced, Tr("Advanced"));
    layout->addWidget(fTabs, 1);
    auto* meters = new QFormLayout();
    fPeakmeterIn = new TPeakmeter(this, iInstance);
    fPeakmeterOut = new TPeakmeter(this, iInstance);
    meters->addRow(Tr("In"), fPeakmeterIn);
    meters->addRow(Tr("Out"), fPeakmeterOut);
    layout->addLayout(meters);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // Switches the live plug-in at once. The test leaves out the time before loading and the
    // setChecked call in DoLoad.
    QObject::connect(cbEnabled, &QCheckBox::toggled, this, [this](bool iOn) {
        if (fPlugin && !fUpdating)
            fPlugin->SetEnabled(iOn);
    });
    QObject::connect(btnLoadDefaults, &QPushButton::clicked, this, [this] {
        if (ConfirmYesNo(Tr("Load default values?"), true))
            LoadDefaults();
    });
}

TBaseParameterizedDSPPluginConfigForm::~TBaseParameterizedDSPPluginConfigForm()
{
    // The meters are child widgets, deleted by the QWidget base after this form's own fields are
    // gone. Their level sources are therefore taken away first.
    fPeakmeterIn->SetLevelInfo(TRef<ILevelInfo>());
    fPeakmeterOut->SetLevelInfo(TRef<ILevelInfo>());
}

// Turns a value into a bar position, the reverse of SliderValue. For a linear range of 0 to 10 the
// value 2.5 gives 0.25 * 1000 = 250; a value of 12 would give 1200 and is clamped to 1000.
int TBaseParameterizedDSPPluginConfigForm::SliderPosition(const TDSPParameter& iParameter, double iValue)
{
    double position = 0.0;
    switch (iParameter.ParamType) {
    case ptLinear: {
        const double low = iParameter.MinValue.toDouble();
        const double span = iParameter.MaxValue.toDouble() - low;
        // Equal bounds leave nothing to slide over.
        position = span > 0.0 ? std::trunc((iValue - low) / span * cSliderSteps) : 0.0;
        break;
    }
    // Both types are handled as decibels on the same curve, so the form does no conversion for
    // ptDBAsLinear.
    case ptDB:
    case ptDBAsLinear:
        position = std::round(DBToVolumeSliderPosition(float(iValue), cDBSliderTop) * cSliderSteps);
        break;
    case ptLUFS:
        // The LUFS scale ends at 0 instead of +12, so the same number sits at another place than
        // on a dB bar.
        position = std::round(DBToVolumeSliderPosition(float(iValue), 0.0f) * cSliderSteps);
        break;
    case ptBool:
        return 0;
    }
    return int(std::clamp(position, 0.0, double(cSliderSteps)));
}

double TBaseParameterizedDSPPluginConfigForm::SliderValue(const TDSPParameter& iParameter, int iPosition)
{
    const double low = iParameter.MinValue.toDouble();
    const double high = iParameter.MaxValue.toDouble();
    const double fraction = double(iPosition) / cSliderSteps;
    double value = low;
    switch (iParameter.ParamType) {
    case ptLinear:
        // For bounds of -20 and 20, position 750 gives -20 + 0.75 * 40 = 10.
        value = low + fraction * (high - low);
        break;
    case ptDB:
    case ptDBAsLinear:
        value = VolumeSliderPositionToDB(float(fraction), cDBSliderTop);
        break;
    case ptLUFS:
        value = VolumeSliderPositionToDB(float(fraction), 0.0f);
        break;
    case ptBool:
        return 0.0;
    }
    // The level curves ignore the parameter's own bounds, so a dB parameter that ends at 0 gets 0
    // for every position above that point. Sorting the bounds matters because std::clamp is
    // undefined when the lower one is the greater.
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

void TBaseParameterizedDSPPluginConfigForm::BuildControls()
{
    auto* grid = static_cast<QGridLayout*>(fParameterPanel->layout());
    // Old rows go first, so the form can be loaded again. Deleting a widget also takes it out of
    // the grid and ends its connections; the null members of a set are harmless to delete.
    for (const TParameterControlSet& set : std::as_const(fParameterControls))
        for (QWidget* control : {static_cast<QWidget*>(set.NameLabel), static_cast<QWidget*>(set.TrackBar),
                                 static_cast<QWidget*>(set.EditBox), static_cast<QWidget*>(set.UnitLabel),
                                 static_cast<QWidget*>(set.CheckBox)})
            delete control;
    fParameterControls.clear();
    // The index is at once the grid row, the place in fParameterControls and the parameter's
    // number in the plug-in. The handlers below capture it, so all three must keep the same order.
    for (int index = 0; index < fParameterList.size(); ++index) {
        const TDSPParameter& parameter = fParameterList.at(index);
        TParameterControlSet set;
        set.NameLabel = new QLabel(parameter.Description + u':', fParameterPanel);
        grid->addWidget(set.NameLabel, index, 0);
        if (parameter.ParamType == ptBool) {
            set.CheckBox = new QCheckBox(Tr("enabled"), fParameterPanel);
            // The box spans the three columns that bar, edit and unit take in other rows.
            grid->addWidget(set.CheckBox, index, 1, 1, 3);
            QObject::connect(set.CheckBox, &QCheckBox::toggled, this, [this, index](bool iOn) {
                if (!fUpdating)
                    StoreValue(index, iOn);
            });
        } else {
            set.TrackBar = new QSlider(Qt::Horizontal, fParameterPanel);
            set.TrackBar->setRange(0, cSliderSteps);
            set.TrackBar->setFixedWidth(250);
            set.EditBox = new TReturnKeyEdit(fParameterPanel);
            set.EditBox->setFixedWidth(50);
            const QString unit = parameter.ParamType == ptLUFS ? QStringLiteral("LUFS")
                                 : parameter.ParamType == ptLinear ? QString()
                                                                   : QStringLiteral("dB");
            set.UnitLabel = new QLabel(unit, fParameterPanel);
            grid->addWidget(set.TrackBar, index, 1);
            grid->addWidget(set.EditBox, index, 2);
            grid->addWidget(set.UnitLabel, index, 3);
            QObject::connect(set.TrackBar, &QSlider::valueChanged, this,
                             [this, index](int iPosition) { TrackBarMoved(index, iPosition); });
            // Comes with Enter and also when the edit loses the focus, so a typed value is not
            // left behind on moving to another control.
            QObject::connect(set.EditBox, &QLineEdit::editingFinished, this, [this, index] { EditCommitted(index); });
        }
        fParameterControls.append(set);
    }
}

void TBaseParameterizedDSPPluginConfigForm::ShowValue(int iIndex)
{
    const TDSPParameter& parameter = fParameterList.at(iIndex);
    const TParameterControlSet& set = fParameterControls.at(iIndex);
    const QVariant value = fCurrentParameters.value(iIndex);
    // Setting the bar emits valueChanged. Without the flag, a typed 1.2345 in a range of 0 to 10
    // would put the bar at 123, and its handler would store 1.23 over the exact value.
    fUpdating = true;
    if (set.CheckBox) {
        set.CheckBox->setChecked(value.toBool());
    } else {
        set.TrackBar->setValue(SliderPosition(parameter, value.toDouble()));
        // Shows the stored value with three decimals, not the bar's rounded one. setText also
        // clears the edit's modified mark, which DoSave uses to find text not yet committed.
        set.EditBox->setText(QString::asprintf("%.3f", value.toDouble()));
    }
    fUpdating = false;
}

// Needs a loaded plug-in, as fPlugin is not tested here; rows exist only after DoLoad has set it.
// The value is kept before ShowValue, which reads it from fCurrentParameters.
void TBaseParameterizedDSPPluginConfigForm::StoreValue(int iIndex, const QVariant& iValue)
{
    fCurrentParameters[iIndex] = iValue;
    fPlugin->SetParameter(iIndex, iValue);
    ShowValue(iIndex);
}

void TBaseParameterizedDSPPluginConfigForm::TrackBarMoved(int iIndex, int iPosition)
{
    // Callers outside the form can get here before a plug-in is loaded or with an index outside
    // the list; both are ignored.
    if (fUpdating || !fPlugin || iIndex < 0 || iIndex >= fParameterList.size())
        return;
    // StoreValue shows the result again, so a bar dragged past the parameter's bound moves back to
    // it.
    StoreValue(iIndex, SliderValue(fParameterList.at(iIndex), iPosition));
}

void TBaseParameterizedDSPPluginConfigForm::EditCommitted(int iIndex)
{
    if (fUpdating || !fPlugin || iIndex < 0 || iIndex >= fParameterList.size())
        return;
    const TDSPParameter& parameter = fParameterList.at(iIndex);
    const double current = fCurrentParameters.value(iIndex).toDouble();
    // The current value is the fallback for text that is not a number, so such input ends with the
    // old value shown again.
    const double typed = StrToFloatAnySepDef(fParameterControls.at(iIndex).EditBox->text(), current);
    const double low = parameter.MinValue.toDouble();
    const double high = parameter.MaxValue.toDouble();
    // In a range of 0 to 10, a typed 15 is stored as 10 and the edit then reads "10.000".
    StoreValue(iIndex, std::clamp(typed, std::min(low, high), std::max(low, high)));
}

void TBaseParameterizedDSPPluginConfigForm::LoadDefaults()
{
    if (!fPlugin)
        return;
    for (int index = 0; index < fParameterList.size(); ++index)
        fCurrentParameters[index] = fParameterList.at(index).DefaultValue;
    // All values go over in one call, and the rows are brought up to date afterwards. The enable
    // switch and the channels keep their state.
    fPlugin->SetAllParameters(fCurrentParameters);
    for (int index = 0; index < fParameterList.size(); ++index)
        ShowValue(index);
}

void TBaseParameterizedDSPPluginConfigForm::Cancel()
{
    DoCancel();
}

// Sends back the state DoLoad noted. The controls are not refreshed and go on showing the edited
// values.
void TBaseParameterizedDSPPluginConfigForm::DoCancel()
{
    if (!fPlugin)
        return;
    fPlugin->SetEnabled(fWasEnabled);
    fPlugin->SetAllParameters(fOriginalParameters);
}

void TBaseParameterizedDSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IParameterizedDSPPlugin> plugin = QueryForced<IParameterizedDSPPlugin>(iObject);
    fPlugin = plugin;
    setWindowTitle(Tr("Sound Processing Configuration") + QStringLiteral(" - ") + plugin->GetObjectClassDescription());
    fWasEnabled = plugin->GetEnabled();
    // The flag keeps setChecked from sending the plug-in its own state back as a change.
    fUpdating = true;
    cbEnabled->setChecked(fWasEnabled);
    fUpdating = false;
    fPeakmeterIn->SetLevelInfo(plugin->GetLevelBefore());
    fPeakmeterOut->SetLevelInfo(plugin->GetLevelAfter());
    edChannels->setText(plugin->GetConfig()->ReadString(QStringLiteral("Channels"), QString()));
    fParameterList = plugin->GetParameterList();
    fCurrentParameters = plugin->GetAllParameters();
    // A plug-in may hand over fewer values than it has parameters. With 5 parameters and 3 values,
    // entries 3 and 4 are filled from their defaults, so every row has a value to index.
    while (fCurrentParameters.size() < fParameterList.size())
        fCurrentParameters.append(fParameterList.at(fCurrentParameters.size()).DefaultValue);
    // Copied after the filling, so Cancel sends a complete list.
    fOriginalParameters = fCurrentParameters;
    // The rows must exist before ShowValue looks them up by index.
    BuildControls();
    for (int index = 0; index < fParameterList.size(); ++index)
        ShowValue(index);
}

void TBaseParameterizedDSPPluginConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IParameterizedDSPPlugin> plugin = QueryForced<IParameterizedDSPPlugin>(iObject);
    // The values are live already; a value typed without Enter counts too.
    for (int index = 0; index < fParameterControls.size(); ++index)
        if (fParameterControls.at(index).EditBox && fParameterControls.at(index).EditBox->isModified())
            EditCommitted(index);
    // The edits above are committed before this point. From here on every path has to reach
    // EndUpdate exactly once, so the catch block calls it before passing the exception on.
    plugin->BeginUpdate();
    try {
        plugin->SetAllParameters(fCurrentParameters);
        const TRef<IConfigValues> config = plugin->GetConfig();
        // Both sides are compared without the edit's outer spaces, and the config goes back only
        // when the channels differ. A missing entry reads as empty and so matches an empty edit.
        if (config->ReadString(QStringLiteral("Channels"), QString()) != edChannels->text().trimmed()) {
            config->WriteString(QStringLiteral("Channels"), edChannels->text().trimmed());
            plugin->SetConfig(config.Get());
        }
    } catch (...) {
        plugin->EndUpdate();
        throw;
    }
    plugin->EndUpdate();
}

// ---- TBassDSPPluginsConfigPageForm ----

KV_DEFINE_CLASS(TBassDSPPluginsConfigPageForm, [](TClassInfoBuilder<TBassDSPPluginsConfigPageForm>&) {})

TBassDSPPluginsConfigPageForm::TBassDSPPluginsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // Heard at once: a new plug-in runs while its dialog is open.
    SetAddBeforeConfigure(true);
    auto* row = new QHBoxLayout();
    auto* up = new QPushButton(Tr("Move up"), this);
    auto* down = new QPushButton(Tr("Move down"), this);
    row->addWidget(up);
    row->addWidget(down);
    // The layout comes from the base class; the row of buttons is appended below what it already
    // holds.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(row);
    QObject::connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    QObject::connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    auto* meters = new QFormLayout();
    fPeakmeterIn = new TPeakmeter(this, iInstance);
    fPeakmeterOut = new TPeakmeter(this, iInstance);
    meters->addRow(Tr("In"), fPeakmeterIn);
    meters->addRow(Tr("Out"), fPeakmeterOut);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(meters);
}

TBassDSPPluginsConfigPageForm::~TBassDSPPluginsConfigPageForm()
{
    fPeakmeterIn->SetLevelInfo(TRef<ILevelInfo>());
    fPeakmeterOut->SetLevelInfo(TRef<ILevelInfo>());
}

void TBassDSPPluginsConfigPageForm::SetList(IBaseList* iList)
{
    TConfigObjectListConfigPageForm::SetList(iList);
    // Gives null for a list that is not a plug-in chain, and the meters then get an empty level
    // source.
    const TRef<IDSPPluginList> chain = Query<IDSPPluginList>(iList);
    fPeakmeterIn->SetLevelInfo(chain ? chain->GetLevelBefore() : TRef<ILevelInfo>());
    fPeakmeterOut->SetLevelInfo(chain ? chain->GetLevelAfter() : TRef<ILevelInfo>());
}

void TBassDSPPluginsConfigPageForm::MoveSelected(int iDelta)
{
    IConfigObjectList* list = List();
    const int from = CurrentIndex();
    const int to = from + iDelta;
    // The start is tested as well as the target: with nothing selected (-1), moving down would
    // give the valid target 0. In a list of 4, moving entry 3 down gives 4 and is ignored.
    if (!list || from < 0 || to < 0 || to >= list->GetCount())
        return;
    list->Move(from, to);
    Refresh();
    // Selected after the refresh, at the new place, so repeated clicks keep moving the same
    // plug-in.
    SetCurrentIndex(to);
}
