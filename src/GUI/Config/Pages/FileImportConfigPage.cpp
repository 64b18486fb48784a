/*
 * Edits how audio files are imported: option and task check lists on one tab, folder and item type
 * on the other. The instance's factory holds the live values. The constructor copies them into the
 * controls, applying copies the controls back, and saving writes what the factory holds at that
 * time. Edits therefore reach the configuration only if they are applied before saving.
 */
#include "GUI/Config/Pages/FileImportConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cMain = QStringLiteral("Kestrova");

} // namespace

KV_DEFINE_CLASS(TFileImportConfigPageForm, [](TClassInfoBuilder<TFileImportConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\File Import")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TFileImportConfigPageForm::TFileImportConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* options = new QWidget(tabs);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* optionsGroup = new QGroupBox(PageText("File Import Options"), options);
    auto* optionsGroupLayout = new QVBoxLayout(optionsGroup);
    fOptions = new TOptionCheckList(optionsGroup);
    // The rows must exist before SetMask further down can tick them.
    fOptions->SetMembersOf<TFileImportOptions>();
    optionsGroupLayout->addWidget(fOptions);
    optionsLayout->addWidget(optionsGroup, 3);
    auto* tasksGroup = new QGroupBox(PageText("Default Tasks for New Files"), options);
    auto* tasksGroupLayout = new QVBoxLayout(tasksGroup);
    fTasks = new TOptionCheckList(tasksGroup);
    fTasks->SetMembersOf<TFileImportTasks>();
    tasksGroupLayout->addWidget(fTasks);
    optionsLayout->addWidget(tasksGroup, 2);
    tabs->addTab(options, PageText("Options"));

    auto* settings = new QWidget(tabs);
    auto* settingsLayout = new QVBoxLayout(settings);
    auto* form = new QFormLayout;
    fKMDFolder = new TPathEdit(settings, TPathEdit::pkFolder, PageText("Central KMD folder"));
    form->addRow(PageText("Central Folder for KMD Files"), fKMDFolder);
    fDefaultItemType = new QComboBox(settings);
    // Row numbers serve as enum ordinals: ToOrd selects the row when loading, and ApplyConfig
    // casts the row back to the type. Sorting or filtering these captions would break both
    // directions.
    fDefaultItemType->addItems(TEnum<TPlaylistItemType>::GetCaptions());
    form->addRow(PageText("Default Item Type for Imported Files"), fDefaultItemType);
    settingsLayout->addLayout(form);
    settingsLayout->addStretch(1);
    tabs->addTab(settings, PageText("Settings"));

    // Without an instance or factory the page still opens, with the controls left as they were
    // built.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        fOptions->SetMask(factory->GetFileImportOptions().Mask());
        fTasks->SetMask(factory->GetDefaultImportTasks().Mask());
        fKMDFolder->SetText(factory->GetKMDFolder());
        fDefaultItemType->setCurrentIndex(TEnum<TPlaylistItemType>::ToOrd(factory->GetDefaultItemType()));
    }
}

TFileImportConfigPageForm::~TFileImportConfigPageForm() = default;

// Hands the edits to the factory, so they count for the running program at once; nothing is
// written to the configuration here.
void TFileImportConfigPageForm::ApplyConfig()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return;
    factory->SetFileImportOptions(TFileImportOptions::FromMask(fOptions->Mask()));
    factory->SetDefaultImportTasks(TFileImportTasks::FromMask(fTasks->Mask()));
    // A combo box without a selection reports -1, which qMax turns into 0, the type with ordinal
    // 0.
    factory->SetDefaultItemType(TPlaylistItemType(qMax(0, fDefaultItemType->currentIndex())));
    factory->SetKMDFolder(fKMDFolder->Text());
}

// Reads the factory and not the controls, so edits that were not applied are left out. Nothing is
// written unless both the configuration and the factory are there.
void TFileImportConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!config || !factory)
        return;
    // Options and tasks go to separate sections, so entries of the two sets cannot collide.
    TEnumSetConfig<TFileImportOptions>::ToConfig(config, cMain, QStringLiteral("FileImport"),
                                                 factory->GetFileImportOptions(), {}, {});
    TEnumSetConfig<TFileImportTasks>::ToConfig(config, cMain, QStringLiteral("FileImportTasks"),
                                               factory->GetDefaultImportTasks(), {}, {});
    // Stored as the type's key, not as its row number or its displayed caption.
    config->WriteString(cMain, QStringLiteral("FileImport"), QStringLiteral("DefaultItemType"),
                        TEnum<TPlaylistItemType>::ToKey(factory->GetDefaultItemType()));
    config->WriteString(cMain, QStringLiteral("Options"), QStringLiteral("KMDFolder"), factory->GetKMDFolder());
}
