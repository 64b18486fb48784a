#pragma once

// What the console benchmarks share: a listening socket on loopback that a
// remote connects to, writing whole packets to it, and the latency counters
// of the iterations.

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

// A socket listening on 127.0.0.1 at a free port (oPort).
inline int ListenOnLoopback(int& oPort)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(server, 1);
    socklen_t length = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    oPort = ntohs(address.sin_port);
    return server;
}

inline void WriteAll(int iSocket, const QByteArray& iBytes)
{
    const char* data = iBytes.constData();
    qsizetype left = iBytes.size();
    while (left > 0) {
        const ssize_t written = ::send(iSocket, data, size_t(left), MSG_NOSIGNAL);
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

// p50_ms, p99_ms and max_ms of the times (sorted on the way).
inline void ReportLatencies(benchmark::State& state, std::vector<double>& ioTimes)
{
    if (ioTimes.empty())
        return;
    std::sort(ioTimes.begin(), ioTimes.end());
    const auto at = [&](double iShare) { return ioTimes[std::min(ioTimes.size() - 1, size_t(iShare * ioTimes.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ioTimes.back();
}
