/*
 * Keeps a WebSocket client connection open while a remote is turned on, reconnecting after each
 * loss. A connect thread opens the connection, starts a read thread for it, and waits until fOpen
 * turns false or it is terminated. The read thread passes data frames to DoMessage and answers
 * pings; when the connection ends it clears fOpen and wakes the connect thread, which cleans up
 * and tries again. The JSON class joins the text fragments and passes each parsed message on.
 */
#include "Remotes/Network/WebSocketRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("WebSocketRemote", iText);
}

QString ErrorText(const std::exception& iError)
{
    // Exception carries its text as a QString; for other types the cast gives null and what() is
    // read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&iError);
    return own ? own->Message() : QString::fromUtf8(iError.what());
}

} // namespace

// ---- TBaseWebSocketRemote ----

KV_DEFINE_CLASS(TBaseWebSocketRemote, [](TClassInfoBuilder<TBaseWebSocketRemote>& b) {
    b.Implements<IWebSocketRemote>();
})

TBaseWebSocketRemote::TBaseWebSocketRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseWebSocketRemote::~TBaseWebSocketRemote() = default;

void TBaseWebSocketRemote::BeforeDestroy()
{
    TBaseRemote::BeforeDestroy();
    // Turned off already; the threads must be gone before the hooks' parts.
    fConnectThread.reset();
}

void TBaseWebSocketRemote::Log(TLogCategory iCategory, const QString& iText)
{
    Instance()->GetSystemLog()->Log(iCategory, iText);
}

void TBaseWebSocketRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    {
        // The connect thread works from these copies, so it never calls GetCaption or GetURL
        // itself.
        std::lock_guard lock(fRunLock);
        fRunCaption = GetCaption();
        fRunURL = GetURL();
    }
    fConnectThread = std::make_unique<TSimpleThread>(true, [this] { ConnectThreadProc(); },
                                                     QStringLiteral("DHDControlAPIConnectThread"));
    // Set before Start, because ConnectThreadProc dereferences it at once. The plain pointer is
    // needed as well: unique_ptr::reset clears fConnectThread before it destroys the thread
    // object, while the thread may still be using it.
    fConnectThreadBody = fConnectThread.get();
    fConnectThread->Start();
}

void TBaseWebSocketRemote::DoTurnOff()
{
    if (fConnectThread) {
        // Terminated before the disconnect, so the connect thread sees the broken connection as
        // the end and not as an error to retry.
        fConnectThread->Terminate();
        fConnection.Disconnect();
        fConnectThread.reset();
    }
    TBaseRemote::DoTurnOff();
}

void TBaseWebSocketRemote::Open(const QUrl& iURL)
{
    // The scheme decides on both TLS and the default port: 443 for wss, 80 for ws.
    const bool secure = iURL.scheme() == QLatin1String("wss");
    if (!secure && iURL.scheme() != QLatin1String("ws"))
        throw ESocketError(QStringLiteral("Unsupported URL %1").arg(iURL.toString()));
    fConnection.Connect(iURL.host(), iURL.port(secure ? 443 : 80), 10000);
    if (secure)
        fConnection.StartTLS(iURL.host(), 10000);
    // A fresh key for every attempt; the accept value is derived from it, so an answer meant for
    // another handshake does not match.
    QByteArray nonce(16, Qt::Uninitialized);
    for (char& byte : nonce)
        byte = char(QRandomGenerator::system()->bounded(256));
    const QByteArray key = nonce.toBase64();
    fConnection.Write(WebSocketHandshakeRequest(iURL, key));
    fConnection.SetReadTimeout(10000);
    QList<QByteArray> lines;
    for (;;) {
        // An empty line ends the header. If it comes first, the list stays empty and the check
        // below reports a refusal.
        const QByteArray line = fConnection.ReadLn();
        if (line.isEmpty())
            break;
        lines.append(line);
        // Bounds a server that never ends its header: the 101st line raises the error.
        if (lines.size() > 100)
            throw ESocketError(QStringLiteral("Too many header lines"));
    }
    fConnection.SetReadTimeout(0);
    const QString refusal = CheckWebSocketHandshakeResponse(lines, key);
    if (!refusal.isEmpty())
        throw ESocketError(refusal);
}

