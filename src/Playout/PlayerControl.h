#pragma once

// TPlayerControl: one player. It holds at most one item, owns the item's
// on-air source control and, on demand, a PFL one, and walks its states
// (empty, loading, loaded, playing, fading, EOF, error, paused, stopped).
// The owner sets the three events right after construction, decides what
// each simple command means and calls the Do... operations, which do the
// work inside the player's update. The player answers its own text
// commands (PlayerCommands.h) and reports every change as messages.
//
// Served on the shared "Audio" dispatch queue; not reference counted: the
// owner frees it (after DoClose). An asynchronous open builds on a thread
// of its own, which never touches the player: it hands its result to the
// player's queue (MSG_PLAYERCONTROL_BUILDREADY).

#include "Classes/Objects/UpdateObject.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/BaseLevelInfo.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlayerSnapshot.h"
#include "Playout/SourceControlIntf.h"

#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TPlayerControl;
class TPlayerBuildJob;

// One on-air sink per item type.
using TPlaylistItemTypeAudioSinks = std::array<TRef<IAudioSink>, cPlaylistItemTypeCount>;

using TPlayerControlPlayerCommandEvent = std::function<void(TPlayerControl* iSender, TPlayerCommand iCommand)>;
using TPlayerControlCanOpenEvent = std::function<void(TPlayerControl* iSender, IPlaylistItem* iItem, bool& oAccept)>;
using TPlayerControlOpenEvent =
    std::function<void(TPlayerControl* iSender, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                       ISourceControl* iSourceControl, bool iAsync)>;

// The player's change bits.
inline constexpr quint32 cpcState = 0x1;
inline constexpr quint32 cpcVolume = 0x2;
inline constexpr quint32 cpcSettings = 0x8;
inline constexpr quint32 cpcLevelSource = 0x10;

// "Player%d_%d": the PFL source's levels while PFL is on, else the on-air
// source's, else none. It refers to the player without owning it.
class TPlayerControlLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TPlayerControlLevelInfo, TBaseLevelInfo)

public:
    TPlayerControlLevelInfo(IInstanceData* iInstance, TPlayerControl* iPlayerControl, const QString& iID);

    TLevelState GetLevels() const override;
    void PlayerGone();

protected:
    ~TPlayerControlLevelInfo() override = default;

private:
    mutable std::mutex fPlayerLock;
    TPlayerControl* fPlayerControl;
};

class TPlayerControl : public TUpdateObject, public virtual IPlayerControl
{
    KV_CLASS(TPlayerControl, TUpdateObject)

public:
    TPlayerControl(IInstanceData* iInstance, int iIndex);

    TPlayerState GetState() const override;
    TRef<IPlaylistItem> GetItem() const override;
    QString GetCaption() const override;
    void SetCaption(const QString& iValue) override;
    QString GetColor() const override;
    void SetColor(const QString& iValue) override;
    bool GetPFL() const override;
    void SetPFL(bool iValue) override;
    double GetPosition() const override;
    bool GetIsNext() const override;
    void SetIsNext(bool iValue) override;
    bool GetAutoFadeOut() const override;
    void SetAutoFadeOut(bool iValue) override;
    bool GetDisableLoop() const override;
    void SetDisableLoop(bool iValue) override;
    int GetIndex() const override;
    QString GetCommandID() const override;
    QString GetDeviceConfigID() const override;
    TRef<IAudioSource> GetSource() const override;
    TRef<ISourceControl> GetOnAirSourceControl() const override;
    TRef<ISourceControl> GetPFLSourceControl() override;
    TRef<IAudioSource> GetPFLSource() override;
    double GetEOFWarning() const override;
    void SetEOFWarning(double iValue) override;
    double GetFadeDuration() const override;
    void SetFadeDuration(double iValue) override;
    double GetPreroll() const override;
    void SetPreroll(double iValue) override;
    double GetNextItemPreroll() const override;
    void SetNextItemPreroll(double iValue) override;
    float GetVolume() const override;
    void SetVolume(float iValue) override;
    TPlayerControlOptions GetOptions() const override;
    void SetOptions(TPlayerControlOptions iValue) override;
    bool IsActive() const override;
    bool IsAfterStartNext() const override;
    bool IsAfterEOFWarning() const override;
    TRef<ILevelInfo> GetLevelInfo() const override;
    void Open(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl) override;
    void OpenSync(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl) override;
    void Close() override;
    void ReleaseItem() override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    void FadeOut() override;
    void CanOpen(IPlaylistItem* iItem, bool& ioAccept) override;
    QString GetErrorMessage() const override;
    void ExecutePlayerCommand(TPlayerCommand iCommand) override;

    // The owner's operations; each runs inside the player's update.
    void DoOpen(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iPrebufferSourceControl,
                bool iAsync);
    void DoOpenAsync();
    void DoInheritSourceControl(ISourceControl* iSourceControl);
    void DoClose();
    bool DoStart();
    // While the item is being built (psLoading): with iValue, its start is
    // queued on the next block of its output as soon as the build thread
    // has made it, before the player hears of the build; DoStart then
    // confirms it. Without, such a start is taken back (silenced if it has
    // happened) unless DoStart came first.
    void DoStartWhenBuilt(bool iValue);
    void DoStop();
    bool DoPause();
    void DoReset();
    void DoFadeOut();
    // Raises what making the PFL source control raises.
    void DoSetPFL(bool iValue);

