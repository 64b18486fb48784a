/*
 * Builds the encoder's configuration page and moves its values between the widgets, the running
 * encoder and the configuration. The page's constructor looks the encoder up through the module
 * list and fills the tabs from it; with no encoder only a notice is shown. ApplyConfig pushes the
 * option widgets into the encoder, and SaveConfig then writes the encoder's state to the
 * configuration, so it has to run after ApplyConfig to store new edits. Connections and DSP chains
 * take no part in ApplyConfig: their sub-pages are given lists obtained from the encoder, and
 * SaveConfig asks the encoder for them again.
 */
#include "modules/Encoder/Forms/EncoderConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Looks the text up in the fixed context "Kestrova". Qt returns the source text itself when no
// translation is found, so a caption is never lost.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The constructor reads RegionCount under these two names and SaveConfig writes it under them, so
// both sides have to keep using the same constants.
const QString cCategory = QStringLiteral("encoder");
const QString cGeneral = QStringLiteral("General");

// QSpinBox clamps setValue to the range given here: with -200 to 0, a value of 6 would show as 0,
// and the next ApplyConfig would hand 0 to the encoder. The range therefore has to cover what the
// encoder may report.
QSpinBox* NewUpDown(QWidget* iParent, int iMin, int iMax, int iStep)
{
    auto* box = new QSpinBox(iParent);
    box->setRange(iMin, iMax);
    box->setSingleStep(iStep);
    return box;
}

// A null instance counts as not being in playout mode.
bool IsPlayoutMode(IInstanceData* iInstance)
{
    return iInstance && iInstance->GetRunMode() == rmPlayout;
}

} // namespace

// ---- TEncoderConnectionListTreeView ----

QList<TListColumn> TEncoderConnectionListTreeView::Columns(bool iPlayoutMode)
{
    QList<TListColumn> columns{{Tr("Server"), 120}};
    if (iPlayoutMode)
        columns << TListColumn{Tr("Status"), 100} << TListColumn{Tr("Listeners"), 80};
    return columns;
}

// Returns one text per column of Columns for the same flag: three in playout mode, otherwise just
// the caption. An object that is not an encoder connection gives an empty list.
QStringList TEncoderConnectionListTreeView::CellTexts(IInterface* iObject, bool iPlayoutMode)
{
    const TRef<IEncoderConnection> connection = Query<IEncoderConnection>(iObject);
    if (!connection)
        return {};
    QStringList cells{connection->GetCaption()};
    if (!iPlayoutMode)
        return cells;
    // The state is read once, so that the status text and the listener cell of a row describe the
    // same moment.
    const TEncoderConnectionState state = connection->GetState();
    // Each case has to add exactly one cell. A new state without a case would move the listener
    // text into the "Status" column.
    switch (state) {
    case ecsConnected:
        cells << Tr("Connected");
        break;
    case ecsConnecting:
        cells << Tr("Connecting...");
        break;
    case ecsDisconnected:
        cells << Tr("Disconnected");
        break;
    case ecsError:
        cells << Tr("Error");
        break;
    }
    // The listener count is shown only while connected. In the other states an empty cell keeps
    // the row at three entries.
    cells << (state == ecsConnected ? QString::number(connection->GetListeners()) : QString());
    return cells;
}

// ---- TEncoderConnectionsConfigPageForm ----

KV_DEFINE_CLASS(TEncoderConnectionsConfigPageForm, [](TClassInfoBuilder<TEncoderConnectionsConfigPageForm>& b) {
    b.Attribute(AddClassesGUIDAttribute(IEncoderConnection::InterfaceID()));
})

TEncoderConnectionsConfigPageForm::TEncoderConnectionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    const bool playout = IsPlayoutMode(iInstance);
    // The same flag goes to the columns and the cell callback, which keeps their counts equal. The
    // lambda captures it by value because it is called after this constructor has returned.
    SetColumns(TEncoderConnectionListTreeView::Columns(playout),
               [playout](IInterface* iObject) { return TEncoderConnectionListTreeView::CellTexts(iObject, playout); });
    Tree()->header()->setSortIndicatorShown(false);
}

TEncoderConnectionsConfigPageForm::~TEncoderConnectionsConfigPageForm() = default;

// ---- TEncoderConfigPageForm ----

