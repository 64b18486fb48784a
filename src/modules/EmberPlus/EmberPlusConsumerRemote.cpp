/*
 * Keeps a TCP link to an Ember+ provider and runs the user's rules when parameter values change.
 * DoTurnOn creates and wires a consumer before the link starts, DoAfterConnect opens the session
 * and asks for the root, and DoData feeds received bytes to the consumer, whose hooks return here
 * as notifications and rule runs. Outgoing bytes travel the other way, through OnSendBytes to
 * SendBytes. fConsumer is guarded by fLinkLock; Consumer() hands out a shared pointer, so a caller
 * can finish its work even if the remote is turned off meanwhile.
 */
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"

#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

namespace {

const QString cCommandSection = QStringLiteral("Command");

// Lets callers write "/a/b" or "a/b" for the same element. Only one slash is removed.
QString WithoutLeadingSlash(const QString& iPath)
{
    return iPath.startsWith(QLatin1Char('/')) ? iPath.mid(1) : iPath;
}

} // namespace

KV_DEFINE_CLASS(TBaseEmberPlusConsumerRemote, [](TClassInfoBuilder<TBaseEmberPlusConsumerRemote>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Ember+")));
    using C = TBaseEmberPlusConsumerRemote;
    b.Field("fKeepaliveInterval", &C::fKeepaliveInterval,
            PersistentIntegerAttribute(QStringLiteral("KeepaliveInterval"), 0));
    b.Field("fAnsiParameterStrings", &C::fAnsiParameterStrings,
            PersistentOnOffAttribute(QStringLiteral("AnsiParameterStrings"), false));
    b.Implements<IBaseEmberPlusConsumerRemote>();
})

KV_DEFINE_CLASS(TEmberPlusConsumerRemote, [](TClassInfoBuilder<TEmberPlusConsumerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusConsumer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Consumer")));
    b.Implements<IEmberPlusConsumerRemote>();
})

TBaseEmberPlusConsumerRemote::TBaseEmberPlusConsumerRemote(IInstanceData* iInstance)
    : TBaseBufferedAsyncSimpleTCPClientRemote(iInstance)
    // A lock of their own: the link's hooks offer values to the rules on
    // the read thread, which must never wait for the remote's lock.
    , fCommands(MakeInstanceObject<TEmberPlusCommandList>(iInstance, true))
{
}

TBaseEmberPlusConsumerRemote::~TBaseEmberPlusConsumerRemote() = default;

void TBaseEmberPlusConsumerRemote::SetDefaults()
{
    // The base class goes first, so that the port set below is the one that stays.
    TBaseBufferedAsyncSimpleTCPClientRemote::SetDefaults();
    fPort = 9000;
}

TRef<IEmberPlusCommandList> TBaseEmberPlusConsumerRemote::GetCommands() const
{
    return TRef<IEmberPlusCommandList>(fCommands.Get());
}

qint32 TBaseEmberPlusConsumerRemote::GetKeepaliveInterval() const
{
    return LockedRead(fKeepaliveInterval);
}

void TBaseEmberPlusConsumerRemote::SetKeepaliveInterval(qint32 iValue)
{
    LockedWrite(fKeepaliveInterval, iValue);
}

bool TBaseEmberPlusConsumerRemote::GetAnsiParameterStrings() const
{
    return LockedRead(fAnsiParameterStrings);
}

void TBaseEmberPlusConsumerRemote::SetAnsiParameterStrings(bool iValue)
{
    LockedWrite(fAnsiParameterStrings, iValue);
}

std::shared_ptr<TEmberPlusConsumer> TBaseEmberPlusConsumerRemote::Consumer() const
{
    // The lock covers just the copying of the pointer and is free again before the caller uses the
    // consumer. The result is null while the remote is off.
    std::lock_guard lock(fLinkLock);
    return fConsumer;
}