    void SetOnPlayerCommand(TPlayerControlPlayerCommandEvent iValue);
    void SetOnCanOpen(TPlayerControlCanOpenEvent iValue);
    void SetOnOpen(TPlayerControlOpenEvent iValue);

    TPlayerType GetPlayerType() const { return fPlayerType; }
    // The sink an item of iItem's type plays on (set once at creation, so
    // readable from any thread); null when the type has none.
    TRef<IAudioSink> GetOnAirSinkFor(IPlaylistItem* iItem) const { return TRef<IAudioSink>(OnAirSinkFor(iItem)); }
    TRef<IPlaylistItemMetadata> GetMetadata() const;
    // The levels the level info reports.
    TLevelState GetCurrentLevels() const;
    // State, item serial and the on-air source's last render, without the
    // player's lock (see PlayerSnapshot.h); any thread.
    TPlayerSnapshot GetSnapshot() const override { return fSnapshot.Read(); }
    // The details of the last publication alone; any thread, no lock.
    std::shared_ptr<const TPlayerDetails> PublishedDetails() const { return fSnapshot.Details(); }

    // What the player holds and its state, read in place by its playback
    // control, which shares its lock (taken by the caller).
    IPlaylistItem* HeldItem() const { return fItem.Get(); }
    TPlayerState HeldState() const { return fState; }

protected:
    ~TPlayerControl() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // MSG_PLAYERCONTROL_CHANGE [ids, change bits] with any bit, MSG_LEVELINFO_CHANGE with $10.
    void NotifyChange() override;
    // Pushes the settings to the source controls after volume or settings changes.
    void DoEndUpdate() override;

    virtual void SetState(TPlayerState iValue);
    // The text of every MSG_EXECUTE; only those addressed to the player act.
    virtual void ExecuteCommand(const QString& iText);
    virtual QString DoGetDeviceConfigID() const = 0;

    // For subclasses, before AfterConstruction (the sinks are made there).
    void SetPlayerType(TPlayerType iValue) { fPlayerType = iValue; }
    void SetParentIndex(int iValue) { fParentIndex = iValue; }
    void SetCommandID(const QString& iValue) { fCommandID = iValue; }
    void SetRuntimeOptions(TPlayerControlOptions iValue) { fRuntimeOptions = iValue; }
    int ParentIndex() const { return fParentIndex; }
    TPlayerControlOptions RuntimeOptions() const { return fRuntimeOptions; }

    // Under the lock.
    TPlayerState State() const { return fState; }
    bool PFL() const { return fPFL; }
    IPlaylistItem* Item() const { return fItem.Get(); }

private:
    TVariantArray Ids() const;
    void Send(TMessageType iType, TVariantArray iData = {});
    void PushSettings();
    IAudioSink* OnAirSinkFor(IPlaylistItem* iItem) const;
    void ReleaseSourceControls();
    void BuildReady(const TMessageRec& iMessage);
    void JoinBuilds(bool iAll);
    void FailOpen(const QString& iMessage);
    // Under the lock, at the end of every update and state change.
    void PublishSnapshot();
    // Under the lock: what readers show of the player and its item now.
    std::shared_ptr<const TPlayerDetails> BuildDetails() const;

    TPlayerType fPlayerType = ptOrdinaryPlayer;
    int fParentIndex = 0;
    int fIndex;
    QString fCommandID;
    QString fCaption;
    QString fColor;
    TPlayerState fState = psEmpty;
    double fFadeDuration = 0.0;
    double fPreroll = 0.0;
    double fNextItemPreroll = 0.0;
    TPlaylistItemTypeAudioSinks fOnAirSinks;
    TRef<IAudioSink> fPFLSink;
    TRef<ISourceControl> fOnAirSourceControl;
    TRef<ISourceControl> fPFLSourceControl;
    TRef<TPlayerControlLevelInfo> fLevelInfo;
    TRef<IPlaylistItem> fItem;
    TRef<IPlaylistItemMetadata> fMetadata;
    double fEOFWarning = 10.0;
    bool fIsNext = false;
    float fVolume = 0.0f;
    bool fPFL = false;
    TPlayerControlOptions fOptions;
    TPlayerControlOptions fRuntimeOptions;
    QString fErrorMessage;
    TPlayerControlPlayerCommandEvent fOnPlayerCommand;
    TPlayerControlCanOpenEvent fOnCanOpen;
    TPlayerControlOpenEvent fOnOpen;
    bool fAutoFadeOut = false;
    bool fWasManualFade = false;
    bool fDisableLoop = false;
    bool fDeleting = false;
    // The build the player waits for; a result of another is dropped.
    TRef<TPlayerBuildJob> fBuildJob;
    // The loaded source's start was queued when its build ended (DoStartWhenBuilt).
    bool fBuiltStartPlanned = false;
    std::vector<std::pair<TRef<TPlayerBuildJob>, std::thread>> fBuildThreads;
    TPlayerSnapshotCell fSnapshot;
    const IPlaylistItem* fSnapshotItem = nullptr;
    quint64 fSnapshotItemSerial = 0;
    quint64 fLastItemSerial = 0;
};

// The default options: AutoLoad, AutoUnloadSTOP, AutoUnloadEOF,
// AutoStopOnEOF, AutoReleasePause, UseInAutomation, HistoryOnClose,
// Logging, IndependentPFLEndMon ($258E9).
TPlayerControlOptions DefaultPlayerControlOptions();
