/*
 * Edits the system log's settings and its list of additional outputs on three tabs. The
 * constructor copies the log's settings into fSettings and fills the controls from them, while the
 * outputs go to an embedded list page. ApplyConfig gathers the controls into fSettings and hands
 * them to the log. SaveConfig writes fSettings, not the controls, so edits reach the configuration
 * only after ApplyConfig has run.
 */
#include "GUI/Config/Pages/SystemLogConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("systemlog");
const QString cSection = QStringLiteral("SystemLog");

} // namespace

KV_DEFINE_CLASS(TSystemLogConfigPageForm, [](TClassInfoBuilder<TSystemLogConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\System Log")));
    b.Attribute(RuntimeConfigPageAttribute());
})

void WriteSystemLogSettings(IConfiguration* iConfig, const TSystemLogSettings& iSettings)
{
    // iConfig must not be null, as it is used unchecked; SaveConfig tests it before calling. The
    // category sets are written as text, although the page handles them as bit masks.
    iConfig->WriteInteger(cCategory, cSection, QStringLiteral("Limit"), iSettings.EntryLimit);
    iConfig->WriteOnOff(cCategory, cSection, QStringLiteral("FileLogEnabled"), iSettings.FileLogEnabled);
    iConfig->WriteString(cCategory, cSection, QStringLiteral("FileLogFolder"), iSettings.FileLogFolder);
    iConfig->WriteString(cCategory, cSection, QStringLiteral("FileLogCategories"),
                         TEnumSet<TLogCategories>::ToString(iSettings.FileLogCategories));
    iConfig->WriteString(cCategory, cSection, QStringLiteral("DebugLogCategories"),
                         TEnumSet<TDebugLogCategories>::ToString(iSettings.DebugLogCategories));
}

TSystemLogConfigPageForm::TSystemLogConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr;
    // Without a log, fSettings keeps its initial values and fOutputs stays null; the page is still
    // built in full.
    if (log) {
        fSettings = log->GetSettings();
        fOutputs = log->GetLogInterfaces();
    }
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);

    auto* general = new QWidget(fTabs);
    auto* generalLayout = new QVBoxLayout(general);
    fFileLogEnabled = new QCheckBox(PageText("Automatically save System Log to disk"), general);
    fFileLogEnabled->setChecked(fSettings.FileLogEnabled);
    generalLayout->addWidget(fFileLogEnabled);
    auto* folderRow = new QFormLayout;
    fFolder = new TPathEdit(general, TPathEdit::pkFolder, PageText("Log Folder"));
    fFolder->SetText(fSettings.FileLogFolder);
    // The default folder appears only as a hint while the edit is empty. It is not part of the
    // text, so an untouched empty edit is applied and saved as an empty folder.
    if (log)
        fFolder->Edit()->setPlaceholderText(log->GetDefaultFileLogFolder());
    folderRow->addRow(PageText("Folder"), fFolder);
    generalLayout->addLayout(folderRow);
    auto* categoryGroup = new QGroupBox(PageText("Message Categories to Include"), general);
    auto* categoryLayout = new QVBoxLayout(categoryGroup);
    fCategories = new TOptionCheckList(categoryGroup);
    fCategories->SetMembersOf<TLogCategories>();
    // The set goes into the list as a mask, and ApplyConfig turns the list's mask back into a set
    // with FromMask.
    fCategories->SetMask(fSettings.FileLogCategories.Mask());
    categoryLayout->addWidget(fCategories);
    generalLayout->addWidget(categoryGroup, 1);
    fTabs->addTab(general, PageText("General"));

    auto* debugging = new QWidget(fTabs);
    auto* debugLayout = new QVBoxLayout(debugging);
    auto* debugNote =
        new QLabel(PageText("Select which program components should produce debug messages in the System Log."), debugging);
    debugNote->setWordWrap(true);
    debugLayout->addWidget(debugNote);
    fDebugCategories = new TOptionCheckList(debugging);
    fDebugCategories->SetMembersOf<TDebugLogCategories>();
    fDebugCategories->SetMask(fSettings.DebugLogCategories.Mask());
    debugLayout->addWidget(fDebugCategories, 1);
    fTabs->addTab(debugging, PageText("Debugging"));

    auto* destinations = new QWidget(fTabs);
    auto* destinationsLayout = new QVBoxLayout(destinations);
    destinationsLayout->setContentsMargins(0, 0, 0, 0);
    // A whole list page is used as a child widget here. It gets the log's outputs through SetList,
    // so ApplyConfig has nothing to collect from it.
    fDestinations = new TConfigObjectListConfigPageForm(destinations, iInstance);
    fDestinations->SetList(fOutputs.Get());
    destinationsLayout->addWidget(fDestinations);
    fTabs->addTab(destinations, PageText("Additional Destinations"));
}

// This body runs before the members are destroyed, so fOutputs still holds the list while the
// embedded page goes. A QObject deleted by hand also leaves its parent's child list, so the tab
// does not delete it a second time.
TSystemLogConfigPageForm::~TSystemLogConfigPageForm()
{
    // The embedded list page lets go of the outputs before the page does.
    delete fDestinations;
    fDestinations = nullptr;
}

void TSystemLogConfigPageForm::ApplyConfig()
{
    // fSettings is updated even when there is no log to receive it, so a following SaveConfig
    // still writes what was entered.
    fSettings.FileLogEnabled = fFileLogEnabled->isChecked();
    fSettings.FileLogFolder = fFolder->Text();
    fSettings.FileLogCategories = TLogCategories::FromMask(fCategories->Mask());
    fSettings.DebugLogCategories = TDebugLogCategories::FromMask(fDebugCategories->Mask());
    if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
        log->SetSettings(fSettings);
}

void TSystemLogConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Holds the state of the last ApplyConfig, or the values read at construction if there was
    // none.
    WriteSystemLogSettings(config, fSettings);
    // The outputs are taken from the list at this moment, unlike the settings above. The list
    // supplies its own section prefix, and without a list the stored sections are not touched.
    if (fOutputs)
        config->WriteMultiSectionValues(cCategory, fOutputs->GetSectionPrefix(), fOutputs->GetConfig().Get());
}
