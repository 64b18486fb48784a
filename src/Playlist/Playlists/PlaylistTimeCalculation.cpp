#include "Playlist/Playlists/PlaylistTimeCalculation.h"

#include "Playlist/Items/PlaylistItem.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Playlist/Playlists/FixTimeRules.h"
#include "Playlist/Playlists/Playlist.h"
#include "Foundation/UpdateScope.h"

#include <algorithm>

namespace {

const TDateTime cNone = TDateTime(-1.0);

double Days(double iSeconds)
{
    return iSeconds / cSecondsPerDay;
}

double Seconds(double iDays)
{
    return iDays * cSecondsPerDay;
}

// Times are sums of seconds turned into days, so two times that should meet
// may miss each other by a rounding error: below half a millisecond (what a
// time is shown and stored to) they count as the same.
bool IsLater(TDateTime iTime, TDateTime iThan)
{
    return iTime - iThan > 0.0005 / cSecondsPerDay;
}

bool IsPlayedOrSkipped(TPlaylistItemState iState)
{
    return iState == pisPlayed || iState == pisSkipped;
}

} // namespace

TPlaylistTimeCalculation::TPlaylistTimeCalculation(TPlaylist& iPlaylist)
    : fPlaylist(iPlaylist)
    , fLastBreak(cNone)
{
}

void TPlaylistTimeCalculation::Run(TDateTime iBaseTime)
{
    Read(iBaseTime);
    Compute();
    Write();
}

void TPlaylistTimeCalculation::Read(TDateTime iBaseTime)
{
    fOptions = fPlaylist.DoGetBacktimingOptions();
    fNow = fPlaylist.Instance()->FakeNow();
    if (iBaseTime.Value() > 0.0) {
        fBacktimingBaseTime = NearestDailyOccurrence(iBaseTime.TimePart(), fNow);
        fTime = fBacktimingBaseTime;
        fKnown = true;
    }
    ReadInputs();
}

void TPlaylistTimeCalculation::Compute()
{
    TPlaylistTimes& times = fTimes;
    times.BacktimingBaseTime = fBacktimingBaseTime;
    times.NextFixedTime = cNone;
    const int count = static_cast<int>(fInputs.size());
    for (int index = 0; index < count; ++index) {
        const TInput& input = fInputs[index];
        times.EffectiveDuration += input.PlaybackDuration;
        times.Duration += index == count - 1 ? input.AudibleDuration : input.PlaybackDuration;
        if (input.State == pisNormal || input.State == pisPlaying) {
            ++times.RemainingCount;
            times.ActiveDuration += input.PlaybackDuration;
        }
        CalculateItem(index);
    }

    for (int index = 0; index < count; ++index) {
        if (fOutputs[index].Flags.Contains(pisfFixedStart)) {
            times.NextFixedTime = fOutputs[index].Calculated;
            times.NextFixedTimeItem = fInputs[index].Item;
            break;
        }
    }
    if (!fCalculable) {
        times.EndTime = cNone;
        times.RemainingDuration = -1.0;
    } else {
        times.EndTime = fTime;
        times.RemainingDuration = Seconds(fTime - (fKnown ? fNow : times.BacktimingBaseTime));
    }
}

void TPlaylistTimeCalculation::Write()
{
    WriteOutputs();
    fPlaylist.SetTimes(std::move(fTimes));
}

