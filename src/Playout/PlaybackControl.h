#pragma once

// TPlaybackControl: the on-air controller of one playlist. It is the
// playlist itself (a TPlaylist with unique items and an item index) and
// owns the playlist's players. It runs in assist mode (an operator starts
// items) or in automation, where its rule loop starts each next item at
// the running one's start-next point, honours fixed times and passes over
// what must not play.
//
// Every change, from any thread, ends in the outermost EndUpdate, whose
// change hook asks for the rule loop (PlaybackControlAutomation.cpp); it
// runs only on the control's own message thread, under the control's
// recursive lock, which the players share. Beside its own
// message thread the control runs an update thread (fixed-time jumps and
// the regular re-evaluation), a prebuffer thread that builds the next
// items' source controls without the lock (PlaybackControlPrebuffer.cpp)
// and, when configured, a dynamic-content thread.
//
// Configuration: category "Kestrova", section "Playlist<n>" (0-based n),
// one on/off key per option plus "MaxHistoryCount", "GracePeriod",
// "PrebufferCount" and "PlayerCount"; "Options"/"NextLoggingLimit" and
// "DynamicContent"/"UpdateInterval" are shared by all playlists.

#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/SimpleThread.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playout/OrdinaryPlayerControl.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Playout/PlayoutTypes.h"
#include "Playout/PlaylistContentIntf.h"
#include "Playout/SourceControlIntf.h"
#include "Playout/StartNextPlan.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IActionList;
class TPlaylistContentInfo;
struct TPlaylistTextCommand;

// Change bits of a playback control, beside those of a playlist.
inline constexpr quint32 cdPCAutomation = 0x10;
inline constexpr quint32 cdPCAutomationPlaying = 0x20;
inline constexpr quint32 cdPCSettings = 0x200;

// The timer name of a rule run asked for on another thread.
inline const QString cRulesRequest = QStringLiteral("RunRules");

// The default option set (6415): AllowAutomation, AutomationSinglePlayer,
// CleanUpHistory, CleanUpHistoryTop, UseRecycleBin, HandleFixedTime,
// FixedTimeWaitHard.
TPlaybackControlOptions DefaultPlaybackControlOptions();

class TPlaybackControlItemMetadata : public TPlaylistItemMetadata, public virtual IPlaybackControlItemMetadata
{
    KV_CLASS(TPlaybackControlItemMetadata, TPlaylistItemMetadata)

public:
    TPlaybackControlItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner);
    explicit TPlaybackControlItemMetadata(IInstanceData* iInstance);

    TRef<ISourceControl> GetSourceControl() const override;
    void SetSourceControl(ISourceControl* iValue) override;
    // Whether it holds one, read in place by the control (its lock).
    bool HasSourceControl() const { return bool(fSourceControl); }

protected:
    ~TPlaybackControlItemMetadata() override;

private:
    // Never copied or stored: it belongs to this list's entry.
    TRef<ISourceControl> fSourceControl;
};

// What an automatic load looks for: the first item of the list that is
// neither played, skipped nor failed, held by no player, and passes every
// test set here.
struct TPlaylistItemFilter
{
    // Every item type.
    TPlaylistItemFilter();

    // Where the search begins.
    int Start = 0;
    // The interfaces it must support; unset: no test.
    std::function<bool(IPlaylistItem*)> Supports;
    TPlaylistItemTypes ItemTypes;
    // At least one of them; empty: no test.
    TPlaylistItemCapabilities Capabilities;
    TPlaylistItemOptions RequiredOptions;
    TPlaylistItemOptions ExcludedOptions;
    TPlaylistItemFlags RequiredFlags;
    TPlaylistItemFlags ExcludedFlags;
    TPlaylistItemStatusFlags RequiredStatus;
    TPlaylistItemStatusFlags ExcludedStatus;
};

// A source control that plays on after its player was reused, or one
// played detached (PlayerIndex -1).
struct TBackgroundSourceControlInfo
{
    int PlayerIndex = -1;
    TRef<ISourceControl> SourceControl;
};

