/*
 * Runs one HTTP exchange on a background thread and provides the matching client, both with
 * blocking socket calls. The constructor starts Serve and waits for the port; Serve then reads a
 * message, converts it for the handler and writes the handler's response back. Both sides parse
 * with ReadMessage and spend one deadline across their waits. The handler runs on the listener's
 * thread, so a test should read what it recorded only after the listener is destroyed, or
 * synchronize.
 */
#include "DB/Support/TestHTTPListener.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <future>
#include <memory>
#include <stdexcept>

namespace {

const QByteArray cHeaderEnd = QByteArrayLiteral("\r\n\r\n");

struct TRawMessage
{
    // The request line on the server's side, the status line on the client's.
    QByteArray StartLine;
    QList<std::pair<QByteArray, QByteArray>> Headers; // names in lower case
    QByteArray Body;

    // The comparison is exact, so iName must be in lower case like the stored names. The first of
    // several equal headers wins; a missing one gives an empty array.
    QByteArray Header(const QByteArray& iName) const
    {
        for (const auto& [name, value] : Headers)
            if (name == iName)
                return value;
        return {};
    }
};

// Reads the head and a Content-Length body; an empty StartLine when the
// peer fell silent or closed first. iUntilClosed reads the body to the end
// of the connection when there is no Content-Length.
TRawMessage ReadMessage(QTcpSocket& ioSocket, const QDeadlineTimer& iDeadline, bool iUntilClosed)
{
    QByteArray data;
    qsizetype headEnd = -1;
    while ((headEnd = data.indexOf(cHeaderEnd)) < 0) {
        // Waits only when nothing is buffered, because waitForReadyRead reports new data and would
        // sit out the deadline on bytes that are already there.
        if (!ioSocket.bytesAvailable() && !ioSocket.waitForReadyRead(int(iDeadline.remainingTime())))
            return {};
        data += ioSocket.readAll();
    }
    TRawMessage message;
    // Splitting at '\n' leaves the '\r' on each line, which the trimming removes.
    QList<QByteArray> lines = data.left(headEnd).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    message.StartLine = lines.takeFirst();
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            message.Headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // The last read may have gone past the head, so the body starts with what is already here.
    message.Body = data.mid(headEnd + cHeaderEnd.size());
    const QByteArray lengthText = message.Header("content-length");
    const qsizetype length = lengthText.isEmpty() ? -1 : lengthText.toLongLong();
    // With a length, reads until that many bytes are there. Without one, a request keeps just what
    // arrived along with its head, while a reply is read until the peer closes. A timeout or an
    // early close leaves a partial body.
    while (length >= 0 ? message.Body.size() < length : iUntilClosed) {
        if (!ioSocket.bytesAvailable() && !ioSocket.waitForReadyRead(int(iDeadline.remainingTime())))
            break;
        message.Body += ioSocket.readAll();
    }
    if (length >= 0)
        message.Body.truncate(length);
    return message;
}

void AddFormParams(const QByteArray& iEncoded, THTTPRequestInfo& ioRequest)
{
    // Form encoding writes blanks as '+'.
    QByteArray encoded = iEncoded;
    // Must happen before the percent decoding: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". The
    // other way round, the real plus would turn into a blank too.
    encoded.replace('+', ' ');
    const QUrlQuery query(QString::fromLatin1(encoded));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        ioRequest.FormParams.append({name, value});
}

THTTPRequestInfo ToRequestInfo(const TRawMessage& iMessage, const QTcpSocket& iSocket)
{
    THTTPRequestInfo request;
    // value() gives an empty part when the start line is too short, so such a request still
    // reaches the handler.
    const QList<QByteArray> parts = iMessage.StartLine.split(' ');
    request.Command = QString::fromLatin1(parts.value(0));
    const QByteArray target = parts.value(1);
    const qsizetype question = target.indexOf('?');
    // The query is cut off before decoding, so an encoded "%3F" stays in the path. "/a%20b?x=1"
    // gives the document "/a b" and the parameter x=1.
    request.Document = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    if (question >= 0)
        AddFormParams(target.mid(question + 1), request);
    // A prefix test, as a charset may follow the type. Body parameters are appended after those of
    // the query, and equal names are kept side by side.
    if (iMessage.Header("content-type").startsWith("application/x-www-form-urlencoded"))
        AddFormParams(iMessage.Body, request);

    const QByteArray authorization = iMessage.Header("authorization");
    if (authorization.startsWith("Basic ")) {
        const QString credentials = QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6).trimmed()));
        // Splits at the first colon only, since a password may contain colons itself: "user:a:b"
        // gives "user" and "a:b".
        const qsizetype colon = credentials.indexOf(u':');
        request.AuthUsername = colon < 0 ? credentials : credentials.left(colon);
        request.AuthPassword = colon < 0 ? QString() : credentials.mid(colon + 1);
    }
    request.IsSecure = false;
    request.PeerAddress = iSocket.peerAddress().toString();
    return request;
}

