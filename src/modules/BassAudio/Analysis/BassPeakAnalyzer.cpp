/*
 * Turns audio files into peak values for a requested zoom, without decoding in the caller's
 * thread. Peaks form a pyramid: level 0 is one chunk for the whole file, and each further level
 * doubles the chunk count. GetData picks a level, answers at once from the chunks present or from
 * estimates, and leaves missing chunks to a shared worker pool. A worker takes each chunk from the
 * peak data service or decodes it; MSG_DATA_READY then tells observers to ask again. fMutex guards
 * the chunks and the request list shared by both sides. Two simpler analyzers return a constant
 * level and mix a playlist's entries.
 */
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

KV_DEFINE_CLASS(TBassPeakAnalyzer, [](TClassInfoBuilder<TBassPeakAnalyzer>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassPeakAnalyzer")));
    b.Implements<IPeakAnalyzer>();
})
KV_DEFINE_CLASS(TDummyPeakAnalyzer, [](TClassInfoBuilder<TDummyPeakAnalyzer>&) {})
KV_DEFINE_CLASS(TMultiPeakAnalyzer, [](TClassInfoBuilder<TMultiPeakAnalyzer>& b) {
    // Passes its entries' MSG_DATA_READY on.
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Equals 10240 float samples. Cancellation is checked between reads, so this size also sets how
// quickly a running decode gives up.
constexpr quint32 cReadBlockBytes = 40960;
// Finer levels consulted for a missing value: enough for a zoom step or
// three, without walking whole deep pyramids for every value.
constexpr int cMaxFillDepth = 3;
// Levels beyond this would need more values than any file has samples.
constexpr int cMaxLevel = 24;
constexpr int cWorkerCount = 2;

qint64 LevelChunkCount(int iLevel)
{
    return qint64(1) << iLevel;
}

// The workers that compute peaks for every analyzer: a few threads,
// whatever the number of analyzers.
class TPeakAnalysisPool
{
public:
    static TPeakAnalysisPool& Instance()
    {
        static TPeakAnalysisPool pool;
        return pool;
    }
    // Destroying a std::thread that is still joinable terminates the process, so the workers are
    // joined before fWorkers goes.
    ~TPeakAnalysisPool() { Stop(); }

    // Queues an analyzer at most once. One that is being served is only marked in fAgain and
    // queued again afterwards, so two workers never serve the same analyzer and its stream needs
    // no lock of its own.
    void Request(TBassPeakAnalyzer* iAnalyzer)
    {
        std::lock_guard lock(fMutex);
        if (fRunning.count(iAnalyzer) != 0) {
            fAgain.insert(iAnalyzer);
            return;
        }
        for (TBassPeakAnalyzer* queued : fQueue) {
            if (queued == iAnalyzer)
                return;
        }
        fQueue.push_back(iAnalyzer);
        // Threads start with the first request, and again with the first request after Stop. New
        // workers block on fMutex until this method releases it.
        if (fWorkers.empty()) {
            for (int i = 0; i < cWorkerCount; ++i)
                fWorkers.emplace_back([this] { Work(); });
        }
        fWake.notify_one();
    }

    // The analyzer is neither queued nor served once this returns.
    void Remove(TBassPeakAnalyzer* iAnalyzer)
    {
        // Queue entry and fAgain mark go under one lock, before the wait: no worker can pick the
        // analyzer up meanwhile, and the one serving it finds no reason to queue it again. The
        // wait releases fMutex, which that worker needs to report itself done.
        std::unique_lock lock(fMutex);
        for (auto it = fQueue.begin(); it != fQueue.end();) {
            it = *it == iAnalyzer ? fQueue.erase(it) : it + 1;
        }
        fAgain.erase(iAnalyzer);
        iAnalyzer->Cancel();
        fIdle.wait(lock, [&] { return fRunning.count(iAnalyzer) == 0; });
    }

    // Cancels running work, joins the workers and drops what is queued. The pool can be used again
    // afterwards, because fStopping is reset at the end.
    void Stop()
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(fMutex);
            fStopping = true;
            for (TBassPeakAnalyzer* running : fRunning)
                running->Cancel();
            fWake.notify_all();
            workers.swap(fWorkers);
        }
        // Joined without holding fMutex, since each worker must lock it once more before it can
        // see fStopping and leave.
        for (std::thread& worker : workers)
            worker.join();
        std::lock_guard lock(fMutex);
        fQueue.clear();
        fAgain.clear();
        fStopping = false;
    }

private:
    void Work()
    {
        std::unique_lock lock(fMutex);
        for (;;) {
            fWake.wait(lock, [&] { return fStopping || !fQueue.empty(); });
            if (fStopping)
                return;
            TBassPeakAnalyzer* analyzer = fQueue.front();
            fQueue.pop_front();
            fRunning.insert(analyzer);
            // Serving runs unlocked so that other analyzers can be queued and served during a long
            // decode. The entry in fRunning is what keeps the analyzer alive meanwhile, as Remove
            // waits for it to disappear.
            lock.unlock();
            try {
                analyzer->ServeRequests();
            } catch (const std::exception&) {
                // Failures are answered as full-scale blocks; nothing reaches here by design.
            }
            lock.lock();
            fRunning.erase(analyzer);
            // A request that came in during serving may have been too late for the loop in
            // ServeRequests, so the analyzer gets another turn. No wake-up is needed: this worker
            // checks the queue next.
            if (fAgain.erase(analyzer) != 0 && !fStopping)
                fQueue.push_back(analyzer);
            // Wakes Remove, which may be waiting for this analyzer. The pointer must not be used
            // from here on unless it was queued again.
            fIdle.notify_all();
        }
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::condition_variable fIdle;
    // Plain pointers without ownership; each analyzer has to call Remove before it is destroyed.
    std::deque<TBassPeakAnalyzer*> fQueue;
    std::set<TBassPeakAnalyzer*> fRunning;
    std::set<TBassPeakAnalyzer*> fAgain;
    std::vector<std::thread> fWorkers;
    bool fStopping = false;
};

} // namespace