class TPlaybackControl : public TPlaylist, public virtual IPlaybackControl
{
    KV_CLASS(TPlaybackControl, TPlaylist)

public:
    // iIndex: the 0-based playlist number.
    TPlaybackControl(IInstanceData* iInstance, int iIndex);

    // ---- IPlaybackControl ----
    TRef<IPlaylist> GetNextItems(IPlaylistItem* iItem, TPlaylistItemTypes iIncludeItemTypes) override;
    void RefreshAutoHookContainers(IPlaylistItem* iItem) override;
    bool GetAutomation() const override;
    TPlaybackControlSnapshot GetControlSnapshot() const override;
    TRef<IPlaylistPlayerControl> GetPlayer(int iIndex) const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    bool IsPlaying() const override;
    int GetNextIndex() const override;
    void Insert(int iIndex, IInterface* iItem) override;
    void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) override;
    void Append(const IBaseList* iValue, bool iWithMetadata) override;
    void Assign(const ISerializable* iSource) override;
    void ShuffleFrom(int iStart) override;
    void SetAutomation(bool iValue) override;
    void AutomationPlay() override;
    void AutomationNext() override;
    void AutomationStop() override;
    int GetIndex() const override;
    int GetPlayerCount() const override;
    int GetPlayerOfItem(IPlaylistItem* iItem) const override;
    bool GetAutomationPlaying() const override;
    void AutomationBreak() override;
    void AutomationForceNext() override;
    void AutomationJump(IPlaylistItem* iItem) override;
    void AutomationJumpSoft(IPlaylistItem* iItem) override;
    void PlayItemDetached(IPlaylistItem* iItem, IAudioSink* iSink) override;
    void ReleaseBackgroundSources() override;
    int GetMaxHistoryCount() const override;
    void SetMaxHistoryCount(int iValue) override;
    double GetRemainingDuration() const override;
    TPlaybackControlOptions GetOptions() const override;
    void SetOptions(TPlaybackControlOptions iValue) override;
    void GetItemPlaybackState(int iIndex, TPlaybackState& oState, int& oPlayerIndex, double& oPosition) const override;
    TRef<ISourceControl> GetSourceControl(int iIndex) const override;
    TRef<IPlaybackControlItemMetadata> GetActivePlaylistItemMetadata(int iIndex) const override;
    bool PlayerAutoLoad(int iPlayer, bool iAsync) override;
    void AssistNext() override;
    void SwapPlayers(int iPlayer1, int iPlayer2) override;
    void SetItemState(IPlaylistItem* iItem, TPlaylistItemState iState) override;
    void SkipTo(IPlaylistItem* iItem) override;
    void RecycleFrom(IPlaylistItem* iItem) override;
    void UnpackEmbeddedPlaylist(IPlaylistItem* iItem) override;
    TRef<IPlaylistContentInfo> GetContentInfo() const override;
    QString GetCurrentPlaylistFilename() const override;
    TRef<IPlaylist> GetNextItems() const override;
    void ContentNew() override;
    void ContentLoadDefault() override;
    void ContentLoadFile(const QString& iFilename, IPlaylistImporter* iImporter) override;
    void ContentLoadFileData(const QString& iFilename, IPlaylistImporter* iImporter, IPlaylist* iData) override;
    void ContentSave() override;
    void ContentSaveAsFile(const QString& iFilename, IPlaylistExporter* iExporter,
                           IProgressIndicator* iProgressIndicator) override;
    void ContentSaveDefault() override;
    bool ContainsSlot(TDateTime iSlot) const override;
    void SetLastKnownDatabasePlaylistVersion(TDateTime iSlot, const QString& iVersion) override;
    void SyncDatabasePlaylists(IDatabase* iDatabase) override;

    // The players by their class, for the engine and the tests.
    TOrdinaryPlayerControl* Player(int iIndex) const;
    // "Playlist/Playlist <n+1>/".
    QString GetLogicEnginePrefix() const { return fLogicEnginePrefix; }
    int GetPrebufferCount() const;
    double GetGracePeriod() const;
    int GetAutomationPlayer() const;
    // The background source controls now (a copy).
    std::vector<TBackgroundSourceControlInfo> GetBackgroundSourceControls() const;
    // Whether a rule run was asked for on another thread and has not begun
    // on the control's own yet.
    bool RulesPending() const { return fRulesRequested.load(std::memory_order_acquire); }
    // How many rule loops have run since the control was made (for the
    // tests and benchmarks that watch what a change costs).
    quint64 RuleRunCount() const { return fRuleRuns.load(std::memory_order_acquire); }
    // Whether the next start is planned on iItem's frame (or made there);
    // takes the control's lock. An offline render, which outruns the rules
    // by far, waits for the plan as real time would.
    bool IsStartNextPlannedFor(IPlaylistItem* iItem) const;

