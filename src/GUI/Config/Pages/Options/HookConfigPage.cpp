/*
 * Edits the whole-number hook defaults as text and one file path for each TRepositoryItem value.
 * The table cHookKeys ties each number edit to its key, caption and default, and the constructor
 * and SaveConfig walk it with the same index. The repository edits are likewise kept in enum
 * order, so that a list position can be cast back to its item on save.
 */
#include "GUI/Config/Pages/Options/HookConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cOptions = QStringLiteral("Options");
const QString cRepository = QStringLiteral("Repository");

struct THookKey
{
    const char* Key;
    const char* Caption;
    // Used twice: as the value shown when none is stored, and as the replacement for unreadable
    // text on save.
    int Default;
};
// The rows follow THookValue: index 1 is hvDuration, so that edit belongs to DefaultHookDuration
// with default 10. A new enum value needs its row at the same position.
const THookKey cHookKeys[THookConfigPageForm::hvCount] = {
    {"DefaultHookStart", "Default start (seconds):", 60},
    {"DefaultHookDuration", "Default duration (seconds):", 10},
    {"DefaultHookFadeIn", "Default fade in (ms):", 500},
    {"DefaultHookFadeOut", "Default fade out (ms):", 1000},
};

} // namespace

KV_DEFINE_CLASS(THookConfigPageForm, [](TClassInfoBuilder<THookConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Hooks")));
})

THookConfigPageForm::THookConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    auto* layout = new QVBoxLayout(this);
    auto* defaults = new QGroupBox(PageText("Default Values"), this);
    auto* defaultsLayout = new QFormLayout(defaults);
    for (int i = 0; i < hvCount; ++i) {
        fValues[i] = new QLineEdit(defaults);
        const int value = config ? config->ReadInteger(cCategory, cOptions, QLatin1String(cHookKeys[i].Key),
                                                       cHookKeys[i].Default)
                                 : cHookKeys[i].Default;
        fValues[i]->setText(QString::number(value));
        defaultsLayout->addRow(PageText(cHookKeys[i].Caption), fValues[i]);
    }
    layout->addWidget(defaults);

    auto* repository = new QGroupBox(PageText("File Repository"), this);
    auto* repositoryLayout = new QFormLayout(repository);
    for (int i = 0; i < TEnum<TRepositoryItem>::Table().Count(); ++i) {
        const auto item = TRepositoryItem(i);
        auto* edit = new TPathEdit(repository, TPathEdit::pkFile, PageText("Select File"));
        if (config)
            edit->SetText(config->ReadString(cCategory, cRepository, TEnum<TRepositoryItem>::ToKey(item), QString()));
        repositoryLayout->addRow(TEnum<TRepositoryItem>::ToCaption(item) + QStringLiteral(" ="), edit);
        fRepository.append(edit);
    }
    layout->addWidget(repository);
    layout->addStretch(1);
}

void THookConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    for (int i = 0; i < hvCount; ++i) {
        bool ok = false;
        // For the start value, " 15 " saves 15, while an empty edit, "abc" or "1.5" leaves ok
        // false and saves 60.
        const int value = fValues[i]->text().trimmed().toInt(&ok);
        config->WriteInteger(cCategory, cOptions, QLatin1String(cHookKeys[i].Key), ok ? value : cHookKeys[i].Default);
    }
    // Erasing first removes keys that match no current item. The "Options" section above is only
    // updated key by key, since it also holds the browser page's ExtraFileExtensions.
    config->EraseSection(cCategory, cRepository);
    for (int i = 0; i < fRepository.size(); ++i)
        config->WriteString(cCategory, cRepository, TEnum<TRepositoryItem>::ToKey(TRepositoryItem(i)),
                            fRepository[i]->Text());
}