// Converts dB to a linear factor: 0 gives 1.0, 20 gives 10.0, -20 gives 0.1. Values of -200 and
// below count as silence and give exactly 0.
float DbToLinearLevel(double iDb)
{
    return iDb <= -200.0 ? 0.0f : float(std::pow(10.0, iDb / 20.0));
}

void StopPeakAnalysis()
{
    TPeakAnalysisPool::Instance().Stop();
}

void AddPeakAnalyzerConstructors(TFactoryConstructors& ioConstructors)
{
    // The factory takes the level in dB, whereas the class expects it linear, so it is converted
    // here.
    ioConstructors.DummyPeakAnalyzer = [](IInstanceData* iInstance, double iLevel) -> TRef<IPeakAnalyzer> {
        return MakeInstanceObject<TDummyPeakAnalyzer>(iInstance, double(DbToLinearLevel(iLevel)));
    };
    ioConstructors.MultiPeakAnalyzer = [](IInstanceData* iInstance, IMultiPlaylist* iPlaylist) -> TRef<IPeakAnalyzer> {
        return MakeInstanceObject<TMultiPeakAnalyzer>(iInstance, iPlaylist);
    };
}

// ---- TBassPeakAnalyzer ----

TBassPeakAnalyzer::TBassPeakAnalyzer(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
{
}

TBassPeakAnalyzer::~TBassPeakAnalyzer() = default;

// Looks up the peak data service through the GUI module. If none is found and none is set later,
// everything still works, but peaks are decoded instead of being loaded or stored.
void TBassPeakAnalyzer::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    if (IModuleList* modules = Instance()->GetModules()) {
        if (const TRef<ICoreGUIModule> gui = modules->Find<ICoreGUIModule>(false))
            fService = gui->GetPeakDataService();
    }
}

void TBassPeakAnalyzer::BeforeDestroy()
{
    // Must come before the base class teardown: a worker may still be decoding into this object or
    // notifying its observers.
    TPeakAnalysisPool::Instance().Remove(this);
    TUpdateObject::BeforeDestroy();
}

void TBassPeakAnalyzer::SetPeakDataService(TRef<IPeakDataService> iService)
{
    std::lock_guard lock(fMutex);
    fService = std::move(iService);
}

