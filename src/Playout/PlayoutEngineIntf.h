#pragma once

// The playout engine as the rest of the program asks it: the playback
// controls, one per configured playlist, and what each will play next.

#include "Foundation/Interface.h"
#include "Playlist/PlaylistItemTypes.h"
#include "Playout/PlayerControlIntf.h"

#include <QList>

class ICartwallControl;
class IEventList;
class IBaseList;
class IPlaylist;
class IPlaylistItem;
class ISerializable;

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
    // Whether the playlist plays by itself.
    virtual bool GetAutomation() const = 0;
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
