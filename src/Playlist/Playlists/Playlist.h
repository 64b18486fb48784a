#pragma once

// TPlaylist: the ordered list of playlist items every playlist of the system
// is built on (see PlaylistIntf.h). Beside each item it keeps a
// TPlaylistItemMetadata with the item's state and the results of the time
// calculation (PlaylistTimeCalculation.h).
//
// When the calculation runs: an outermost EndUpdate that changed something
// only marks the times stale and posts one request to the playlist itself
// (one at a time, however many edits follow). Its handler, on the
// playlist's shared dispatch thread, reads the inputs under the lock,
// calculates without it, and writes the results in one update when nothing
// changed meanwhile (else it starts again; after a few tries it calculates
// under the lock). So a burst of edits costs one calculation. Everything
// that returns calculated values (here and in the item metadata) first
// calculates right there when the times are stale, so a reader never sees
// times older than the last edit. A playlist without a shared-thread queue
// (or without a bus), and the explicit calls (SkipToTime, UpdateBacktiming,
// BalanceFixTimes, the playout's rule passes), calculate at once, as does
// every class whose DefersTimeCalculation says no; so does a list that does
// not own its items (their locks are their own, see CanRequestCalculation).
//
// What the calculation and the automix read from outside the list (base
// time, backtiming options, the playing state of items, exclusions, automix
// rules) comes through virtual operations, so the playback controls and the
// container playlists derived from it supply their own.
//
// TTemporaryPlaylist never calculates: its items keep whatever times they
// carry (lists used on the way between two playlists).

#include "Classes/Lists/ContiguousDeque.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Playlists/CalculationInputWrites.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IAutoMixRuleList;
class IInstanceData;
class TPlaylistTimeCalculation;
class TPlaylistItemMetadata;
struct TMessageRec;

// Change bits of a playlist, beside those of every list.
// The calculated times changed (every time calculation marks it).
inline constexpr quint32 cdPLBacktiming = 0x8;
inline constexpr quint32 cdPLAutoAutoMix = 0x400;

// Whether a playlist's change message announces newly calculated times and
// nothing else: what the list holds is as it was (and was announced).
bool IsTimesOnlyChange(const TMessageRec& iMessage);
// Whether a message of an observed playlist changes its content as a
// container shows it: a change of the list (not of its times alone) or of
// an item in it. Reading the content gives the new times anyway.
bool IsPlaylistContentChange(const TMessageRec& iMessage);

// What the time calculation leaves in the playlist.
struct TPlaylistTimes
{
    double Duration = 0.0;
    double ActiveDuration = 0.0;
    double EffectiveDuration = 0.0;
    TDateTime BacktimingBaseTime;
    TDateTime EndTime;
    int RemainingCount = 0;
    double RemainingDuration = 0.0;
    TDateTime NextFixedTime;
    TRef<IPlaylistItem> NextFixedTimeItem;

    friend bool operator==(const TPlaylistTimes&, const TPlaylistTimes&) = default;
};

// What the time calculation writes into an item's metadata besides flags.
struct TCalculatedItemTimes
{
    TDateTime Calculated;
    TDateTime SinceLastBreak;
    double Remaining = 0.0;
    double Underrun = 0.0;
    double Offset = 0.0;

    friend bool operator==(const TCalculatedItemTimes&, const TCalculatedItemTimes&) = default;
};

// While one lives on a thread, the playlists built there are made for a
// taker that reads them once (a playback control's file load, which takes
// the importer's items as they are):
// - a list edited on the thread that would calculate its times at the end
//   of the edit only marks them stale, and the first reader calculates them
//   (as for every stale list);
// - the list an importer makes for the whole of a file (not an included
//   file's, nor the lists inside its containers) gives its items no unique
//   IDs: the taker gives them theirs, once for its whole content, as after
//   every load; and, when the taker gives a metadata maker, that list's
//   entries get metadata of the taker's kind, which the taker then adopts
//   instead of copying.
class TPlaylistTakeoverScope
{
public:
    // Makes the metadata of an entry of the list iList (the file's own).
    using TMetadataMaker = std::function<TRef<IInterface>(TSerializableList* iList)>;

    TPlaylistTakeoverScope();
    explicit TPlaylistTakeoverScope(TMetadataMaker iMetadataMaker);
    ~TPlaylistTakeoverScope();
    TPlaylistTakeoverScope(const TPlaylistTakeoverScope&) = delete;
    TPlaylistTakeoverScope& operator=(const TPlaylistTakeoverScope&) = delete;