// Binds the analyzer to a file item and works out its cache key; throws for items that are not
// file items. The audio is not opened here but by the first worker that has to decode, which the
// uninitialized state triggers.
void TBassPeakAnalyzer::Initialize(IPlaylistItem* iItem)
{
    fState = pasUninitialized;
    TRef<IFilePlaylistItem> item;
    if (!Supports<IFilePlaylistItem>(iItem, item))
        throw Exception(QStringLiteral("BassPeakAnalyzer: Invalid item class: %1")
                            .arg(iItem ? iItem->GetObjectClassID() : QString()));
    TRef<IPeakDataService> service;
    {
        std::lock_guard lock(fMutex);
        fItem = item;
        fStreamURL = item->GetFilename();
        if (item->GetOptions().Contains(pioExpandVariables))
            fStreamURL = ExpandVariablesEx(Instance(), TExpandVariablesContext{}, item.Get(), fStreamURL);
        // An empty key turns caching off: loading, storing and deleting are all skipped. It stays
        // empty for names that are neither local, remote nor on the database server. Only local
        // files also get a date for the cache to compare.
        fCacheURL.clear();
        fFileDate = TDateTime();
        switch (ClassifyFileName(fStreamURL)) {
        case fnkLocal: {
            fCacheURL = QStringLiteral("file://") + fStreamURL;
            const QDateTime modified = QFileInfo(fStreamURL).lastModified();
            if (modified.isValid())
                fFileDate = TDateTime::FromQDateTime(modified);
            break;
        }
        case fnkRemoteURL:
        case fnkDBServer:
            fCacheURL = fStreamURL;
            break;
        default:
            break;
        }
        service = fService;
    }
    // Called after fMutex is released, because the service receives this analyzer and SetCacheData
    // locks that mutex itself.
    if (service && !fCacheURL.isEmpty())
        service->FillCache(fCacheURL, this, fFileDate);
}

// Adds empty levels up to iLevel, with 1, 2, 4, 8 and so on chunk slots, and stops after
// cMaxLevel. Callers hold fMutex, as they do for Coarse and Value.
void TBassPeakAnalyzer::EnsureLevels(int iLevel)
{
    while (int(fChunks.size()) <= iLevel && int(fChunks.size()) <= cMaxLevel) {
        TLevel level;
        level.Chunks.resize(size_t(LevelChunkCount(int(fChunks.size()))));
        fChunks.push_back(std::move(level));
    }
}

// Finds the nearest coarser value covering the position. Each step up halves the position, so
// position 13 at level 3 is looked up as 6 at level 2, 3 at level 1 and 1 at level 0. Gives 0 when
// no level has it.
float TBassPeakAnalyzer::Coarse(int iLevel, qint64 iPosition) const
{
    for (int level = iLevel; level >= 0; --level, iPosition /= 2) {
        if (level >= int(fChunks.size()))
            continue;
        const auto& chunk = fChunks[size_t(level)].Chunks[size_t(iPosition / cPeakDataSize)];
        if (chunk)
            return (*chunk)[size_t(iPosition % cPeakDataSize)];
    }
    return 0.0f;
}

// Returns the stored value, or else the mean of the two finer values below it, found recursively.
// If either of those is missing too, a coarser value serves as an estimate and ioExact is cleared;
// it is never set to true here, so callers initialise it.
float TBassPeakAnalyzer::Value(int iLevel, qint64 iPosition, int iDepth, bool& ioExact) const
{
    if (iLevel >= int(fChunks.size()) || iDepth > cMaxFillDepth) {
        ioExact = false;
        return 0.0f;
    }
    const auto& chunk = fChunks[size_t(iLevel)].Chunks[size_t(iPosition / cPeakDataSize)];
    if (chunk)
        return (*chunk)[size_t(iPosition % cPeakDataSize)];
    bool exact = true;
    const float first = Value(iLevel + 1, iPosition * 2, iDepth + 1, exact);
    const float second = Value(iLevel + 1, iPosition * 2 + 1, iDepth + 1, exact);
    if (exact)
        return (first + second) / 2.0f;
    ioExact = false;
    return iLevel == 0 ? 0.0f : Coarse(iLevel - 1, iPosition / 2);
}

