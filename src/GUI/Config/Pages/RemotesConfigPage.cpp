/*
 * Hands the remote controller to the inherited list page as the list to show, keeps a reference to
 * it in fRemotes, and on saving writes that same list's configuration as numbered sections.
 */
#include "GUI/Config/Pages/RemotesConfigPage.h"

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

KV_DEFINE_CLASS(TRemotesConfigPageForm, [](TClassInfoBuilder<TRemotesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Remote Control")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TRemotesConfigPageForm::TRemotesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    if (IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr)
        fRemotes = TRef<IConfigObjectList>(controller);
    SetList(fRemotes.Get());
}

TRemotesConfigPageForm::~TRemotesConfigPageForm() = default;

void TRemotesConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // Without a controller there is no list, and the sections already stored are left as they are.
    if (!config || !fRemotes)
        return;
    config->WriteMultiSectionValues(QStringLiteral("remote"), QStringLiteral("Remote"), fRemotes->GetConfig().Get());
}
