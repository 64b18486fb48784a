#pragma once

// The playout engine as the rest of the program asks it: the playback
// controls, one per configured playlist, and what each will play next.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlayoutTypes.h"

#include <QList>
#include <QString>

class ICartwallControl;
class IDatabase;
class IPlaylistContentInfo;
class IPlaylistExporter;
class IPlaylistImporter;
class IProgressIndicator;
class IAudioSink;
class IEventList;
class IBaseList;
class IPlaylist;
class IPlaylistItem;
class ISerializable;
class ISourceControl;

// The change detail of a playback control item metadata whose prebuffered
// source control was stored or dropped (no change of what is saved or shown).
inline constexpr quint32 cdMDSourceControl = 0x100;

// What a playback control keeps beside each item: the item's prebuffered
// on-air source control, built ahead so that a player takes it over
// instead of opening the item at the transition.
class IPlaybackControlItemMetadata : public virtual IPlaylistItemMetadata
{
    KV_INTERFACE_ID("{9B1E47C2-5D08-4A63-8F2E-6C3A1D7B0E59}")
public:
    virtual TRef<ISourceControl> GetSourceControl() const = 0;
    // Marks cdMDSourceControl when it changes.
    virtual void SetSourceControl(ISourceControl* iValue) = 0;

protected:
    ~IPlaybackControlItemMetadata() override = default;
};

// What a playback control shows its readers, published without its lock:
// the flags and options as they are now, the rest as of the end of the last
// run of its rules (every change runs them). Windows, the REST state and script reads
// show these and never wait for the playlist.
struct TPlaybackControlSnapshot
{
    bool Automation = false;
    // Automation is on and starts items.
    bool AutomationPlaying = false;
    // Any player plays or fades.
    bool Playing = false;
    // As GetNextIndex; -1 when there is none.
    int NextIndex = -1;
    int Count = 0;
    int RemainingCount = 0;
    double EffectiveDuration = 0.0;
    TDateTime EndTime;
    // The calculated start of the next fixed-time run; -1 when none.
    TDateTime NextFixedTime{-1.0};
    TPlaybackControlOptions Options;
};

class IPlaybackControl : public virtual IInterface
{
    KV_INTERFACE_ID("{3C9A5E17-6B2D-4F80-A4E1-8D7C2B09F653}")
public:
    // A new playlist of the items of iIncludeItemTypes that will play after
    // iItem, their calculated start times in their metadata.
    virtual TRef<IPlaylist> GetNextItems(IPlaylistItem* iItem, TPlaylistItemTypes iIncludeItemTypes) = 0;
    // Fills the automatic hook container iItem (every one of the playlist
    // when null) anew from the music items that follow it, up to its count;
    // a container that is not in its normal state stays as it is. Run when
    // a player opens an item, when players load automatically and when two
    // players swap.
    virtual void RefreshAutoHookContainers(IPlaylistItem* iItem) = 0;
    // Whether the playlist plays by itself; any thread, without the lock.
    virtual bool GetAutomation() const = 0;
    // Any thread, without the lock (see TPlaybackControlSnapshot).
    virtual TPlaybackControlSnapshot GetControlSnapshot() const = 0;
    // Index 0 first; empty for an index the playlist has no player for.
    virtual TRef<IPlaylistPlayerControl> GetPlayer(int iIndex) const = 0;

