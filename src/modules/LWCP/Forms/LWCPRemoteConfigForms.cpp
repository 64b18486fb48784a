/*
 * Adds a live traffic monitor to the TCP remote's form and, for the VX remote, the login and
 * studio fields. The base form's message queue observes the remote from the first load until the
 * form is destroyed, and each sent or received line becomes one line in the monitor. The VX form
 * handles no values itself: its edits are linked to the remote's properties by name in the class
 * definition.
 */
#include "modules/LWCP/Forms/LWCPRemoteConfigForms.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/LWCP/LWCPRemoteIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Sets just the property name and leaves the link's other two arguments neutral.
LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

} // namespace

// ---- TBaseLWCPRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseLWCPRemoteConfigForm, [](TClassInfoBuilder<TBaseLWCPRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseLWCPRemote::InterfaceID()));
})

TBaseLWCPRemoteConfigForm::TBaseLWCPRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(MainTabs());
    fMonitor = new QPlainTextEdit(page);
    fMonitor->setReadOnly(true);
    // Once the limit is reached, Qt removes the oldest lines, so a long session does not grow
    // without bound.
    fMonitor->setMaximumBlockCount(cMonitorLines);
    (new QVBoxLayout(page))->addWidget(fMonitor);
    MainTabs()->addTab(page, Translated("Monitor"));
    // Without a message dispatcher there is no queue; the form still works, but its monitor stays
    // empty.
    if (iInstance && iInstance->GetMessageDispatcher())
        fQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TBaseLWCPRemoteConfigForm"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
}

TBaseLWCPRemoteConfigForm::~TBaseLWCPRemoteConfigForm()
{
    // Ends the observation while the queue still exists; as a member it is destroyed after this
    // body.
    if (fQueue && fObserved)
        if (const TRef<IObservable> observable = Query<IObservable>(fObserved))
            fQueue->EndObserve(observable.Get());
}

void TBaseLWCPRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
    const TRef<IObservable> observable = Query<IObservable>(iObject);
    // Observes only once: a second load of the form must not enter the queue again, which would
    // show each line twice. The object is kept because the destructor needs it to end the
    // observation.
    if (fQueue && observable && !fObserved) {
        fQueue->BeginObserve(observable.Get());
        fObserved = TRef<IInterface>(iObject);
    }
}

void TBaseLWCPRemoteConfigForm::HandleMessage(const TMessageRec& iMessage)
{
    // Other messages are ignored. MSG_LWCP_COMMAND needs no line of its own, since its raw text
    // has already come as MSG_LWCP_RECEIVE.
    if (iMessage.MessageType == MSG_LWCP_SEND)
        AddMonitorLine(QStringLiteral("send"), iMessage.Data.value(0).toString());
    else if (iMessage.MessageType == MSG_LWCP_RECEIVE)
        AddMonitorLine(QStringLiteral("receive"), iMessage.Data.value(0).toString());
}

void TBaseLWCPRemoteConfigForm::AddMonitorLine(const QString& iDirection, const QString& iLine)
{
    fMonitor->appendPlainText(
        QStringLiteral("%1: %2: %3")
            .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), iDirection, iLine));
    // Each new line scrolls the view to the end, even if the user had scrolled up.
    fMonitor->verticalScrollBar()->setValue(fMonitor->verticalScrollBar()->maximum());
}

// ---- TVXLWCPRemoteConfigForm ----

KV_DEFINE_CLASS(TVXLWCPRemoteConfigForm, [](TClassInfoBuilder<TVXLWCPRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IVXLWCPRemote::InterfaceID()));
    // The linked name must match the remote's property; the edit itself is created in the
    // constructor.
    b.Field("fUserEdit", &TVXLWCPRemoteConfigForm::fUserEdit, Link("User"));
    b.Field("fPasswordEdit", &TVXLWCPRemoteConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fStudioEdit", &TVXLWCPRemoteConfigForm::fStudioEdit, Link("Studio"));
})

TVXLWCPRemoteConfigForm::TVXLWCPRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseLWCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    // Relies on the base form giving the connection tab a QVBoxLayout, as the cast does not check
    // it.
    auto* layout = static_cast<QVBoxLayout*>(ConnectionTab()->layout());
    auto* authentication = new QGroupBox(Translated("Authentication"), ConnectionTab());
    auto* authenticationForm = new QFormLayout(authentication);
    fUserEdit = new QLineEdit(authentication);
    authenticationForm->addRow(Translated("User:"), fUserEdit);
    fPasswordEdit = new QLineEdit(authentication);
    // Hides the typed characters on screen only; text() still returns the real password.
    fPasswordEdit->setEchoMode(QLineEdit::Password);
    authenticationForm->addRow(Translated("Password:"), fPasswordEdit);
    layout->addWidget(authentication);
    auto* settings = new QGroupBox(Translated("Settings"), ConnectionTab());
    auto* settingsForm = new QFormLayout(settings);
    fStudioEdit = new QLineEdit(settings);
    settingsForm->addRow(Translated("Studio ID or name:"), fStudioEdit);
    layout->addWidget(settings);
    layout->addStretch();
}

TVXLWCPRemoteConfigForm::~TVXLWCPRemoteConfigForm() = default;
