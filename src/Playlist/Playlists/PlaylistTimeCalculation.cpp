#include "Playlist/Playlists/PlaylistTimeCalculation.h"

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
    for (int index = 0; index < count; ++index) {
        TInput& input = fInputs[index];
        TPlaylist::TPlaylistEntry& entry = fPlaylist.DoGetEntry(index);
        IPlaylistItem* item = entry.PlaylistItem;
        IPlaylistItemMetadata* metadata = entry.ItemMetadata;
        {
            TPlaylist::TItemTimingInputs& timing = entry.Timing;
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
        if (const TPlaylistItemMetadata* times = TPlaylist::TimesOf(entry)) {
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
    for (int index = 0; index < count; ++index) {
        TPlaylist::TPlaylistEntry& entry = fPlaylist.DoGetEntry(index);
        const TOutput& output = fOutputs[index];
        if (entry.IsError)
            ++errors;
        if (output.Underrun > 0.0)
            ++underruns;
        const TCalculatedItemTimes& times = output;
        const TCalculatedItemTimes& current = fInputs[index].Current;
        const bool flagsChanged = fInputs[index].Flags != output.Flags;
        if (!flagsChanged && current == times)
            continue;
        bool statusChanged = false;
        TPlaylistItemMetadata* own = TPlaylist::TimesOf(entry);
        if (own && own->ChangeMessage() != askedKind) {
            askedKind = own->ChangeMessage();
            kindReceivers = bus && askedKind != MSG_NONE && bus->HasBroadcastReceivers(askedKind);
        }
        if (own && own->DoWriteCalculated(&fPlaylist, kindReceivers, current, times, flagsChanged ? &output.Flags : nullptr,
                                          statusChanged)) {
            if (statusChanged) {
                const TObjectID item = entry.ItemID;
                changed.push_back(item);
                if (flagsChanged || current.Underrun != times.Underrun)
                    singles.append(item);
            }
            continue;
        }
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
    fPlaylist.CalculatedStatusChanged(std::move(changed), std::move(singles));
    fPlaylist.SetCalculatedCounts(errors, underruns);
}