    // The content as actions change it. Changes inside one update bracket
    // reach the rule loop as one; the bracket takes the control's lock, so
    // the next position cannot move between reading and inserting.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Whether any of the playlist's players is playing.
    virtual bool IsPlaying() const = 0;
    // The index of the item that plays next; -1 when there is none.
    virtual int GetNextIndex() const = 0;
    virtual void Insert(int iIndex, IInterface* iItem) = 0;
    virtual void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) = 0;
    virtual void Append(const IBaseList* iValue, bool iWithMetadata) = 0;
    // Replaces the content with a copy of iSource's.
    virtual void Assign(const ISerializable* iSource) = 0;
    virtual void ShuffleFrom(int iStart) = 0;

    // Automation: switched on or off, started, faded to the next item, stopped.
    virtual void SetAutomation(bool iValue) = 0;
    virtual void AutomationPlay() = 0;
    virtual void AutomationNext() = 0;
    virtual void AutomationStop() = 0;

    // The 0-based playlist number.
    virtual int GetIndex() const = 0;
    virtual int GetPlayerCount() const = 0;
    // The first player holding iItem (the same object); -1 when none.
    virtual int GetPlayerOfItem(IPlaylistItem* iItem) const = 0;
    // Automation is on and starts items (not stopped, not at a break).
    virtual bool GetAutomationPlaying() const = 0;
    // The next start step starts nothing; what plays goes on.
    virtual void AutomationBreak() = 0;
    // AutomationNext that ignores the fixed-time waits of the next start.
    virtual void AutomationForceNext() = 0;
    // In automation: the pending items before iItem are skipped; the hard
    // jump fades out what plays and starts iItem now, the soft one lets it
    // start at the next regular start-next. Raises EMessage for an item
    // not in the list.
    virtual void AutomationJump(IPlaylistItem* iItem) = 0;
    virtual void AutomationJumpSoft(IPlaylistItem* iItem) = 0;
    // Plays iItem on iSink outside the players, as a background source.
    // Raises EMessage for an item that is not playable.
    virtual void PlayItemDetached(IPlaylistItem* iItem, IAudioSink* iSink) = 0;
    // Lets go of the background sources without stopping them.
    virtual void ReleaseBackgroundSources() = 0;
    virtual int GetMaxHistoryCount() const = 0;
    virtual void SetMaxHistoryCount(int iValue) = 0;
    // Seconds from now to the calculated end; -1 when it cannot be calculated.
    virtual double GetRemainingDuration() const = 0;
    virtual TPlaybackControlOptions GetOptions() const = 0;
    virtual void SetOptions(TPlaybackControlOptions iValue) = 0;
    // Of item iIndex: whether and how a player holds it, which player (-1:
    // none) and the player's source position (-1 when not cueable or none).
    virtual void GetItemPlaybackState(int iIndex, TPlaybackState& oState, int& oPlayerIndex,
                                      double& oPosition) const = 0;
    // The prebuffered source control of item iIndex; null when none.
    virtual TRef<ISourceControl> GetSourceControl(int iIndex) const = 0;
    virtual TRef<IPlaybackControlItemMetadata> GetActivePlaylistItemMetadata(int iIndex) const = 0;

    // Loads the next item the player may take into the empty player iPlayer;
    // false when it is not empty or nothing could be loaded.
    virtual bool PlayerAutoLoad(int iPlayer, bool iAsync) = 0;
    // Outside automation: starts the loaded player with the earliest item
    // and fades out the other playing players.
    virtual void AssistNext() = 0;
    // 0-based; nothing while either plays, or for a player out of range.
    virtual void SwapPlayers(int iPlayer1, int iPlayer2) = 0;
    // Played and skipped only when the item may leave the pending part.
    virtual void SetItemState(IPlaylistItem* iItem, TPlaylistItemState iState) = 0;
    // The items before iItem become skipped.
    virtual void SkipTo(IPlaylistItem* iItem) = 0;
    // iItem and every item after it become pending again.
    virtual void RecycleFrom(IPlaylistItem* iItem) = 0;
    // Replaces an embedded playlist by its items; raises "Invalid item".
    virtual void UnpackEmbeddedPlaylist(IPlaylistItem* iItem) = 0;

    // Where the content came from, the content as last loaded or saved.
    virtual TRef<IPlaylistContentInfo> GetContentInfo() const = 0;
    // The file of the content; empty when it came from none.
    virtual QString GetCurrentPlaylistFilename() const = 0;
    // A copy of the list of the next items that logging announces, each
    // with its expected start time (sttExpected).
    virtual TRef<IPlaylist> GetNextItems() const = 0;
    // A new untitled playlist.
    virtual void ContentNew() = 0;
    // "default<n>.kvp" of the configuration folder (0-based n); empty
    // without the file.
    virtual void ContentLoadDefault() = 0;
    virtual void ContentLoadFile(const QString& iFilename, IPlaylistImporter* iImporter) = 0;
    // Copies of iData's items, from the file iFilename read by iImporter
    // (may be null: the file cannot be saved back then).
    virtual void ContentLoadFileData(const QString& iFilename, IPlaylistImporter* iImporter, IPlaylist* iData) = 0;
    // Back to where the content came from.
    virtual void ContentSave() = 0;
    // Without an exporter the first that writes the file's extension;
    // raises "No exporter found for %s" without one.
    virtual void ContentSaveAsFile(const QString& iFilename, IPlaylistExporter* iExporter,
                                   IProgressIndicator* iProgressIndicator) = 0;
    // "default<n>.kvp"; where the content came from stays.
    virtual void ContentSaveDefault() = 0;

    // Database hours: whether an item's "$PLAYLISTSLOT" names the hour
    // slot iSlot (to the second).
    virtual bool ContainsSlot(TDateTime iSlot) const = 0;
    // The database version of the slot's playlist that the content holds;
    // an empty version forgets the slot. Called by whoever loads an hour.
    virtual void SetLastKnownDatabasePlaylistVersion(TDateTime iSlot, const QString& iVersion) = 0;
    // For every hour of the content whose database playlist has a newer
    // version, replaces what has not played yet with that version's items
    // after an item both share. Raises "Invalid database type" for a
    // database that is no library connection, and the database's errors.
    virtual void SyncDatabasePlaylists(IDatabase* iDatabase) = 0;

protected:
    ~IPlaybackControl() override = default;
};

class IPlayoutEngine : public virtual IInterface
{
    KV_INTERFACE_ID("{8E14B6D2-0A7F-4C39-9B58-E2F1D3A6C704}")
public:
    // The engine's scheduled events; never null.
    virtual TRef<IEventList> GetEventList() const = 0;
    // Writes the event list to "events.kve" in the configuration folder; a
    // failure is logged ("Error saving event list: %s"), never raised.
    virtual void SaveEventList() = 0;
    virtual int GetPlaybackControlCount() const = 0;
    // Index 0 first; raises EListError for an index out of range.
    virtual TRef<IPlaybackControl> GetPlaybackControl(int iIndex) const = 0;
    // Empty when the playout runs without a cartwall.
    virtual TRef<ICartwallControl> GetCartwallControl() const = 0;
    // The players that are playing, the most recently started first; a
    // snapshot of the engine's list.
    virtual QList<TRef<IPlayerControl>> GetActivePlayers() const = 0;

protected:
    ~IPlayoutEngine() override = default;
};

// Found in the instance's module list.
class IPlayoutModule : public virtual IInterface
{
    KV_INTERFACE_ID("{D05F7A3C-92E8-4B16-8C4D-5A1B7E6F2093}")
public:
    // Creates the engine, then switches the item log outputs, the remotes,
    // the action commands and the databases on.
    virtual void InitializePlayout() = 0;
    // Switches them off again, then lets the engine go.
    virtual void FinalizePlayout() = 0;
    // Empty outside the playout.
    virtual TRef<IPlayoutEngine> GetEngine() const = 0;

protected:
    ~IPlayoutModule() override = default;
};
