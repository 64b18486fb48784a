#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"

#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PendingItemWorkIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Results kept at most; past it the oldest half goes.
constexpr int cMaxKeptResults = 200000;
// How long a worker waits for a busy item's lock at a time, and how often
// it tries before it gives the result up (the item is held elsewhere for
// that long, e.g. a list's long edit).
constexpr quint32 cItemLockWaitMs = 20;
constexpr int cItemLockTries = 500;

int DefaultWorkerCount()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 4);
}

// The pool's side of an item's pending work: the item's address while the
// item lives, cleared by Cancel, which waits for an access in progress.
class TAutoCueTicket final : public TRefCounted, public virtual IPendingItemWork
{
public:
    explicit TAutoCueTicket(IFilePlaylistItem* iItem) : fItem(iItem) {}

    void Cancel() override
    {
        const std::lock_guard lock(fMutex);
        fItem = nullptr;
    }

    enum TVisit
    {
        vDone,
        vGone,
        vBusy
    };

    // Runs iWork inside an update of the item, unless it went or its lock
    // was not had in time.
    template <class F>
    TVisit Visit(F&& iWork)
    {
        const std::lock_guard lock(fMutex);
        if (!fItem)
            return vGone;
        // Timed: the thread destroying the item may hold its lock while it
        // waits here for the ticket.
        if (!fItem->BeginUpdateWithTimeout(cItemLockWaitMs))
            return vBusy;
        const TUpdateScope update(*fItem, cAdoptUpdate);
        iWork(*fItem);
        return vDone;
    }

    bool Gone()
    {
        const std::lock_guard lock(fMutex);
        return fItem == nullptr;
    }

private:
    ~TAutoCueTicket() override = default;

    std::mutex fMutex;
    IFilePlaylistItem* fItem;
};

struct TWaiter
{
    TRef<TAutoCueTicket> Ticket;
    const void* Item = nullptr;
    TCuePositionTypes Types;
    std::array<double, 3> Before{};
    bool SaveKMD = false;
};

struct TJob
{
    QString Key;
    TAutoCueSearch Search;
    std::vector<TWaiter> Waiters;
};

} // namespace

struct TAutoCueAnalysisPool::TState
{
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    mutable std::condition_variable Idle;
    std::deque<std::shared_ptr<TJob>> Queue;
    // Queued or running, by key; the running ones take late waiters too.
    QHash<QString, std::shared_ptr<TJob>> ByKey;
    QHash<const void*, std::shared_ptr<TJob>> ByItem;
    QHash<QString, TAutoCueResult> Kept;
    std::vector<std::thread> Workers;
    int Running = 0;
    int WorkerCount = DefaultWorkerCount();
    bool Stopping = false;
    bool Held = false;
    TAutoCueAnalysisCounts Counts;

    void StartWorkers(TAutoCueAnalysisPool& iPool)
    {
        while (int(Workers.size()) < WorkerCount)
            Workers.emplace_back([&iPool] { iPool.fState->Work(); });
    }

    void Work();
    void Finish(TJob& ioJob, const std::optional<TAutoCueResult>& iResult);
    std::optional<TAutoCueResult> Decode(TJob& ioJob);
    bool StopAsked() const
    {
        const std::lock_guard lock(Mutex);
        return Stopping;
    }
};

namespace {

// Below the on-air threads: analysis takes what the machine has to spare.
void LowerThisThread()
{
    setpriority(PRIO_PROCESS, pid_t(gettid()), 10);
    pthread_setname_np(pthread_self(), "AutoCue Worker");
}

} // namespace

void TAutoCueAnalysisPool::TState::Work()
{
    LowerThisThread();
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [&] { return Stopping || (!Held && !Queue.empty()); });
        if (Stopping)
            return;
        const std::shared_ptr<TJob> job = Queue.front();
        Queue.pop_front();
        ++Running;
        lock.unlock();
        std::optional<TAutoCueResult> result;
        try {
            result = Decode(*job);
        } catch (const std::exception&) {
            // A file that does not decode gets no markers.
        }
        lock.lock();
        ++Counts.Decoded;
        if (result) {
            if (Kept.size() >= cMaxKeptResults)
                Kept.clear();
            Kept.insert(job->Key, *result);
        }
        // Waiters that came while it ran are in the job too; from now on
        // new ones find the kept result.
        ByKey.remove(job->Key);
        std::vector<TWaiter> waiters = std::move(job->Waiters);
        job->Waiters.clear();
        for (const TWaiter& waiter : waiters)
            ByItem.remove(waiter.Item);
        lock.unlock();
        TJob done{job->Key, job->Search, std::move(waiters)};
        Finish(done, result);
        lock.lock();
        --Running;
        Idle.notify_all();
    }
}

