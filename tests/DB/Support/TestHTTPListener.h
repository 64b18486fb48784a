#pragma once

// A test-only HTTP/1.1 server on 127.0.0.1 that answers one request on its
// own thread with blocking socket calls, so tests need no Qt event loop.

#include "Actions/HTTPServerTypes.h"

#include <QByteArray>

#include <functional>
#include <thread>

using TTestHTTPHandler = std::function<void(const THTTPRequestInfo& iRequest, THTTPResponseInfo& oResponse)>;

class TTestHTTPListener
{
public:
    // Listens on a free port before returning; gives up on the request after
    // iTimeoutMs.
    explicit TTestHTTPListener(TTestHTTPHandler iHandler, int iTimeoutMs = 10000);
    ~TTestHTTPListener();
    TTestHTTPListener(const TTestHTTPListener&) = delete;
    TTestHTTPListener& operator=(const TTestHTTPListener&) = delete;

    quint16 Port() const { return fPort; }

private:
    void Serve(std::function<void(quint16)> iListening);

    const TTestHTTPHandler fHandler;
    const int fTimeoutMs;
    quint16 fPort = 0;
    std::thread fThread;
};

// What a client read back: status code, Content-Type and body.
struct TTestHTTPReply
{
    int StatusCode = 0;
    QByteArray ContentType;
    QByteArray Body;
};

// Sends iRequest (a whole HTTP request) to 127.0.0.1:iPort and reads the
// reply until the server closes the connection.
TTestHTTPReply SendTestHTTPRequest(quint16 iPort, const QByteArray& iRequest, int iTimeoutMs = 10000);