// Fills ioData with one value per 1/iResolution seconds, starting at iOffset. True means the
// answer is final; false means some values are estimates and a worker has been asked for the
// missing chunks.
bool TBassPeakAnalyzer::GetData(double iOffset, double iResolution, std::vector<float>& ioData)
{
    qint64 first = 0;
    qint64 perValue = 0;
    int level = 0;
    qint64 levelSize = 0;
    try {
        if (!fItem)
            throw EAssertionFailed(QStringLiteral("Peak analyzer is not initialised"));
        const double duration = fItem->GetDuration();
        if (!std::isfinite(iResolution) || !std::isfinite(iOffset) || iResolution <= 0.0)
            return true;
        const qint64 count = qint64(std::ceil(duration * iResolution));
        if (count <= 0)
            return true;
        const qint64 start = qint64(std::trunc(iResolution * iOffset));
        // Takes the coarsest level with at least as many values as the whole item needs. With N
        // values per chunk and a count of 3N, that is level 2 with 4N values, and perValue becomes
        // ceil(4/3) = 2.
        while (qint64(cPeakDataSize) * LevelChunkCount(level) < count && level < cMaxLevel)
            ++level;
        levelSize = qint64(cPeakDataSize) * LevelChunkCount(level);
        perValue = qMax<qint64>(1, qint64(std::ceil(double(levelSize) / double(count))));
        std::vector<bool> needed;
        {
            std::lock_guard lock(fMutex);
            EnsureLevels(level);
            needed.assign(size_t(LevelChunkCount(level)), false);
            for (size_t i = 0; i < ioData.size(); ++i) {
                // Maps the output value to its first value in the level. In the 3N over 4N case,
                // output 4 starts at trunc(5.33) = 5 and averages values 5 and 6. Positions
                // outside the file add nothing, so they stay 0 and request nothing.
                first = qint64(std::trunc(double(start + qint64(i)) / double(count) * double(levelSize)));
                const qint64 from = qMax<qint64>(first, 0);
                const qint64 to = qMin<qint64>(first + perValue - 1, levelSize - 1);
                double sum = 0.0;
                for (qint64 p = from; p <= to; ++p) {
                    bool exact = true;
                    sum += Value(level, p, 0, exact);
                    if (!exact)
                        needed[size_t(p / cPeakDataSize)] = true;
                }
                ioData[i] = float(sum / double(perValue));
            }
            bool any = false;
            for (bool flag : needed)
                any = any || flag;
            if (!any)
                return true;
            // Replaces the previous request instead of adding to it, so after a quick zoom the
            // workers go on with what was asked for last.
            fCurrentLevel = level;
            fChunksNeeded = std::move(needed);
        }
        TPeakAnalysisPool::Instance().Request(this);
        return false;
    } catch (const std::exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Peak generation error for %1, offset=%2, resolution=%3, first=%4, "
                                             "resolution=%5, level=%6, levelSize=%7: %8")
                                  .arg(fStreamURL)
                                  .arg(iOffset, 0, 'f', 6)
                                  .arg(iResolution, 0, 'f', 6)
                                  .arg(first)
                                  .arg(perValue)
                                  .arg(level)
                                  .arg(levelSize)
                                  .arg(QString::fromUtf8(e.what())));
        // An error is reported as final full-scale data, so the caller does not wait for a message
        // that would never come.
        std::fill(ioData.begin(), ioData.end(), 1.0f);
        return true;
    }
}

// Takes over a block from the cache, replacing one already present. Levels and indexes outside the
// pyramid are ignored.
void TBassPeakAnalyzer::SetCacheData(int iLevel, int iIndex, const TPeakData& iData)
{
    std::lock_guard lock(fMutex);
    if (iLevel < 0 || iLevel > cMaxLevel)
        return;
    EnsureLevels(iLevel);
    auto& chunks = fChunks[size_t(iLevel)].Chunks;
    if (iIndex < 0 || size_t(iIndex) >= chunks.size())
        return;
    if (!chunks[size_t(iIndex)])
        chunks[size_t(iIndex)] = std::make_unique<TPeakData>();
    *chunks[size_t(iIndex)] = iData;
}

// Deletes the stored peaks of this file only; chunks already in memory remain and keep answering
// GetData.
void TBassPeakAnalyzer::ClearCache()
{
    TRef<IPeakDataService> service;
    QString url;
    {
        std::lock_guard lock(fMutex);
        service = fService;
        url = fCacheURL;
    }
    if (service && !url.isEmpty())
        service->DeletePeakData(url);
}

