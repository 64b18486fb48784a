/*
 * Adds a remote selector to the options page of an action form and ties its entry position to the
 * action's RemoteID. The constructor lists the remotes that the matcher accepts; DoLoad and DoSave
 * then exchange just the position, so the order of the entries must stay that of the controller.
 */
#include "Remotes/Forms/BaseRemoteActionConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Remotes/Core/BaseRemoteAction.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBaseRemoteActionConfigForm, [](TClassInfoBuilder<TBaseRemoteActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRemoteAction::InterfaceID()));
})

TBaseRemoteActionConfigForm::TBaseRemoteActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance, TRemoteKindMatcher iKind)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* group = new QGroupBox(Translated("Remote"), OptionsPage());
    fRemoteCombo = new QComboBox(group);
    (new QVBoxLayout(group))->addWidget(fRemoteCombo);
    // The cast is unchecked: the options page must already have a QVBoxLayout.
    static_cast<QVBoxLayout*>(OptionsPage()->layout())->addWidget(group);

    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    if (controller && iKind) {
        // One read scope spans the count and the item reads, so the indexes belong to the same
        // state of the list.
        const TReadScope scope(*controller);
        for (int index = 0; index < controller->GetCount(); ++index) {
            const TRef<IRemote> remote = controller->GetItem(index);
            if (!iKind(remote.Get()))
                continue;
            // Numbering counts matching remotes, not controller positions: if items 0 and 2 match,
            // they become "Remote 1" and "Remote 2", with IDs 0 and 1.
            fRemotes.append(remote);
            fRemoteCombo->addItem(Translated("Remote %1").arg(fRemotes.size()));
        }
    }
    if (fRemotes.isEmpty())
        fRemoteCombo->addItem(Translated("Default remote"));
}

TBaseRemoteActionConfigForm::~TBaseRemoteActionConfigForm() = default;

void TBaseRemoteActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const int id = QueryForced<IRemoteAction>(iObject)->GetRemoteID();
    // An entry beyond the list selects nothing.
    const int count = fRemoteCombo->count();
    // With 3 entries, ID 5 is cut to 3 and selects nothing, while ID -1 is raised to 0 and selects
    // the first entry.
    const int entry = std::max(0, std::min(id, count));
    fRemoteCombo->setCurrentIndex(entry < count ? entry : -1);
}

void TBaseRemoteActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    QueryForced<IRemoteAction>(iObject)->SetRemoteID(fRemoteCombo->currentIndex());
}
