#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"

#include "Foundation/Exceptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TBaseParameterizedDSPPluginConfigForm ----

KV_DEFINE_CLASS(TBaseParameterizedDSPPluginConfigForm,
                [](TClassInfoBuilder<TBaseParameterizedDSPPluginConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IParameterizedDSPPlugin::InterfaceID()));
                })

TBaseParameterizedDSPPluginConfigForm::TBaseParameterizedDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    tsSettings = new QWidget(fTabs);
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto* settings = new QFormLayout(tsSettings);
    cbEnabled = new QCheckBox(Tr("Enable (uncheck to bypass)"), tsSettings);
    cbEnabled->setObjectName(QStringLiteral("cbEnabled"));
    settings->addRow(cbEnabled);
    fTabs->addTab(tsSettings, Tr("Settings"));
    auto* advanced = new QWidget(fTabs);
    advanced->setObjectName(QStringLiteral("tsAdvanced"));
    auto* advancedLayout = new QFormLayout(advanced);
    edChannels = new QLineEdit(advanced);
    edChannels->setPlaceholderText(Tr("all"));
    advancedLayout->addRow(Tr("Channels (e.g. 1,2):"), edChannels);
    fTabs->addTab(advanced, Tr("Advanced"));
    layout->addWidget(fTabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Cancel();
        reject();
    });
    QObject::connect(cbEnabled, &QCheckBox::toggled, this, [this](bool iOn) {
        if (fPlugin && !fLoading)
            fPlugin->SetEnabled(iOn);
    });
}

TBaseParameterizedDSPPluginConfigForm::~TBaseParameterizedDSPPluginConfigForm() = default;

void TBaseParameterizedDSPPluginConfigForm::Cancel()
{
    if (fPlugin)
        fPlugin->SetEnabled(fOriginalEnabled);
}

void TBaseParameterizedDSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IParameterizedDSPPlugin> plugin = QueryForced<IParameterizedDSPPlugin>(iObject);
    fPlugin = plugin;
    setWindowTitle(Tr("Sound Processing Configuration") + QStringLiteral(" - ") + plugin->GetCaption());
    fOriginalEnabled = plugin->GetEnabled();
    fLoading = true;
    cbEnabled->setChecked(fOriginalEnabled);
    fLoading = false;
    edChannels->setText(plugin->GetConfig()->ReadString(QStringLiteral("Channels"), QString()));
    auto* settings = static_cast<QFormLayout*>(tsSettings->layout());
    for (QWidget* control : std::as_const(fControls))
        settings->removeRow(control);
    fControls.clear();
    const TDSPParameterList parameters = plugin->GetParameterList();
    const TDSPParameterValues values = plugin->GetAllParameters();
    for (qsizetype index = 0; index < parameters.size(); ++index) {
        const TDSPParameter& parameter = parameters[index];
        if (parameter.ParamType == ptBool) {
            auto* box = new QCheckBox(parameter.Description, tsSettings);
            box->setChecked(values.value(index).toBool());
            settings->addRow(box);
            fControls.append(box);
            continue;
        }
        auto* edit = new QDoubleSpinBox(tsSettings);
        edit->setDecimals(2);
        edit->setRange(parameter.MinValue.toDouble(), parameter.MaxValue.toDouble());
        edit->setSingleStep(parameter.ParamType == ptLinear ? 0.01 : 0.5);
        if (parameter.ParamType == ptDB || parameter.ParamType == ptDBAsLinear)
            edit->setSuffix(QStringLiteral(" dB"));
        else if (parameter.ParamType == ptLUFS)
            edit->setSuffix(QStringLiteral(" LUFS"));
        edit->setValue(values.value(index).toDouble());
        settings->addRow(parameter.Description + QLatin1Char(':'), edit);
        fControls.append(edit);
    }
}

void TBaseParameterizedDSPPluginConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IParameterizedDSPPlugin> plugin = QueryForced<IParameterizedDSPPlugin>(iObject);
    const TDSPParameterList parameters = plugin->GetParameterList();
    TDSPParameterValues values;
    for (qsizetype index = 0; index < parameters.size() && index < fControls.size(); ++index) {
        if (auto* box = qobject_cast<QCheckBox*>(fControls[index]))
            values.append(box->isChecked());
        else
            values.append(static_cast<QDoubleSpinBox*>(fControls[index])->value());
    }
    plugin->BeginUpdate();
    try {
        plugin->SetAllParameters(values);
        const TRef<IConfigValues> config = plugin->GetConfig();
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
    auto* row = new QHBoxLayout();
    auto* up = new QPushButton(Tr("Move up"), this);
    auto* down = new QPushButton(Tr("Move down"), this);
    row->addWidget(up);
    row->addWidget(down);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(row);
    QObject::connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    QObject::connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
}

TBassDSPPluginsConfigPageForm::~TBassDSPPluginsConfigPageForm() = default;

void TBassDSPPluginsConfigPageForm::MoveSelected(int iDelta)
{
    IConfigObjectList* list = List();
    const int from = CurrentIndex();
    const int to = from + iDelta;
    if (!list || from < 0 || to < 0 || to >= list->GetCount())
        return;
    list->Move(from, to);
    Refresh();
    SetCurrentIndex(to);
}