// Runs on a pool worker and computes the needed chunks in ascending order. Level and list are read
// afresh for each chunk, as GetData may replace them during the decode. Observers are notified
// once at the end, and not at all after a cancellation.
bool TBassPeakAnalyzer::ServeRequests()
{
    bool added = false;
    while (!fCancelled) {
        int level = 0;
        int index = -1;
        {
            std::lock_guard lock(fMutex);
            level = fCurrentLevel;
            EnsureLevels(level);
            const auto& chunks = fChunks[size_t(level)].Chunks;
            for (size_t i = 0; i < fChunksNeeded.size() && i < chunks.size(); ++i) {
                if (!fChunksNeeded[i])
                    continue;
                if (chunks[i]) {
                    fChunksNeeded[i] = false;
                    continue;
                }
                index = int(i);
                break;
            }
        }
        if (index < 0)
            break;
        ComputeChunk(level, index);
        {
            std::lock_guard lock(fMutex);
            // If the level has changed meanwhile, the list belongs to another request and the same
            // index means a different part of the file.
            if (size_t(index) < fChunksNeeded.size() && level == fCurrentLevel)
                fChunksNeeded[size_t(index)] = false;
        }
        added = true;
    }
    if (added && !fCancelled)
        NotifyObservers(MSG_DATA_READY, {});
    return added;
}

// Opens the item for decoding, with a length either counted or prescanned, and passes the
// resulting duration to the item unless its options forbid it. Nothing is thrown to the caller:
// any standard exception is logged and leaves pasError, which ComputeFromStream answers with
// full-scale blocks.
void TBassPeakAnalyzer::OpenStream(bool iCounted)
{
    try {
        const TRef<IFileData> data = fItem->CreateFileData(apAnalyze);
        try {
            fStream = std::make_unique<TBassDecodeStream>(
                data.Get(), iCounted ? TBassDecodeStream::lmCounted : TBassDecodeStream::lmPrescanned,
                QStringLiteral("BASS_StreamCreateFile"));
        } catch (const EBassAudio&) {
            throw Exception(Tr("BASS_StreamCreateFile: Error %1").arg(BassErrorToText(AlGetLastError())));
        }
        fStreamBytes = fStream->Length();
        if (!fItem->GetOptions().Contains(pioDontUpdateDuration))
            fItem->SetDuration(fStream->Seconds(fStreamBytes));
        fState = pasReady;
    } catch (const std::exception& e) {
        fState = pasError;
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QString::fromUtf8(e.what()));
    }
}

// Decodes one chunk and reduces it to cPeakDataSize peaks. False is returned only on cancellation;
// a failed seek or an early end leaves the remaining values at 0 and still counts as a result.
bool TBassPeakAnalyzer::ComputeBlock(TBassDecodeStream& iStream, qint64 iStreamBytes, int iLevel, int iIndex,
                                     const std::atomic<bool>& iCancelled, TPeakData& oData)
{
    oData.fill(0.0f);
    const double chunkBytes = double(iStreamBytes) / double(LevelChunkCount(iLevel));
    // Samples per peak value, at 4 bytes per float and usually not a whole number. Samples of all
    // channels are counted alike.
    const double perValue = double(qint64(std::floor(chunkBytes)) / 4) / double(cPeakDataSize);
    if (!iStream.Seek(qint64(std::floor(double(iIndex) * chunkBytes))))
        return !iCancelled;
    std::vector<float> buffer(cReadBlockBytes / 4);
    int done = 0;
    double counter = 0.0;
    float peak = 0.0f;
    while (!iCancelled && done < cPeakDataSize && iStream.IsActive()) {
        const qint64 bytes = iStream.Read(buffer.data(), cReadBlockBytes);
        if (bytes <= 0)
            break;
        const qint64 samples = bytes / 4;
        for (qint64 i = 0; i < samples && done < cPeakDataSize; ++i) {
            const float magnitude = std::fabs(buffer[size_t(i)]);
            peak = std::max(peak, magnitude);
            counter += 1.0;
            // Carries the fraction over, so rounding does not add up across the chunk. At 2.5
            // samples per value, values end after samples 3, 5, 8 and 10. Below 1, a single sample
            // fills several values: at 0.4, two samples give five.
            while (counter >= perValue && done < cPeakDataSize) {
                oData[size_t(done++)] = peak;
                // A sample across the boundary starts the next value too.
                peak = counter > perValue ? magnitude : 0.0f;
                counter -= perValue;
                // With a width of 0 the counter would never drop below it; leaving here gives one
                // value per sample.
                if (perValue <= 0.0)
                    break;
            }
        }
    }
    if (iCancelled)
        return false;
    // Keeps the peak of a last value that the end of the stream cut short.
    if (counter != 0.0 && done < cPeakDataSize)
        oData[size_t(done)] = peak;
    return true;
}

