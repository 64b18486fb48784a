#pragma once

// TConnectionTable: the connections a server holds, within a total and a
// share per client address, with the idle ones (waiting for a request) in
// the order they went idle. When a new connection would pass a limit, the
// oldest idle connection makes room (of the same address when that
// address's share is full): its socket is shut down, so the server's read
// on it fails and the connection ends, and it counts no more. A connection
// busy with a request is never closed for room; when none is idle the new
// one is refused. So silent sockets cannot shut other clients out, while a
// server with room keeps every idle connection for its whole time-out.
// Thread-safe; the entries belong to their connections.

#include "Remotes/Core/ConnectionLimiter.h"

#include <QString>

#include <mutex>
#include <unordered_map>

class TConnectionTable
{
public:
    struct TAddress;

    // A connection's place, owned by the connection and linked into the
    // table while admitted. Fields are the table's, under its lock.
    class TEntry
    {
    public:
        // iHandle: the socket shut down to close the connection for room.
        TEntry(QString iAddress, int iHandle) : fAddress(std::move(iAddress)), fHandle(iHandle) {}
        TEntry(const TEntry&) = delete;
        TEntry& operator=(const TEntry&) = delete;
        const QString& Address() const { return fAddress; }

    private:
        friend class TConnectionTable;
        const QString fAddress;
        const int fHandle;
        TAddress* fBucket = nullptr; // null: not counted (refused, closed for room or released)
        bool fIdle = false;
        bool fClosed = false;
        TEntry* fPrev = nullptr;
        TEntry* fNext = nullptr;
        TEntry* fAddressPrev = nullptr;
        TEntry* fAddressNext = nullptr;
    };

    struct TIdleList
    {
        TEntry* Head = nullptr; // the oldest
        TEntry* Tail = nullptr;
    };
    struct TAddress
    {
        int Count = 0;
        TIdleList Idle;
    };

    using TAdmission = TConnectionLimiter::TAdmission;

    TConnectionTable(int iMaxConnections, int iMaxPerAddress);

    // Counts the entry as busy, closing the oldest idle connection for room
    // when a limit is reached; refused when there is no idle one to close.
    TAdmission Admit(TEntry& ioEntry);
    // Between requests (true) and while one is read and answered (false).
    // False when the connection was closed for room meanwhile: it ends.
    bool SetIdle(TEntry& ioEntry, bool iIdle);
    // Gives the place back (also for a refused or closed entry).
    void Release(TEntry& ioEntry);
    // Closes the oldest idle connection (out of descriptors); false when none is idle.
    bool CloseOldestIdle();

    int Count() const;
    int IdleCount() const;
    // Connections closed for room so far.
    qint64 ClosedForRoom() const;
    int MaxConnections() const { return fMaxConnections; }
    int MaxPerAddress() const { return fMaxPerAddress; }
    QString RefusalText(const TAdmission& iAdmission, const QString& iAddress) const;

private:
    // The list of all idle entries or that of one address.
    static void Append(TIdleList& ioList, TEntry& ioEntry, bool iOfAddress);
    static void Remove(TIdleList& ioList, TEntry& ioEntry, bool iOfAddress);
    void Close(TEntry& ioEntry);
    void Uncount(TEntry& ioEntry);

    const int fMaxConnections;
    const int fMaxPerAddress;
    mutable std::mutex fLock;
    int fCount = 0;
    int fIdleCount = 0;
    qint64 fClosedForRoom = 0;
    bool fRefusing = false;
    TIdleList fIdle;
    std::unordered_map<QString, TAddress> fAddresses;
};