void TBaseWebSocketRemote::ConnectThreadProc()
{
    TSimpleThread& thread = *fConnectThreadBody;
    QString caption, url;
    {
        std::lock_guard lock(fRunLock);
        caption = fRunCaption;
        url = fRunURL;
    }
    while (!thread.IsTerminated()) {
        Log(lcInfo, caption + QStringLiteral(": ") + Translated("Connecting to %1").arg(url));
        try {
            Open(QUrl(url));
        } catch (const std::exception& error) {
            fConnection.Disconnect();
            Log(lcError, caption + QStringLiteral(": ") +
                             Translated("Error connecting to server %1: %2").arg(url, ErrorText(error)));
            if (thread.IsTerminated())
                break;
            // The pause between attempts; SignalEvent can cut it short.
            thread.WaitForEvent(5000);
            continue;
        }
        Log(lcInfo, caption + QStringLiteral(": ") + Translated("Connected"));
        // Set before the read thread starts and the hook runs, since SendFrame refuses to send
        // while it is false. Set later, it could also overwrite a loss the read thread had already
        // reported.
        fOpen.store(true);
        fReadThread = std::make_unique<TSimpleThread>(true, [this] { ReadThreadProc(); },
                                                      QStringLiteral("WebSocket ReadThread"));
        fReadThreadBody = fReadThread.get();
        fReadThread->Start();
        try {
            DoAfterConnect();
        } catch (const std::exception& error) {
            // A failing hook is logged, but the connection stays up.
            Log(lcError, QStringLiteral("%1: %2").arg(caption, ErrorText(error)));
        }
        // fOpen is tested again after every wake-up, so a wait that ends for another reason does
        // not count as a loss.
        while (!thread.IsTerminated() && fOpen.load())
            thread.WaitForEvent(5000);
        fOpen.store(false);
        StopReading();
        try {
            DoAfterDisconnect();
        } catch (const std::exception& error) {
            Log(lcError, QStringLiteral("%1: %2").arg(caption, ErrorText(error)));
        }
        if (thread.IsTerminated())
            break;
        thread.WaitForEvent(5000);
    }
    fOpen.store(false);
    // Often the second call in a row; StopReading allows for a read thread that is already gone.
    StopReading();
}

void TBaseWebSocketRemote::StopReading()
{
    // Told first, so the end it sees is not taken for a loss.
    if (fReadThread)
        fReadThread->Terminate();
    // Comes before the reset so that the read thread finds its connection closed and can finish.
    fConnection.Disconnect();
    fReadThread.reset();
}

void TBaseWebSocketRemote::ReadThreadProc()
{
    TSimpleThread& thread = *fReadThreadBody;
    TWebSocketFrameReader reader;
    // The code for a connection that ends without a close frame; a close frame or a protocol error
    // replaces it.
    int closeStatus = 1006;
    // Continuation frames do not tell their type, so the opcode of the message's first frame is
    // remembered for them.
    quint8 messageOpcode = wsoText;
    try {
        while (!thread.IsTerminated()) {
            // The limited wait lets the loop notice termination on a silent connection.
            if (!fConnection.WaitForData(1000))
                continue;
            for (const TWebSocketFrame& frame : reader.Append(fConnection.ReadAvailable())) {
                switch (frame.Opcode) {
                case wsoPing:
                    // A failure to send the pong leaves the loop through the outer catch and
                    // counts as a lost connection.
                    SendFrame(wsoPong, frame.Payload);
                    break;
                case wsoPong:
                    break;
                case wsoClose:
                    closeStatus = WebSocketCloseCode(frame.Payload);
                    // Leaves the switch and both loops at once; the text is not used.
                    throw ESocketError(QStringLiteral("closed"));
                default: {
                    if (frame.Opcode != wsoContinuation)
                        messageOpcode = frame.Opcode;
                    try {
                        DoMessage(frame.Payload, messageOpcode == wsoBinary ? wmtBinary : wmtText, frame.Fin);
                    } catch (const std::exception&) {
                        // A hook's failure leaves the connection as it is.
                    }
                    break;
                }
                }
            }
            // Tested after the loop, so the frames completed before the error are still delivered.
            if (reader.Failed()) {
                closeStatus = 1002;
                throw ESocketError(reader.Error());
            }
        }
        return;
    } catch (const Exception&) {
        // The connection ended.
    }
    // StopReading asked for this end, so it is not reported as a disconnect.
    if (thread.IsTerminated())
        return;
    // Cleared before the connect thread is woken; otherwise that thread would find the connection
    // still open and go back to waiting.
    fOpen.store(false);
    // Reported as an offset from 1000: 1006 gives 6, 1002 gives 2 and a normal 1000 gives 0. Codes
    // below 1000 are raised to 0.
    DoClientDisconnect(std::max(0, closeStatus - 1000));
}