// Decodes a block, opening the stream first if needed. While a counted length is unchecked, the
// loop first reads the whole file, then either goes on with the confirmed length or reopens the
// stream with a prescanned one.
bool TBassPeakAnalyzer::ComputeFromStream(int iLevel, int iIndex, TPeakData& oData)
{
    if (fState == pasUninitialized)
        OpenStream(true);
    for (;;) {
        if (fState == pasError) {
            oData.fill(1.0f);
            return true;
        }
        if (fStream->CountedLength() != alclUnchecked)
            return ComputeBlock(*fStream, fStreamBytes, iLevel, iIndex, fCancelled, oData);
        // A length counted from the packets places no block before a read
        // from the start to the end has confirmed it: the whole-file block
        // is that read.
        TPeakData whole;
        // If the whole-file block is the one requested, the checking pass writes straight into the
        // result and no second decode is needed.
        TPeakData& first = iLevel == 0 && iIndex == 0 ? oData : whole;
        if (!ComputeBlock(*fStream, fStreamBytes, 0, 0, fCancelled, first))
            return false;
        std::vector<float> rest(cReadBlockBytes / 4);
        // ComputeBlock may stop as soon as its values are full, so the remainder is read and
        // discarded to reach the real end.
        while (!fCancelled && fStream->Read(rest.data(), cReadBlockBytes) > 0) {
        }
        if (fCancelled)
            return false;
        if (fStream->CountedLength() != alclConfirmed) {
            // Refuted (a damaged file): its length is found by decoding it.
            fStream.reset();
            // The block just computed is dropped, since the width of its values was derived from
            // the refuted length.
            OpenStream(false);
            continue;
        }
        if (&first == &oData)
            return true;
        TRef<IPeakDataService> service;
        {
            std::lock_guard lock(fMutex);
            service = fService;
        }
        // The checking pass has produced a valid level 0 block anyway, so it is kept and stored
        // before the loop decodes the requested one.
        AddBlock(service, 0, 0, whole, true);
    }
}

// The service decides by seconds per chunk what is worth storing: a 240 s item at level 3 has 30 s
// chunks, stored if the threshold is 30 or less. Level 0 is stored regardless of length.
void TBassPeakAnalyzer::AddBlock(const TRef<IPeakDataService>& iService, int iLevel, int iIndex, const TPeakData& iData,
                                 bool iStore)
{
    // Only blocks that are not too fine are kept for good. They are stored
    // before they are published, so whoever sees the values exact finds
    // them in the cache too.
    if (iStore && iService && !fCacheURL.isEmpty() &&
        (iLevel == 0 || fItem->GetDuration() / double(LevelChunkCount(iLevel)) >= iService->GetCacheThreshold()))
        iService->SetPeakData(fCacheURL, iLevel, iData, iIndex);
    std::lock_guard lock(fMutex);
    EnsureLevels(iLevel);
    auto& chunk = fChunks[size_t(iLevel)].Chunks[size_t(iIndex)];
    // A block that arrived meanwhile, for instance through SetCacheData, is kept.
    if (!chunk)
        chunk = std::make_unique<TPeakData>(iData);
}

// Gets one chunk from memory, the service or the stream, in that order. fMutex is released before
// the slow part, so GetData can keep answering during a decode.
void TBassPeakAnalyzer::ComputeChunk(int iLevel, int iIndex)
{
    TRef<IPeakDataService> service;
    {
        std::lock_guard lock(fMutex);
        EnsureLevels(iLevel);
        if (fChunks[size_t(iLevel)].Chunks[size_t(iIndex)])
            return;
        service = fService;
    }
    TPeakData data;
    bool cached = false;
    if (service && !fCacheURL.isEmpty())
        cached = service->GetPeakData(fCacheURL, iLevel, data, fFileDate, iIndex);
    if (!cached && !ComputeFromStream(iLevel, iIndex, data))
        return;
    // Blocks that came from the cache are published without being written back.
    AddBlock(service, iLevel, iIndex, data, !cached);
}

// ---- TDummyPeakAnalyzer ----

