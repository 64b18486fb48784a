#pragma once

// TPlayerWaveform: the waveform strip of a player panel. It shows the
// peaks of the loaded item from its cue-in to its display end, the part
// already played in the played colour and a line at the position. Until
// the item's peaks are computed (the peak analyzer of the factory works on
// them in the background and keeps them in the peak cache) the strip shows
// its empty scale: the centre line and a tick every ten seconds. Without
// an item, the centre line alone.
//
// Colours from the skin manager's waveform colours. GUI thread only; the
// owner calls Refresh on its timer while peaks are still coming.

#include "Foundation/Interface.h"

#include <QWidget>

#include <vector>

class IInstanceData;
class IPeakAnalyzer;
class IPlaylistItem;
class ISkinManager;

class TPlayerWaveform : public QWidget
{
public:
    TPlayerWaveform(IInstanceData* iInstance, QWidget* iParent);
    ~TPlayerWaveform() override;

    // The item to show; null shows none. The same item again keeps its peaks.
    void SetItem(IPlaylistItem* iItem);
    IPlaylistItem* Item() const { return fItem.Get(); }
    // Seconds: the shown span and where playback is (negative: nowhere).
    void SetPosition(double iPosition, double iStart, double iEnd);
    // Asks for the peaks again while they are incomplete; repaints.
    void Refresh();
    // The peaks of the whole span are there (else the empty scale shows).
    bool HasPeaks() const { return fExact && !fPeaks.empty(); }
    // The values drawn, one per pixel column (empty before the peaks).
    const std::vector<float>& Peaks() const { return fPeaks; }

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;

private:
    void ReadPeaks();

    IInstanceData* const fInstance;
    const TRef<ISkinManager> fSkins;
    TRef<IPlaylistItem> fItem;
    TRef<IPeakAnalyzer> fAnalyzer;
    double fPosition = -1.0;
    double fStart = 0.0;
    double fEnd = 0.0;
    std::vector<float> fPeaks;
    bool fExact = false;
};
