#include "GUI/Windows/BaseInstanceForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QRandomGenerator>
#include <QShowEvent>

KV_DEFINE_CLASS(TBaseInstanceForm, [](TClassInfoBuilder<TBaseInstanceForm>&) {})

TBaseInstanceForm::TBaseInstanceForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fContext(iContext)
    , fInstance(iInstance)
    , fSkinManager(GetInstanceSkinManager(iInstance))
{
    QRandomGenerator* random = QRandomGenerator::global();
    const quint64 high = random->bounded(2147483647u);
    const quint64 low = random->bounded(2147483647u);
    fObjectID = static_cast<TObjectID>((high << 32) | low);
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

QString TBaseInstanceForm::GetPreferencesSection() const
{
    for (TClass cls = &ClassInfo(); cls; cls = cls->Parent())
        if (const auto* section = cls->FindAttribute<PreferencesSectionAttribute>())
            return section->Value();
    return {};
}

void TBaseInstanceForm::SendFormMessage(TMessageType iMessageType) { SendFormMessageWithData(iMessageType, {}); }

void TBaseInstanceForm::SendFormMessageWithData(TMessageType iMessageType, const TVariantArray& iData)
{
    if (IMessageDispatcher* bus = fInstance ? fInstance->GetMessageDispatcher() : nullptr)
        bus->BroadcastMessage(TMessageRec::Create(fObjectID, iMessageType, iData, nullptr));
}

void TBaseInstanceForm::DoProcessMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType != MSG_SKIN_CHANGE)
        return;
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
    if (!fFirstFormShow)
        return;
    fFirstFormShow = false;
    fPositionSection = GetPreferencesSection();
    LoadSkin();
    RestorePosition();
}
