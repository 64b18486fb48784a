#pragma once

// TSendEmailAction ("SendEmail"): sends an e-mail with the instance's SMTP
// settings. With variables, subject and body are expanded at the instance's
// current time (no offsets); the recipient is never expanded, and an empty
// one is the configured default recipient.

#include "Actions/BaseAction.h"

#include <QString>

class ISendEmailAction : public virtual IInterface
{
    KV_INTERFACE_ID("{C4A82F17-3E6B-4D95-B0C8-6F1E2A9D7B43}")
public:
    virtual QString GetRecipient() const = 0;
    virtual void SetRecipient(const QString& iValue) = 0;
    virtual QString GetSubject() const = 0;
    virtual void SetSubject(const QString& iValue) = 0;
    virtual QString GetBody() const = 0;
    virtual void SetBody(const QString& iValue) = 0;

protected:
    ~ISendEmailAction() override = default;
};

class TSendEmailAction final : public TBaseAction, public virtual ISendEmailAction
{
    KV_CLASS(TSendEmailAction, TBaseAction)

public:
    explicit TSendEmailAction(IInstanceData* iInstance);

    QString GetRecipient() const override;
    void SetRecipient(const QString& iValue) override;
    QString GetSubject() const override;
    void SetSubject(const QString& iValue) override;
    QString GetBody() const override;
    void SetBody(const QString& iValue) override;

protected:
    ~TSendEmailAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    QString fRecipient;
    QString fSubject;
    QString fBody;
};
