/*
 * Lends logged-in SQL back ends to callers and takes them back for reuse. Acquire takes the newest
 * waiting back end, logs it in again and wraps it in a lease, or calls the factory when none is
 * left that serves. The lease forwards calls and, with its last reference, hands the back end to
 * the shared state, which it reaches through a weak pointer so that it can outlive the pool. A
 * mutex in that state guards the queue; back ends are closed after it is released, so that closing
 * one does not hold up other threads.
 */
#include "DB/Backend/SQLDBBackendPool.h"

#include "DB/DBExceptions.h"
#include "DB/Backend/SQLDBBackend.h"

#include <chrono>
#include <utility>

namespace {

// A steady clock, so a change of the system time neither expires back ends nor keeps them longer.
// The value is good for differences only.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct TSQLDBBackendPool::TState
{
    struct TIdle
    {
        TRef<TSQLDBBackend> Backend;
        qint64 Since = 0;
    };

    TState(int iMaxIdle, qint64 iMaxIdleMs)
        : MaxIdle(iMaxIdle)
        , MaxIdleMs(iMaxIdleMs)
    {
    }

    TRef<TSQLDBBackend> Take()
    {
        std::deque<TIdle> expired;
        TRef<TSQLDBBackend> backend;
        {
            std::lock_guard lock(Lock);
            const qint64 now = NowMs();
            // Give appends with the current time, so the front is the oldest and the loop can stop
            // at the first one still fresh. With MaxIdleMs 60000, an entry from 1000 is kept at
            // 61000 and dropped at 61001.
            while (!Idle.empty() && now - Idle.front().Since > MaxIdleMs) {
                expired.push_back(std::move(Idle.front()));
                Idle.pop_front();
            }
            if (!Idle.empty()) {
                // The newest: its session is the warmest.
                backend = std::move(Idle.back().Backend);
                Idle.pop_back();
            }
        }
        // Closed outside the lock.
        return backend;
    }

    void Give(TRef<TSQLDBBackend> iBackend)
    {
        // Declared outside the lock's scope, so a back end over the limit is closed after the
        // mutex is released. With MaxIdle 0 nothing is kept.
        TRef<TSQLDBBackend> surplus;
        {
            std::lock_guard lock(Lock);
            if (int(Idle.size()) >= MaxIdle)
                surplus = std::move(iBackend);
            else
                Idle.push_back({std::move(iBackend), NowMs()});
        }
    }

    const int MaxIdle;
    const qint64 MaxIdleMs;
    mutable std::mutex Lock;
    std::deque<TIdle> Idle;
};

namespace {

// A back end on loan: every call goes to it, and it goes back to the pool
// with the lease's last reference.
class TPooledDBBackend final : public TRefCounted, public virtual ISQLDBBackend
{
public:
    TPooledDBBackend(TRef<TSQLDBBackend> iBackend, std::weak_ptr<TSQLDBBackendPool::TState> iPool)
        : fBackend(std::move(iBackend))
        , fPool(std::move(iPool))
    {
    }

    TDBCapabilities GetCapabilities() const override { return fBackend->GetCapabilities(); }
    TRef<IDBPermissions> GetPermissions() override { return fBackend->GetPermissions(); }
    TRef<IPersistentStorage> ProcessRequest(const TDBRequest& iRequest, IProgressIndicator* iProgressIndicator) override
    {
        return fBackend->ProcessRequest(iRequest, iProgressIndicator);
    }
    TRef<IPersistentStorage> ProcessRequest2(const QString& iMethod, const QString& iURL,
                                             const QString& iStation) override
    {
        return fBackend->ProcessRequest2(iMethod, iURL, iStation);
    }
    bool IsConnectionAlive() override { return fBackend->IsConnectionAlive(); }
    TRef<ISQLConnection> GetConnection() override { return fBackend->GetConnection(); }

protected:
    ~TPooledDBBackend() override
    {
        // The locked pointer keeps the state alive through Give, even if the pool goes in the
        // meantime.
        if (const std::shared_ptr<TSQLDBBackendPool::TState> pool = fPool.lock())
            pool->Give(std::move(fBackend));
    }

private:
    TRef<TSQLDBBackend> fBackend;
    std::weak_ptr<TSQLDBBackendPool::TState> fPool;
};

} // namespace

TSQLDBBackendPool::TSQLDBBackendPool(int iMaxIdle, qint64 iMaxIdleMs)
    : fState(std::make_shared<TState>(iMaxIdle, iMaxIdleMs))
{
}

TSQLDBBackendPool::~TSQLDBBackendPool()
{
    Clear();
}

TRef<IDBBackend> TSQLDBBackendPool::Acquire(const TDBAuthData& iAuthData, const TBackendFactory& iCreate)
{
    while (const TRef<TSQLDBBackend> idle = fState->Take()) {
        try {
            idle->Reauthenticate(iAuthData);
            return MakeRef<TPooledDBBackend>(idle, fState);
        } catch (const EAccessDenied&) {
            // The connection still works, so the back end waits again for another caller; the
            // refusal ends the loop, and iCreate is not tried.
            fState->Give(idle);
            throw;
        } catch (const Exception&) {
            // Its connection no longer serves: the next one, or a new one.
        }
    }
    const TRef<IDBBackend> made = iCreate();
    const TRef<TSQLDBBackend> backend = Query<TSQLDBBackend>(made);
    if (!backend)
        return made;
    return MakeRef<TPooledDBBackend>(backend, fState);
}

int TSQLDBBackendPool::IdleCount() const
{
    std::lock_guard lock(fState->Lock);
    return int(fState->Idle.size());
}

void TSQLDBBackendPool::Clear()
{
    // Swapped out under the lock, destroyed after it. Back ends on loan are not touched and may
    // still come back later.
    std::deque<TState::TIdle> idle;
    {
        std::lock_guard lock(fState->Lock);
        idle.swap(fState->Idle);
    }
}
