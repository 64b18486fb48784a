/*
 * Builds the settings page for voice tracking and carries its values to the module and back. The
 * constructor fills the widgets from the module, ApplyConfig writes them to the module, and
 * SaveConfig has the module store its settings. SaveConfig does not read the widgets, so edits are
 * stored only if ApplyConfig ran before. The encoder format is edited on a copy held in
 * fEncoderSettings, while the effects editor works on the list the module hands out.
 */
#include "modules/VoiceTracking/VTConfigPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/VoiceTracking/VTModule.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The order here is the row order of the progress bar list. ApplyConfig maps row i back to element
// i, so both loops must go through this same array.
constexpr std::array cOfferedProgressBarOptions{pboEnabled, pboRamp, pboSplit, pboNearestRamp};

// Appends a row with the caption from the enumeration's table. The list passed as parent owns the
// item. The rows carry no enum value, so callers must be able to derive it from the row number.
template <class E>
void AddCheck(QListWidget* iList, E iValue, bool iChecked)
{
    auto* item = new QListWidgetItem(TEnum<E>::Table().Caption(TEnum<E>::ToOrd(iValue), {}), iList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(iChecked ? Qt::Checked : Qt::Unchecked);
}

// A row that does not exist counts as unchecked.
bool Checked(QListWidget* iList, int iRow)
{
    return iList->item(iRow) && iList->item(iRow)->checkState() == Qt::Checked;
}

} // namespace

KV_DEFINE_CLASS(TVTConfigPageForm, [](TClassInfoBuilder<TVTConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Voice Tracking")));
})

TVTConfigPageForm::TVTConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    if (IModuleList* modules = iInstance->GetModules())
        fModule = modules->Find<IVTModule>(false);
    // Find was called with false and may return nothing. The page cannot work without the module,
    // so construction ends here, before any widget is created.
    if (!fModule)
        throw EMessage(QStringLiteral("Module not found"));
    setWindowTitle(Tr("Voice Tracking"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* general = new QWidget(tabs);
    auto* grid = new QGridLayout(general);
    grid->addWidget(new QLabel(Tr("Recorded Tracks"), general), 0, 0, 1, 3);
    grid->addWidget(new QLabel(Tr("Save to folder:"), general), 1, 0);
    fFolder = new QLineEdit(fModule->GetOutputFolder(), general);
    grid->addWidget(fFolder, 1, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), general);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, Tr("Output folder"), fFolder->text());
        // A cancelled dialog returns an empty string; the folder entered so far is kept.
        if (!folder.isEmpty())
            fFolder->setText(folder);
    });
    grid->addWidget(browse, 1, 2);
    // The format dialog changes this copy and not the module's settings. ApplyConfig assigns it
    // back, so closing the page without applying leaves the module's format as it was.
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(iInstance);
    settings->Assign(Query<ISerializable>(fModule->GetFileEncoderSettings().Get()).Get());
    fEncoderSettings = TRef<IFileEncoderSettings>(settings);
    grid->addWidget(new QLabel(Tr("Format:"), general), 2, 0);
    fFormat = new QLabel(fEncoderSettings->GetSummary(), general);
    grid->addWidget(fFormat, 2, 1);
    auto* format = new QPushButton(QStringLiteral("..."), general);
    connect(format, &QPushButton::clicked, this, [this] {
        // The summary is refreshed only when the dialog reports success.
        if (TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fEncoderSettings.Get(), nullptr))
            fFormat->setText(fEncoderSettings->GetSummary());
    });
    grid->addWidget(format, 2, 2);
    grid->setRowStretch(3, 1);
    tabs->addTab(general, Tr("General"));

    fOptions = new QListWidget(tabs);
    const TVTOptions options = fModule->GetOptions();
    // Every value of the enumeration gets a row in ordinal order, so the row number is the
    // option's ordinal. ApplyConfig relies on this when it casts rows back; sorting or filtering
    // the rows would assign the checks to other options.
    for (int i = 0; i < TEnum<TVTOption>::Table().Count(); ++i)
        AddCheck(fOptions, static_cast<TVTOption>(i), options.Contains(static_cast<TVTOption>(i)));
    tabs->addTab(fOptions, Tr("Options"));

    fProgressBar = new QListWidget(tabs);
    const TProgressBarOptions progress = fModule->GetProgressBarOptions();
    for (const TProgressBarOption option : cOfferedProgressBarOptions)
        AddCheck(fProgressBar, option, progress.Contains(option));
    tabs->addTab(fProgressBar, Tr("Progress Bar"));

    auto* effects = new QWidget(tabs);
    auto* effectsLayout = new QVBoxLayout(effects);
    auto* note = new QLabel(Tr("The following effects will be applied to any recorded voice track. Additional "
                               "effects can be applied manually in the Mix Editor."),
                            effects);
    note->setWordWrap(true);
    effectsLayout->addWidget(note);
    auto* chain = new TBassDSPPluginsConfigPageForm(effects, iInstance);
    // The editor is given the list that GetDefaultEffects returns, not a copy made here as for the
    // encoder settings. ApplyConfig accordingly has no step for effects.
    chain->SetList(Query<IBaseList>(fModule->GetDefaultEffects().Get()).Get());
    effectsLayout->addWidget(chain);
    tabs->addTab(effects, Tr("Effects"));
}

TVTConfigPageForm::~TVTConfigPageForm() = default;

void TVTConfigPageForm::ApplyConfig()
{
    fModule->SetOutputFolder(fFolder->text());
    Query<ISerializable>(fModule->GetFileEncoderSettings().Get())
        ->Assign(Query<ISerializable>(fEncoderSettings.Get()).Get());
    // Starts from the module's current set, because the page offers only some of the options.
    // Unchecking the ramp row removes pboRamp, while an option without a row keeps its value.
    TProgressBarOptions progress = fModule->GetProgressBarOptions();
    for (std::size_t i = 0; i < cOfferedProgressBarOptions.size(); ++i) {
        if (Checked(fProgressBar, int(i)))
            progress.Include(cOfferedProgressBarOptions[i]);
        else
            progress.Exclude(cOfferedProgressBarOptions[i]);
    }
    fModule->SetProgressBarOptions(progress);
    // Starts empty, unlike the progress bar set: the list has a row for every option, so the
    // checked rows are the whole new value.
    TVTOptions options;
    for (int i = 0; i < fOptions->count(); ++i)
        if (Checked(fOptions, i))
            options.Include(static_cast<TVTOption>(i));
    fModule->SetOptions(options);
}

void TVTConfigPageForm::SaveConfig()
{
    // SaveSettings is called on the concrete class and not through IVTModule. If fModule is some
    // other implementation, the cast gives null and nothing is saved.
    if (const TRef<TVTModule> module = TRef<TVTModule>(dynamic_cast<TVTModule*>(fModule.Get())))
        module->SaveSettings();
}