void TPlaylistTimeCalculation::ReadInputs()
{
    const int count = fPlaylist.ItemCount();
    fInputs.assign(static_cast<size_t>(count), TInput());
    fOutputs.assign(static_cast<size_t>(count), TOutput());
    // A few at most (one per player): looked up per entry.
    std::vector<TPlaylist::TPlayingItem> playingItems;
    fPlaylist.DoGetPlayingItems(playingItems);
    fKeptMetadata = fPlaylist.fMetadataTimesWrites.Take();
    fKeptTiming = fPlaylist.fItemTimingWrites.Take();
    for (int index = 0; index < count; ++index) {
        TInput& input = fInputs[index];
        TPlaylist::TPlaylistEntry& entry = fPlaylist.DoGetEntry(index);
        IPlaylistItem* item = entry.PlaylistItem;
        IPlaylistItemMetadata* metadata = entry.ItemMetadata;
        {
            TPlaylist::TItemTimingInputs& timing = entry.Timing;
            // Unchanged since the last run by the item's own word: what it gave
            // then, without touching the item.
            const bool told = entry.TimingNoted && entry.TimingState >= 0 && fKeptTiming.IsKept(item);
            if (!told) {
                // One read around several getters: they then take the lock as
                // nested levels, far cheaper than taking it afresh each.
                const TReadScope read(*item);
                // An item unchanged since the last run gives what it gave then.
                const qint64 state = item->GetUpdateState();
                if (entry.TimingState != state) {
                    timing.PlaybackDuration = item->GetEffectivePlaybackDuration();
                    timing.Duration = item->GetDuration();
                    timing.Padding = item->GetPadding();
                    timing.Timing = item->GetTiming();
                    timing.Options = item->GetOptions();
                    const bool fixed = timing.Timing == timHard || timing.Timing == timSoft;
                    timing.FixTime = fixed ? item->GetFixTime() : TDateTime();
                    timing.FixTimeFrame = fixed ? item->GetFixTimeFrame() : 0;
                    timing.HourlyFixTime = fixed && timing.Options.Contains(pioHourlyFixTime);
                    const TPlaylistItemCapabilities capabilities = item->GetCapabilities();
                    timing.Playable = capabilities.Contains(picPlayable);
                    timing.Cueable = capabilities.Contains(picCueable);
                    timing.AnchorPosition = timing.Cueable && fixed ? item->GetEffectiveCuePosition(ptAnchor) : 0.0;
                    entry.TimingState = state;
                }
                // Only an item of the list's own that advances its state
                // through TPlaylistItem tells the list of each change.
                entry.TimingNoted = InterfaceQuery::Cast<TPlaylistItem>(item)
                                    && InterfaceQuery::Cast<TPlaylist>(item->GetOwner()) == &fPlaylist;
            }
            input.PlaybackDuration = timing.PlaybackDuration;
            input.Duration = timing.Duration;
            input.Padding = timing.Padding;
            input.Timing = timing.Timing;
            input.FixTime = timing.FixTime;
            input.FixTimeFrame = timing.FixTimeFrame;
            input.HourlyFixTime = timing.HourlyFixTime;
            input.Playable = timing.Playable;
            input.Cueable = timing.Cueable;
            input.AnchorPosition = timing.AnchorPosition;
            // Only an item of fixed or backtimed timing can be the next fixed
            // one the results name (a backtimed run starts at a fixed time).
            if (timing.Timing != timNormal)
                input.Item = TRef<IPlaylistItem>(item);
            // Each getter takes the item's lock itself.
            if (index == count - 1)
                input.AudibleDuration = item->GetAudibleDuration();
        }
        input.Break = entry.IsBreak;
        // Outside the item's lock: the playlist may look at its player.
        input.Excluded = fPlaylist.IsExcludedFromTiming(item, entry.Timing.Options);
        for (const TPlaylist::TPlayingItem& playing : playingItems)
            if (playing.Item == item) {
                input.Playback = playing.Info;
                break;
            }
        TPlaylist::TPlaylistEntry::TKeptMetadataTimes& kept = entry.MetadataTimes;
        const TPlaylistItemMetadata* times = TPlaylist::TimesOf(entry);
        if (times && kept.Kept && fKeptMetadata.IsKept(times)) {
            input.State = kept.State;
            if (input.State != pisNormal)
                input.Started = kept.Started;
            input.Flags = kept.Flags;
            input.Current = kept.Current;
        } else if (times) {
            // The list's own metadata shares its lock, which this run holds.
            input.State = times->DoGetState();
            if (input.State != pisNormal)
                input.Started = times->DoGetStartTime(sttStarted);
            input.Flags = times->DoGetStatusFlags();
            input.Current.Calculated = times->DoGetStartTime(sttCalculated);
            input.Current.SinceLastBreak = times->DoGetStartTime(sttSinceLastBreak);
            input.Current.Remaining = times->DoGetCalculatedDuration(cdtRemaining);
            input.Current.Underrun = times->DoGetCalculatedDuration(cdtUnderrun);
            input.Current.Offset = times->DoGetCalculatedDuration(cdtOffset);
            // Kept only where every other write of these values is noted.
            kept.Kept = times->NotesTimesWritesTo(&fPlaylist);
            kept.State = input.State;
            kept.Started = times->DoGetStartTime(sttStarted);
            kept.Flags = input.Flags;
            kept.Current = input.Current;
        } else {
            const TReadScope read(*metadata);
            input.State = metadata->GetState();
            if (input.State != pisNormal)
                input.Started = metadata->GetStartTime(sttStarted);
            // Flags the calculation does not own stay as they are.
            input.Flags = metadata->GetStatusFlags();
            input.Current.Calculated = metadata->GetStartTime(sttCalculated);
            input.Current.SinceLastBreak = metadata->GetStartTime(sttSinceLastBreak);
            input.Current.Remaining = metadata->GetCalculatedDuration(cdtRemaining);
            input.Current.Underrun = metadata->GetCalculatedDuration(cdtUnderrun);
            input.Current.Offset = metadata->GetCalculatedDuration(cdtOffset);
        }
        if (input.State == pisPlaying)
            input.PlaybackEnd = item->GetEffectivePlaybackEnd();
        fOutputs[index].Flags = input.Flags;
    }
}