    static bool IsActive();
    // The innermost scope's maker; empty when it gave none.
    static TMetadataMaker MetadataMaker();

private:
    TMetadataMaker fMetadataMaker;
    TPlaylistTakeoverScope* fOuter;
};

class TPlaylist : public TSerializableList, public virtual IPlaylist
{
    KV_CLASS(TPlaylist, TSerializableList)

public:
    // Does not own its items (how the factory and CreateEmpty make
    // playlists). Both store each item's metadata (unique ID, state, flags)
    // with the item: a saved playlist keeps the identities and play states
    // that merging and the database go by.
    explicit TPlaylist(IInstanceData* iInstance);
    // An owned item shares the list's lock.
    TPlaylist(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<IPlaylistItem> GetItem(int iIndex) const override;
    TRef<IPlaylistItemMetadata> GetMetadata(int iIndex) const override;
    TRef<IPlaylistItemMetadata> GetMetadataOfItem(const IPlaylistItem* iItem) const override;
    TItemPlaybackInfo GetItemPlaybackInfo(int iIndex) const override;
    int GetHistoryCount() const override;
    double GetDuration() const override;
    double GetEffectiveDuration() const override;
    double GetActiveDuration() const override;
    int InsertFile(int iIndex, const QString& iFilename, TFileImportTasks iTasks) override;
    int InsertDirectory(int iIndex, const QString& iDirectory, TFileImportTasks iTasks) override;
    int InsertFiles(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks) override;
    int InsertFilesEx(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks,
                      IProgressIndicator* iProgress) override;
    QString ErrorCheckItem(int iIndex) override;
    int ErrorCheck(IStrings* iMessages, IProgressIndicator* iProgress) override;
    void SkipToTime(TDateTime iTime) override;
    TRef<IPlaylistItem> GetNext(const IPlaylistItem* iItem) const override;
    TDateTime GetStartTime(int iIndex, TStartTimeType iType) const override;
    TDateTime GetBaseTime() const override;
    void SetBaseTime(TDateTime iValue) override;
    TDateTime GetBacktimingBaseTime() const override;
    TDateTime GetEndTime() const override;
    int GetErrorCount() const override;
    int GetUnderrunCount() const override;
    int IndexOfUniqueID(const QString& iID) const override;
    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    bool ContainsSlot(TDateTime iSlot) const override;
    bool GetAutoAutoMix() const override;
    void SetAutoAutoMix(bool iValue) override;
    void AutoMix() override;
    void AutoMixWithRules(IAutoMixRuleList* iRules) override;
    bool HandleDynamicContent(bool iAllItems) override;
    int GetRemainingCount() const override;
    TSetOfByte GetRegions(quint8 iDefault) const override;
    bool IsContentEmpty(bool iUseRegionMapping) const override;
    void LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator* iProgress) override;
    void SaveToFileWithFilter(const QString& iFilename, const QString& iFilter) const override;
    void UpdateBacktiming() override;
    void BalanceFixTimes() override;
    TDateTime GetNextFixedTime() const override;
    TRef<IPlaylistItem> GetNextFixedTimeItem() const override;
    void Traverse(const TItemCallback& iCallback) override;
    void TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TPlaylistItemPath& iPath, const TSetOfByte& iRegions) override;
    TRef<IPlaylistEnumerator> GetPlaylistEnumerator() const override;

    // Also when the clipboard holds a file list.
    bool CanPasteFromClipboard() const override;

    // Through the importer of the file's extension, without lookup or progress.
    void LoadFromFile(const QString& iFilename) override;
    // Through the exporter of the file's extension.
    void SaveToFile(const QString& iFilename) const override;

    // Seconds from now (or from the backtiming base) to the end time; -1
    // when the end cannot be calculated.
    double GetRemainingDuration() const;
    // Every item played or skipped, wherever it stands.
    int GetTotalHistoryCount() const;
    // Under the read lock.
    TRef<IPlaylistItemMetadata> GetPlaylistItemMetadata(int iIndex) const;
    // Without locking: the caller holds the lock.
    IPlaylistItem* DoGetPlaylistItem(int iIndex) const;
    IPlaylistItemMetadata* DoGetPlaylistItemMetadata(int iIndex) const;
    // From now on the list gives its items no unique IDs: another list takes
    // them and gives them theirs (see TPlaylistTakeoverScope).
    // Its entries' metadata are then made by the taker's maker, if any.
    void LeaveUniqueIDsToTaker();
    // The list's own stored fields without its items (what a load of the
    // stored form reads besides the items), under the read lock.
    TRef<IPersistentObject> SaveOwnFields(quint32 iFilter) const;
    // Calculates now when an edit left the times stale (nothing inside the
    // calculation itself): every reader of calculated values calls it first.
    void MakeTimesCurrent() const;
    // Called by the list's own metadata whenever a value the time
    // calculation reads of it (state, start times, status flags, calculated
    // durations) may have changed other than by the calculation's own
    // writing: the next run reads that metadata afresh.
    void NoteMetadataTimesWrite(const TPlaylistItemMetadata* iMetadata) const { fMetadataTimesWrites.Note(iMetadata); }
    // Called by an item the list owns whenever its update state advances:
    // the next run reads that item afresh.
    void NoteItemTimingWrite(const IPlaylistItem* iItem) const { fItemTimingWrites.Note(iItem); }