KV_DEFINE_CLASS(TEncoderConfigPageForm, [](TClassInfoBuilder<TEncoderConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Encoder")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TEncoderConfigPageForm::TEncoderConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // The instance has to be valid here, unlike in IsPlayoutMode. Without a module list or an
    // encoder module, fEncoder stays empty.
    if (IModuleList* modules = iInstance->GetModules())
        if (const TRef<IEncoderModule> module = modules->Find<IEncoderModule>(false))
            fEncoder = Query<IBassStreamingEncoder>(module->GetEncoder().Get());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Leaving early means that none of the widgets below exist. ApplyConfig and SaveConfig
    // therefore test fEncoder before they touch any of them.
    if (!fEncoder) {
        layout->addWidget(new QLabel(Tr("The streaming encoder is not available in this configuration."), this));
        return;
    }
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);

    auto* connections = new QWidget(pcMain);
    auto* connectionsLayout = new QVBoxLayout(connections);
    fConnectionsPage = new TEncoderConnectionsConfigPageForm(connections, iInstance);
    connectionsLayout->addWidget(fConnectionsPage);
    fConnectionsPage->SetList(fEncoder->GetConnections().Get());
    pcMain->addTab(connections, Tr("Connections"));

    auto* options = new QWidget(pcMain);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* settings = new QGroupBox(Tr("Settings"), options);
    auto* form = new QFormLayout(settings);
    edSamplerate = new QLineEdit(QStringLiteral("44100"), settings);
    form->addRow(Tr("Sample rate:"), edSamplerate);
    udDuckLevel = NewUpDown(settings, -200, 0, 1);
    form->addRow(Tr("Ducking level (dB):"), udDuckLevel);
    udDuckSpeed = NewUpDown(settings, 0, 2000, 50);
    form->addRow(Tr("Ducking speed (ms):"), udDuckSpeed);
    udHighPriorityFadeDuration = NewUpDown(settings, 0, 10000, 50);
    form->addRow(Tr("High priority fade length (ms):"), udHighPriorityFadeDuration);
    udSilenceLevel = NewUpDown(settings, -200, 0, 1);
    form->addRow(Tr("Silence detection level (dB):"), udSilenceLevel);
    udRegionCount = NewUpDown(settings, 0, 255, 1);
    form->addRow(Tr("Region count:"), udRegionCount);
    optionsLayout->addWidget(settings);
    auto* optionGroup = new QGroupBox(Tr("Options"), options);
    auto* optionLayout = new QVBoxLayout(optionGroup);
    clbOptions = new QListWidget(optionGroup);
    optionLayout->addWidget(clbOptions);
    optionsLayout->addWidget(optionGroup, 1);
    pcMain->addTab(options, Tr("Options"));

    auto* processing = new QWidget(pcMain);
    auto* processingLayout = new QVBoxLayout(processing);
    tcDSPPluginsKind = new QTabBar(processing);
    tcDSPPlugins = new QTabBar(processing);
    processingLayout->addWidget(tcDSPPluginsKind);
    processingLayout->addWidget(tcDSPPlugins);
    fDSPPage = new TBassDSPPluginsConfigPageForm(processing, iInstance);
    processingLayout->addWidget(fDSPPage, 1);
    pcMain->addTab(processing, Tr("Sound Processing"));

    udDuckLevel->setValue(fEncoder->GetDuckLevel());
    udDuckSpeed->setValue(fEncoder->GetDuckSpeed());
    udSilenceLevel->setValue(fEncoder->GetSilenceLevel());
    udHighPriorityFadeDuration->setValue(fEncoder->GetHighPriorityFadeDuration());
    // Replaces the "44100" the field was created with by the encoder's current rate.
    edSamplerate->setText(QString::number(fEncoder->GetSamplerate()));
    const TEncoderOptions current = fEncoder->GetOptions();
    // Rows are added in enum order, so the row number is the option's value. ApplyConfig casts the
    // row back to TEncoderOption and depends on this; sorting or filtering the list would switch
    // the wrong options.
    for (int option = 0; option < TEnum<TEncoderOption>::Table().Count(); ++option) {
        const auto value = static_cast<TEncoderOption>(option);
        auto* item = new QListWidgetItem(TEnum<TEncoderOption>::ToCaption(value), clbOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current.Contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // The stored count, not the running one: a change needs a restart.
    if (IConfiguration* config = iInstance->GetConfig())
        udRegionCount->setValue(config->ReadInteger(cCategory, cGeneral, QStringLiteral("RegionCount"), 0));

    for (int kind = 0; kind < TEnum<TDSPPluginKind>::Table().Count(); ++kind)
        tcDSPPluginsKind->addTab(TEnum<TDSPPluginKind>::ToCaption(static_cast<TDSPPluginKind>(kind)));
    tcDSPPluginsKind->setCurrentIndex(0);
    // Connected only after the kind tabs are filled, because adding the first tab to a QTabBar
    // already emits currentChanged. The explicit call below then does the first fill, which needs
    // fDSPPage to exist.
    connect(tcDSPPluginsKind, &QTabBar::currentChanged, this, [this] { tcDSPPluginsKindChange(); });
    connect(tcDSPPlugins, &QTabBar::currentChanged, this, [this] { tcDSPPluginsChange(); });
    tcDSPPluginsKindChange();
}

TEncoderConfigPageForm::~TEncoderConfigPageForm() = default;

// Text that is no whole number or lies outside the encoder's limits keeps iCurrent. For example "
// 48000 " is trimmed and read as 48000 before the limit check, while "48 kHz" or an empty field
// fails to parse and leaves the rate as it was.
qint32 TEncoderConfigPageForm::SamplerateFromText(const QString& iText, qint32 iCurrent)
{
    bool ok = false;
    const qint32 rate = iText.trimmed().toInt(&ok);
    if (!ok || rate < IBassStreamingEncoder::cMinSamplerate || rate > IBassStreamingEncoder::cMaxSamplerate)
        return iCurrent;
    return rate;
}

// Rebuilds the second tab bar for the chosen kind. Tabs are added in enum order, so a tab's index
// is also its enum value; a current index of -1 (no tab) is taken as kind 0.
void TEncoderConfigPageForm::tcDSPPluginsKindChange()
{
    fSelectedKind = static_cast<TDSPPluginKind>(qMax(0, tcDSPPluginsKind->currentIndex()));
    // Removing and adding tabs changes the current index and would run tcDSPPluginsChange on a
    // half-built bar. The blocker lasts to the end of the method and silences setCurrentIndex too,
    // which is why the handler is called directly at the end.
    const QSignalBlocker blocker(tcDSPPlugins);
    while (tcDSPPlugins->count() > 0)
        tcDSPPlugins->removeTab(0);
    switch (fSelectedKind) {
    case pkMixes:
        for (int mixer = 0; mixer < TEnum<TEncoderMixer>::Table().Count(); ++mixer)
            tcDSPPlugins->addTab(TEnum<TEncoderMixer>::ToCaption(static_cast<TEncoderMixer>(mixer)));
        break;
    case pkBusses:
        for (int bus = 0; bus < TEnum<TEncoderBus>::Table().Count(); ++bus)
            tcDSPPlugins->addTab(TEnum<TEncoderBus>::ToCaption(static_cast<TEncoderBus>(bus)));
        break;
    case pkInputs:
        for (int input = 0; input < TEnum<TEncoderInput>::Table().Count(); ++input)
            tcDSPPlugins->addTab(TEnum<TEncoderInput>::ToCaption(static_cast<TEncoderInput>(input)));
        break;
    }
    tcDSPPlugins->setCurrentIndex(tcDSPPlugins->count() > 0 ? 0 : -1);
    tcDSPPluginsChange();
}

// Shows the chain of the selected tab. The index means a mixer, a bus or an input depending on
// fSelectedKind, so that field has to be set first: index 1 under pkBusses asks for the chain of
// TEncoderBus value 1. With no tab selected the DSP page's list is cleared.
void TEncoderConfigPageForm::tcDSPPluginsChange()
{
    const int index = tcDSPPlugins->currentIndex();
    if (index < 0) {
        fDSPPage->SetList(nullptr);
        return;
    }
    TRef<IStreamDSPPluginList> list;
    switch (fSelectedKind) {
    case pkMixes:
        list = fEncoder->GetMixerDSPPlugins(static_cast<TEncoderMixer>(index));
        break;
    case pkBusses:
        list = fEncoder->GetBusDSPPlugins(static_cast<TEncoderBus>(index));
        break;
    case pkInputs:
        list = fEncoder->GetInputDSPPlugins(static_cast<TEncoderInput>(index));
        break;
    }
    fDSPPage->SetList(list.Get());
}

void TEncoderConfigPageForm::ApplyConfig()
{
    if (!fEncoder)
        return;
    // Starts from an empty set, so an unchecked row switches its option off.
    TEncoderOptions options;
    for (int option = 0; option < clbOptions->count(); ++option)
        if (clbOptions->item(option)->checkState() == Qt::Checked)
            options.Include(static_cast<TEncoderOption>(option));
    // BeginUpdate needs its EndUpdate on both ways out. The catch block closes the update and
    // rethrows, so the caller still learns of the failure; the values set before it are not rolled
    // back.
    fEncoder->BeginUpdate();
    try {
        fEncoder->SetOptions(options);
        fEncoder->SetSamplerate(SamplerateFromText(edSamplerate->text(), fEncoder->GetSamplerate()));
        fEncoder->SetDuckLevel(udDuckLevel->value());
        fEncoder->SetDuckSpeed(udDuckSpeed->value());
        fEncoder->SetSilenceLevel(udSilenceLevel->value());
        fEncoder->SetHighPriorityFadeDuration(udHighPriorityFadeDuration->value());
    } catch (...) {
        fEncoder->EndUpdate();
        throw;
    }
    fEncoder->EndUpdate();
}

// Values come from the encoder, not from the widgets, with one exception: the region count is
// taken straight from its spin box, since ApplyConfig never passes it to the encoder. Without an
// encoder or a configuration nothing is written.
void TEncoderConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!fEncoder || !config)
        return;
    fEncoder->BeginUpdate();
    try {
        // The reference returned by GetConfig is a temporary that lives until the end of the
        // statement, so the raw pointer from Get() holds for the duration of the call. Splitting
        // the expression would need a TRef variable to keep the object.
        config->WriteMultiSectionValues(cCategory, QStringLiteral("Connection"), fEncoder->GetConnections()->GetConfig().Get());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("Samplerate"), fEncoder->GetSamplerate());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("DuckLevel"), fEncoder->GetDuckLevel());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("DuckSpeed"), fEncoder->GetDuckSpeed());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("SilenceLevel"), fEncoder->GetSilenceLevel());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("HighPriorityFadeDuration"),
                             fEncoder->GetHighPriorityFadeDuration());
        config->WriteInteger(cCategory, cGeneral, QStringLiteral("RegionCount"), udRegionCount->value());
        const TEncoderOptions options = fEncoder->GetOptions();
        // Options that are off are written as well, so a switched-off option replaces an earlier
        // "on" entry.
        for (int option = 0; option < TEnum<TEncoderOption>::Table().Count(); ++option) {
            const auto value = static_cast<TEncoderOption>(option);
            config->WriteOnOff(cCategory, QStringLiteral("Options"), TEnum<TEncoderOption>::ToKey(value),
                               options.Contains(value));
        }
        // Section names are the enum key plus a suffix per kind: "DSPPlugin", "BusDSPPlugin" or
        // "InputDSPPlugin". The suffix keeps a mixer, a bus and an input apart even if their keys
        // are equal.
        for (int mixer = 0; mixer < TEnum<TEncoderMixer>::Table().Count(); ++mixer) {
            const auto value = static_cast<TEncoderMixer>(mixer);
            config->WriteMultiSectionValues(cCategory, TEnum<TEncoderMixer>::ToKey(value) + QStringLiteral("DSPPlugin"),
                                            fEncoder->GetMixerDSPPlugins(value)->GetConfig().Get());
        }
        for (int bus = 0; bus < TEnum<TEncoderBus>::Table().Count(); ++bus) {
            const auto value = static_cast<TEncoderBus>(bus);
            config->WriteMultiSectionValues(cCategory, TEnum<TEncoderBus>::ToKey(value) + QStringLiteral("BusDSPPlugin"),
                                            fEncoder->GetBusDSPPlugins(value)->GetConfig().Get());
        }
        for (int input = 0; input < TEnum<TEncoderInput>::Table().Count(); ++input) {
            const auto value = static_cast<TEncoderInput>(input);
            config->WriteMultiSectionValues(cCategory,
                                            TEnum<TEncoderInput>::ToKey(value) + QStringLiteral("InputDSPPlugin"),
                                            fEncoder->GetInputDSPPlugins(value)->GetConfig().Get());
        }
    } catch (...) {
        fEncoder->EndUpdate();
        throw;
    }
    fEncoder->EndUpdate();
}