void TPlaylistTimeCalculation::CalculateItem(int iIndex)
{
    const TInput& input = fInputs[iIndex];
    TOutput& output = fOutputs[iIndex];
    output.Offset = input.Padding + fOffset;
    // Padded items share the offset of the item they are laid over.
    if (input.Padding == 0.0)
        fOffset += input.PlaybackDuration;
    output.Underrun = 0.0;
    output.Remaining = input.Duration;
    output.Flags.Exclude(pisfFixedStart).Exclude(pisfFixedStartWait).Exclude(pisfOverflow);
    output.SinceLastBreak = fLastBreak == cNone ? cNone : TDateTime(fTime - fLastBreak);
    if (input.Break)
        fLastBreak = fTime;
    if (input.Timing == timHard || input.Timing == timSoft || (input.Playback.IsPlaying && input.Cueable))
        fCalculable = true;

    if (input.State == pisPlaying) {
        PlacePlayingItem(iIndex);
    } else if (IsPlayedOrSkipped(input.State)) {
        output.Calculated = input.Started;
        output.Flags.Exclude(pisfFixedStart);
    } else if (!fCalculable) {
        output.Calculated = cNone;
        output.Flags.Exclude(pisfFixedStart);
    } else {
        const TTiming timing = input.Padding > 0.0 || input.Excluded ? timExcluded : input.Timing;
        switch (timing) {
        case timNormal:
        case timBacktimed:
        case timFixed:
            output.Calculated = fTime;
            fTime += Days(input.PlaybackDuration);
            output.Flags.Exclude(pisfFixedStart).Exclude(pisfOverflow);
            break;
        case timExcluded:
            output.Calculated = cNone;
            output.Flags.Exclude(pisfFixedStart);
            break;
        case timHard:
        case timSoft:
            PlaceFixedItem(iIndex);
            break;
        }
    }
    if (fKnown)
        output.Flags.Include(pisfRealtime);
    else
        output.Flags.Exclude(pisfRealtime);
    // An item of open length (a live feed): nothing after it can be timed
    // until a fixed time or a playing cueable item.
    if (input.Playable && !input.Cueable && !IsPlayedOrSkipped(input.State))
        fCalculable = false;
}

void TPlaylistTimeCalculation::PlacePlayingItem(int iIndex)
{
    const TInput& input = fInputs[iIndex];
    TOutput& output = fOutputs[iIndex];
    output.Calculated = input.Started;
    output.Flags.Exclude(pisfFixedStart);
    const double playbackEnd = input.PlaybackEnd;
    fTime = input.Started + Days(playbackEnd - input.Playback.StartPosition);
    fKnown = true;
    if (fOptions.Contains(btoLiveRemaining))
        output.Remaining = playbackEnd - input.Playback.StartPosition;
    for (int earlier = 0; earlier < iIndex; ++earlier) {
        if (fInputs[earlier].State == pisNormal) {
            fOutputs[earlier].Flags.Include(pisfOverflow);
            fOutputs[earlier].Underrun = 0.0;
        }
    }
}