void TBaseWebSocketRemote::DoClientDisconnect(int iCloseStatus)
{
    Log(lcError, QStringLiteral("WebSocket: ") + Translated("Disconnected, error code %1").arg(iCloseStatus));
    // Runs on the read thread, which cannot destroy itself, so it just wakes the connect thread to
    // do the clean-up.
    if (fConnectThreadBody)
        fConnectThreadBody->SignalEvent();
}

void TBaseWebSocketRemote::SendFrame(quint8 iOpcode, const QByteArray& iPayload)
{
    if (!fOpen.load())
        throw ESocketError(QStringLiteral("Not connected"));
    // Every frame gets a new mask. The global generator may be used from several threads, which
    // matters as pongs leave from the read thread.
    fConnection.Write(EncodeWebSocketFrame(iOpcode, iPayload, QRandomGenerator::global()->generate()));
}

void TBaseWebSocketRemote::SendJSON(const IPersistentObject* iData)
{
    // Null data is sent as an empty object, so the server still receives valid JSON.
    SendFrame(wsoText, iData ? iData->AsJSon(false, false).toUtf8() : QByteArrayLiteral("{}"));
}

void TBaseWebSocketRemote::DoMessage(const QByteArray&, TWebSocketMessageType, bool) {}

void TBaseWebSocketRemote::DoAfterConnect() {}

void TBaseWebSocketRemote::DoAfterDisconnect() {}

// ---- TBaseJSONWebSocketRemote ----

KV_DEFINE_CLASS(TBaseJSONWebSocketRemote, [](TClassInfoBuilder<TBaseJSONWebSocketRemote>&) {})

TBaseJSONWebSocketRemote::TBaseJSONWebSocketRemote(IInstanceData* iInstance)
    : TBaseWebSocketRemote(iInstance)
{
}

TBaseJSONWebSocketRemote::~TBaseJSONWebSocketRemote() = default;

void TBaseJSONWebSocketRemote::DoMessage(const QByteArray& iData, TWebSocketMessageType iType, bool iEndOfMessage)
{
    TBaseWebSocketRemote::DoMessage(iData, iType, iEndOfMessage);
    // Binary messages are ignored and leave a text message in progress untouched.
    if (iType != wmtText)
        return;
    if (fBuffer.size() + iData.size() > cMaxWebSocketPayload) {
        fBuffer.clear();
        return;
    }
    fBuffer.append(iData);
    if (!iEndOfMessage)
        return;
    QByteArray text;
    // Empties fBuffer before parsing, so text that does not parse leaves nothing behind for the
    // next message.
    text.swap(fBuffer);
    TRef<IPersistentStorage> value;
    try {
        value = ParseJSONUtf8(text);
    } catch (const Exception&) {
        return;
    }
    try {
        // The TRef holds the parsed value for the length of this call; the hook gets a plain
        // pointer.
        DoJSONMessage(value.Get());
    } catch (const std::exception&) {
        // Swallowed: the next message comes as usual.
    }
}

void TBaseJSONWebSocketRemote::DoJSONMessage(IPersistentStorage*) {}
