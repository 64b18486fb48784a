#pragma once

// TSilenceAudioSource: a source that plays no audio and keeps time itself.
// A clock thread ("SilenceAudioThread") looks every 5 ms: while the source
// plays, the position follows the real time, and the item's cue positions
// (as markers), the own cue data's items, the end of a fade-out and the end
// of the duration are reported when the clock passes them, each once. A
// point counts as passed when it lies after the previous cycle's position
// and not after the current one, so the first cycle after a start or a
// seek reports nothing at its own position.
//
// The base of TSlaveAudioSource; the duration follows the item's.

#include "Playlist/Sources/BaseAudioSource.h"

#include <QString>

#include <functional>
#include <memory>

class TSimpleThread;

class TSilenceAudioSource : public TBaseAudioSource
{
    KV_CLASS(TSilenceAudioSource, TBaseAudioSource)

public:
    // Milliseconds of a clock that never goes back.
    using TTickClock = std::function<qint64()>;

    TSilenceAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, double iDuration);

    // Cueable.
    TAudioSourceCapabilities GetCapabilities() const override;
    // The clock the position follows (the system's tick count unless
    // replaced; tests step their own).
    void SetTickClock(TTickClock iClock);

protected:
    ~TSilenceAudioSource() override;

    // The clock thread starts once the source is complete.
    void AfterConstruction() override;
    // Marks the source as going, then waits for the clock to end.
    void BeforeDestroy() override;

    void DoStart() override;
    void DoFadeOut(double iDuration) override;
    // Then the duration is the item's.
    void ItemChanged() override;
    double DoGetDuration() const override;
    double DoGetPosition() const override;
    void DoSetPosition(double iValue) override;

    qint64 Now() const;

private:
    void RunSilenceClock();
    // One cycle, inside an update.
    void ClockCycle();
    void ReportPassedPoints();
    void LogClockError(const QString& iText, bool iProgramError);

    double fDuration;
    double fPosition = 0.0;
    // Below 0: no previous position, nothing is reported.
    double fLastPosition = -1.0;
    qint64 fVirtualStartTime = 0;
    // Below 0: no fade runs.
    double fFadeEnd = -1.0;
    TTickClock fClock;
    // The last error a cycle logged; its repeats are not logged again.
    QString fLastClockError;
    std::unique_ptr<TSimpleThread> fThread;
};
