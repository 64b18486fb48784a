#pragma once

// DrawWaveform: one item's waveform over a rectangle of a canvas, from one
// peak value per pixel column: the item's extent, a bar per column scaled
// by amplification, envelope and fades and coloured by cue range, played
// part and focus, the mirrored volume envelope, the position line, the cue
// markers with their fade lines and labels, the cue data items and the
// sub-items of an aggregated item. The waveform display and the
// multi-waveform editor both draw with it.
//
// Canvas x is seconds: x = Trunc((t - iOffsetSeconds) * iResolution), so a
// rectangle that does not start at 0 shows the time of its own columns.
// The item is read under its read lock into a snapshot first; the drawing
// itself holds no lock. A control that repaints often (a player's strip)
// keeps the snapshot and reads it again only when the item changes, so
// painting never waits for a playlist the playout holds. GUI thread (fonts).

#include "GUI/KestrovaGUITypes.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/Interface.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"

#include <QList>
#include <QRect>
#include <QString>

#include <vector>

class ICueDataItem;
class IEnvelope;
class IEnvelopePoint;
class IInstanceData;
class IPlaylistItem;
class ISkinManager;
class QPainter;
class QWidget;
class TWaveformSkin;

// A marker of the item's content: one of its cue data items, or a sub-item
// of an aggregated item (no cue data item) at its start plus its cue-in.
struct TWaveformContentMarker
{
    double Position = 0.0;
    QString Text;
    TRef<ICueDataItem> CueDataItem;
};

// What a waveform shows of an item.
struct TWaveformItemSnapshot
{
    // Without a cueable item the rest is empty.
    bool Cueable = false;
    double Duration = 0.0;
    double Amplification = 0.0;
    double FadeDuration = 0.0;
    // As stored: 0 unset, negative from the end.
    TCuePositions Positions{};
    // A copy of the volume envelope with a lock of its own, and the item's
    // own points with their times, in list order (for hit tests).
    TRef<IEnvelope> Envelope;
    QList<TRef<IEnvelopePoint>> EnvelopePoints;
    QList<double> EnvelopePointPositions;
    // The cue data items in list order, then the sub-items.
    QList<TWaveformContentMarker> Markers;
};

// The pointer over what a hit test found: the horizontal split over cue
// markers and cue data, north-south over the envelope line, four ways over
// an envelope point, else the control's default.
void SetWaveformHitCursor(QWidget& ioControl, TWaveformHitType iHitType);

// Reads the item under its read lock (null: an empty snapshot).
TWaveformItemSnapshot ReadWaveformItem(IPlaylistItem* iItem);

// Pixels from the centre of a waveform iHeight high at which a level of
// iDB lies: Trunc(iHeight / 2 * clamp(DBToLinear(iDB), 0, 1)).
int WaveformValueToY(double iDB, int iHeight);
// The level in dB at pixel row iY of a waveform from iTop, iHeight high,
// on the half iBelow says (the upper half counts upwards): the distance
// from the centre, clamped to 0 .. iHeight div 2, as a share of
// iHeight div 2, in dB (the centre is silence, -200 dB).
double WaveformYToValue(int iY, int iTop, int iHeight, bool iBelow);

// Raises Exception "Data array length does not match drawing rect size"
// when iPeakData does not hold one value per column of iRect. iEnvelope
// null draws the item's own volume envelope; a temporary position of
// iTempPositionType replaces the item's while iHaveTempPosition is set.
// iCurrentPosition and iOffsetSeconds are seconds, iResolution pixels a
// second (0 draws the inactive rectangle only).
void DrawWaveform(IInstanceData* iInstance, QPainter& iCanvas, const QRect& iRect, const std::vector<float>& iPeakData,
                  IEnvelope* iEnvelope, TCuePositionType iTempPositionType, double iTempPosition,
                  bool iHaveTempPosition, bool iFocused, double iCurrentPosition, double iResolution,
                  double iOffsetSeconds, IPlaylistItem* iItem, const ISkinManager* iSkinManager,
                  const TWaveformSkin& iSkin, TWaveformOptions iOptions);
// The same from a snapshot: no lock of the item is taken.
void DrawWaveformSnapshot(IInstanceData* iInstance, QPainter& iCanvas, const QRect& iRect,
                          const std::vector<float>& iPeakData, const TWaveformItemSnapshot& iItem, IEnvelope* iEnvelope,
                          TCuePositionType iTempPositionType, double iTempPosition, bool iHaveTempPosition,
                          bool iFocused, double iCurrentPosition, double iResolution, double iOffsetSeconds,
                          const ISkinManager* iSkinManager, const TWaveformSkin& iSkin, TWaveformOptions iOptions);