TDummyPeakAnalyzer::TDummyPeakAnalyzer(IInstanceData* iInstance, double iLevel)
    : TUpdateObject(iInstance)
    , fLevel(float(iLevel))
{
}

void TDummyPeakAnalyzer::Initialize(IPlaylistItem* iItem)
{
    fItemDuration = iItem ? iItem->GetDuration() : 0.0;
}

// Gives the constant level inside the item and 0 outside. For a 10 s item at 5 values per second
// and an offset of -2, values 10 to 59 carry the level. Being computed directly, the answer is
// always final.
bool TDummyPeakAnalyzer::GetData(double iOffset, double iResolution, std::vector<float>& ioData)
{
    const double start = std::trunc(iResolution * (0.0 - iOffset));
    const double end = std::ceil(iResolution * (fItemDuration - iOffset));
    for (size_t i = 0; i < ioData.size(); ++i)
        ioData[i] = double(i) < start || double(i) >= end ? 0.0f : fLevel;
    return true;
}

// ---- TMultiPeakAnalyzer ----

TMultiPeakAnalyzer::TMultiPeakAnalyzer(IInstanceData* iInstance, IMultiPlaylist* iPlaylist)
    : TUpdateObject(iInstance)
{
    if (!iPlaylist)
        return;
    QList<TAnalyzerInfo> entries;
    {
        // The playlist is locked only while items and offsets are copied; the analyzers are
        // created after the lock is released. Without a playlist there are no entries, and GetData
        // returns silence.
        const TReadScope read(*iPlaylist);
        for (int i = 0; i < iPlaylist->GetCount(); ++i) {
            TAnalyzerInfo info;
            info.Item = iPlaylist->GetItem(i);
            if (const TRef<IMultiPlaylistItemMetadata> metadata = iPlaylist->GetMultiPlaylistMetadata(i))
                info.Offset = metadata->GetOffset();
            entries.append(info);
        }
    }
    for (TAnalyzerInfo& info : entries)
        info.Analyzer = iInstance->GetFactory()->CreatePeakAnalyzer(info.Item.Get());
    fAnalyzers = entries;
}

// Observes each entry's analyzer, so that chunks finished for one entry reach the observers of the
// mix.
void TMultiPeakAnalyzer::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    for (const TAnalyzerInfo& info : fAnalyzers) {
        if (const TRef<IUpdateObject> observed = Query<IUpdateObject>(info.Analyzer.Get()))
            observed->AddObserver(GetMessageHandle());
    }
}

// Undoes the subscriptions of AfterConstruction before the base class is torn down.
void TMultiPeakAnalyzer::BeforeDestroy()
{
    for (const TAnalyzerInfo& info : fAnalyzers) {
        if (const TRef<IUpdateObject> observed = Query<IUpdateObject>(info.Analyzer.Get()))
            observed->RemoveObserver(GetMessageHandle());
    }
    TUpdateObject::BeforeDestroy();
}

// Reports an entry's new data as its own, which leads observers to call GetData on the mix again.
void TMultiPeakAnalyzer::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_DATA_READY)
        NotifyObservers(MSG_DATA_READY, {});
}

bool TMultiPeakAnalyzer::GetData(double iOffset, double iResolution, std::vector<float>& ioData)
{
    bool exact = true;
    std::fill(ioData.begin(), ioData.end(), 0.0f);
    std::vector<float> values(ioData.size());
    for (const TAnalyzerInfo& info : fAnalyzers) {
        // The call stands before the && so that each entry is asked even when an earlier one was
        // inexact; otherwise later entries would request their chunks only in later rounds. An
        // entry at offset 30 is asked for second 10 when the mix is asked for second 40.
        exact = info.Analyzer->GetData(iOffset - info.Offset, iResolution, values) && exact;
        const float gain = DbToLinearLevel(info.Item->GetAmplification());
        // Entries are combined by maximum, not by sum: 0.5 at -20 dB gives 0.05, so an overlapping
        // 0.2 at 0 dB wins.
        for (size_t i = 0; i < ioData.size(); ++i)
            ioData[i] = std::max(ioData[i], values[i] * gain);
    }
    return exact;
}

void TMultiPeakAnalyzer::ClearCache()
{
    for (const TAnalyzerInfo& info : fAnalyzers)
        info.Analyzer->ClearCache();
}
