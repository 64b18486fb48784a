/*
 * Registers the e-mail action with its three persistent texts and sends them when the action runs.
 * The accessors go through LockedRead and LockedWrite, and DoExecute uses the same getters, so
 * running the action and editing its texts meet at one lock.
 */
#include "Actions/SendEmailAction.h"

#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TSendEmailAction, [](TClassInfoBuilder<TSendEmailAction>& b) {
    b.Implements<ISendEmailAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SendEmail")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Send e-mail")));
    b.Field("fRecipient", &TSendEmailAction::fRecipient,
            PersistentStringAttribute(QStringLiteral("Recipient"), QString()));
    b.Field("fSubject", &TSendEmailAction::fSubject, PersistentStringAttribute(QStringLiteral("Subject"), QString()));
    b.Field("fBody", &TSendEmailAction::fBody, PersistentStringAttribute(QStringLiteral("Body"), QString()));
})

TSendEmailAction::TSendEmailAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TSendEmailAction::~TSendEmailAction() = default;

QString TSendEmailAction::GetRecipient() const
{
    return LockedRead(fRecipient);
}

void TSendEmailAction::SetRecipient(const QString& iValue)
{
    LockedWrite(fRecipient, iValue);
}

QString TSendEmailAction::GetSubject() const
{
    return LockedRead(fSubject);
}

void TSendEmailAction::SetSubject(const QString& iValue)
{
    LockedWrite(fSubject, iValue);
}

QString TSendEmailAction::GetBody() const
{
    return LockedRead(fBody);
}

void TSendEmailAction::SetBody(const QString& iValue)
{
    LockedWrite(fBody, iValue);
}

void TSendEmailAction::DoExecute(int /*iDefaultPlaylist*/, double /*iTimeOffset*/)
{
    // Expansion works on these copies, so the stored texts keep their variables and a later run
    // expands them anew.
    QString subject = GetSubject();
    QString body = GetBody();
    if (GetOptions().Contains(aoUseVariables)) {
        // One context serves both texts, and FakeNow is read once: a time in the subject and the
        // same time in the body agree even if the clock moves on between the two calls.
        TExpandVariablesContext context;
        context.CurrentTime = Instance()->FakeNow();
        subject = ExpandVariablesInContext(Instance(), context, subject);
        body = ExpandVariablesInContext(Instance(), context, body);
    }
    SendConfiguredEmail(Instance()->GetConfig(), GetRecipient(), subject, body);
}