void TPlaylistTimeCalculation::PlaceFixedItem(int iIndex)
{
    const TInput& input = fInputs[iIndex];
    const TDateTime reference = fKnown ? fTime : fNow + fTime.Value();
    TDateTime fix = input.HourlyFixTime ? NearestHourlyOccurrence(input.FixTime, reference)
                                        : NearestDailyOccurrence(input.FixTime, reference);
    // The anchor point falls on the fixed time.
    if (input.Cueable)
        fix -= Days(input.AnchorPosition);
    const bool wait = (input.Timing == timHard && fOptions.Contains(btoWaitHard)) ||
                      (input.Timing == timSoft && fOptions.Contains(btoWaitSoft));

    // Of several consecutive items with one fixed time only the last is placed at it.
    int above = iIndex - 1;
    while (above >= 0) {
        const TInput& other = fInputs[above];
        if (other.Timing != input.Timing || other.FixTime != input.FixTime ||
            (input.Timing == timSoft && other.FixTimeFrame != input.FixTimeFrame))
            break;
        MarkOverflow(above);
        --above;
    }

    bool chain = true;
    TDateTime runStart = fix;
    int first = iIndex;
    for (int j = above;; --j) {
        if (j == -1) {
            if (fKnown)
                fOutputs[first].Underrun =
                    IsLater(runStart, fBacktimingBaseTime) ? Seconds(runStart - fBacktimingBaseTime) : 0.0;
            break;
        }
        const TInput& other = fInputs[j];
        TOutput& otherOutput = fOutputs[j];
        if (IsPlayedOrSkipped(other.State))
            continue;
        if (!otherOutput.Flags.Contains(pisfRealtime))
            break;
        // Backtimed items directly above the fixed item join its run and end
        // exactly where the next begins.
        if (!other.Playback.IsPlaying && chain && other.Timing == timBacktimed && (other.Cueable || !other.Playable)) {
            runStart -= Days(other.PlaybackDuration);
            first = j;
            continue;
        }
        chain = false;
        // It cannot play before the run.
        if (!other.Playback.IsPlaying && (otherOutput.Calculated == cNone || IsLater(otherOutput.Calculated, runStart))) {
            MarkOverflow(j);
            continue;
        }
        if (other.Playable && !other.Cueable) {
            fOutputs[first].Underrun = 0.0;
            break;
        }
        const TDateTime end = otherOutput.Calculated + Days(other.PlaybackDuration);
        if (fKnown && IsLater(runStart, end)) {
            fOutputs[first].Underrun = Seconds(runStart - end);
            if (!wait)
                runStart = end;
            break;
        }
        // No gap: a hard item cuts item j, a soft one waits for it, at most
        // its frame past its time.
        if (input.Timing == timSoft) {
            if (fKnown && input.FixTimeFrame > 0)
                runStart = std::min(end, runStart + Days(input.FixTimeFrame));
            else
                runStart = end;
        }
        break;
    }

    for (int member = first; member <= iIndex; ++member) {
        TOutput& output = fOutputs[member];
        output.Calculated = runStart;
        if (member > first) {
            output.Flags.Include(pisfFixedStartWait);
        } else {
            output.Flags.Include(pisfFixedStart).Exclude(pisfOverflow);
            if (wait)
                output.Flags.Include(pisfFixedStartWait);
            else
                output.Flags.Exclude(pisfFixedStartWait);
        }
        runStart += Days(fInputs[member].PlaybackDuration);
    }
    fTime = fOutputs[iIndex].Calculated + Days(input.PlaybackDuration);
    fKnown = true;
}

void TPlaylistTimeCalculation::MarkOverflow(int iIndex)
{
    TOutput& output = fOutputs[iIndex];
    output.Flags.Include(pisfOverflow).Exclude(pisfFixedStart);
    output.Underrun = 0.0;
}

void TPlaylistTimeCalculation::KeepWritten(TPlaylist::TPlaylistEntry::TKeptMetadataTimes& ioKept,
                                           const TCalculatedItemTimes& iRead, const TCalculatedItemTimes& iTimes,
                                           const TPlaylistItemStatusFlags* iFlags)
{
    // As DoWriteCalculated writes: only what differs from what the run read.
    if (iFlags)
        ioKept.Flags = *iFlags;
    if (iRead.Calculated != iTimes.Calculated)
        ioKept.Current.Calculated = iTimes.Calculated;
    if (iRead.SinceLastBreak != iTimes.SinceLastBreak)
        ioKept.Current.SinceLastBreak = iTimes.SinceLastBreak;
    if (iRead.Remaining != iTimes.Remaining)
        ioKept.Current.Remaining = iTimes.Remaining;
    if (iRead.Underrun != iTimes.Underrun)
        ioKept.Current.Underrun = iTimes.Underrun;
    if (iRead.Offset != iTimes.Offset)
        ioKept.Current.Offset = iTimes.Offset;
}

bool TPlaylistTimeCalculation::NeedsWrite(int iIndex) const
{
    const TOutput& output = fOutputs[static_cast<size_t>(iIndex)];
    const TInput& input = fInputs[static_cast<size_t>(iIndex)];
    return input.Flags != output.Flags || !(input.Current == static_cast<const TCalculatedItemTimes&>(output));
}

