/*
 * Exchanges JSON values with network peers, one NUL-ended text per value, as a server for several
 * clients or as the client of one peer. On the server side the bytes of a connection pass from
 * DoExecute through a splitter kept in that connection's context to HandleMessage, which parses
 * them and notifies the observers. On the client side DoReceive reads up to the next NUL itself
 * and parses in place. Outgoing values of both classes get their wire form from JSONMessageBytes.
 * DoConnect makes the splitter, so it must run before DoExecute can read, and DoDisconnect lets it
 * go after using its last bytes.
 */
#include "Remotes/Network/JSONRemotes.h"

#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"

// A null iData still makes a message, the JSON literal null: four letters and the NUL, five bytes
// in all.
QByteArray JSONMessageBytes(const IPersistentStorage* iData)
{
    QByteArray bytes = iData ? iData->AsJSon(false, true).toUtf8() : QByteArrayLiteral("null");
    bytes.append('\0');
    return bytes;
}

TRef<IPersistentStorage> ParseJSONMessage(const QByteArray& iMessage)
{
    // An ordinary case: DoDisconnect passes an empty rest whenever the last message came with its
    // NUL.
    if (iMessage.isEmpty())
        return {};
    try {
        // Read as 8-bit text: characters beyond ASCII arrive intact only
        // when the peer escapes them, as this system does.
        return ParseJSONText(QString::fromLatin1(iMessage));
    } catch (const Exception&) {
        return {};
    }
}

// ---- TJSONServerRemote ----

KV_DEFINE_CLASS(TJSONServerRemote, [](TClassInfoBuilder<TJSONServerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("JSONServer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("JSON Server")));
    b.Implements<IJSONServerRemote>();
})

TJSONServerRemote::TJSONServerRemote(IInstanceData* iInstance)
    : TBaseTCPServerRemote(iInstance)
{
}

TJSONServerRemote::~TJSONServerRemote() = default;

void TJSONServerRemote::DoConnect(TTCPServerContext& ioContext)
{
    TBaseTCPServerRemote::DoConnect(ioContext);
    // DoExecute and DoDisconnect cast Data back to exactly this shared_ptr type. With another type
    // here both casts give null and received bytes are no longer read. Empty parts are dropped, so
    // two NULs in a row announce nothing.
    ioContext.Data = std::make_shared<TFrameSplitter>('\0', false, cMaxJSONMessage);
    NotifyObservers(MSG_JSONSERVER_CLIENTCONNECT,
                    TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONServerRemote*>(this))),
                                  ioContext.ID},
                    {});
}

void TJSONServerRemote::DoExecute(TTCPServerContext& ioContext)
{
    const auto* splitter = std::any_cast<std::shared_ptr<TFrameSplitter>>(&ioContext.Data);
    if (!splitter)
        return;
    QByteArray received;
    // Takes the bytes and leaves Input empty; otherwise the next call would append the same bytes
    // to the splitter again.
    received.swap(ioContext.Input);
    for (const QByteArray& message : (*splitter)->Append(received))
        HandleMessage(ioContext.ID, message);
    // Checked after the loop, so the complete messages that came before the oversized one are
    // still announced.
    if ((*splitter)->Overflowed())
        ioContext.CloseRequested = true;
}

void TJSONServerRemote::DoDisconnect(TTCPServerContext& ioContext)
{
    if (const auto* splitter = std::any_cast<std::shared_ptr<TFrameSplitter>>(&ioContext.Data)) {
        // A peer may send one message without its NUL and close.
        if (!(*splitter)->Overflowed())
            HandleMessage(ioContext.ID, (*splitter)->TakeRest());
    }
    // The splitter pointer above points into Data, so the reset has to come after its last use.
    // Observers get the final message before the disconnect notice.
    ioContext.Data.reset();
    NotifyObservers(MSG_JSONSERVER_CLIENTDISCONNECT,
                    TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONServerRemote*>(this))),
                                  ioContext.ID},
                    {});
    TBaseTCPServerRemote::DoDisconnect(ioContext);
}

void TJSONServerRemote::HandleMessage(quint32 iClient, const QByteArray& iMessage)
{
    const TRef<IPersistentStorage> value = ParseJSONMessage(iMessage);
    if (!value)
        return;
    NotifyObservers(MSG_JSONSERVER_CLIENTDATA,
                    TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONServerRemote*>(this))),
                                  iClient, QVariant::fromValue(TRef<IInterface>(value))},
                    {});
}

void TJSONServerRemote::Send(std::function<bool(quint32)> iTo, IPersistentStorage* iData)
{
    if (!Server())
        return;
    // Serialised once, before the connections are visited: the lambda carries finished bytes and
    // does not touch iData, which the caller may change or release after the call.
    const QByteArray bytes = JSONMessageBytes(iData);
    Server()->ForEachConnection([iTo, bytes](TTCPServerContext& ioContext) {
        if (iTo(ioContext.ID))
            TTCPServerHost::Write(ioContext, bytes);
    });
}

void TJSONServerRemote::SendTo(quint32 iClient, IPersistentStorage* iData)
{
    Send([iClient](quint32 iID) { return iID == iClient; }, iData);
}

void TJSONServerRemote::Broadcast(IPersistentStorage* iData)
{
    // Client 0 stands for nobody here: the test iID != 0 lets every connection through as long as
    // no connection has the ID 0.
    BroadcastExcept(0, iData);
}

void TJSONServerRemote::BroadcastExcept(quint32 iClient, IPersistentStorage* iData)
{
    Send([iClient](quint32 iID) { return iID != iClient; }, iData);
}

// ---- TJSONClientRemote ----

KV_DEFINE_CLASS(TJSONClientRemote, [](TClassInfoBuilder<TJSONClientRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("JSONClient")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("JSON Client")));
    b.Implements<IJSONClientRemote>();
})

TJSONClientRemote::TJSONClientRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TJSONClientRemote::~TJSONClientRemote() = default;

void TJSONClientRemote::SetDefaults()
{
    TBaseAsyncSimpleTCPClientRemote::SetDefaults();
    // Set after the inherited defaults so that this value is the one that stays; it equals the
    // server's GetDefaultPort.
    fPort = 9303;
}

void TJSONClientRemote::Send(IPersistentStorage* iData)
{
    SendString(JSONMessageBytes(iData));
}

void TJSONClientRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    NotifyObservers(MSG_JSONCLIENT_CONNECT,
                    TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONClientRemote*>(this)))}, {});
}

void TJSONClientRemote::DoAfterDisconnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterDisconnect(iSender);
    NotifyObservers(MSG_JSONCLIENT_DISCONNECT,
                    TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONClientRemote*>(this)))}, {});
}

void TJSONClientRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    // A message over the bound raises a socket error: the connection is
    // dropped and made again, so the read thread neither stalls nor spins.
    const QByteArray message = iSender->Connection().ReadUntil('\0', static_cast<int>(cMaxJSONMessage));
    // The read stands before the try, so its socket errors leave this method and reach the client,
    // while an Exception from parsing ends here and the connection stays up.
    try {
        if (const TRef<IPersistentStorage> value = ParseJSONUtf8(message)) {
            NotifyObservers(MSG_JSONCLIENT_DATA,
                            TVariantArray{QVariant::fromValue(TRef<IInterface>(static_cast<IJSONClientRemote*>(this))),
                                          QVariant::fromValue(TRef<IInterface>(value))},
                            {});
        }
    } catch (const Exception&) {
        // Not JSON: dropped.
    }
}
