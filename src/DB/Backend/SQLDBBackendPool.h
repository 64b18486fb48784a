#pragma once

// SQL back ends kept for reuse by the requests of the database server: a
// request then needs neither a new SQL connection (with its thread and its
// session) nor the schema check. A back end taken from the pool logs in
// again as its new caller, credentials or token checked against the
// database as for a new one, before it answers anything; a log-in that is
// refused gives the back end back untouched, one that fails otherwise (a
// connection that broke) drops it and makes a new one. A back end goes
// back when its last user lets go of it, between two requests (each
// request commits or rolls back its own transaction).
//
// At most iMaxIdle back ends wait; one that waited longer than iMaxIdleMs
// is closed when the pool next looks at it. Safe on any thread; the pool
// may go before the back ends it lent, which are then closed when let go.

#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBTypes.h"

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TSQLDBBackend;

class TSQLDBBackendPool
{
public:
    // A new back end logged in with the caller's credentials; it is lent
    // out when it is an SQL back end, else handed over as it is.
    using TBackendFactory = std::function<TRef<IDBBackend>()>;

    explicit TSQLDBBackendPool(int iMaxIdle = 32, qint64 iMaxIdleMs = 60000);
    ~TSQLDBBackendPool();
    TSQLDBBackendPool(const TSQLDBBackendPool&) = delete;
    TSQLDBBackendPool& operator=(const TSQLDBBackendPool&) = delete;

    TRef<IDBBackend> Acquire(const TDBAuthData& iAuthData, const TBackendFactory& iCreate);
    int IdleCount() const;
    // Closes every waiting back end.
    void Clear();

    struct TState;

private:
    std::shared_ptr<TState> fState;
};
