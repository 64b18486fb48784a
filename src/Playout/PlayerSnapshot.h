#pragma once

// What a player shows, published lock-free: its state, which item it holds,
// and where its on-air source played at its last render (frame, time and
// peaks). The player publishes at the end of every update of its own; a
// window reads 25 times a second without taking the player's lock (which
// is its playlist's) and estimates the frame heard now from the render's
// time. The item itself is named by a serial: a reader that sees a new one
// asks the player for the item once.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/RenderedAudioSourceIntf.h"
#include "Playout/SourceControlIntf.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>

// What a player holds and how it is set, as of its last update or its
// item's last change: the player builds it under its lock and publishes it
// with the snapshot, so panels, the playlist grid and the peakmeters show
// the item's texts, cue points and sources without taking the player's
// lock (its playlist's) at display rate. Never changed once published.
struct TPlayerDetails
{
    TRef<IPlaylistItem> Item;
    QString Caption;
    QString Color;
    bool IsNext = false;
    TPlayerControlOptions Options;
    QString ErrorMessage;
    float Volume = 0.0f;
    double EOFWarning = 0.0;

    // Of the item, when there is one.
    QString Title;
    QString Artist;
    TColor ItemColor = clNone;
    bool ItemCueable = false;
    double CueIn = 0.0;
    double DisplayEnd = 0.0;
    double Outro = 0.0;
    std::array<double, 3> Ramps{};

    // The sources and their controls; the PFL ones only once made.
    TRef<ISourceControl> OnAir;
    TRef<IAudioSource> Source;
    double OnAirEOFWarning = 0.0;
    TRef<ISourceControl> PFLControl;
    TRef<IAudioSource> PFLSource;
    double PFLEOFWarning = 0.0;
    bool SourceCueable = false;
    bool SourceGrowing = false;
    bool SourceDynamicTitle = false;
    bool PFLSourceCueable = false;
    bool PFLSourceGrowing = false;
    bool PFLSourceDynamicTitle = false;
    // The levels the player's meter shows: the PFL source's in PFL, else the
    // on-air source's (each source's level info takes only its own lock).
    TRef<ILevelInfo> LevelInfo;
};

struct TPlayerSnapshot
{
    TPlayerState State = psEmpty;
    // Another number whenever another item is loaded; 0 while empty.
    quint64 ItemSerial = 0;
    bool PFL = false;
    // The on-air source's last render; Frame -1 before one.
    TRenderedPosition Rendered;
    // Never null once the player published; null for a snapshot of nothing.
    std::shared_ptr<const TPlayerDetails> Details;

    // The source frame heard at iNowNs (steady clock): the render's frame
    // moved on by the time since, while the player plays; -1 without a render.
    qint64 FrameAt(qint64 iNowNs) const
    {
        if (Rendered.Frame < 0 || Rendered.Rate == 0)
            return -1;
        if (State != psPlaying && State != psFading)
            return Rendered.Frame + Rendered.Frames;
        const qint64 since = qMax<qint64>(0, iNowNs - Rendered.TimeNs);
        return Rendered.Frame + since * qint64(Rendered.Rate) / 1000000000;
    }

    // The on-air position in seconds heard at iNowNs: from the last render,
    // else (before the first one) the source control's own position, which
    // takes only that control's lock; 0 without a source.
    double PositionAt(qint64 iNowNs) const
    {
        const qint64 frame = FrameAt(iNowNs);
        if (frame >= 0 && Rendered.Rate > 0)
            return double(frame) / Rendered.Rate;
        return Details && Details->OnAir ? Details->OnAir->GetPosition() : 0.0;
    }
};

// The published form: one writer (the player, under its lock), any number
// of readers, none of which waits for the writer.
class TPlayerSnapshotCell
{
public:
    void Publish(TPlayerState iState, quint64 iItemSerial, bool iPFL,
                 std::shared_ptr<const TRenderedPositionReader> iRendered,
                 std::shared_ptr<const TPlayerDetails> iDetails = {})
    {
        // Details stay as they were when the caller has none new.
        if (iDetails)
            fDetails.store(std::move(iDetails), std::memory_order_release);
        // The reader before the rest: a reader that sees the new state also
        // reads from the new source (or a newer one).
        fRendered.store(std::move(iRendered), std::memory_order_release);
        const quint64 sequence = fSequence.load(std::memory_order_relaxed);
        fSequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        fState.store(int(iState), std::memory_order_relaxed);
        fItemSerial.store(iItemSerial, std::memory_order_relaxed);
        fPFL.store(iPFL, std::memory_order_relaxed);
        fSequence.store(sequence + 2, std::memory_order_release);
    }

    TPlayerSnapshot Read() const
    {
        TPlayerSnapshot snapshot;
        for (;;) {
            const quint64 before = fSequence.load(std::memory_order_acquire);
            if (before & 1)
                continue;
            snapshot.State = TPlayerState(fState.load(std::memory_order_relaxed));
            snapshot.ItemSerial = fItemSerial.load(std::memory_order_relaxed);
            snapshot.PFL = fPFL.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (fSequence.load(std::memory_order_relaxed) == before)
                break;
        }
        if (const std::shared_ptr<const TRenderedPositionReader> rendered = fRendered.load(std::memory_order_acquire))
            rendered->Read(snapshot.Rendered);
        snapshot.Details = fDetails.load(std::memory_order_acquire);
        return snapshot;
    }

    // The details alone (what a meter reads).
    std::shared_ptr<const TPlayerDetails> Details() const { return fDetails.load(std::memory_order_acquire); }

private:
    std::atomic<quint64> fSequence{0};
    std::atomic<int> fState{int(psEmpty)};
    std::atomic<quint64> fItemSerial{0};
    std::atomic<bool> fPFL{false};
    std::atomic<std::shared_ptr<const TRenderedPositionReader>> fRendered;
    std::atomic<std::shared_ptr<const TPlayerDetails>> fDetails;
};