std::optional<TAutoCueResult> TAutoCueAnalysisPool::TState::Decode(TJob& ioJob)
{
    // The file data comes from an item still there (its names and access
    // rules); the decode runs without any lock.
    // Late waiters join the job under the lock while it runs, so the
    // tickets are read from a copy taken under it.
    std::vector<TRef<TAutoCueTicket>> tickets;
    {
        const std::lock_guard lock(Mutex);
        tickets.reserve(ioJob.Waiters.size());
        for (const TWaiter& waiter : ioJob.Waiters)
            tickets.push_back(waiter.Ticket);
    }
    TRef<IFileData> data;
    for (const TRef<TAutoCueTicket>& ticket : tickets) {
        for (int attempt = 0; attempt < cItemLockTries && !data; ++attempt) {
            const TAutoCueTicket::TVisit visit =
                ticket->Visit([&](IFilePlaylistItem& iItem) { data = iItem.CreateFileData(apAnalyze); });
            if (visit != TAutoCueTicket::vBusy || StopAsked())
                break;
        }
        if (data)
            break;
    }
    if (!data)
        return std::nullopt;
    return TBassAutoCueEngine::Detect(data.Get(), ioJob.Search);
}

void TAutoCueAnalysisPool::TState::Finish(TJob& ioJob, const std::optional<TAutoCueResult>& iResult)
{
    quint64 applied = 0;
    quint64 dropped = 0;
    for (TWaiter& waiter : ioJob.Waiters) {
        if (!iResult) {
            // No markers to give (the file did not decode, or the pool stops).
            waiter.Ticket->Cancel();
            ++dropped;
            continue;
        }
        TAutoCueTicket::TVisit visit = TAutoCueTicket::vBusy;
        for (int attempt = 0; attempt < cItemLockTries && visit == TAutoCueTicket::vBusy; ++attempt) {
            visit = waiter.Ticket->Visit([&](IFilePlaylistItem& iItem) {
                Apply(iItem, waiter.Types, ioJob.Search, *iResult, &waiter.Before);
                if (waiter.SaveKMD) {
                    try {
                        iItem.SaveKMD();
                    } catch (const std::exception&) {
                        // The markers are set; the sidecar stays as it was.
                    }
                }
            });
            if (visit == TAutoCueTicket::vBusy) {
                const std::lock_guard lock(Mutex);
                if (Stopping)
                    break;
            }
        }
        if (visit == TAutoCueTicket::vDone)
            ++applied;
        else
            ++dropped;
        waiter.Ticket->Cancel();
    }
    const std::lock_guard lock(Mutex);
    Counts.Applied += applied;
    Counts.Dropped += dropped;
    Counts.Waiting -= int(ioJob.Waiters.size());
}

TAutoCueAnalysisPool& TAutoCueAnalysisPool::Instance()
{
    // Never destroyed: workers may still be ending when static objects go.
    static auto* pool = new TAutoCueAnalysisPool();
    return *pool;
}

TAutoCueAnalysisPool::TAutoCueAnalysisPool() : fState(new TState) {}

TAutoCueAnalysisPool::~TAutoCueAnalysisPool()
{
    Stop();
    delete fState;
}

QString TAutoCueAnalysisPool::FileKey(const QString& iFilename, const TAutoCueSearch& iSearch)
{
    const QFileInfo info(iFilename);
    if (!info.isFile())
        return {};
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9\n")
               .arg(int(iSearch.CueIn) + 2 * int(iSearch.FadeOut) + 4 * int(iSearch.CueOut))
               .arg(double(iSearch.CueInLevel), 0, 'g', 9)
               .arg(double(iSearch.FadeOutLevel), 0, 'g', 9)
               .arg(double(iSearch.CueOutLevel), 0, 'g', 9)
               .arg(iSearch.MaxFadeLength, 0, 'g', 17)
               .arg(iSearch.BufferSamples)
               .arg(int(iSearch.Prescan))
               .arg(info.size())
               .arg(info.lastModified().toMSecsSinceEpoch())
           + info.absoluteFilePath();
}

std::optional<TAutoCueResult> TAutoCueAnalysisPool::Cached(const QString& iKey) const
{
    const std::lock_guard lock(fState->Mutex);
    const auto found = fState->Kept.constFind(iKey);
    if (found == fState->Kept.cend())
        return std::nullopt;
    return *found;
}