void TPlaylistTimeCalculation::WriteOutputs()
{
    const int count = static_cast<int>(fInputs.size());
    // The list's own metadata is written in place, in this one pass under
    // the lock the run holds, and announced by one message.
    std::vector<TObjectID> changed;
    QList<TObjectID> singles;
    // Whether the dispatcher has subscribers of a metadata change message,
    // asked once per kind of message.
    IMessageDispatcher* bus = fPlaylist.Instance()->GetMessageDispatcher();
    TMessageType askedKind = MSG_NONE;
    bool kindReceivers = false;
    // What the metadata holds afterwards, counted on the way.
    int errors = 0;
    int underruns = 0;
    // Whether each entry's kept metadata values follow what is written here.
    bool keptFollows = true;
    // Should a write raise, nothing kept is trusted.
    struct TForgetUnlessFinished
    {
        TPlaylist& Playlist;
        bool Finished = false;
        ~TForgetUnlessFinished()
        {
            if (Finished)
                return;
            Playlist.fMetadataTimesWrites.Forget();
            Playlist.fItemTimingWrites.Forget();
        }
    } forget{fPlaylist};
    // The list holds the items Read found (see Write), so the entries Read
    // looked up stand as they are; asked again only should they not.
    const bool entriesInPlace = fPlaylist.fEntries.size() == static_cast<size_t>(count);
    // The metadata to write may lie apart: each is asked to load a few
    // entries ahead, so the waits overlap.
    constexpr int cPrefetchAhead = 8;
    const auto prefetch = [&](int iIndex) {
        if (!entriesInPlace || iIndex >= count || !NeedsWrite(iIndex))
            return;
        const TPlaylist::TPlaylistEntry& entry = fPlaylist.fEntries[static_cast<size_t>(iIndex)];
        if (entry.TimesLooked && entry.Times)
            entry.Times->PrefetchForWrite();
    };
    for (int index = 0; index < cPrefetchAhead; ++index)
        prefetch(index);
    for (int index = 0; index < count; ++index) {
        prefetch(index + cPrefetchAhead);
        TPlaylist::TPlaylistEntry& entry =
            entriesInPlace ? fPlaylist.fEntries[static_cast<size_t>(index)] : fPlaylist.DoGetEntry(index);
        const TOutput& output = fOutputs[index];
        if (entry.IsError)
            ++errors;
        if (output.Underrun > 0.0)
            ++underruns;
        const TCalculatedItemTimes& times = output;
        const TCalculatedItemTimes& current = fInputs[index].Current;
        const bool flagsChanged = fInputs[index].Flags != output.Flags;
        if (!NeedsWrite(index))
            continue;
        bool statusChanged = false;
        TPlaylistItemMetadata* own = TPlaylist::TimesOf(entry);
        if (own && own->ChangeMessage() != askedKind) {
            askedKind = own->ChangeMessage();
            kindReceivers = bus && askedKind != MSG_NONE && bus->HasBroadcastReceivers(askedKind);
        }
        if (own && own->DoWriteCalculated(&fPlaylist, kindReceivers, current, times, flagsChanged ? &output.Flags : nullptr,
                                          statusChanged)) {
            KeepWritten(entry.MetadataTimes, current, times, flagsChanged ? &output.Flags : nullptr);
            if (statusChanged) {
                const TObjectID item = entry.ItemID;
                changed.push_back(item);
                if (flagsChanged || current.Underrun != times.Underrun)
                    singles.append(item);
            }
            continue;
        }
        // The setters' messages may set off writes no entry follows.
        keptFollows = false;
        IPlaylistItemMetadata* metadata = entry.ItemMetadata;
        // One update: at most one change message per item.
        const TUpdateScope update(*metadata);
        if (flagsChanged)
            metadata->SetStatusFlags(output.Flags);
        if (current.Calculated != times.Calculated)
            metadata->SetStartTime(sttCalculated, times.Calculated);
        if (current.SinceLastBreak != times.SinceLastBreak)
            metadata->SetStartTime(sttSinceLastBreak, times.SinceLastBreak);
        if (current.Remaining != times.Remaining)
            metadata->SetCalculatedDuration(cdtRemaining, times.Remaining);
        if (current.Underrun != times.Underrun)
            metadata->SetCalculatedDuration(cdtUnderrun, times.Underrun);
        if (current.Offset != times.Offset)
            metadata->SetCalculatedDuration(cdtOffset, times.Offset);
    }
    fPlaylist.fMetadataTimesWrites.Finished(fKeptMetadata, keptFollows);
    // The run writes no item: what the entries read of them stands.
    fPlaylist.fItemTimingWrites.Finished(fKeptTiming, true);
    forget.Finished = true;
    fPlaylist.CalculatedStatusChanged(std::move(changed), std::move(singles));
    fPlaylist.SetCalculatedCounts(errors, underruns);
}
