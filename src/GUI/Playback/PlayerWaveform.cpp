/*
 * Draws the loaded item's waveform with a played part and a position line. SetItem obtains a peak
 * analyzer, and ReadPeaks asks it for one value per pixel column over the span from fStart to
 * fEnd. Peaks therefore depend on item, span and width, and a change to any of them drops and
 * rereads them. Until the analyzer reports exact values, the painter shows a plain time scale, and
 * Refresh tries again.
 */
#include "GUI/Playback/PlayerWaveform.h"

#include "Classes/Config/ColorConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cTickSeconds = 10.0;

// The skin's colour, or iFallback without a skin manager.
QColor WaveformColor(const ISkinManager* iSkins, TSkinColor iColor, const QColor& iFallback)
{
    // Falls back both without a skin manager and when the skin leaves the colour at clNone.
    if (!iSkins)
        return iFallback;
    const TColor color = iSkins->GetEffectiveColor(TColorConfig(iColor));
    return color == clNone ? iFallback : TColorToQColor(color);
}

} // namespace

TPlayerWaveform::TPlayerWaveform(IInstanceData* iInstance, QWidget* iParent)
    : QWidget(iParent), fInstance(iInstance), fSkins(GetInstanceSkinManager(iInstance))
{
    setObjectName(QStringLiteral("pnlWaveform"));
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TPlayerWaveform::~TPlayerWaveform() = default;

void TPlayerWaveform::SetItem(IPlaylistItem* iItem)
{
    // Setting the same item again keeps its analyzer and finished peaks.
    if (iItem == fItem.Get())
        return;
    fItem = TRef<IPlaylistItem>(iItem);
    // The old analyzer and peaks go first, so a failed creation below can't leave the previous
    // item's waveform on show.
    fAnalyzer.Reset();
    fPeaks.clear();
    fExact = false;
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (iItem && factory) {
        try {
            fAnalyzer = factory->CreatePeakAnalyzer(iItem);
        } catch (const Exception&) {
            // No peaks for this item: the empty scale stays.
        }
    }
    ReadPeaks();
    update();
}

void TPlayerWaveform::SetPosition(double iPosition, double iStart, double iEnd)
{
    // A moved position alone only repaints; the peaks are reread just when the span changes, which
    // keeps frequent position updates cheap.
    const bool spanChanged = iStart != fStart || iEnd != fEnd;
    if (!spanChanged && iPosition == fPosition)
        return;
    fPosition = iPosition;
    fStart = iStart;
    fEnd = iEnd;
    if (spanChanged) {
        fPeaks.clear();
        fExact = false;
        ReadPeaks();
    }
    update();
}

void TPlayerWaveform::Refresh()
{
    // Once the values are exact they are not read again, so repeated calls cost only a repaint.
    if (fAnalyzer && !fExact)
        ReadPeaks();
    update();
}

void TPlayerWaveform::resizeEvent(QResizeEvent* iEvent)
{
    QWidget::resizeEvent(iEvent);
    // The peaks are one per pixel column, so a new width makes the old ones useless.
    fPeaks.clear();
    fExact = false;
    ReadPeaks();
}

void TPlayerWaveform::ReadPeaks()
{
    const double span = fEnd - fStart;
    // Also guards the division below: without a positive span there is no rate to ask for.
    if (!fAnalyzer || span <= 0.0 || width() <= 0)
        return;
    std::vector<float> values(static_cast<std::size_t>(width()));
    try {
        // The second argument is values per second: 600 pixels over a span of 300 seconds ask for
        // 2, which fills the vector exactly.
        fExact = fAnalyzer->GetData(fStart, double(width()) / span, values);
    } catch (const Exception&) {
        fExact = false;
    }
    // Approximations would move under the eye; the scale shows until the
    // values are final.
    if (fExact)
        fPeaks = std::move(values);
}

void TPlayerWaveform::paintEvent(QPaintEvent* /*iEvent*/)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, WaveformColor(fSkins.Get(), scWaveformBackground, QColor(0x18, 0x23, 0x2E)));
    const int middle = area.height() / 2;
    if (!fItem) {
        // An empty player: the scale's centre line alone.
        painter.setPen(WaveformColor(fSkins.Get(), scWaveformTimeline, QColor(0x80, 0x80, 0x80)));
        painter.drawLine(0, middle, area.width(), middle);
        return;
    }
    const double span = fEnd - fStart;
    // The pixel column reached so far, limited to the right edge when the position passes the end.
    // At 30 of 120 seconds in 600 pixels it is 150. Without a span, or before its start, -1 means
    // no position line and no column counted as played.
    const int played = span > 0.0 && fPosition >= fStart
                           ? int(std::lround(std::min(1.0, (fPosition - fStart) / span) * area.width()))
                           : -1;
    if (HasPeaks()) {
        const QColor normal = WaveformColor(fSkins.Get(), scWaveformNormal, QColor(0x27, 0xAE, 0x60));
        const QColor done = WaveformColor(fSkins.Get(), scWaveformPlayed, QColor(0x34, 0x49, 0x5E));
        // Limits drawing to the columns that have both a value and room in the widget.
        const int count = std::min(int(fPeaks.size()), area.width());
        for (int x = 0; x < count; ++x) {
            // Peaks are clamped to 0..1 and mirrored around the centre line; a silent column still
            // draws a single point there.
            const int half = int(std::lround(std::clamp(fPeaks[std::size_t(x)], 0.0f, 1.0f) * (middle - 1)));
            painter.setPen(x < played ? done : normal);
            painter.drawLine(x, middle - half, x, middle + half);
        }
    } else {
        // The empty scale: where the peaks will be drawn, and the time.
        painter.setPen(WaveformColor(fSkins.Get(), scWaveformTimeline, QColor(0x80, 0x80, 0x80)));
        painter.drawLine(0, middle, area.width(), middle);
        if (span > 0.0) {
            // Ticks count from the start of the span, not of the source, and leave out both ends:
            // a 35 second span gets them at 10, 20 and 30.
            for (double tick = cTickSeconds; tick < span; tick += cTickSeconds) {
                const int x = int(std::lround(tick / span * area.width()));
                painter.drawLine(x, middle - area.height() / 4, x, middle + area.height() / 4);
            }
        }
    }
    // Drawn last so the position line stays visible over peaks or scale.
    if (played >= 0) {
        painter.setPen(WaveformColor(fSkins.Get(), scWaveformPosition, QColor(0xC0, 0xC0, 0xC0)));
        painter.drawLine(played, 0, played, area.height());
    }
}