protected:
    ~TPlaylist() override;

    // Then the local files of the file items as a file list, with the names
    // they are to be exported under (see ClipboardFileList.h).
    void WriteClipboardFormats() const override;

    // Then automix (when active and the membership, order or the automix
    // switch changed), and the time calculation with the error and underrun
    // counts: requested (see above) or at once.
    void IncrementUpdateState() override;
    // A new outermost update forgets the load of the last one.
    void DoBeginUpdate() override;
    // The requested calculation.
    void DoTimer(const QString& iName) override;
    void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast) override;
    // Then EnsureUniqueID (once for all items after a load).
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // Keep the entries' cached interfaces in step with the list.
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // The unique IDs of what stays are counted again afterwards, rather than
    // each one leaving forgotten.
    void DoClear() override;
    void ItemMoved(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex) override;
    // The stored IDs replace those given on insertion: checked in one pass at
    // the end, as checking each against all the others would take long on
    // long lists.
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void LoadFields(const IPersistentObject* iObject) override;
    // Load(iStored) with iEntries in place of its stored items: the items
    // themselves, each with a copy of its metadata, taken as a load takes
    // its items (their unique IDs checked in one pass at the end). The
    // metadata must be known to nobody else (the copies read it inside this
    // list's update).
    void LoadWithEntries(const IPersistentStorage* iStored, const QList<TEntryCopy>& iEntries);
    // A TPlaylistItemMetadata sharing the list's lock.
    TRef<IInterface> CreateMetadata(IInterface* iItem) override;
    // The copy's changes are no changes of an entry's ID (see EnsureUniqueID).
    void AssignMetadata(IInterface* iSource, IInterface* iTarget) override;
    // A backtiming change of an item's metadata is one of the playlist's;
    // state, flags and timing changes recalculate the times.
    void MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID) override;
    // The time calculation wrote the results of iItems' metadata in place
    // (cdMDStatus each, in list order; iSingles of them changed their
    // status flags or underrun): one message for all.
    virtual void CalculatedStatusChanged(std::vector<TObjectID> iItems, QList<TObjectID> iSingles);
    // Whether the time calculation is writing its results now (its metadata
    // changes are its own).
    bool CalculatingTimes() const { return fCalculating; }
    // The error and underrun counts from the entries and their calculated times.
    void CountErrorsAndUnderruns();
    // The inherited formats, else a file list: its files (with the factory's
    // default import tasks) become the playlist's content.
    bool ReadClipboardFormats(IProgressIndicator* iProgressIndicator) override;

    // ---- what the time calculation and the automix read ----
    // A plain playlist knows no player: IsPlaying false, all else 0.
    virtual TItemPlaybackInfo DoGetItemPlaybackInfo(int iIndex) const;
    // The items playing now with what DoGetItemPlaybackInfo tells of them
    // (IsPlaying and StartPosition): the time calculation asks once per run
    // instead of once per entry. None here.
    struct TPlayingItem
    {
        const IPlaylistItem* Item = nullptr;
        TItemPlaybackInfo Info;
    };
    virtual void DoGetPlayingItems(std::vector<TPlayingItem>& oItems) const;
    // Runs the time calculation (PlaylistTimeCalculation.h) from iBaseTime
    // (0: none).
    virtual void CalculateTimes(TDateTime iBaseTime);
    // [btoWaitHard].
    virtual TBacktimingOptions DoGetBacktimingOptions() const;
    // The base time.
    virtual TDateTime GetCalculationBaseTime() const;
    // False for every item.
    virtual bool IsExcludedFromTiming(IPlaylistItem* iItem) const;
    // The same from the item's options as the time calculation read them.
    virtual bool IsExcludedFromTiming(IPlaylistItem* iItem, TPlaylistItemOptions iOptions) const;
    // The instance's automix rules; null without them.
    virtual TRef<IAutoMixRuleList> DoGetAutoMixRules() const;
    // The AutoAutoMix switch.
    virtual bool IsAutoAutoMixActive() const;
    // For each item whose dynamic content changed, by its current index; nothing here.
    virtual void DynamicContentUpdated(int iIndex);
    // Whether an edit may leave the calculation to a request (true): classes
    // whose CalculateTimes is their own say no.
    virtual bool DefersTimeCalculation() const;
    // Runs at the start of each calculation's compute step, which holds the
    // lock only when the calculation runs at once; nothing here.
    virtual void ComputingTimes() const;
    // Whether an edit that cannot leave the calculation to a request may
    // leave it to the class instead (false here): the times only go stale,
    // readers calculate for themselves, and the class calculates them
    // (CalculateTimesAndCounts) before its update ends or in work the edit
    // always sets off.
    virtual bool CalculatesTimesItself() const;
    // Inside an update: CalculateTimes from iBaseTime, then the error and
    // underrun counts.
    void CalculateTimesAndCounts(TDateTime iBaseTime);

    // Inside an update: the calculated values for the fields (a change only
    // when they differ).
    void SetTimes(TPlaylistTimes iTimes);
    // Inside an update: the error and underrun counts of the entries as the
    // time calculation just wrote them (what CountErrorsAndUnderruns would
    // count then); each call advances CalculatedCountsRun.
    void SetCalculatedCounts(int iErrors, int iUnderruns);
    quint64 CalculatedCountsRun() const { return fCalculatedCountsRun; }
    // Inside an update: those counts are the list's, for a class that knows
    // nothing changed since that calculation wrote them.
    void UseCalculatedCounts();
    // Inside an update, for a class that knows nothing the calculation reads
    // changed since its last run: the times are current as they stand.
    void KeepCalculatedTimes() { fTimesStale.store(false, std::memory_order_release); }

    // An entry as the calculations read it: the item and its metadata by
    // their interfaces and the kinds counted, found once per entry.
    // What the time calculation reads of an item itself.
    struct TItemTimingInputs
    {
        double PlaybackDuration = 0.0;
        double Duration = 0.0;
        double Padding = 0.0;
        double AnchorPosition = 0.0;
        TTiming Timing = timNormal;
        TDateTime FixTime;
        qint32 FixTimeFrame = 0;
        bool HourlyFixTime = false;
        bool Playable = false;
        bool Cueable = false;
        TPlaylistItemOptions Options;
    };
    struct TPlaylistEntry
    {
        // Held so that the cached pointers stay valid.
        TRef<IInterface> Item;
        TRef<IInterface> Metadata;
        IPlaylistItem* PlaylistItem = nullptr;
        IPlaylistItemMetadata* ItemMetadata = nullptr;
        // The item's object ID (it never changes).
        TObjectID ItemID = 0;
        bool IsBreak = false;
        bool IsError = false;
        // The time calculation's reading of the item, valid while the
        // item's update state (advanced by every change) is TimingState:
        // each run reads again only the items that changed.
        qint64 TimingState = -1;
        TItemTimingInputs Timing;
        // The item tells the list of its every change (NoteItemTimingWrite):
        // while none is noted, Timing stands without asking for its state.
        bool TimingNoted = false;
        // The time calculation's reading of the list's own metadata, as it
        // read or wrote it last: valid while Kept and no write of this
        // metadata was noted since (see CalculationInputWrites.h).
        struct TKeptMetadataTimes
        {
            bool Kept = false;
            TPlaylistItemState State = pisNormal;
            TDateTime Started;
            TPlaylistItemStatusFlags Flags;
            TCalculatedItemTimes Current;
        } MetadataTimes;
        // The metadata as the list made it (null for any other kind),
        // looked up once.
        TPlaylistItemMetadata* Times = nullptr;
        bool TimesLooked = false;
    };
    // The entry's metadata as TPlaylistItemMetadata, whose run-time values
    // the time calculation reads in place; null for another kind.
    static TPlaylistItemMetadata* TimesOf(TPlaylistEntry& ioEntry);
    // Without locking: the caller holds the lock. Looking up an item's
    // interfaces is the costly part of reading a long list, so each entry is
    // looked up again only when the list holds another item or metadata there.
    TPlaylistEntry& DoGetEntry(int iIndex) const;

