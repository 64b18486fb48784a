#pragma once

// A server on 127.0.0.1 for the network reader's tests: each connection is
// handed, with the request head it sent, to the test's answer function on
// the server's thread, one connection after the other; the connection
// closes when the function returns. The server stops with the object, and
// an answer that holds its connection open ends then too.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TLoopbackConnection {
public:
    TLoopbackConnection(int iSocket, const std::atomic<bool>& iStopping) : fSocket(iSocket), fStopping(iStopping) {}

    // False once the client went.
    bool Send(std::string_view iData) const
    {
        for (size_t sent = 0; sent < iData.size();) {
            const ssize_t written = send(fSocket, iData.data() + sent, iData.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += size_t(written);
        }
        return true;
    }
    // Keeps the connection open for iMs, until the client closes it or the
    // server stops; what the client sends meanwhile is read and dropped.
    void Hold(int iMs) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (!fStopping.load() && std::chrono::steady_clock::now() < end) {
            pollfd waiting{fSocket, POLLIN, 0};
            if (poll(&waiting, 1, 20) > 0) {
                char buffer[4096];
                if (recv(fSocket, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
    }
private:
    int fSocket;
    const std::atomic<bool>& fStopping;
};

class TLoopbackHttpServer {
public:
    using TAnswer = std::function<void(const TLoopbackConnection& iConnection, const std::string& iRequest, int iNumber)>;

    explicit TLoopbackHttpServer(TAnswer iAnswer) : fAnswer(std::move(iAnswer))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fListener, 16);
        socklen_t length = sizeof address;
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TLoopbackHttpServer()
    {
        fStopping.store(true);
        fThread.join();
        close(fListener);
    }
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    uint16_t Port() const { return fPort; }
    std::string Url(const std::string& iPath = "/stream") const
    {
        return "http://127.0.0.1:" + std::to_string(fPort) + iPath;
    }
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    // Connections whose answer has returned.
    int Finished() const { return fFinished.load(); }

    // Reads a request head (up to the blank line) within iTimeoutMs.
    static std::string ReadHead(int iSocket, int iTimeoutMs, const std::atomic<bool>& iStopping)
    {
        std::string head;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !iStopping.load()
               && std::chrono::steady_clock::now() < end) {
            pollfd waiting{iSocket, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t read = recv(iSocket, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            head.append(buffer, size_t(read));
        }
        return head;
    }

private:
    void Serve()
    {
        int number = 0;
        while (!fStopping.load()) {
            pollfd waiting{fListener, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = accept(fListener, nullptr, nullptr);
            if (client < 0)
                continue;
            const std::string request = ReadHead(client, 5000, fStopping);
            {
                std::lock_guard lock(fLock);
                fRequests.push_back(request);
            }
            fAnswer(TLoopbackConnection(client, fStopping), request, ++number);
            close(client);
            ++fFinished;
        }
    }

    TAnswer fAnswer;
    int fListener = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fStopping{false};
    std::atomic<int> fFinished{0};
    mutable std::mutex fLock;
    std::vector<std::string> fRequests;
    std::thread fThread;
};
