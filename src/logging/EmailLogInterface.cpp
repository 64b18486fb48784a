/*
 * Expands subject and body for each logging event and leaves the mail to an outbox that sends it
 * on its own thread. AfterConstruction makes the outbox, DoLog fills it, SetRateLimit exchanges it
 * and BeforeDestroy removes it, the last two under the output's update lock.
 */
#include "logging/EmailLogInterface.h"

#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TEmailLogInterface, [](TClassInfoBuilder<TEmailLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Email")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("E-Mail")));
    b.Implements<IEmailLogInterface>();
    b.Field("fRecipient", &TEmailLogInterface::fRecipient,
            PersistentStringAttribute(QStringLiteral("Recipient"), QString()));
    b.Field("fSubject", &TEmailLogInterface::fSubject, PersistentStringAttribute(QStringLiteral("Subject"), QString()));
    b.Field("fBody", &TEmailLogInterface::fBody, PersistentStringAttribute(QStringLiteral("Body"), QString()));
})

TEmailLogInterface::TEmailLogInterface(IInstanceData* iInstance)
    : TBaseLogInterface(iInstance)
{
}

TEmailLogInterface::~TEmailLogInterface() = default;

std::unique_ptr<TMailOutbox> TEmailLogInterface::NewOutbox(int iMails, qint64 iWindowMs)
{
    IInstanceData* instance = Instance();
    // The callbacks capture the instance and not this object. They therefore need neither its
    // fields nor its lock, which BeforeDestroy holds while it waits for the outbox to finish. The
    // instance must outlive the outbox.
    return std::make_unique<TMailOutbox>(
        QStringLiteral("Item log mail"),
        [instance](const TOutgoingMail& iMail) {
            // The configuration is fetched when the mail is sent, not when it is queued.
            SendConfiguredEmail(instance->GetConfig(), iMail.Recipient, iMail.Subject, iMail.Body);
        },
        [instance](const QString& iError) {
            if (ISystemLog* log = instance->GetSystemLog())
                log->Log(lcError,
                         QCoreApplication::translate("Kestrova", "E-Mail log output: the mail cannot be sent: %1")
                             .arg(iError),
                         nullptr, true);
        },
        iMails, iWindowMs);
}

void TEmailLogInterface::AfterConstruction()
{
    TBaseLogInterface::AfterConstruction();
    fOutbox = NewOutbox(TMailOutbox::cDefaultMailsPerWindow, TMailOutbox::cDefaultWindowMs);
}

void TEmailLogInterface::BeforeDestroy()
{
    TBaseLogInterface::BeforeDestroy();
    RunInUpdate([&] { fOutbox.reset(); });
}

void TEmailLogInterface::SetRateLimit(int iMails, qint64 iWindowMs)
{
    std::unique_ptr<TMailOutbox> outbox = NewOutbox(iMails, iWindowMs);
    // The swap leaves the old outbox in the local variable, which is destroyed after the lock is
    // released, so waiting for a mail in progress does not block the output.
    RunInUpdate([&] { fOutbox.swap(outbox); });
}

void TEmailLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    // Empty before AfterConstruction and after BeforeDestroy; an event then gives no mail.
    if (fOutbox)
        fOutbox->Enqueue({fRecipient, ExpandVariables(fSubject, iEvent), ExpandVariables(fBody, iEvent)});
}
