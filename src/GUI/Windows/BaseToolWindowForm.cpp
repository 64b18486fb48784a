/*
 * Provides the window behind a screen object: it takes its look and behaviour from the
 * configuration object, answers remote commands and remembers its position. ApplyConfig copies the
 * settings into fields, and the caption and command code work from those copies, so a change in
 * the object has no effect until ApplyConfig runs again. Commands arrive as messages and pass
 * through DoProcessMessage and ExecuteCommand to DoExecuteCommand, which derived classes override.
 * The alternative ID has to be set before RestorePosition for a stored position to be found.
 */
#include "GUI/Windows/BaseToolWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCloseEvent>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

KV_DEFINE_CLASS(TBaseToolWindowForm, [](TClassInfoBuilder<TBaseToolWindowForm>& b) {
    b.Attribute(FactoryClassGUIDAttribute(IToolWindow::InterfaceID()));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Screen object")));
})

TBaseToolWindowForm::TBaseToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                         IInstanceData* iInstance)
    : TBaseConfigObjectForm(iOwner, iObject, iContext, iInstance)
{
    // Stays null when the object does not offer IToolWindow; ApplyConfig then stops after the base
    // class's part and the fields keep their defaults.
    fToolWindowObject = Query<IToolWindow>(iObject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fMainPanel = new QWidget(this);
    fMainPanel->setObjectName(QStringLiteral("pnlMain"));
    fMainPanel->setAutoFillBackground(true);
    layout->addWidget(fMainPanel);
    // Without this an embedded form would not paint its Window colour, and the border colour from
    // ApplyConfig would not show in the margins.
    setAutoFillBackground(true);
    if (TMessageQueue* queue = MessageQueue())
        if (iInstance && iInstance->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(iInstance->GetRemoteController()))
                queue->BeginObserve(remotes.Get());
}

TBaseToolWindowForm::~TBaseToolWindowForm()
{
    // The same test as in RestorePosition, so a position is saved only where it would be restored.
    // An embedded window, or one without an ID, stores nothing.
    if (isWindow() && !fAlternativeID.isEmpty())
        SaveFormPosition(Instance(), fAlternativeID, *this);
}

void TBaseToolWindowForm::ApplyConfig()
{
    TBaseConfigObjectForm::ApplyConfig();
    if (!fToolWindowObject)
        return;
    fPlacement = fToolWindowObject->GetPlacement();
    SetBorderWidth(fToolWindowObject->GetBorderWidth());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, TColorToQColor(fToolWindowObject->GetBorderColor()));
    setPalette(palette);
    fMainPanel->setPalette(QPalette());
    fAutoHide = fToolWindowObject->GetAutoHide();
    fRemoteID = fToolWindowObject->GetRemoteID();
    fCustomCaption = fToolWindowObject->GetCustomCaption();
}

QString TBaseToolWindowForm::GetCaption() const { return fCustomCaption.isEmpty() ? GetDefaultCaption() : fCustomCaption; }

QString TBaseToolWindowForm::GetDefaultCaption() const
{
    // Starts at the actual class and climbs to its parents, so the nearest description wins; the
    // class name is the last resort.
    for (TClass cls = &ClassInfo(); cls; cls = cls->Parent())
        if (const auto* description = cls->FindAttribute<ClassDescriptionAttribute>())
            return description->Value();
    return ClassInfo().ClassName();
}

int TBaseToolWindowForm::GetPreferredHeight() const { return height(); }

void TBaseToolWindowForm::SetBorderWidth(qint32 iValue)
{
    // A negative width counts as 0, since the layout takes these values as margins.
    fBorderWidth = qMax(0, iValue);
    layout()->setContentsMargins(fBorderWidth, fBorderWidth, fBorderWidth, fBorderWidth);
}

void TBaseToolWindowForm::PlaylistItemsSelected(IPlaylist* /*iParent*/, IPlaylist* /*iSelection*/) {}

void TBaseToolWindowForm::RunControlPanel(const QString& iPage)
{
    if (fOnRunControlPanel)
        fOnRunControlPanel(this, iPage);
}

void TBaseToolWindowForm::ExecuteCommand(const QString& iCommand)
{
    // With an empty ID the prefix would be a single blank, and any command that starts with a
    // blank would match.
    if (fRemoteID.isEmpty())
        return;
    // The blank is part of the prefix. With the ID TIMER, "TIMER  START " loses six characters and
    // is trimmed to "START", while "TIMER" alone does not match and is ignored.
    const QString prefix = fRemoteID + u' ';
    if (iCommand.startsWith(prefix, Qt::CaseSensitive))
        DoExecuteCommand(iCommand.mid(prefix.size()).trimmed());
}

void TBaseToolWindowForm::DoExecuteCommand(const QString& /*iCommand*/) {}

void TBaseToolWindowForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseConfigObjectForm::DoProcessMessage(iMessage);
    // value(0) yields an empty default when the message carries no data, and the resulting empty
    // text matches no prefix.
    if (iMessage.MessageType == MSG_EXECUTE)
        ExecuteCommand(iMessage.Data.value(0).toString());
}

void TBaseToolWindowForm::RestorePosition()
{
    TBaseConfigObjectForm::RestorePosition();
    if (isWindow() && !fAlternativeID.isEmpty())
        RestoreFormPosition(Instance(), fAlternativeID, *this, false);
}

void TBaseToolWindowForm::closeEvent(QCloseEvent* iEvent)
{
    // Ignoring the event keeps Qt from closing the window, so the object and its state survive and
    // it can be shown again. The position is not saved here but in the destructor.
    iEvent->ignore();
    hide();
}
