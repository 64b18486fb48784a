/*
 * Shows the output list of the instance's item logger on a configuration page and writes it back
 * on saving. The constructor fetches the list once and keeps it in fOutputs, which SaveConfig
 * reads later.
 */
#include "logging/Forms/LogInterfacesConfigPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "logging/LoggerIntf.h"

KV_DEFINE_CLASS(TLogInterfacesConfigPageForm, [](TClassInfoBuilder<TLogInterfacesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Logging")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TLogInterfacesConfigPageForm::TLogInterfacesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    const TRef<IItemLogger> logger = iInstance ? Query<IItemLogger>(iInstance->GetLogger()) : TRef<IItemLogger>();
    if (logger)
        fOutputs = TRef<IConfigObjectList>(logger->GetLogInterfaces().Get());
    SetList(fOutputs.Get());
}

TLogInterfacesConfigPageForm::~TLogInterfacesConfigPageForm() = default;

void TLogInterfacesConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // Without a configuration or a list the stored sections stay untouched; an empty list does go
    // on to the write.
    if (!config || !fOutputs)
        return;
    config->WriteMultiSectionValues(QStringLiteral("logging"), fOutputs->GetSectionPrefix(), fOutputs->GetConfig().Get());
}
