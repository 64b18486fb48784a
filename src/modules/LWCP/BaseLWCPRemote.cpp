/*
 * Turns a TCP text stream into parsed LWCP messages and writes commands back as single lines.
 * DoReceive passes each line to HandleLine, which announces the raw text, splits and parses it,
 * announces the result and then calls HandleCommand. A line that fails at one step is logged and
 * goes no further, while the lines after it are still handled.
 */
#include "modules/LWCP/BaseLWCPRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "logging/SystemLogIntf.h"

#include <QRegularExpression>

KV_DEFINE_CLASS(TBaseLWCPRemote, [](TClassInfoBuilder<TBaseLWCPRemote>& b) {
    b.Implements<IBaseLWCPRemote>();
})

TBaseLWCPRemote::TBaseLWCPRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TBaseLWCPRemote::~TBaseLWCPRemote() = default;

void TBaseLWCPRemote::SendCommand(const QString& iVerb, const QString& iObject, const QString& iProperties,
                                  const QString* iMonitorProperties)
{
    // The arg() call with several arguments fills its places in one pass, so a "%1" inside the
    // properties goes out unchanged.
    const auto line = [&](const QString& iProps) {
        return iProps.isEmpty() ? QStringLiteral("%1 %2").arg(iVerb, iObject)
                                : QStringLiteral("%1 %2 %3").arg(iVerb, iObject, iProps);
    };
    // Observers are told before the write, so they see the command even if writing it fails.
    NotifyObservers(MSG_LWCP_SEND, {line(iMonitorProperties ? *iMonitorProperties : iProperties)}, {});
    WriteLine(line(iProperties));
}

void TBaseLWCPRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    // No read thread runs between two connections.
    fLines.Reset();
}

void TBaseLWCPRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    for (const QByteArray& line : fLines.Read(iSender->Connection(), 1000))
        HandleLine(QString::fromUtf8(line));
}

void TBaseLWCPRemote::HandleLine(const QString& iLine)
{
    if (iLine.isEmpty())
        return;
    // Sent before parsing, so observers also see lines that are rejected below.
    NotifyObservers(MSG_LWCP_RECEIVE, {iLine}, {});
    // For "indi studio id=1" the captures are "indi", "studio" and, as the fourth, "id=1". A line
    // of a single word does not match and is logged.
    static const QRegularExpression cMessage(QStringLiteral("^(\\S+)\\s+(\\S+)(\\s+(.*))$"));
    const QRegularExpressionMatch match = cMessage.match(iLine);
    if (!match.hasMatch()) {
        LogMessage(lcWarning, QStringLiteral("LWCP: Unexpected input: %1").arg(iLine));
        return;
    }
    const QString verb = match.captured(1);
    const QString object = match.captured(2);
    std::vector<TLWCPProperty> properties;
    try {
        properties = ParseLWCPProperties(match.captured(4));
    } catch (const Exception& error) {
        LogMessage(lcWarning, QStringLiteral("LWCP: Parse error: %1").arg(error.Message()));
        return;
    }
    const TRef<IPersistentObject> tree = LWCPPropertiesToTree(properties);
    // Observers and HandleCommand share the same tree object, and the observers are notified
    // first.
    NotifyObservers(MSG_LWCP_COMMAND, {verb, object, QVariant::fromValue(TRef<IInterface>(tree))}, {});
    try {
        HandleCommand(verb, object, properties, tree.Get());
    } catch (const Exception& error) {
        // A reply the remote cannot act on (a studio name it cannot send)
        // ends here; the connection stays.
        LogMessage(lcError, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), error.Message()));
    }
}

void TBaseLWCPRemote::HandleCommand(const QString&, const QString&, const std::vector<TLWCPProperty>&,
                                    IPersistentObject*)
{
}

void TBaseLWCPRemote::LogMessage(TLogCategory iCategory, const QString& iText) const
{
    // Without an instance or a system log the text is dropped.
    if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
        log->Log(iCategory, iText);
}
