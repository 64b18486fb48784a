/*
 * Ties a dialog to its instance: it keeps the context, draws a sender ID and, when the instance
 * has a dispatcher, opens a message queue that observes the skin manager. Work that depends on the
 * final class waits for the first show, where the position section is read, the skin loaded and
 * the position restored, in that order. Skin messages run LoadSkin again. On destruction the queue
 * goes first, then the position is saved under the section remembered from the first show.
 */
#include "GUI/Windows/BaseInstanceForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/FormContext.h"

#include <QRandomGenerator>
#include <QShowEvent>

namespace {

// A form context is the caller's set of values at the time of the call: the
// form works on a copy of its own. Other context objects are held.
TRef<IInterface> KeptContext(IInterface* iContext)
{
    // Copying keeps later changes to the caller's form context from reaching the form.
    if (Supports<IFormContext>(iContext))
        return TFormContext::CopyOf(iContext);
    return TRef<IInterface>(iContext);
}

} // namespace

KV_DEFINE_CLASS(TBaseInstanceFormClassConfig, [](TClassInfoBuilder<TBaseInstanceFormClassConfig>&) {})

TBaseInstanceFormClassConfig::TBaseInstanceFormClassConfig(TClass iClass)
    : TDefaultClassConfig(iClass)
{
}

void TBaseInstanceFormClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* section = AttributeAs<PreferencesSectionAttribute>(iAttribute))
        fPreferencesSection = section->Value();
}

KV_DEFINE_CLASS(TBaseInstanceForm, [](TClassInfoBuilder<TBaseInstanceForm>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseInstanceFormClassConfig>()));
})

TBaseInstanceForm::TBaseInstanceForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fContext(KeptContext(iContext))
    , fInstance(iInstance)
    , fSkinManager(GetInstanceSkinManager(iInstance))
{
    QRandomGenerator* random = QRandomGenerator::global();
    const quint64 high = random->bounded(2147483647u);
    const quint64 low = random->bounded(2147483647u);
    // Both halves lie between 0 and 2147483646, so bits 31 and 63 of the ID stay clear. For
    // example, high 1 and low 5 give 4294967296 + 5 = 4294967301.
    fObjectID = static_cast<TObjectID>((high << 32) | low);
    // Without a dispatcher the queue stays null, so descendants must check MessageQueue() before
    // subscribing it to anything.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TBaseInstanceForm"), false, false,
            [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); }, TMessageExEvent());
        if (fSkinManager)
            fMessageQueue->BeginObserve(fSkinManager.Get());
    }
}

TBaseInstanceForm::~TBaseInstanceForm()
{
    // No message arrives once the queue is gone; then the position is kept.
    fMessageQueue.reset();
    // The section is still empty if the form was never shown, so a window that was only created
    // does not overwrite the saved position.
    if (!fPositionSection.isEmpty())
        SaveFormPosition(fInstance, fPositionSection, *this);
}

void TBaseInstanceForm::RegisterClass(TClass iClass, qint32 iPriority)
{
    FormClassRegistry().RegisterClass(iClass, iPriority);
}

QList<TClass> TBaseInstanceForm::GetRegisteredClasses(TClass iBase)
{
    return FormClassRegistry().GetClassesByClassType(iBase);
}

ISkinManager* TBaseInstanceForm::SkinManager() const { return fSkinManager.Get(); }

QString TBaseInstanceForm::GetPreferencesSection() const { return GetClassConfig().PreferencesSection(); }

const TBaseInstanceFormClassConfig& TBaseInstanceForm::GetClassConfig(TClass iClass)
{
    return ::GetClassConfig<TBaseInstanceFormClassConfig>(iClass);
}

void TBaseInstanceForm::SendFormMessage(TMessageType iMessageType) { SendFormMessageWithData(iMessageType, {}); }

void TBaseInstanceForm::SendFormMessageWithData(TMessageType iMessageType, const TVariantArray& iData)
{
    // Without an instance or a dispatcher the message is dropped silently.
    if (IMessageDispatcher* bus = fInstance ? fInstance->GetMessageDispatcher() : nullptr)
        bus->BroadcastMessage(TMessageRec::Create(fObjectID, iMessageType, iData, nullptr));
}

void TBaseInstanceForm::DoProcessMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType != MSG_SKIN_CHANGE)
        return;
    // LoadSkin comes first, so SkinChanged can work with the new colours and fonts.
    LoadSkin();
    SkinChanged();
}

void TBaseInstanceForm::RestorePosition()
{
    if (!fPositionSection.isEmpty())
        RestoreFormPosition(fInstance, fPositionSection, *this, false);
}

void TBaseInstanceForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    // Later shows stop here; a window that is hidden and shown again keeps the place the user gave
    // it.
    if (!fFirstFormShow)
        return;
    fFirstFormShow = false;
    // Must precede RestorePosition, which does nothing while the section is empty. The virtual
    // call reaches a descendant's override here, which it would not do from the constructor or
    // destructor.
    fPositionSection = GetPreferencesSection();
    LoadSkin();
    RestorePosition();
}