TRef<IConfigValues> TBaseEmberPlusConsumerRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseBufferedAsyncSimpleTCPClientRemote::DoGetConfig();
    const TRef<TConfigStringListList> commands = MakeRef<TConfigStringListList>();
    const int count = fCommands->GetCount();
    // Rules are written in list order, and DoSetConfig adds them in the order it reads them, so
    // their order survives a round trip.
    for (int index = 0; index < count; ++index)
        commands->Add(fCommands->GetItem(index)->GetConfig());
    config->WriteSubSection(cCommandSection, commands.Get());
    return config;
}

void TBaseEmberPlusConsumerRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoSetConfig(iConfig);
    // Every item is a rule, so the groups need no factory.
    const TRef<IConfigValuesList> sections = iConfig->ReadSubSection(cCommandSection);
    // The new rules are built completely before the old ones are cleared. If SetConfig throws for
    // one of them, the list still holds its former rules. A configuration with zero groups empties
    // the list.
    QList<TRef<TEmberPlusCommand>> rules;
    for (int index = 0; index < sections->GetCount(); ++index) {
        const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(Instance());
        rule->SetConfig(sections->Get(index).Get());
        rules.append(rule);
    }
    fCommands->Clear();
    for (const TRef<TEmberPlusCommand>& rule : rules)
        fCommands->Add(rule.Get());
}

void TBaseEmberPlusConsumerRemote::ConnectEvents(TEmberPlusConsumer& iConsumer)
{
    // The hooks capture this, so they may be called only while the remote exists.
    iConsumer.OnSendBytes = [this](TEmberPlusConsumer*, const QByteArray& iBytes) { SendBytes(iBytes); };
    iConsumer.OnElementReceived = [this](TEmberPlusConsumer*, TGlowTreeElement*, GlowFieldFlags, bool iIsNew) {
        // Observers hear of a tree change only when an element appears for the first time; updates
        // of known elements do not count as one.
        if (iIsNew)
            NotifyObservers(MSG_EMBERPLUS_TREECHANGED, TVariantArray{}, {});
    };
    iConsumer.OnParameterReceived = [this](TEmberPlusConsumer*, TGlowTreeParameter* iParameter,
                                           GlowFieldFlags iFields, bool iIsNew) {
        HandleParameterReceived(iParameter, iFields, iIsNew);
    };
    iConsumer.OnReadTimeout = [this](TEmberPlusConsumer*) {
        Instance()->GetSystemLog()->Log(lcError, LogCaption() + QStringLiteral(": ") + QCoreApplication::translate("EmberPlusConsumerRemote", "Read timeout"));
        // The client notices the closed connection and connects again.
        TCPClient()->Connection().Disconnect();
    };
    // An exception thrown in a hook ends up in the log, together with the name of the hook.
    iConsumer.OnDataReceivedException = [this](TEmberPlusConsumer*, const QString& iHook,
                                               const std::exception& iException) {
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("%1: %2: %3").arg(LogCaption(), iHook, QString::fromUtf8(iException.what())));
    };
}

void TBaseEmberPlusConsumerRemote::DoTurnOn()
{
    auto consumer = std::make_shared<TEmberPlusConsumer>();
    {
        // Strings are decoded by this setting, so it is made before any data can arrive. The
        // setters do not touch a running consumer: a new encoding or keepalive interval takes
        // effect at the next turn-on.
        TEmberPlusTreeLock tree(*consumer);
        tree->SetEncoding(fAnsiParameterStrings ? gteAnsi : gteUTF8);
    }
    consumer->SetDefaultEnumerateMatrix(false);
    consumer->SetKeepaliveInterval(fKeepaliveInterval);
    // The hooks are in place before fConsumer is published, so no other thread can find a consumer
    // that has none.
    ConnectEvents(*consumer);
    {
        std::lock_guard lock(fLinkLock);
        fConsumer = consumer;
    }
    // Set before the link starts, because values may arrive while the base class is still in
    // DoTurnOn, and HandleParameterReceived would skip the rules for them.
    fRunning.store(true);
    try {
        TBaseBufferedAsyncSimpleTCPClientRemote::DoTurnOn();
    } catch (...) {
        // A failed start takes back both steps, so Consumer() returns null again as it does when
        // the remote is off; the caller still gets the exception.
        fRunning.store(false);
        std::lock_guard lock(fLinkLock);
        fConsumer.reset();
        throw;
    }
}