protected:
    ~TPlaybackControl() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    // ---- the list's hooks ----
    // The playlist's own work, then the rule loop.
    void IncrementUpdateState() override;
    // Counts the outermost updates (see fOutermostUpdates).
    void DoBeginUpdate() override;
    // Every change runs the rules, whose quiet end calculates the times:
    // an edit only marks them stale (readers before that calculate).
    bool CalculatesTimesItself() const override;
    void DoClear() override;
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ReserveForItems(int iCount) override;
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    bool CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void BeforeMove(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex) override;
    TRef<IInterface> CreateMetadata(IInterface* iItem) override;
    // A file load's entry metadata, which its importer's list made of this
    // kind and let go with that list (see fAdoptLoadedMetadata).
    TRef<IInterface> AdoptedMetadata(IInterface* iItem, IInterface* iMetadata) override;
    void ItemChanged(quint32 iChanges, TObjectID iItemID) override;
    // Counts what the rule steps read (see fContentSerial).
    void MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID) override;
    void CalculatedStatusChanged(std::vector<TObjectID> iItems, QList<TObjectID> iSingles) override;
    // ---- what the time calculation reads ----
    TItemPlaybackInfo DoGetItemPlaybackInfo(int iIndex) const override;
    void DoGetPlayingItems(std::vector<TPlayingItem>& oItems) const override;
    TBacktimingOptions DoGetBacktimingOptions() const override;
    TDateTime GetCalculationBaseTime() const override;
    // Notes the step key after it (fPassTimesKey).
    void CalculateTimes(TDateTime iBaseTime) override;
    bool IsExcludedFromTiming(IPlaylistItem* iItem) const override;
    bool IsExcludedFromTiming(IPlaylistItem* iItem, TPlaylistItemOptions iOptions) const override;
    TRef<IAutoMixRuleList> DoGetAutoMixRules() const override;
    bool IsAutoAutoMixActive() const override;
    void DynamicContentUpdated(int iIndex) override;

