#pragma once

// TEmailLogInterface: one e-mail per logging event that reaches it, with
// Subject and Body expanded for the event, to Recipient or the mail
// settings' default recipient, through the instance's SMTP settings
// (Classes/Instance/ConfiguredEmail.h).
//
// The mails leave through the output's rate-limited outbox
// (logging/MailOutbox.h) on a thread of its own, so the SMTP exchange never
// holds up the shared "Logging" thread, and a burst of events gives a few
// mails and one summary. A failing send is reported once per streak as a
// local-only error entry; the mail is lost.

#include "logging/BaseLogInterface.h"
#include "logging/MailOutbox.h"

#include <QString>

#include <memory>

class IEmailLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{C3A85E19-72D4-4B06-9F1E-8D0B6A7C24E5}")
protected:
    ~IEmailLogInterface() override = default;
};

class TEmailLogInterface : public TBaseLogInterface, public virtual IEmailLogInterface
{
    KV_CLASS(TEmailLogInterface, TBaseLogInterface)

public:
    explicit TEmailLogInterface(IInstanceData* iInstance);

    // For tests: the outbox's limit (mails per iWindowMs); waiting mails are dropped.
    void SetRateLimit(int iMails, qint64 iWindowMs);

protected:
    ~TEmailLogInterface() override;

    void AfterConstruction() override;
    // Waits for the mail being sent; those still waiting are dropped.
    void BeforeDestroy() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    std::unique_ptr<TMailOutbox> NewOutbox(int iMails, qint64 iWindowMs);

    QString fRecipient;
    QString fSubject;
    QString fBody;
    std::unique_ptr<TMailOutbox> fOutbox;
};