void TBaseEmberPlusConsumerRemote::DoTurnOff()
{
    // Cleared first, so values that arrive during the shutdown start no more rules. The consumer
    // is released only after the base class has turned off, so data that comes in until then still
    // finds it.
    fRunning.store(false);
    TBaseBufferedAsyncSimpleTCPClientRemote::DoTurnOff();
    std::lock_guard lock(fLinkLock);
    fConsumer.reset();
}

void TBaseEmberPlusConsumerRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    if (const auto consumer = Consumer()) {
        // Both calls run under one hold of the consumer's lock, so no other user of that lock gets
        // between the start of the session and the request for the root.
        std::lock_guard lock(*consumer);
        consumer->StartConnection();
        consumer->EnumerateRoot();
    }
}

void TBaseEmberPlusConsumerRemote::DoData(TBaseSimpleTCPClient* iSender, const QByteArray& iData)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoData(iSender, iData);
    // Data that arrives without a consumer is dropped.
    if (const auto consumer = Consumer())
        consumer->DataReceived(iData);
}

void TBaseEmberPlusConsumerRemote::DoNoData(TBaseSimpleTCPClient* iSender)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoNoData(iSender);
    if (const auto consumer = Consumer())
        consumer->NoDataReceived();
}

void TBaseEmberPlusConsumerRemote::SendBytes(const QByteArray& iBytes)
{
    // This runs as a hook of the consumer. A failed send is logged here and does not travel back
    // into the consumer's code.
    try {
        SendString(iBytes);
    } catch (const std::exception& e) {
        Instance()->GetSystemLog()->Log(lcError,
                                        QStringLiteral("%1: %2").arg(LogCaption(), QString::fromUtf8(e.what())));
    }
}

void TBaseEmberPlusConsumerRemote::HandleParameterReceived(TGlowTreeParameter* iParameter, GlowFieldFlags iFields,
                                                           bool iIsNew)
{
    // The first report of a parameter runs no rule, so reading the tree after a connect does not
    // set off commands for values that were already there. iFields is a bit mask: an update that
    // does not carry the value, such as a changed description alone, ends here as well.
    if (iIsNew || (iFields & GlowField::cValue) == 0)
        return;
    const QString path = iParameter->IdentifierPath();
    const QString value = iParameter->Value().ToString();
    // Observers are told even while fRunning is false; only the rules below depend on it.
    NotifyObservers(MSG_EMBERPLUS_PARAMETERCHANGED, TVariantArray{path, value}, {});
    if (!fRunning.load())
        return;
    const int count = fCommands->GetCount();
    // Several rules may match the same value; they run in list order.
    for (int index = 0; index < count; ++index)
        fCommands->GetItem(index)->ExecuteIfMatches(path, value);
}

QString TBaseEmberPlusConsumerRemote::GetParameterValue(const QString& iIDPath) const
{
    const auto consumer = Consumer();
    if (!consumer)
        return {};
    // The element found belongs to the tree, so the lock is held until its value has been turned
    // into text.
    TEmberPlusTreeLock tree(*consumer);
    // The cast gives null both for an unknown path and for an element that is no parameter. Either
    // case returns an empty string, as does a missing consumer, so the caller cannot tell them
    // from an empty value.
    const auto* parameter =
        dynamic_cast<const TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath(WithoutLeadingSlash(iIDPath)));
    return parameter ? parameter->Value().ToString() : QString();
}

void TBaseEmberPlusConsumerRemote::SetParameterValue(const QString& iIDPath, const QString& iValue)
{
    const auto consumer = Consumer();
    // The test is for the consumer, which exists while the remote is turned on. Unlike
    // GetParameterValue, which returns an empty text then, writing raises an exception.
    if (!consumer)
        throw ENotConnected(QCoreApplication::translate("EmberPlusConsumerRemote", "Not connected"));
    consumer->SendParameterValueByIdentifierPath(WithoutLeadingSlash(iIDPath), TGlowTreeValue(iValue));
}

TEmberPlusConsumerRemote::~TEmberPlusConsumerRemote() = default;
