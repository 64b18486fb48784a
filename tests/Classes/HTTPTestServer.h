#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the HTTP client tests, on a
// thread of its own: it reads each request (head and Content-Length body),
// records it, and lets the test's handler write the raw answer, so the
// tests control chunking, lengths, closing and stalls. A handler that
// stalls waits on Released(), which the destructor sets.

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TTestHTTPRequest
{
    QByteArray Method;
    QByteArray Target;
    QList<std::pair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    std::chrono::steady_clock::time_point ArrivedAt;

    // The first header of that name (letter case ignored); empty when none.
    QByteArray Header(const QByteArray& iName) const
    {
        for (const auto& [name, value] : Headers) {
            if (name.compare(iName, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool HasHeader(const QByteArray& iName) const
    {
        for (const auto& header : Headers) {
            if (header.first.compare(iName, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

class TTestHTTPServer
{
public:
    // Writes the answer on the connection; the connection closes after it.
    using THandler = std::function<void(const TTestHTTPRequest&, TTestHTTPServer& iServer, int iSocket)>;

    explicit TTestHTTPServer(THandler iHandler) : fHandler(std::move(iHandler))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fListener, 16);
        socklen_t length = sizeof address;
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }

    ~TTestHTTPServer()
    {
        Release();
        fStop = true;
        fThread.join();
        close(fListener);
    }

    int Port() const { return fPort; }
    QString URL(const QString& iPath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(iPath);
    }

    QList<TTestHTTPRequest> Requests() const
    {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    bool WaitForRequests(qsizetype iCount, std::chrono::milliseconds iTimeout = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, iTimeout, [&] { return fRequests.size() >= iCount; });
    }

    // Ends every stalled handler.
    void Release()
    {
        {
            std::lock_guard lock(fLock);
            fReleased = true;
        }
        fChanged.notify_all();
    }
    void WaitForRelease()
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [&] { return fReleased; });
    }

    static void Send(int iSocket, const QByteArray& iBytes)
    {
        qsizetype sent = 0;
        while (sent < iBytes.size()) {
            const ssize_t count = ::send(iSocket, iBytes.constData() + sent, size_t(iBytes.size() - sent), MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += count;
        }
    }
    // A whole answer with Content-Length.
    static QByteArray Answer(const QByteArray& iStatus, const QByteArray& iBody,
                             const QByteArray& iExtraHeaders = QByteArray())
    {
        return "HTTP/1.1 " + iStatus + "\r\nContent-Length: " + QByteArray::number(iBody.size())
            + "\r\nConnection: close\r\n" + iExtraHeaders + "\r\n" + iBody;
    }

private:
    void Serve()
    {
        while (!fStop) {
            pollfd listener{fListener, POLLIN, 0};
            if (poll(&listener, 1, 50) <= 0)
                continue;
            const int connection = accept(fListener, nullptr, nullptr);
            if (connection < 0)
                continue;
            // One thread per connection, so a stalled answer blocks nobody.
            fConnections.emplace_back([this, connection] { HandleConnection(connection); });
        }
        for (std::thread& connection : fConnections)
            connection.join();
    }

    void HandleConnection(int iSocket)
    {
        QByteArray data;
        char buffer[65536];
        qsizetype headEnd = -1;
        while (headEnd < 0 && ReadSome(iSocket, buffer, sizeof buffer, data))
            headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            close(iSocket);
            return;
        }
        TTestHTTPRequest request;
        request.ArrivedAt = std::chrono::steady_clock::now();
        const QList<QByteArray> lines = data.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.Method = requestLine.value(0);
        request.Target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.Headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.Header("Content-Length").toLongLong();
        request.Body = data.mid(headEnd + 4);
        while (request.Body.size() < length && ReadSome(iSocket, buffer, sizeof buffer, request.Body)) {
        }
        {
            std::lock_guard lock(fLock);
            fRequests.append(request);
        }
        fChanged.notify_all();
        fHandler(request, *this, iSocket);
        shutdown(iSocket, SHUT_WR);
        close(iSocket);
    }

    bool ReadSome(int iSocket, char* iBuffer, size_t iSize, QByteArray& ioData)
    {
        for (int waited = 0; waited < 200 && !fStop; ++waited) {
            pollfd input{iSocket, POLLIN, 0};
            if (poll(&input, 1, 50) <= 0)
                continue;
            const ssize_t count = recv(iSocket, iBuffer, iSize, 0);
            if (count <= 0)
                return false;
            ioData.append(iBuffer, count);
            return true;
        }
        return false;
    }

    THandler fHandler;
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    QList<TTestHTTPRequest> fRequests;
    bool fReleased = false;
    std::vector<std::thread> fConnections;
    std::thread fThread;
};
