/*
 * Edits the file manager's settings: the main switch, the memory limit and a set of options.
 * Values go from the manager into the controls on construction, back into the manager when
 * applied, and from the manager into the configuration when saved. Saving without applying first
 * writes the manager's old values. The switch also greys the other two boxes, which changes only
 * what can be edited.
 */
#include "GUI/Config/Pages/FileManagementConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("FileManagement");

} // namespace

KV_DEFINE_CLASS(TFileManagementConfigPageForm, [](TClassInfoBuilder<TFileManagementConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\File Management")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TFileManagementConfigPageForm::TFileManagementConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fEnabled = new QCheckBox(PageText("Enable File Management"), this);
    layout->addWidget(fEnabled);
    fSettingsGroup = new QGroupBox(PageText("Settings"), this);
    auto* settingsLayout = new QHBoxLayout(fSettingsGroup);
    settingsLayout->addWidget(new QLabel(PageText("Load entire file into RAM if smaller than (0 = disable)"), fSettingsGroup));
    // The arrows move by 128 KB: from 0 to 128, then 256. From 32640 the next step asks for 32768
    // and stops at 32767. Other values in the range can be typed.
    fMemoryLimit = new TUpDownEdit(fSettingsGroup, 0, 32767, 128);
    settingsLayout->addWidget(fMemoryLimit);
    settingsLayout->addWidget(new QLabel(PageText("KB"), fSettingsGroup));
    layout->addWidget(fSettingsGroup);
    fOptionsGroup = new QGroupBox(PageText("Options"), this);
    auto* optionsLayout = new QVBoxLayout(fOptionsGroup);
    fOptions = new TOptionCheckList(fOptionsGroup);
    fOptions->SetMembersOf<TFileManagementOptions>();
    optionsLayout->addWidget(fOptions);
    layout->addWidget(fOptionsGroup, 1);

    if (IFileManager* manager = iInstance ? iInstance->GetFileManager() : nullptr) {
        fEnabled->setChecked(manager->GetEnabled());
        fMemoryLimit->SetPosition(manager->GetMemoryFileLimit());
        fOptions->SetMask(manager->GetOptions().Mask());
    }
    // Connected after the values are loaded, so loading does not trigger it. The direct call below
    // sets the first state, which is also needed when the box stays unchecked, since toggled is
    // sent only on a change.
    connect(fEnabled, &QCheckBox::toggled, this, [this] { UpdateGroups(); });
    UpdateGroups();
}

TFileManagementConfigPageForm::~TFileManagementConfigPageForm() = default;

void TFileManagementConfigPageForm::UpdateGroups()
{
    // Disabling a group box disables the controls inside it too, so they need no calls of their
    // own.
    fSettingsGroup->setEnabled(fEnabled->isChecked());
    fOptionsGroup->setEnabled(fEnabled->isChecked());
}

void TFileManagementConfigPageForm::ApplyConfig()
{
    IFileManager* manager = Instance() ? Instance()->GetFileManager() : nullptr;
    if (!manager)
        return;
    manager->SetEnabled(fEnabled->isChecked());
    manager->SetOptions(TFileManagementOptions::FromMask(fOptions->Mask()));
    // Position() is the clamped number, so unreadable text in the edit gives the last valid value.
    manager->SetMemoryFileLimit(fMemoryLimit->Position());
}

// Takes the values from the manager, and writes nothing if it or the configuration is absent.
void TFileManagementConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    IFileManager* manager = Instance() ? Instance()->GetFileManager() : nullptr;
    if (!config || !manager)
        return;
    config->WriteOnOff(cMain, cSection, QStringLiteral("Enabled"), manager->GetEnabled());
    config->WriteInteger(cMain, cSection, QStringLiteral("MemoryFileLimit"), manager->GetMemoryFileLimit());
    // The options share one section with the switch and the limit, so their entry names must stay
    // distinct from "Enabled" and "MemoryFileLimit".
    TEnumSetConfig<TFileManagementOptions>::ToConfig(config, cMain, cSection, manager->GetOptions(), {}, {});
}
