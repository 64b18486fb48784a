#pragma once

// What a playlist keeps beside each item it holds, for the item's place in
// that playlist rather than for the item itself: an ID unique within the
// list, the play state and flags (saved with the playlist, inside the item's
// own element or object), and the run-time results of the playlist's time
// calculation and of the playout (status flags, start times, calculated
// durations), which are never saved.
//
// The metadata has no lock of its own: it shares its playlist's, so every
// getter reads under the playlist's lock and every setter runs inside an
// update of it.

#include "Classes/Lists/SerializableList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

// Stored by key ("Normal", "Played", ...).
KV_ENUM(TPlaylistItemState, quint8, pisNormal, pisPlayed, pisSkipped, pisPlaying)

// Stored by key ("Dummy").
KV_ENUM(TPlaylistItemFlag, quint8, pifDummy)

using TPlaylistItemFlags = TSet<TPlaylistItemFlag>;

// Never stored. The time calculation keeps FixedStart, FixedStartWait,
// Overflow and Realtime; the error check and the loading of players set
// Error; the playback control keeps the link flags, WasStarted, Prebuffering
// and PrebufferError.
KV_ENUM(TPlaylistItemStatusFlag, quint8, pisfInLinkChain, pisfLinkSlave, pisfLinkSlavePadded, pisfError,
        pisfPrebufferError, pisfFixedStart, pisfFixedStartWait, pisfOverflow, pisfWasStarted, pisfPrebuffering,
        pisfRealtime)

using TPlaylistItemStatusFlags = TSet<TPlaylistItemStatusFlag>;

KV_ENUM(TStartTimeType, quint8, sttStarted, sttCalculated, sttReal, sttSinceLastBreak, sttExpected)

inline constexpr int cStartTimeTypeCount = sttExpected + 1;

// Seconds.
KV_ENUM(TCalculatedDurationType, quint8, cdtTotal, cdtRemaining, cdtUnderrun, cdtOffset)

inline constexpr int cCalculatedDurationTypeCount = cdtOffset + 1;

// A start time that has not been calculated.
inline constexpr TDateTime cNoStartTime = TDateTime(-1.0);

// Change details of metadata (the first data value of MSG_METADATA_CHANGE).
inline constexpr quint32 cdMDGeneral = 0x1;
inline constexpr quint32 cdMDBacktiming = 0x2;
inline constexpr quint32 cdMDState = 0x4;
inline constexpr quint32 cdMDLink = 0x8;
inline constexpr quint32 cdMDFlags = 0x10;
inline constexpr quint32 cdMDTiming = 0x20;
// At the end of an update in which the status flags or a calculated
// duration changed.
inline constexpr quint32 cdMDStatus = 0x40;
inline constexpr quint32 cdMDOffset = 0x80;

// The part of the metadata that is saved with the playlist.
class IPersistentPlaylistItemMetadata : public virtual ISerializableListMetadata
{
    KV_INTERFACE_ID("{8D41B6E2-5C07-4F93-A2E8-1B7D3C95F046}")
public:
    virtual QString GetUniqueID() const = 0;
    // Marks cdMDGeneral when it changes.
    virtual void SetUniqueID(const QString& iValue) = 0;
    virtual TPlaylistItemState GetState() const = 0;
    // Marks cdMDState when it changes.
    virtual void SetState(TPlaylistItemState iValue) = 0;
    virtual TPlaylistItemFlags GetFlags() const = 0;
    // Marks cdMDFlags when they change.
    virtual void SetFlags(TPlaylistItemFlags iValue) = 0;

protected:
    ~IPersistentPlaylistItemMetadata() override = default;
};

// The metadata of playlists. The run-time setters mark no change bit of
// their own: an update that ends with other status flags or other
// calculated durations than it began with marks cdMDStatus once, so a time
// calculation run inside one update gives at most one change per item, and
// none when the values end as they started.
class IPlaylistItemMetadata : public virtual IPersistentPlaylistItemMetadata
{
    KV_INTERFACE_ID("{2F6C81D4-3B57-4E9A-8C12-D7A4E05B9F63}")
public:
    virtual TPlaylistItemStatusFlags GetStatusFlags() const = 0;
    virtual void SetStatusFlags(TPlaylistItemStatusFlags iValue) = 0;
    // cNoStartTime when not calculated.
    virtual TDateTime GetStartTime(TStartTimeType iType) const = 0;
    virtual void SetStartTime(TStartTimeType iType, TDateTime iValue) = 0;
    // Seconds.
    virtual double GetCalculatedDuration(TCalculatedDurationType iType) const = 0;
    virtual void SetCalculatedDuration(TCalculatedDurationType iType, double iValue) = 0;

    // The calculated start time, which playlist placeholders expand to.
    TDateTime GetStartTime() const { return GetStartTime(sttCalculated); }

protected:
    ~IPlaylistItemMetadata() override = default;
};
