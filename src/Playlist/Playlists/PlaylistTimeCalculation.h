#pragma once

// The time calculation of a playlist: from the items and their metadata it
// derives the playlist's durations, remaining count and duration, end time
// and next fixed time, and per item its calculated start, the time since
// the last break, its offset, remaining duration and underrun and the
// status flags FixedStart, FixedStartWait, Overflow and Realtime.
//
// Fixed-time items (hard or soft) pull the items before them into line:
// backtimed items directly above one end exactly at its time, earlier items
// that cannot fit are marked as overflow, and gaps are recorded as underruns.
// Without a base time (and nothing playing, no fixed item) times are spans
// from 0.
//
// A run reads every input once into plain records (Read, under the
// playlist's lock), works on those alone (Compute, which needs no lock and
// touches no item), and writes the results into the metadata at the end
// (Write, under the lock again), each metadata inside one update, so each
// sends at most one change message and none when its values stayed the
// same. A run that fails (an item raising) writes nothing, so readers never
// see half a run. What the metadata holds is read with the other inputs, so
// a value someone else set is compared, and written over, like any other;
// of the list's own items and metadata each entry keeps what the last run
// read (and wrote), used as long as no other write of that item or metadata
// was noted since (CalculationInputWrites.h): a run after an item's edit then
// walks the entries instead of every item and metadata object.

#include "Foundation/DateTimeTools.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <vector>

class TPlaylistTimeCalculation
{
public:
    explicit TPlaylistTimeCalculation(TPlaylist& iPlaylist);

    // The three steps at once, inside an update of the playlist.
    // iBaseTime 0: no base time.
    void Run(TDateTime iBaseTime);

    // Under the playlist's lock; once per calculation object.
    void Read(TDateTime iBaseTime);
    // Without the lock: works on what Read took, and holds the items it read.
    void Compute();
    // Inside an update of the playlist, whose items must still be those Read
    // found (nothing changed since).
    void Write();

private:
    // What the calculation reads of one item.
    struct TInput
    {
        // Of an item of fixed or backtimed timing: held, so that Compute can
        // name the next fixed item whatever the list does meanwhile.
        TRef<IPlaylistItem> Item;
        double PlaybackDuration = 0.0;
        // Read only where the compute needs them: the last item's, a playing
        // one's, a cueable fixed one's.
        double AudibleDuration = 0.0;
        double PlaybackEnd = 0.0;
        double AnchorPosition = 0.0;
        double Duration = 0.0;
        double Padding = 0.0;
        TTiming Timing = timNormal;
        TDateTime FixTime;
        qint32 FixTimeFrame = 0;
        bool HourlyFixTime = false;
        bool Playable = false;
        bool Cueable = false;
        bool Break = false;
        bool Excluded = false;
        // IsPlaying and StartPosition alone.
        TItemPlaybackInfo Playback;
        TPlaylistItemState State = pisNormal;
        TDateTime Started;
        TPlaylistItemStatusFlags Flags;
        // The results the metadata holds now.
        TCalculatedItemTimes Current;
    };

    // What it writes.
    struct TOutput : TCalculatedItemTimes
    {
        TPlaylistItemStatusFlags Flags;
    };

    void ReadInputs();
    void CalculateItem(int iIndex);
    void PlacePlayingItem(int iIndex);
    // The fixed-time step of a hard or soft item.
    void PlaceFixedItem(int iIndex);
    void WriteOutputs();
    // Whether the entry's results differ from what its metadata holds.
    bool NeedsWrite(int iIndex) const;
    // What an entry keeps of its metadata after an in-place write.
    static void KeepWritten(TPlaylist::TPlaylistEntry::TKeptMetadataTimes& ioKept, const TCalculatedItemTimes& iRead,
                            const TCalculatedItemTimes& iTimes, const TPlaylistItemStatusFlags* iFlags);
    void MarkOverflow(int iIndex);

    TPlaylist& fPlaylist;
    TBacktimingOptions fOptions;
    TDateTime fNow;
    TDateTime fBacktimingBaseTime;
    std::vector<TInput> fInputs;
    std::vector<TOutput> fOutputs;
    TPlaylistTimes fTimes;

    // The running time, and whether it is an absolute time.
    TDateTime fTime;
    bool fKnown = false;
    // Whether start times can be calculated at this point.
    bool fCalculable = true;
    double fOffset = 0.0;
    TDateTime fLastBreak;
    // Which entries' kept metadata values Read could use.
    TCalculationInputWrites::TSnapshot fKeptMetadata;
    // And which entries' kept item values.
    TCalculationInputWrites::TSnapshot fKeptTiming;
};