bool TAutoCueAnalysisPool::Queue(const QString& iKey, const TAutoCueSearch& iSearch, IFilePlaylistItem* iItem,
                                 TCuePositionTypes iTypes, bool iSaveKMD)
{
    const TRef<IPendingItemWorkHolder> holder = Query<IPendingItemWorkHolder>(iItem);
    if (!holder || iKey.isEmpty())
        return false;
    TWaiter waiter;
    waiter.Ticket = MakeRef<TAutoCueTicket>(iItem);
    waiter.Item = iItem;
    waiter.Types = iTypes;
    waiter.SaveKMD = iSaveKMD;
    for (size_t marker = 0; marker < cAutoCueMarkers.size(); ++marker)
        waiter.Before[marker] = iItem->GetCuePosition(cAutoCueMarkers[marker]);
    holder->HoldPendingWork(waiter.Ticket.Get());

    const std::lock_guard lock(fState->Mutex);
    std::shared_ptr<TJob> job = fState->ByKey.value(iKey);
    if (!job) {
        job = std::make_shared<TJob>();
        job->Key = iKey;
        job->Search = iSearch;
        fState->ByKey.insert(iKey, job);
        fState->Queue.push_back(job);
    }
    // An earlier wait of the same item is cancelled by its ticket's replacement.
    fState->ByItem.insert(waiter.Item, job);
    job->Waiters.push_back(std::move(waiter));
    ++fState->Counts.Waiting;
    fState->StartWorkers(*this);
    fState->Wake.notify_one();
    return true;
}

void TAutoCueAnalysisPool::Hurry(const QList<IPlaylistItem*>& iItems)
{
    const std::lock_guard lock(fState->Mutex);
    if (fState->Queue.empty())
        return;
    // From the last to the first, each to the front: the first given ends first.
    for (auto item = iItems.crbegin(); item != iItems.crend(); ++item) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(*item);
        const std::shared_ptr<TJob> job = file ? fState->ByItem.value(file.Get()) : std::shared_ptr<TJob>();
        if (!job)
            continue;
        const auto queued = std::find(fState->Queue.begin(), fState->Queue.end(), job);
        if (queued == fState->Queue.end() || queued == fState->Queue.begin())
            continue;
        fState->Queue.erase(queued);
        fState->Queue.push_front(job);
    }
}

bool TAutoCueAnalysisPool::Pending() const
{
    const std::lock_guard lock(fState->Mutex);
    return fState->Counts.Waiting > 0;
}

void TAutoCueAnalysisPool::Stop()
{
    std::vector<std::thread> workers;
    std::deque<std::shared_ptr<TJob>> dropped;
    {
        const std::lock_guard lock(fState->Mutex);
        fState->Stopping = true;
        fState->Wake.notify_all();
        workers.swap(fState->Workers);
        dropped.swap(fState->Queue);
    }
    for (std::thread& worker : workers)
        worker.join();
    int waiters = 0;
    for (const std::shared_ptr<TJob>& job : dropped)
        for (TWaiter& waiter : job->Waiters) {
            waiter.Ticket->Cancel();
            ++waiters;
        }
    const std::lock_guard lock(fState->Mutex);
    fState->ByKey.clear();
    fState->ByItem.clear();
    fState->Counts.Dropped += quint64(waiters);
    fState->Counts.Waiting -= waiters;
    fState->Stopping = false;
    fState->Idle.notify_all();
}

bool TAutoCueAnalysisPool::WaitUntilIdle(int iMs) const
{
    std::unique_lock lock(fState->Mutex);
    return fState->Idle.wait_for(lock, std::chrono::milliseconds(iMs),
                                 [&] { return fState->Queue.empty() && fState->Running == 0; });
}

TAutoCueAnalysisCounts TAutoCueAnalysisPool::Counts() const
{
    const std::lock_guard lock(fState->Mutex);
    return fState->Counts;
}

void TAutoCueAnalysisPool::ForgetResults()
{
    const std::lock_guard lock(fState->Mutex);
    fState->Kept.clear();
}

void TAutoCueAnalysisPool::SetHeld(bool iHeld)
{
    const std::lock_guard lock(fState->Mutex);
    fState->Held = iHeld;
    fState->Wake.notify_all();
}

void TAutoCueAnalysisPool::SetWorkerCount(int iCount)
{
    const std::lock_guard lock(fState->Mutex);
    fState->WorkerCount = std::clamp(iCount, 1, 64);
}

int TAutoCueAnalysisPool::WorkerCount() const
{
    const std::lock_guard lock(fState->Mutex);
    return fState->WorkerCount;
}

void TAutoCueAnalysisPool::Apply(IFilePlaylistItem& iItem, TCuePositionTypes iTypes, const TAutoCueSearch& iSearch,
                                 const TAutoCueResult& iResult, const std::array<double, 3>* iBefore)
{
    const std::array<bool, 3> searched{iSearch.CueIn, iSearch.FadeOut, iSearch.CueOut};
    const std::array<double, 3> values{iResult.CueIn, iResult.FadeOut, iResult.CueOut};
    for (size_t marker = 0; marker < cAutoCueMarkers.size(); ++marker) {
        const TCuePositionType type = cAutoCueMarkers[marker];
        if (!iTypes.Contains(type))
            continue;
        if (iBefore && iItem.GetCuePosition(type) != (*iBefore)[marker])
            continue;
        iItem.SetCuePosition(type, searched[marker] ? values[marker] : 0.0);
    }
}

void StopAutoCueAnalysis()
{
    TAutoCueAnalysisPool::Instance().Stop();
}