private:
    friend class TPlaylistTimeCalculation;

    // A new GUID when the ID is empty or another item's metadata has it.
    void EnsureUniqueID(int iIndex);
    // The same for every item, in list order.
    void EnsureUniqueIDs();
    // One entry holding iID less in fUniqueIDs.
    void ForgetUniqueID(const QString& iID);
    // Runs iLoad with the check held back for the end.
    template <class F>
    void LoadWithUniqueIDs(F&& iLoad);
    // The items of iSource (a playlist) inserted at iIndex with their metadata.
    void InsertPlaylist(int iIndex, IPlaylist* iSource);
    // One pass of BalanceFixTimes; true when it moved an item.
    bool PullUpFloatingItem();
    bool PushDownOverflowItem();
    quint64 ItemOrderHash() const;
    // Inside an update: CalculateTimes from the calculation base time, then
    // the error and underrun counts; the times are current after it.
    void CalculateTimesNow();
    // Whether edits leave the calculation to a request now.
    bool CanRequestCalculation() const;
    // Posts the request unless one is on its way.
    void RequestCalculation();
    // The request in hand found the playlist changed or busy: once more.
    void RequestAgain();
    // False when no queue takes the request.
    bool PostCalculationRequest();
    // No request is on its way any more; the next edit posts one afresh.
    void EndRequest();
    // The request's two halves: the reading under the lock (in the handler),
    // and the compute and the writing after it (once the delivery let go
    // of the lock).
    void ReadForRequest();
    void ComputeAndWriteRequested(const std::shared_ptr<TPlaylistTimeCalculation>& iCalculation, qint32 iUpdateState);

    QString fTitle;
    TDateTime fBaseTime;
    TPlaylistTimes fTimes;
    int fErrorCount = 0;
    int fUnderrunCount = 0;
    int fCalculatedErrorCount = 0;
    int fCalculatedUnderrunCount = 0;
    quint64 fCalculatedCountsRun = 0;
    bool fAutoAutoMix = false;
    bool fLoading = false;
    // What LoadWithEntries appends inside the load; null otherwise.
    const QList<TEntryCopy>* fEntriesToTake = nullptr;
    // How many entries hold each unique ID, while fUniqueIDsValid: dropped
    // by a change of an entry's metadata, taken again by the next check.
    QHash<QString, int> fUniqueIDs;
    bool fUniqueIDsValid = false;
    bool fUniqueIDsLeftToTaker = false;
    // The taker's (see LeaveUniqueIDsToTaker); empty: this list's own kind.
    TPlaylistTakeoverScope::TMetadataMaker fTakerMetadataMaker;
    // AssignMetadata is filling the metadata of an entry about to be added.
    bool fFillingNewMetadata = false;
    // Set by a load until its update ends: that update announces everything.
    bool fLoadedInUpdate = false;
    // The last balancing of the fixed times stopped before it was done.
    bool fBalancingCutShort = false;
    // In one array: the time calculation walks every entry on each run, and
    // in order in memory that walk streams.
    mutable TContiguousDeque<TPlaylistEntry> fEntries;
    // Set by an edit whose calculation was left to a request; cleared by
    // every calculation that wrote its results. Read before the lock as a
    // quick test, decided under it.
    std::atomic<bool> fTimesStale{false};
    // A request is posted or running; cleared (under the lock) when it ends.
    std::atomic<bool> fCalculationRequested{false};
    // Under the lock: a calculation is reading the metadata (readers then
    // take what is there).
    bool fCalculating = false;
    // SetTimes marked their change in this update.
    bool fTimesWritten = false;
    // The requests in a row that found the playlist changed or busy.
    std::atomic<int> fRequestTries{0};
    // Delivery thread: the batch so far held other messages than requests.
    bool fOtherMessagesInBatch = false;
    // Which entries' MetadataTimes and Timing the next calculation reads afresh.
    mutable TCalculationInputWrites fMetadataTimesWrites;
    mutable TCalculationInputWrites fItemTimingWrites;
};

class TTemporaryPlaylist : public TPlaylist
{
    KV_CLASS(TTemporaryPlaylist, TPlaylist)

public:
    using TPlaylist::TPlaylist;

protected:
    ~TTemporaryPlaylist() override;

    // Nothing: the items keep the times they carry.
    void CalculateTimes(TDateTime iBaseTime) override;
    bool DefersTimeCalculation() const override;
};

class TPlaylistEnumerator final : public TRefCounted, public IPlaylistEnumerator
{
public:
    explicit TPlaylistEnumerator(QList<TRef<IPlaylistItem>> iItems);

    TRef<IInterface> GetCurrent() const override;
    bool MoveNext() override;
    TRef<IPlaylistItem> GetCurrentItem() const override;

private:
    ~TPlaylistEnumerator() override = default;

    QList<TRef<IPlaylistItem>> fItems;
    int fIndex = -1;
};