private:
    // ---- prebuffering (PlaybackControlPrebuffer.cpp) ----
    void PrebufferThreadProc(TSimpleThread& iThread);
    // One walk and, when it found an item, one build; false when it had
    // nothing to do.
    bool PrebufferStep(TSimpleThread& iThread);
    TRef<ISourceControl> DoBuildPreBufferSourceControl(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata);
    // Keeps an idle source control for the item at iIndex, which a player
    // opening it then takes over.
    void StorePrebufferedSourceControl(int iIndex, ISourceControl* iControl);
    // The automatic cue points of the next items to play (loaded, prebuffered
    // or about to be) are found before the others still waiting.
    void HurryAnalysisOfNextItems();
    TRef<IAutoCueAnalysisQueue> fAutoCueQueue;
    bool fAutoCueQueueLooked = false;

    // ---- configuration and life cycle ----
    void ReadConfig();
    void CreatePlayers();
    void DeclareModeParameter();
    void UpdateThreadProc(TSimpleThread& iThread);
    // One cycle of the update thread.
    void UpdateCycle(int iCycle, double& ioTimeCorrection);

    // ---- the rule loop (PlaybackControlAutomation.cpp) ----
    // Runs the rules at once on the control's own message thread; from any
    // other thread marks them dirty and posts one request (joined).
    void RequestRules();
    bool OnOwnThread() const;
    // The request's handler, on the control's thread.
    void RulesRequested();
    void RunRules();
    bool RunAutomationPass();
    bool RunAssistPass();
    void FinishQuietRuleLoop(TDateTime iBaseTime);
    bool UnloadFinishedPlayers();
    bool LoadAutomationPlayers();
    void FillAutomationPlayers();
    bool StartNext();
    // Step of StartNext for one candidate: what happened.
    enum class TCandidateResult { Started, NextCandidate, Stop };
    TCandidateResult TryStartCandidate(int iCandidate, bool iAfterStartNext, bool& ioFired);
    int ChoosePlayer(int iCandidate) const;
    void OpenCandidateInPlayer(int iPlayer, int iCandidate);
    // Logs "not ready at start-next" once for the item that was to start
    // without a prebuffered control.
    void ReportNotReady(IPlaylistItem* iItem);
    // The rules would start iItem now, but player iPlayer is still
    // building it: its start goes on the output's next block as soon as the
    // build ends (TPlayerControl::DoStartWhenBuilt), not when the rules
    // next hear of it.
    void StartWhenBuilt(int iPlayer, IPlaylistItem* iItem);
    int FindStartCandidate() const;
    void ReportPlaylistEmpty();
    void DoAutomationJump(IPlaylistItem* iItem, bool iSoft);
    void PlayPaddedItem(IPlaylistItem* iItem, int iPlayerIndex);
    void AddBackgroundSourceControl(int iPlayerIndex, ISourceControl* iSourceControl);
    void PruneBackgroundSources();
    void FadeOutOthers(IPlaylistItem* iItem);
    void MarkItemStarted(int iIndex);
    void SetState(int iIndex, TPlaylistItemState iState);
    void AddStatusFlag(int iIndex, TPlaylistItemStatusFlag iFlag, bool iOn);
    // Schedules a re-evaluation of the rules at iTime (corrected time).
    void WakeRulesAt(TDateTime iTime);
    // Queues the next item's start on the frame of the current item's
    // start-next point, or moves or takes back the plan made before.
    void PlanStartNext();
    // What PlanStartNext wants planned; Current and Next null when nothing.
    TStartNextPlan::TRequest StartNextRequest() const;
    // Attaches iSource, prebuffered for candidate iCandidate on another
    // player's output (what a player had loaded before the automation took
    // over, or the prebuffer's first player), to the output of the player
    // the rules will start it in, before its start is planned: moved once
    // it sounds, it would leave the mixer and join it again, which drops the
    // blocks a live output renders meanwhile and the layer's record of the
    // frame it started on.
    void MoveToStartingPlayer(int iCandidate, IAudioSource* iSource);
    // Queues the start of the next hard fixed-time item on the output frame
    // heard at its time, and the fade-out of what plays then on the same
    // frame, once it is near and ready; moves or takes the plan back.
    void PlanFixedTime();
    void CancelFixedTimePlan();
    // Plans the fade-out of everything playing but iExcept's on iFrame (the
    // controls that got one go into ioFaded), or takes those back.
    void PlanFadesAt(const TOutputFrame& iFrame, IPlaylistItem* iExcept, std::vector<TRef<ISourceControl>>& ioFaded);
    void UnplanFades(std::vector<TRef<ISourceControl>>& ioFaded);
    // The player holding the playing item whose start-next point is still
    // ahead, when it is the only thing that blocks the next start; -1 else.
    int PlayerBeforeStartNext() const;
    // The source item iIndex would start with, when it is ready: loaded, or
    // prebuffered and idle; null otherwise.
    TRef<IAudioSource> ReadyStartSource(int iIndex) const;
    // Whether the start candidate at iIndex would be started as it is at
    // iPointTime, when the start-next point is heard.
    bool StartsAsPlanned(int iIndex, TDateTime iPointTime) const;
    // Whether the start-next plan has started iItem's source on its frame
    // already: the rules then only confirm the start.
    bool StartedOnItsFrame(IPlaylistItem* iItem) const;
    // Whether the start-next plan holds iItem's start (planned or made).
    bool StartPlannedFor(IPlaylistItem* iItem) const;

    // ---- assist mode, link chains, item states (PlaybackControlAssist.cpp) ----
    int FindNextItem(const TPlaylistItemFilter& iFilter) const;
    // Fills an automatic hook container, opens the item with its
    // prebuffered source control, which the player then owns.
    void OpenItemInPlayer(int iPlayer, int iIndex, bool iAsync);
    void CloseWithState(int iPlayer, TPlaylistItemState iState);
    bool StartLinkedSlave(int iPlayer);
    // A play-log ticket (with plcoLogNonPlayables), the start and stop
    // actions, state played.
    void PassNonPlayable(int iIndex);
    void CloseLoadedPlayersFrom(int iIndex);
    // ---- history and housekeeping (PlaybackControlHistory.cpp) ----
    QString PlaylistSlotOf(int iIndex) const;
    bool IsSlotStillRunning(int iIndex) const;
    void SetNextItemPreroll(int iIndex, double iValue);
    // ---- content and recycle bin (PlaybackControlContent.cpp) ----
    void CreateContentInfo();
    QString DefaultPlaylistFilename() const;
    void SetBase(IPlaylist* iContent, const TPlaylistVersionInfo& iVersionInfo);
    // The same for content in its stored form, which the base content
    // reads when it is first asked for.
    void SetStoredBase(TRef<IPersistentObject> iStored, const TPlaylistVersionInfo& iVersionInfo);
    // A file load's end: the control's entries become iEntries (their items
    // and metadata taken as they are, see AdoptedMetadata) and its fields
    // iFields, in one update with the provider and the base.
    void TakeLoadedEntries(const QString& iFilename, IPlaylistImporter* iImporter, const IPersistentObject* iFields,
                           const QList<TEntryCopy>& iEntries);
    // Drops what a load left for the first base hash (a new base follows).
    void ForgetLoadedStoredForm();
    // A file load's base: the content as the load left it, its stored form
    // made at the first need (see fBaseOwedByLoad).
    void SetBaseOwedByLoad(const TPlaylistVersionInfo& iVersionInfo);
    // Makes the stored form a load still owes, before anything changes the
    // content (the next outermost update begins here).
    void MakeOwedBase();
    // The common end of both.
    void BaseChanged(const TPlaylistVersionInfo& iVersionInfo);
    TRef<IPlaylist> CopyOfContent();
    // False when the list keeps the item.
    bool DoUnpackEmbeddedPlaylist(int iIndex);
    // ---- database playlist synchronisation (PlaybackControlDatabaseSync.cpp) ----
    // Replaces the unplayed part of the slot's hour with iNewVersion's items
    // after the item both share. Inside an update.
    void SyncDatabaseSlot(TDateTime iSlot, IPlaylist* iNewVersion);
    // ---- text commands and player callbacks (PlaybackControlCommands.cpp) ----
    void ExecuteTextCommand(const TPlaylistTextCommand& iCommand);
    QString CommandFilename(const QString& iName) const;
    TRef<IPlaylistItem> CreateDatabaseItem(const QString& iID) const;
    void StopBackgroundSourcesOf(int iPlayer);

    // ---- the steps of the rule loop that belong to those units ----
    bool UnpackEmbeddedPlaylists();
    // oFreedSlaves, when given, gets the index of every item that stopped
    // being a link slave.
    bool UpdateLinkChainFlags(std::vector<int>* oFreedSlaves = nullptr);
    bool RepeatHistory();
    bool CleanUpHistory();
    bool HandleAssistPlayerStates();
    bool CheckLinkedLoads();
    // An item's status flags as the rules last wrote them, without the
    // time calculation a getter runs first.
    TPlaylistItemStatusFlags StatusFlagsInPlace(int iIndex);
    bool AutoLoadPlayers();
    bool CleanUpNonPlayables();
    void FillAutoHookContainers(IPlaylistItem* iItem);
    void UpdateNextItemPrerolls();
    // The indexes of the entries whose item has a source control, in a
    // player or prebuffered, in order.
    std::vector<int> SourceControlHolders();
    // The prebuffered source control of the entry's item was stored (true)
    // or dropped.
    void NoteSourceControlOf(int iIndex, bool iHeld);
    // Stores or drops (null) the entry's prebuffered source control, noted.
    void SetSourceControlOf(int iIndex, ISourceControl* iControl);
    // The items whose metadata held a prebuffered source control when last
    // looked at (SourceControlHolders asks each again), by object ID; while
    // a source control is stored or dropped by another way than
    // StorePrebufferedSourceControl and DropPrebufferedSourceControl
    // (fPrebufferedItemsKnown false) they are found by a walk.
    QSet<TObjectID> fPrebufferedItems;
    bool fPrebufferedItemsKnown = false;
    // Set while those two change a source control.
    bool fNotingSourceControl = false;
    void UpdateNextPlayer();
    void UpdateNextItems();
    void HandOverToRecycleBin();
    void CheckContentModified();
    // Whether the item may leave the pending part of the list.
    bool CanLeavePending(IPlaylistItem* iItem, IInterface* iMetadata, int iIndex);
    // The first item from iStart that a player may load; -1 when none.
    int FindNextItem(int iStart, TPlaylistItemStatusFlags iExcludedStatus, TPlaylistItemOptions iExcludedOptions,
                     TPlaylistItemCapabilities iCapabilities) const;
    // The player's command, asked before it opens an item, its open.
    void PlayerCommand(TPlayerControl* iSender, TPlayerCommand iCommand);
    // Starts the players whose start waited for their load, once loaded.
    void StartPlayersWhenLoaded();
    void PlayerCanOpen(TPlayerControl* iSender, IPlaylistItem* iItem, bool& oAccept);
    void PlayerOpen(TPlayerControl* iSender, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                    ISourceControl* iSourceControl, bool iAsync);
    // The text of every MSG_EXECUTE. A command from outside the machine
    // (its policy let it through) may include in its loads only files the
    // policy allows.
    void ExecuteCommand(const QString& iText, bool iFromOutside);

    // ---- helpers, under the lock ----
    IPlaybackControlItemMetadata* MetadataAt(int iIndex) const;
    void DoGetItemPlaybackState(int iIndex, TPlaybackState& oState, int& oPlayerIndex, double& oPosition) const;
    bool IsPlayerUsedByPlaylist(int iPlayer) const;
    void ClosePlayersFrom(int iFirstIndex, int iLastIndex);
    TRef<ISourceControl> PrebufferedSourceControl(int iIndex) const;
    void DropPrebufferedSourceControl(int iIndex);

    QString fLogicEnginePrefix;
    TRef<IPlaylist> fToRecycleBin;
    int fPlayerCount = 2;
    std::vector<TOwnedInstanceObject<TOrdinaryPlayerControl>> fPlayer;
    // Per player: a start command came while its item was still opening.
    std::vector<bool> fStartWhenLoaded;
    std::vector<TBackgroundSourceControlInfo> fBackgroundSourceControls;
    // Written under the lock, read by anyone (the snapshot) without it.
    std::atomic<bool> fAutomation{false};
    std::atomic<bool> fAutomationPlaying{false};
    // fOptions for readers without the lock.
    std::atomic<quint32> fPublishedOptions{0};
    // What the last quiet end of the rules left for the readers.
    std::atomic<std::shared_ptr<const TPlaybackControlSnapshot>> fPublished;
    // Under the lock, at the quiet end of every rule loop.
    void PublishControlSnapshot();
    TPlaybackControlOptions fOptions;
    bool fPlaylistEmptySent = false;
    bool fEmbeddedPlaylistsCheck = false;
    int fMaxHistoryCount = 3;
    int fIndex;
    double fGracePeriod = 0.0;
    TDateTime fFixedTimeLastCheck;
    bool fForceNext = false;
    std::unique_ptr<TSimpleThread> fUpdateThread;
    std::unique_ptr<TSimpleTimer> fDynamicContentTimer;
    int fDynamicContentInterval = 0;
    int fAutomationPlayer = -1;
    // The next rule run may start an overflowed item (an explicit next).
    bool fIgnoreOverflowOnce = false;
    // This run of the rules met a player still opening its item.
    bool fRulesSawLoading = false;
    // This run of the rules decided the next start.
    bool fRulesDecidedStart = false;
    // The player whose item starts when its build ends, -1 for none, and
    // whether this run of the rules still wants that.
    int fStartWhenBuiltPlayer = -1;
    bool fRulesWantStartWhenBuilt = false;
    // A rule run is on its way to the control's thread.
    std::atomic<bool> fRulesRequested{false};
    std::atomic<quint64> fRuleRuns{0};
    // A change asked for the rules, whose quiet end has not calculated the
    // times since (under the lock).
    bool fRulesOweTimes = false;
    bool fDontAddToRecycleBin = false;
    int fPrebufferCount = 5;
    std::unique_ptr<TSimpleThread> fPrebufferThread;
    TStartNextPlan fStartNextPlan;
    // The hard fixed time planned on frames: the item, the source that
    // starts on Frame, and the controls whose fade-out was planned there.
    struct TFixedTimePlan
    {
        TRef<IPlaylistItem> Item;
        TRef<IAudioSource> Source;
        TOutputFrame Frame;
        std::vector<TRef<ISourceControl>> Faded;
    };
    TFixedTimePlan fFixedTimePlan;
    // The fade-outs planned for a start-next that fades out all others.
    std::vector<TRef<ISourceControl>> fStartNextFaded;
    TOutputFrame fStartNextFadeFrame;
    TRef<IPlaylist> fNextItems;
    int fNextItemsLimit = 3;
    TRef<IPlaylistItem> fLastUnderrunActionItem;
    // The last item reported not ready at its start.
    TRef<IPlaylistItem> fNotReadyItem;
    // The endless silence put in for the item in fLastUnderrunActionItem.
    TRef<IPlaylistItem> fUnderrunSilence;
    TRef<IPlaylistContentInfo> fContentInfo;
    // The same object as fContentInfo.
    TPlaylistContentInfo* fContentInfoObject = nullptr;
    // What the content's stored form (filter 0) is made of, cheap to take
    // under the lock: equal stamps mean an equal stored form, so the
    // content need not be hashed again to know it is unchanged. Entries
    // counts every insertion, removal and move; States sums the update
    // states of the items and of their metadata (each moves with every
    // change of its object); Fields is the list's own stored fields.
    struct TContentStamp
    {
        quint64 Entries = 0;
        quint64 States = 0;
        QString Fields;
        bool operator==(const TContentStamp&) const = default;
    };
    TContentStamp ContentStamp() const;
    // Of the base content at the last load or save (PlaylistEditHash of
    // its stored form, filter 0): the stored form is taken under the lock
    // and hashed on a thread of its own.
    std::shared_future<QString> fBaseContentHash;
    bool fBaseContentHashPending = true;
    // A file load's stored form of the content, made in the load's update
    // (the base content), is also what the first base hash is made of when
    // the rules find the content's stamp as it was when that update ended.
    // Taken only when the load's update was an outermost one and nothing
    // but the times changed in it after the stored form was made.
    TRef<IPersistentObject> fLoadedStoredForm;
    std::optional<TContentStamp> fLoadedStamp;
    // Set by the load; the end of its update takes the stamp.
    bool fStampLoadedStoredForm = false;
    // A file load made no stored form of its own: the content as it left
    // it is the base, saved by the next outermost update's beginning (or a
    // read of the base content), which comes before any change of the
    // content made through this control; the rules' first run is such an
    // update. The stored form then serves as fLoadedStoredForm too.
    bool fBaseOwedByLoad = false;
    // While a file load takes its importer's entries: their metadata, held
    // by the load alone, become the control's own.
    bool fAdoptLoadedMetadata = false;
    quint64 fLoadedEntryChanges = 0;
    // Outermost updates begun (any thread, under the lock), read before a
    // load's update to tell whether the load began one.
    std::atomic<quint64> fOutermostUpdates{0};
    // The content's stamp when it was last found unmodified.
    TContentStamp fCheckedContentStamp;
    quint64 fEntryChanges = 0;
    // What a rule step that walks every entry reads changes with these, so
    // a step whose inputs are as at its last run is not run again (a
    // 10,000-item list is walked in milliseconds; the rules run several
    // times a transition and once a second in automation). Content: the
    // items (their change messages) and the metadata but for the status
    // flags and calculated times; times: those two, which the time
    // calculation and the rules write, and the items' cue positions. The entries, the players' items and
    // states and the settings steps read are in each step's key too.
    quint64 fContentSerial = 0;
    quint64 fTimesSerial = 0;
    // The prebuffered source controls stored and dropped: read by the
    // prerolls step alone (which items take a preroll).
    quint64 fSourceControlSerial = 0;
    // A change of what the grid shows alone (title, artist, comment,
    // colour, icon) is none of a step's inputs, and a change of cue
    // positions only one of those that read the times: an item whose stored
    // form without those is as at its last change message leaves the
    // content serial as it is (a cue change counts in the times serial).
    // Keyed by the item's object ID, the MD5 of that form.
    QHash<TObjectID, QString> fRuleInputHashes;
    // A change of cue points alone and one of the padding (which the link
    // walk reads) share a change bit: the padding as it was at the item's
    // addition and last change message tells them apart. Keyed by the
    // item's object ID.
    QHash<TObjectID, double> fRulePaddings;
    enum TChangeReach
    {
        crNoStep,
        crTimedSteps,
        crAllSteps
    };
    // Which rule steps the item's change (its message's bits) can touch;
    // notes the item's hash.
    TChangeReach ChangeReachesRuleSteps(quint32 iChanges, IPlaylistItem* iItem);
    // A prebuffered source control was stored for the item.
    void SourceControlArrived(TObjectID iItemID);
    enum TRuleStep
    {
        rsLinkChainFlags,
        rsLinkedLoads,
        rsCleanUpHistory,
        rsAutoHookContainers,
        rsNextItemPrerolls,
        rsTimesAndCounts,
        rsStepCount
    };
    std::array<quint64, rsStepCount> fRuleStepKeys{};
    // The key after the last time calculation of the running rule loop
    // (0: none yet), a pass's own or a reader's inside a step (an assist
    // pass's look at the status flags calculates the times the rules owe).
    quint64 fPassTimesKey = 0;
    // The key after the last time calculation whose results depend on no
    // clock (no base time, no player playing or fading, no fixed time
    // placed), kept across rule runs (0: the last one did depend on one).
    // While the key is the same, nothing the calculation reads changed: its
    // results stand.
    quint64 fClockFreeTimesKey = 0;
    // The key after the last time calculation that counted the errors and
    // underruns as it wrote (0: none).
    quint64 fCalculatedCountsKey = 0;
    bool TimesDependOnClock() const;
    // The key of a step's inputs now; iWithTimes also the times serial.
    quint64 RuleStepKey(bool iWithTimes) const;
    // Whether the entry's item has a prebuffered source control or a player.
    bool HoldsSourceControl(int iIndex) const;
    // True (and the key noted) when the step must run.
    bool RuleStepDue(TRuleStep iStep, bool iWithTimes);
    // Forgets a step's key: it runs next time.
    void RuleStepAgain(TRuleStep iStep) { fRuleStepKeys[size_t(iStep)] = 0; }
    // When the rules are to be looked at again for a fixed-time wait
    // (corrected time in days; 0: none). Read by the update thread.
    std::atomic<double> fRulesWakeUp{0.0};
    // The last error of the rules, logged once while it repeats.
    QString fLastRuleError;
    bool fDestroying = false;
    // The database version of each hour slot's playlist that the content
    // holds, keyed by the slot in whole seconds.
    std::map<qint64, QString> fLastKnownDatabasePlaylistVersion;
};

// A playback control of iInstance for the 0-based playlist iIndex, with
// its players and threads running.
TRef<TPlaybackControl> CreatePlaybackControl(IInstanceData* iInstance, int iIndex);
