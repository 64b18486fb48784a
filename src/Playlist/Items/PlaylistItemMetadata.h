#pragma once

// The metadata classes of playlists (see PlaylistItemMetadataIntf.h).
//
// Stored form: a list that saves its metadata writes it into the item's own
// element: the XML attributes "ID" (left out while empty) and "State" (always
// written), and, unless the flags are empty, a child "Flags" holding one
// <Flag Name="Dummy" Value="on"/> per member; in JSON the members "ID",
// "State" and "Flags" merged into the item's object. A filter with
// pidMetadata leaves all three out.
//
// Copies (Assign, AssignCopy, Clone) take the ID, the state, the flags and
// the time the item started (sttStarted); the other start times, the
// calculated durations and the status flags are results of the target
// list's own calculation and are not copied.

#include "Classes/Lists/SerializableList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/SlabPool.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"

#include <QString>

#include <array>
#include <cstddef>

class IInstanceData;
class TPlaylist;

class TPersistentPlaylistItemMetadata : public TSerializableListMetadata, public virtual IPersistentPlaylistItemMetadata
{
    KV_CLASS(TPersistentPlaylistItemMetadata, TSerializableListMetadata)

public:
    // Shares iOwner's lock and reports its changes to it; none when null.
    TPersistentPlaylistItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner);
    // Without an owner: how clones are made.
    explicit TPersistentPlaylistItemMetadata(IInstanceData* iInstance);

    QString GetUniqueID() const override;
    void SetUniqueID(const QString& iValue) override;
    // For the owner, inside its update right after it loaded this metadata:
    // the ID is part of the load, whose change the owner announces as a
    // whole, so no change of its own is marked.
    void SetLoadedUniqueID(const QString& iValue) { fUniqueID = iValue; }
    TPlaylistItemState GetState() const override;
    // The same read in place, by the owner that holds the lock it shares.
    TPlaylistItemState DoGetState() const { return fState; }
    void SetState(TPlaylistItemState iValue) override;
    TPlaylistItemFlags GetFlags() const override;
    void SetFlags(TPlaylistItemFlags iValue) override;

protected:
    ~TPersistentPlaylistItemMetadata() override;

private:
    QString fUniqueID;
    TPlaylistItemState fState = pisNormal;
    TPlaylistItemFlags fFlags;
};

// Playback controls, views and the playlist generator derive their own
// metadata from it. Its calculated values (status flags, calculated start
// times, calculated durations) are made current by the owning playlist
// before they are read (TPlaylist::MakeTimesCurrent).
struct TCalculatedItemTimes;

class TPlaylistItemMetadata : public TPersistentPlaylistItemMetadata, public virtual IPlaylistItemMetadata
{
    KV_CLASS(TPlaylistItemMetadata, TPersistentPlaylistItemMetadata)

public:
    TPlaylistItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner);
    explicit TPlaylistItemMetadata(IInstanceData* iInstance);

    // A list makes its metadata one after another and its time calculation
    // writes them in that order on every run: side by side in memory, that
    // pass streams instead of missing the cache at every item.
    static void* operator new(std::size_t iSize) { return TSlabPool::Allocate(iSize); }
    static void operator delete(void* iBlock, std::size_t iSize) noexcept { TSlabPool::Deallocate(iBlock, iSize); }

    TPlaylistItemStatusFlags GetStatusFlags() const override;
    void SetStatusFlags(TPlaylistItemStatusFlags iValue) override;
    using IPlaylistItemMetadata::GetStartTime;
    TDateTime GetStartTime(TStartTimeType iType) const override;
    void SetStartTime(TStartTimeType iType, TDateTime iValue) override;
    double GetCalculatedDuration(TCalculatedDurationType iType) const override;
    void SetCalculatedDuration(TCalculatedDurationType iType, double iValue) override;
    void SetState(TPlaylistItemState iValue) override;
    // Then it stops asking the playlist for current times.
    void ReleaseOwner() override;
    // And asks iOwner, when it is a playlist.
    bool AttachOwner(TSerializableList* iOwner) override;
    // The run-time values read in place, by the owning playlist's time
    // calculation and rules, which hold the lock this shares (the values
    // as they stand: nothing is calculated first).
    TPlaylistItemStatusFlags DoGetStatusFlags() const { return fStatusFlags; }
    TDateTime DoGetStartTime(TStartTimeType iType) const { return fStartTimes[size_t(iType)]; }
    double DoGetCalculatedDuration(TCalculatedDurationType iType) const { return fCalculatedDurations[size_t(iType)]; }
    // The time calculation's results written in place by iOwner's run, which
    // holds the lock this shares: no update of its own and no message, the
    // list announces the run's changes at once. As the setters would, only
    // what differs from what the run read (iRead) is written, and iFlags
    // when given; oStatusChanged as the end of an update would mark
    // cdMDStatus. False (nothing written) when this is not iOwner's or its
    // own change messages have receivers: then the setters are the way.
    // iKindReceivers: whether the dispatcher has subscribers of this
    // metadata's change message (the caller asks once for many).
    bool DoWriteCalculated(const TPlaylist* iOwner, bool iKindReceivers, const TCalculatedItemTimes& iRead,
                           const TCalculatedItemTimes& iTimes, const TPlaylistItemStatusFlags* iFlags,
                           bool& oStatusChanged);
    using TPersistentPlaylistItemMetadata::ChangeMessage;
    // A hint for a calculation that writes many metadata in turn: starts
    // loading what DoWriteCalculated reads and writes; changes nothing.
    void PrefetchForWrite() const
    {
        PrefetchChangeState();
        __builtin_prefetch(&fTimesOwner);
        __builtin_prefetch(&fStatusFlags);
        __builtin_prefetch(&fStartTimes.front());
        __builtin_prefetch(&fStartTimes.back());
        __builtin_prefetch(&fCalculatedDurations.front());
        __builtin_prefetch(&fCalculatedDurations.back());
    }
    // Whether iOwner hears of every change of the values its time
    // calculation reads here (TPlaylist::NoteMetadataTimesWrite); under the lock.
    bool NotesTimesWritesTo(const TPlaylist* iOwner) const { return iOwner && fTimesOwner == iOwner; }

protected:
    ~TPlaylistItemMetadata() override;

    // Remember the run-time values the update began with, and mark
    // cdMDStatus at its end when they changed.
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    using TStartTimes = std::array<TDateTime, cStartTimeTypeCount>;
    using TCalculatedDurations = std::array<double, cCalculatedDurationTypeCount>;

    // Under the lock.
    void MakeTimesCurrent() const;
    // Under the lock: the owner's calculation reads these values afresh.
    void NoteTimesWrite() const;

    // The owner, when it is a playlist; null once it let go.
    const TPlaylist* fTimesOwner = nullptr;
    TPlaylistItemStatusFlags fStatusFlags;
    TStartTimes fStartTimes;
    TCalculatedDurations fCalculatedDurations{};
    TPlaylistItemStatusFlags fLastStatusFlags;
    TCalculatedDurations fLastCalculatedDurations{};
    TStartTimes fLastStartTimes;
    TPlaylistItemState fLastState = pisNormal;
};

// Builds the start-up tables (TPlaylistItemState among them) and those of
// TPlaylistItemFlag ("pif"), which the stored form needs. Once per process;
// later calls return at once.
void RegisterPlaylistItemMetadataEnumerations();
