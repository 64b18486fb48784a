/*
 * Times how long a sent command needs until it shows up on the message bus. A watch holds a queue
 * on the bus and stamps each matching message under a mutex, and the measuring loop clears the
 * watch, sends, and sleeps on a condition variable until the stamp is there. The done flag and the
 * stamp are all that the delivering and the waiting side share. The socket helpers give a caller a
 * loopback connection to send over, and the collected milliseconds are sorted at the end for the
 * counters.
 */
#pragma once

// What the benchmarks of the console remotes share: a watch for the moment
// an awaited command arrives on the bus, a console's end of a loopback TCP
// connection, and the p50/p99/max counters of the iterations' times.

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ConsoleBench {

using TClock = std::chrono::steady_clock;

// The moment the awaited command arrived (any command for an empty text).
class TCommandWatch
{
public:
    explicit TCommandWatch(IMessageDispatcher& iBus, QString iCommand)
        : fBus(iBus), fCommand(std::move(iCommand))
    {
        fHandle = iBus.CreateQueue(
            [this](const TMessageRec& iMessage) {
                // Both kinds of message count as a command; anything else on the bus is passed
                // over before the lock is taken.
                if (iMessage.MessageType != MSG_REMOTE_COMMAND && iMessage.MessageType != MSG_EXECUTE)
                    return;
                if (!fCommand.isEmpty() && iMessage.Data.value(0).toString() != fCommand)
                    return;
                const std::lock_guard lock(fLock);
                // If several matching messages come before the wait ends, the stamp of the latest
                // one stands.
                fArrived = TClock::now();
                fDone = true;
                fChanged.notify_all();
            },
            false);
    }
    // The queue's callback holds a pointer to this object, so the queue is deleted before the
    // members go. The bus must outlive the watch.
    ~TCommandWatch() { fBus.DeleteQueue(fHandle); }

    TMessageHandle Handle() const { return fHandle; }
    void Reset()
    {
        // Only the flag is cleared: the old stamp stays, but Wait reads it only once the flag is
        // set again.
        const std::lock_guard lock(fLock);
        fDone = false;
    }
    // The arrival, or nothing after 2 s.
    bool Wait(TClock::time_point& oArrived)
    {
        std::unique_lock lock(fLock);
        // The flag is tested before sleeping, so a command that arrived before this call is still
        // found, and a spurious wake-up does not end the wait.
        if (!fChanged.wait_for(lock, std::chrono::seconds(2), [&] { return fDone; }))
            return false;
        oArrived = fArrived;
        return true;
    }

private:
    IMessageDispatcher& fBus;
    QString fCommand;
    TMessageHandle fHandle = 0;
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fDone = false;
    TClock::time_point fArrived;
};

// The port is left at 0, so the system picks a free one; getsockname reads it back, and oPort gets
// it in host byte order. The caller owns the returned socket.
inline int Listen(int& oPort)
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

inline int Connect(int iPort)
{
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(iPort));
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Without TCP_NODELAY a small command could be held back until earlier data is acknowledged,
    // and that delay would end up in the measured times.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return client;
}

inline void WriteAll(int iSocket, const QByteArray& iBytes)
{
    const char* data = iBytes.constData();
    qsizetype left = iBytes.size();
    while (left > 0) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error result instead of a SIGPIPE that ends the process.
        const ssize_t written = ::send(iSocket, data, size_t(left), MSG_NOSIGNAL);
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

inline void Report(benchmark::State& state, std::vector<double>& ioTimes)
{
    if (ioTimes.empty())
        return;
    std::sort(ioTimes.begin(), ioTimes.end());
    // The share times the count, rounded down and held to the last index. With 50 times, p50 is
    // index 25 and p99 is index 49 (from 49.5).
    const auto at = [&](double iShare) { return ioTimes[std::min(ioTimes.size() - 1, size_t(iShare * ioTimes.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ioTimes.back();
}

// One iteration per start: iSend sends it, the wait until iWatch saw the
// command is the iteration's time; then the counters of Report.
template <class F>
void MeasureCommands(benchmark::State& state, TCommandWatch& iWatch, F iSend)
{
    std::vector<double> times;
    for (auto _ : state) {
        // Cleared before the send: cleared after it, a fast arrival would be wiped out and the
        // wait would run into its 2 s limit.
        iWatch.Reset();
        const TClock::time_point sent = TClock::now();
        iSend();
        TClock::time_point arrived;
        if (!iWatch.Wait(arrived)) {
            state.SkipWithError("no command within 2 s");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(arrived - sent).count();
        times.push_back(ms);
        // Given in seconds, so 12 ms is set as 0.012. The library uses it only for a benchmark
        // registered with UseManualTime.
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, times);
}

} // namespace ConsoleBench
