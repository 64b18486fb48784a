#pragma once

// Waveform peaks of items at any zoom. A file's peaks are kept as a
// pyramid of levels, level L holding 4096 * 2^L values (each the largest
// magnitude of its slice of the interleaved float samples), computed block
// by block on demand by the shared analysis workers and stored in the
// peak-data cache. Displays get at once what is known, approximated from
// finer or coarser levels, and MSG_DATA_READY when more is exact.

#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzerIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class IFilePlaylistItem;
class IMultiPlaylist;
class IPeakDataService;
class TBassDecodeStream;

KV_ENUM(TPeakAnalyzerState, quint8, pasUninitialized, pasReady, pasError)

class TBassPeakAnalyzer : public TUpdateObject, public virtual IBassPeakAnalyzer
{
    KV_CLASS(TBassPeakAnalyzer, TUpdateObject)

public:
    explicit TBassPeakAnalyzer(IInstanceData* iInstance);

    // Raises Exception "BassPeakAnalyzer: Invalid item class: %s" for an item that is not a file.
    void Initialize(IPlaylistItem* iItem) override;
    bool GetData(double iOffset, double iResolution, std::vector<float>& ioData) override;
    void SetCacheData(int iLevel, int iIndex, const TPeakData& iData) override;
    void ClearCache() override;

    // The service's work: computes the requested blocks until none is left
    // or the analyzer is cancelled; true when any was added.
    bool ServeRequests();
    void Cancel() { fCancelled = true; }
    bool IsCancelled() const { return fCancelled; }
    // For tests: the cache service used instead of the core GUI module's.
    void SetPeakDataService(TRef<IPeakDataService> iService);
    TPeakAnalyzerState State() const { return fState; }

    // Block iIndex of level iLevel of a stream of iStreamBytes bytes: each
    // value the largest magnitude of its slice. False when iCancelled was
    // set meanwhile.
    static bool ComputeBlock(TBassDecodeStream& iStream, qint64 iStreamBytes, int iLevel, int iIndex,
                             const std::atomic<bool>& iCancelled, TPeakData& oData);

protected:
    void AfterConstruction() override;
    void BeforeDestroy() override;
    ~TBassPeakAnalyzer() override;

private:
    struct TLevel
    {
        std::vector<std::unique_ptr<TPeakData>> Chunks;
    };

    void EnsureLevels(int iLevel);
    // Value of position iPosition of level iLevel, reading finer levels up to iDepth deeper.
    float Value(int iLevel, qint64 iPosition, int iDepth, bool& ioExact) const;
    float Coarse(int iLevel, qint64 iPosition) const;
    void ComputeChunk(int iLevel, int iIndex);
    // Computes a block from the file; false when cancelled.
    bool ComputeFromStream(int iLevel, int iIndex, TPeakData& oData);
    // Stores a computed block (unless too fine) and publishes it.
    void AddBlock(const TRef<IPeakDataService>& iService, int iLevel, int iIndex, const TPeakData& iData, bool iStore);
    // Opens the file for blocks, with the length counted from its packets
    // (iCounted) or found by decoding it once.
    void OpenStream(bool iCounted);

    mutable std::recursive_mutex fMutex;
    std::atomic<TPeakAnalyzerState> fState{pasUninitialized};
    std::unique_ptr<TBassDecodeStream> fStream;
    qint64 fStreamBytes = 0;
    std::vector<TLevel> fChunks;
    int fCurrentLevel = 0;
    std::vector<bool> fChunksNeeded;
    TRef<IFilePlaylistItem> fItem;
    QString fStreamURL;
    QString fCacheURL;
    TRef<IPeakDataService> fService;
    TDateTime fFileDate;
    std::atomic<bool> fCancelled{false};
};

// A flat envelope at a fixed linear level over the item's duration.
class TDummyPeakAnalyzer : public TUpdateObject, public virtual IPeakAnalyzer
{
    KV_CLASS(TDummyPeakAnalyzer, TUpdateObject)

public:
    TDummyPeakAnalyzer(IInstanceData* iInstance, double iLevel);

    void Initialize(IPlaylistItem* iItem) override;
    bool GetData(double iOffset, double iResolution, std::vector<float>& ioData) override;
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override {}

protected:
    ~TDummyPeakAnalyzer() override = default;

private:
    float fLevel;
    double fItemDuration = 0.0;
};

// The envelope of a multi-item playlist: at every point the largest of its
// entries' envelopes, each scaled by the entry's amplification.
class TMultiPeakAnalyzer : public TUpdateObject, public virtual IPeakAnalyzer
{
    KV_CLASS(TMultiPeakAnalyzer, TUpdateObject)

public:
    TMultiPeakAnalyzer(IInstanceData* iInstance, IMultiPlaylist* iPlaylist);

    void Initialize(IPlaylistItem*) override {}
    bool GetData(double iOffset, double iResolution, std::vector<float>& ioData) override;
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override;

protected:
    // Each entry's MSG_DATA_READY is passed on to the own observers.
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    ~TMultiPeakAnalyzer() override = default;

private:
    struct TAnalyzerInfo
    {
        TRef<IPlaylistItem> Item;
        double Offset = 0.0;
        TRef<IPeakAnalyzer> Analyzer;
    };
    QList<TAnalyzerInfo> fAnalyzers;
};

// 0 at or below -200 dB.
float DbToLinearLevel(double iDb);

// The factory's constructors of the dummy and multi-playlist analyzers.
void AddPeakAnalyzerConstructors(TFactoryConstructors& ioConstructors);

// Ends every analysis (running ones stop after their current block) and
// the shared workers; later requests start them again.
void StopPeakAnalysis();