QByteArray StatusText(const THTTPResponseInfo& iResponse)
{
    if (!iResponse.StatusText.isEmpty())
        return iResponse.StatusText.toUtf8();
    switch (iResponse.StatusCode) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return "Internal Server Error";
    }
}

QByteArray ToWire(const THTTPResponseInfo& iResponse)
{
    // Converted first because Content-Length counts bytes, not characters: "ä" is one character
    // but two bytes in UTF-8.
    const QByteArray body = iResponse.ContentText.toUtf8();
    const QByteArray contentType =
        iResponse.ContentType.isEmpty() ? QByteArrayLiteral("text/plain; charset=utf-8") : iResponse.ContentType.toUtf8();
    QByteArray wire = "HTTP/1.1 " + QByteArray::number(iResponse.StatusCode) + ' ' + StatusText(iResponse) + "\r\n";
    wire += "Content-Type: " + contentType + "\r\n";
    wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    wire += "Connection: close\r\n\r\n";
    return wire + body;
}

} // namespace

TTestHTTPListener::TTestHTTPListener(TTestHTTPHandler iHandler, int iTimeoutMs)
    : fHandler(std::move(iHandler))
    , fTimeoutMs(iTimeoutMs)
{
    // The server lives on the thread that polls it; the port comes back once
    // it listens (0 when it could not).
    std::promise<quint16> listening;
    // Has to be taken before the promise moves into the thread's lambda, which leaves the local
    // one without a state.
    std::future<quint16> port = listening.get_future();
    fThread = std::thread([this, promise = std::move(listening)]() mutable {
        Serve([&promise](quint16 iPort) { promise.set_value(iPort); });
    });
    // Blocks until Serve reports, which it does on success and on failure alike.
    fPort = port.get();
    if (fPort == 0) {
        // The destructor doesn't run when the constructor throws, and destroying a thread that is
        // still joinable would terminate the program.
        fThread.join();
        throw std::runtime_error("The test HTTP listener could not listen on 127.0.0.1");
    }
}

TTestHTTPListener::~TTestHTTPListener()
{
    // Waits for Serve to end; if no request was ever sent, that takes the rest of the timeout.
    fThread.join();
}

void TTestHTTPListener::Serve(std::function<void(quint16)> iListening)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        iListening(0);
        return;
    }
    iListening(server.serverPort());
    const QDeadlineTimer deadline(fTimeoutMs);
    if (!server.waitForNewConnection(int(deadline.remainingTime())))
        return;
    // Declared after the server so that it is destroyed first; the server owns it as a child
    // object and would otherwise delete it as well.
    const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    // Not read until closed: the client keeps its connection open while it waits for the reply.
    const TRawMessage message = ReadMessage(*socket, deadline, false);
    if (message.StartLine.isEmpty())
        return;
    THTTPResponseInfo response;
    fHandler(ToRequestInfo(message, *socket), response);
    socket->write(ToWire(response));
    // write() only fills a buffer; with no event loop, these waits are what actually sends it.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(int(deadline.remainingTime())))
        ;
    socket->disconnectFromHost();
    // The disconnect may already be complete, and waiting in the unconnected state isn't allowed.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(int(deadline.remainingTime()));
}

TTestHTTPReply SendTestHTTPRequest(quint16 iPort, const QByteArray& iRequest, int iTimeoutMs)
{
    const QDeadlineTimer deadline(iTimeoutMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, iPort);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        throw std::runtime_error("Could not connect to the test HTTP listener");
    socket.write(iRequest);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime())))
        ;
    const TRawMessage message = ReadMessage(socket, deadline, true);
    TTestHTTPReply reply;
    // "HTTP/1.1 404 Not Found" gives 404; when no reply came, the empty start line gives 0.
    reply.StatusCode = message.StartLine.split(' ').value(1).toInt();
    reply.ContentType = message.Header("content-type");
    reply.Body = message.Body;
    return reply;
}
