/*
 * Shows the instance's global options as a tick list and carries them between list and instance as
 * a bit mask. ApplyConfig has to run before SaveConfig, because saving writes the set held by the
 * instance and ignores ticks that were not applied.
 */
#include "GUI/Config/Pages/OptionsConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TOptionsConfigPageForm, [](TClassInfoBuilder<TOptionsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Options")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TOptionsConfigPageForm::TOptionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* tab = new QWidget(tabs);
    auto* tabLayout = new QVBoxLayout(tab);
    fOptions = new TOptionCheckList(tab);
    // The list is built from the same set type that ApplyConfig uses, so the mask it returns can
    // be turned back with FromMask.
    fOptions->SetMembersOf<TGlobalOptions>();
    tabLayout->addWidget(fOptions);
    tabs->addTab(tab, PageText("Misc. Options"));
    // Without an instance no mask is set, and the list stays as SetMembersOf left it.
    if (iInstance)
        fOptions->SetMask(iInstance->GetOptions().Mask());
}

TOptionsConfigPageForm::~TOptionsConfigPageForm() = default;

void TOptionsConfigPageForm::ApplyConfig()
{
    if (Instance())
        Instance()->SetOptions(TGlobalOptions::FromMask(fOptions->Mask()));
}

void TOptionsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Instance() needs no further test here, since a configuration can only have come from an
    // instance.
    TEnumSetConfig<TGlobalOptions>::ToConfig(config, QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                             Instance()->GetOptions(), {}, {});
}
