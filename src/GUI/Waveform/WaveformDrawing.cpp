/*
 * Paints the waveform of one playlist item and converts envelope levels to pixel distances and
 * back. ReadWaveformItem copies what the drawing needs while it holds the item's read lock, and
 * DrawWaveformSnapshot paints from that copy, so a caller that keeps the snapshot can repaint
 * without locking the item; DrawWaveform does both in one go. DeriveValues then turns the snapshot
 * into the values of one view, with a dragged cue point or an edited envelope in place of the
 * stored one. Bars, lines and markers share one mapping, x = (time - offset) x resolution, with x
 * counted from the canvas origin. The layers go from back to front: backgrounds, dimmed bars,
 * scaled bars, envelope, play position, cue points, content markers.
 */
#include "GUI/Waveform/WaveformDrawing.h"

#include <QWidget>

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/LevelTools.h"
#include "Foundation/UpdateScope.h"
#include "Foundation/Vocabularies.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Waveform/WaveformSkin.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString cPositionFormat = QStringLiteral("hh:n!n:ss.zzz");

// What the drawing derives from the snapshot for this view.
struct TDrawValues
{
    // As stored (the temporary position in its place) and resolved against
    // the duration.
    TCuePositions Stored{};
    // Seconds from the item's start; a negative stored value has had the duration added.
    TCuePositions Resolved{};
    double CueIn = 0.0;
    // 0 when the fade-in point does not lie after the cue-in, which switches the fade-in ramp off.
    double FadeIn = 0.0;
    double FadeOut = 0.0;
    double FadeEnd = 0.0;
    double CueOut = 0.0;
    TTimeValueArray EnvelopePositions;
    TEnvelopeValueArray EnvelopeValues;
    // dB of the envelope at each column's time (empty without the envelope).
    std::vector<double> ColumnEnvelope;
};

// The sides of the cue labels: right of the line, or ending left of it.
bool LabelOnTheRight(TCuePositionType iType)
{
    switch (iType) {
    case ptCueIn:
    case ptFadeIn:
    case ptRamp1:
    case ptRamp2:
    case ptRamp3:
    case ptHookFade:
    case ptHookOut:
    case ptLoopOut:
    case ptPreroll:
        return true;
    default:
        return false;
    }
}

// Without an instance the settings keep the defaults of their type.
TFadeEndSettings FadeEndSettingsOf(IInstanceData* iInstance)
{
    TFadeEndSettings settings;
    if (iInstance) {
        settings.FadeOutToCueOut = iInstance->GetOptions().Contains(goFadeOutToCueOut);
        settings.DefaultFadeDuration = iInstance->GetDefaultFadeDuration();
    }
    return settings;
}

// Works out once per paint what the column loop and the marker loop both need. The temporary
// position goes in before anything is derived, so the fade end, the ramps and the cue colours
// follow a drag while the item itself is still unchanged.
TDrawValues DeriveValues(IInstanceData* iInstance, const TWaveformItemSnapshot& iItem, IEnvelope* iEnvelope,
                         TCuePositionType iTempPositionType, double iTempPosition, bool iHaveTempPosition,
                         const QRect& iRect, double iResolution, double iOffsetSeconds, TWaveformOptions iOptions)
{
    TDrawValues values;
    const double duration = iItem.Duration;
    values.Stored = iItem.Positions;
    if (iHaveTempPosition)
        values.Stored[iTempPositionType] = iTempPosition;
    // A negative position counts back from the end: with a duration of 180, a stored -5 resolves
    // to 175. This has to precede the fade end, which is computed from resolved positions.
    for (std::size_t i = 0; i < values.Stored.size(); ++i)
        values.Resolved[i] = values.Stored[i] < 0.0 ? duration + values.Stored[i] : values.Stored[i];
    values.FadeEnd = GetEffectiveFadeEnd(FadeEndSettingsOf(iInstance), values.Resolved, iItem.FadeDuration, duration);
    values.CueIn = std::max(0.0, values.Resolved[ptCueIn]);
    // Because a fade-in at or before the cue-in becomes 0, a FadeIn above 0 is also greater than
    // CueIn, and the division by FadeIn - CueIn in the column loop cannot be by zero.
    values.FadeIn = values.Resolved[ptFadeIn] <= values.CueIn ? 0.0 : values.Resolved[ptFadeIn];
    values.FadeOut = values.Resolved[ptFadeOut];
    values.CueOut = values.Resolved[ptCueOut];

    // Both envelopes are copies nobody else locks.
    IEnvelope* envelope = iEnvelope ? iEnvelope : iItem.Envelope.Get();
    // An envelope handed in by the caller, such as one being edited, takes precedence over the
    // snapshot's clone.
    if (envelope) {
        const TReadScope read(*envelope);
        envelope->GetSortedPoints(values.EnvelopePositions, values.EnvelopeValues);
        if (iOptions.Contains(woVolumeEnvelope)) {
            values.ColumnEnvelope.resize(std::size_t(std::max(0, iRect.width())));
            for (int column = 0; column < iRect.width(); ++column) {
                // Must stay the same formula as the time in the bar loop, or the gain would shift
                // against the peaks. With a resolution of 100 and an offset of 10, x = 50 is
                // second 10.5.
                const double t = (iRect.left() + column) / iResolution + iOffsetSeconds;
                values.ColumnEnvelope[std::size_t(column)] = envelope->GetValueAtPosition(t, duration);
            }
        }
    }
    return values;
}

// Keeps a third of each channel; the result is opaque whatever the alpha of iColor.
QColor Dimmed(const QColor& iColor)
{
    return QColor(iColor.red() / 3, iColor.green() / 3, iColor.blue() / 3);
}

// A text on a filled cell of its size (the cell the canvas's brush fills
// behind text).
void DrawLabel(QPainter& iCanvas, const QFontMetrics& iMetrics, int iX, int iY, const QString& iText,
               const QColor& iBackground)
{
    const QRect cell(iX, iY, iMetrics.horizontalAdvance(iText), iMetrics.height());
    iCanvas.fillRect(cell, iBackground);
    // drawText places the baseline, so the ascent is added to make iY the top of the cell.
    iCanvas.drawText(iX, iY + iMetrics.ascent(), iText);
}

// Shows a position as it is stored: one counted from the end keeps its minus sign, and the
// formatter gets only the magnitude.
QString StoredPositionText(double iStored)
{
    return (iStored < 0.0 ? QStringLiteral("-") : QString()) + FormatDurationEx(cPositionFormat, true, false, std::fabs(iStored));
}

} // namespace

// The result is a distance from the centre line, not a row; callers add it to and subtract it from
// the centre. With a height of 100, 0 dB gives 50, the edge, and levels above 0 dB stay there
// because the linear value is clamped to 1.
int WaveformValueToY(double iDB, int iHeight)
{
    return int(std::trunc(iHeight / 2.0 * std::clamp(double(DBToLinear(float(iDB))), 0.0, 1.0)));
}

// The counterpart of WaveformValueToY, for a row in either mirror half. With top 0 and height 100,
// row 25 in the upper half is 25 pixels from the centre at 50, so the level is that of the linear
// value 0.5.
double WaveformYToValue(int iY, int iTop, int iHeight, bool iBelow)
{
    const int half = iHeight / 2;
    // A height below 2 has no half to measure in and would divide by zero further down.
    if (half <= 0)
        return cSilenceDB;
    int distance = iY - (iTop + half);
    if (!iBelow)
        distance = -distance;
    // A pointer that crosses the centre into the other half counts as distance 0, and one beyond
    // the edge as full level.
    distance = std::clamp(distance, 0, half);
    return LinearToDB(float(distance) / float(half));
}

// Null and items that are not cueable yield a default snapshot, for which the drawing stops after
// the plain background. For others the read lock is held until the return, so positions, envelope
// and markers belong to the same state of the item.
TWaveformItemSnapshot ReadWaveformItem(IPlaylistItem* iItem)
{
    TWaveformItemSnapshot snapshot;
    if (!iItem || !iItem->IsCueable())
        return snapshot;
    const TReadScope read(*iItem);
    snapshot.Cueable = true;
    snapshot.Duration = iItem->GetDuration();
    snapshot.Amplification = iItem->GetAmplification();
    snapshot.FadeDuration = iItem->GetFadeDuration();
    for (int i = 0; i < cCuePositionCount; ++i)
        snapshot.Positions[std::size_t(i)] = iItem->GetCuePosition(TCuePositionType(i));
    if (const TRef<IEnvelope> envelope = iItem->GetVolumeEnvelope()) {
        // The clone serves the drawing, while the points gathered below are those of the item's
        // own envelope, not of the clone. Their positions are copied alongside, under the lock.
        snapshot.Envelope = QueryForced<IEnvelope>(envelope->Clone());
        for (int i = 0; i < envelope->GetCount(); ++i) {
            snapshot.EnvelopePoints.append(envelope->GetItem(i));
            snapshot.EnvelopePointPositions.append(snapshot.EnvelopePoints.last()->GetPosition());
        }
    }
    if (const TRef<ICueData> cueData = iItem->GetCueData()) {
        for (int i = 0; i < cueData->GetCount(); ++i) {
            const TRef<ICueDataItem> marker = cueData->GetItem(i);
            snapshot.Markers.append({marker->GetPosition(), marker->GetParameters(), marker});
        }
    }
    // An item that contains a playlist also gets one marker per entry, titled and placed where the
    // entry's cue-in falls: an offset of 60 with a cue-in of 2 gives 62. These markers carry no
    // cue data item, which tells them apart from the ones above. The content's lock is taken while
    // the item's is held.
    TRef<IAggregatedPlaylistItem> aggregated;
    if (Supports<IAggregatedPlaylistItem>(iItem, aggregated)) {
        if (const TRef<IMultiPlaylist> content = aggregated->GetCachedMultiPlaylist()) {
            const TReadScope readContent(*content);
            for (int i = 0; i < content->GetCount(); ++i) {
                const TRef<IPlaylistItem> entry = content->GetItem(i);
                const TRef<IMultiPlaylistItemMetadata> metadata = content->GetMultiPlaylistMetadata(i);
                if (!entry || !metadata)
                    continue;
                const double cueIn = entry->IsCueable() ? entry->GetEffectiveCuePosition(ptCueIn) : 0.0;
                snapshot.Markers.append({metadata->GetOffset() + cueIn, entry->GetTitle(), {}});
            }
        }
    }
    return snapshot;
}

void DrawWaveform(IInstanceData* iInstance, QPainter& iCanvas, const QRect& iRect, const std::vector<float>& iPeakData,
                  IEnvelope* iEnvelope, TCuePositionType iTempPositionType, double iTempPosition,
                  bool iHaveTempPosition, bool iFocused, double iCurrentPosition, double iResolution,
                  double iOffsetSeconds, IPlaylistItem* iItem, const ISkinManager* iSkinManager,
                  const TWaveformSkin& iSkin, TWaveformOptions iOptions)
{
    // Checked here as well so that a mismatch throws before the item is locked and copied.
    if (qsizetype(iPeakData.size()) != qsizetype(std::max(0, iRect.width())))
        throw Exception(QStringLiteral("Data array length does not match drawing rect size"));
    DrawWaveformSnapshot(iInstance, iCanvas, iRect, iPeakData, ReadWaveformItem(iItem), iEnvelope, iTempPositionType,
                         iTempPosition, iHaveTempPosition, iFocused, iCurrentPosition, iResolution, iOffsetSeconds,
                         iSkinManager, iSkin, iOptions);
}

void DrawWaveformSnapshot(IInstanceData* iInstance, QPainter& iCanvas, const QRect& iRect,
                          const std::vector<float>& iPeakData, const TWaveformItemSnapshot& iItem, IEnvelope* iEnvelope,
                          TCuePositionType iTempPositionType, double iTempPosition, bool iHaveTempPosition,
                          bool iFocused, double iCurrentPosition, double iResolution, double iOffsetSeconds,
                          const ISkinManager* iSkinManager, const TWaveformSkin& iSkin, TWaveformOptions iOptions)
{
    // The column loop indexes the peaks by x - left without a further check, so there must be
    // exactly one value per column.
    if (qsizetype(iPeakData.size()) != qsizetype(std::max(0, iRect.width())))
        throw Exception(QStringLiteral("Data array length does not match drawing rect size"));
    const TWaveformColors colors = iSkin.ResolveColors(iSkinManager);
    // Covers the whole rectangle first; columns outside the item's duration keep this colour
    // behind their bars.
    iCanvas.fillRect(iRect, colors[wcInactive]);
    // The resolution is a divisor in every conversion from column to time, so 0 or a non-finite
    // value ends the drawing here.
    if (!iItem.Cueable || iItem.Duration == 0.0 || iResolution == 0.0 || !std::isfinite(iResolution))
        return;
    const TDrawValues item = DeriveValues(iInstance, iItem, iEnvelope, iTempPositionType, iTempPosition,
                                          iHaveTempPosition, iRect, iResolution, iOffsetSeconds, iOptions);
    const double duration = iItem.Duration;

    // The clamp keeps the value within the range of int: at a high zoom a distant time can lie
    // further away than an int can hold, and converting such a double is undefined.
    const auto timeToX = [&](double iTime) {
        return int(std::clamp(std::trunc((iTime - iOffsetSeconds) * iResolution), -1e9, 1e9));
    };
    const int left = iRect.left();
    const int right = iRect.left() + iRect.width();
    const int top = iRect.top();
    const int bottom = iRect.top() + iRect.height();
    const int h = iRect.height();
    const int centre = top + h / 2;

    const int extentLeft = std::max(left, timeToX(0.0));
    const int extentRight = std::min(right, timeToX(duration));
    if (extentRight > extentLeft)
        iCanvas.fillRect(QRect(extentLeft, top, extentRight - extentLeft, h), colors[wcBackground]);

    // The bars, gathered by colour and filled in one call per colour: a
    // column of a wide view at a time would cost a fill each.
    struct TBars
    {
        QColor Color;
        QVector<QRect> Rects;
    };
    // The dimmed bars first, so the scaled ones lie over them.
    std::array<std::vector<TBars>, 2> layers;
    // Adds one column, symmetric about the centre. With top 0 and h 100, a value of 0.5 spans rows
    // 25 to 75, the end excluded. A value of 0 still gets one pixel, as the end is at least centre
    // + 1, while a sufficiently negative value puts the start below the end and adds nothing.
    const auto bar = [&](int iX, double iValue, const QColor& iColor, bool iDimmed) {
        std::vector<TBars>& bars = layers[iDimmed ? 0 : 1];
        const int from = top + int(std::trunc(h / 2.0 * (1.0 - iValue)));
        const int to = std::max(centre + 1, top + int(std::trunc(h / 2.0 * (1.0 + iValue))));
        if (to <= from)
            return;
        auto found = std::find_if(bars.begin(), bars.end(), [&](const TBars& iBars) { return iBars.Color == iColor; });
        if (found == bars.end()) {
            bars.push_back({iColor, {}});
            bars.back().Rects.reserve(iRect.width());
            found = bars.end() - 1;
        }
        found->Rects.append(QRect(iX, from, 1, to - from));
    };
    // Decibels add where linear factors multiply, so amplification, nominal level and envelope are
    // summed first and converted once per column.
    const double gainDB = iItem.Amplification - iSkin.NominalLevel;
    for (int x = left; x < right; ++x) {
        const double t = x / iResolution + iOffsetSeconds;
        double db = gainDB;
        if (iOptions.Contains(woVolumeEnvelope) && !item.ColumnEnvelope.empty())
            db += item.ColumnEnvelope[std::size_t(x - left)];
        // The cap keeps the linear factor finite.
        db = std::min(db, 100.0);
        double factor = DBToLinear(float(db));
        if (std::isnan(factor))
            factor = 1.0;
        // Silent up to the cue-in, then a linear rise: with CueIn 2 and FadeIn 4, second 3 gets
        // the factor 0.5.
        if (item.FadeIn > 0.0 && t < item.FadeIn)
            factor *= t > item.CueIn ? (t - item.CueIn) / (item.FadeIn - item.CueIn) : 0.0;
        // A linear fall to silence: with FadeOut 100 and FadeEnd 104, second 101 gets 0.75. The
        // division is reached only for times from FadeOut up to but not including FadeEnd, so its
        // divisor is positive.
        if (item.FadeOut > 0.0 && t >= item.FadeOut)
            factor *= t < item.FadeEnd ? 1.0 - (t - item.FadeOut) / (item.FadeEnd - item.FadeOut) : 0.0;

        // The first match wins: outside the cue range, then already played, then focused. A CueOut
        // of 0 or below sets no right-hand limit.
        const QColor* color = &colors[wcNormal];
        if (t < item.CueIn || (item.CueOut > 0.0 && t >= item.CueOut))
            color = &colors[wcCue];
        else if (iOptions.Contains(woCurrentPositionColor) && iCurrentPosition > 0.0 && t < iCurrentPosition)
            color = &colors[wcPlayed];
        else if (iFocused)
            color = &colors[wcFocused];

        float peak = iPeakData[std::size_t(x - left)];
        // A NaN peak is drawn as silence, the one-pixel centre line.
        if (std::isnan(peak))
            peak = 0.0f;
        const double value = std::clamp(double(peak), -2.0, 2.0);
        // The unscaled peak dimmed behind a scaled-down one.
        if (factor < 1.0)
            bar(x, value, Dimmed(*color), true);
        double scaled = value * factor;
        if (std::isnan(scaled))
            scaled = 0.0;
        // The lower limit of 0 gives each column at least the centre pixel, so the waveform has no
        // gaps.
        bar(x, std::clamp(scaled, 0.0, 2.0), *color, false);
    }
    // A pen would outline the rectangles and make the one-pixel bars wider.
    iCanvas.setPen(Qt::NoPen);
    for (const std::vector<TBars>& layer : layers)
        for (const TBars& group : layer) {
            iCanvas.setBrush(group.Color);
            iCanvas.drawRects(group.Rects);
        }
    iCanvas.setBrush(Qt::NoBrush);

    // The volume envelope, mirrored above and below the centre.
    if (iOptions.Contains(woVolumeEnvelope)) {
        QPolygon above;
        QPolygon below;
        const auto add = [&](double iTime, double iDB) {
            const int x = timeToX(iTime);
            const int e = WaveformValueToY(iDB, h);
            above << QPoint(x, centre - e);
            below << QPoint(x, centre + e);
        };
        // The line starts and ends at 0 dB whatever the points say; these two ends get no box,
        // since the boxes below come from the points alone.
        add(0.0, 0.0);
        for (int i = 0; i < item.EnvelopePositions.size(); ++i)
            add(item.EnvelopePositions[i], item.EnvelopeValues[i]);
        add(duration, 0.0);
        iCanvas.setPen(QPen(colors[wcEnvelopeLine], std::max(1, iSkin.Dimension(wdEnvelopeLineWidth))));
        iCanvas.drawPolyline(above);
        iCanvas.drawPolyline(below);
        for (int i = 0; i < item.EnvelopePositions.size(); ++i) {
            const int x = timeToX(item.EnvelopePositions[i]);
            const int e = WaveformValueToY(item.EnvelopeValues[i], h);
            // Each point has a box in both mirror halves, drawn after the lines so that it lies on
            // top of them.
            for (const int y : {centre - e, centre + e})
                iCanvas.fillRect(QRect(x - 1, y - 2, 4, 5), colors[wcEnvelopeBox]);
        }
    }

    if (iOptions.Contains(woCurrentPositionLine)) {
        const int x = timeToX(iCurrentPosition);
        iCanvas.setPen(QPen(colors[wcPosition], std::max(1, iSkin.Dimension(wdPositionLineWidth))));
        // bottom is one past the last row, and drawLine includes its end point.
        iCanvas.drawLine(x, top, x, bottom - 1);
        iCanvas.setPen(QPen(colors[wcPosition], 1));
    }

    QFont font = iCanvas.font();
    ApplySkinFont(iSkinManager, font, iSkin.Font(wfCuePosition));
    iCanvas.setFont(font);
    // Measured from the same font the painter now uses, so the filled label cells fit their text.
    const QFontMetrics metrics(font);
    const int labelHeight = metrics.height();
    if (!iOptions.Contains(woCueData))
        return;

    const int markerWidth = std::max(1, iSkin.Dimension(wdCueMarkerLineWidth));
    for (int i = 0; i < cCuePositionCount; ++i) {
        const auto type = TCuePositionType(i);
        const double position = item.Resolved[std::size_t(i)];
        // A point at 0 is treated as not set and gets no line or label; the same goes for one
        // counted from the end by more than the duration.
        if (position <= 0.0)
            continue;
        const QColor color = TColorToQColor(CuePositionGroupColor(CuePositionTypeToGroup(type)));
        const int x = timeToX(position);
        iCanvas.setPen(QPen(color, markerWidth));
        iCanvas.drawLine(x, top, x, bottom - 1);
        if (iOptions.Contains(woFadeEnvelope)) {
            // Draws a wedge that is open at the fade-out line and closes on the centre at the fade
            // end, where the level reaches silence. A fade end that is not after the fade-out has
            // no wedge.
            if (type == ptFadeOut && item.FadeOut < item.FadeEnd) {
                iCanvas.setPen(QPen(color, std::max(1, iSkin.Dimension(wdFadeLineWidth))));
                iCanvas.drawPolyline(QPolygon({QPoint(x, top), QPoint(timeToX(item.FadeEnd), centre), QPoint(x, bottom - 1)}));
            } else if (type == ptFadeIn && item.FadeIn > 0.0) {
                // The mirror image: the wedge closes on the centre at the cue-in and opens towards
                // the fade-in line.
                iCanvas.drawPolyline(QPolygon({QPoint(x, top), QPoint(timeToX(item.CueIn), centre), QPoint(x, bottom - 1)}));
            }
        }
        iCanvas.setPen(color);
        const auto label = [&](int iY, const QString& iText) {
            // A label on the left needs its width to end 4 pixels before the line: at x = 200 a
            // text 40 wide starts at 156.
            const int at = LabelOnTheRight(type) ? x + 4 : x - 4 - metrics.horizontalAdvance(iText);
            DrawLabel(iCanvas, metrics, at, iY, iText, colors[wcBackground]);
        };
        if (iOptions.Contains(woCueDataLabel))
            label(top + 1, TEnum<TCuePositionType>::ToCaption(type));
        if (iOptions.Contains(woCueDataPosition))
            label(bottom - labelHeight - 2, StoredPositionText(item.Stored[std::size_t(i)]));
    }

    // Cue data items and the entries of a contained playlist look alike here, and their labels
    // stand to the right of the line.
    for (const TWaveformContentMarker& marker : iItem.Markers) {
        const int x = timeToX(marker.Position);
        iCanvas.setPen(QPen(colors[wcCueData], markerWidth));
        iCanvas.drawLine(x, top, x, bottom - 1);
        iCanvas.setPen(colors[wcCueData]);
        if (iOptions.Contains(woCueDataLabel))
            DrawLabel(iCanvas, metrics, x + 4, top + 1, marker.Text, colors[wcBackground]);
        if (iOptions.Contains(woCueDataPosition))
            DrawLabel(iCanvas, metrics, x + 4, bottom - labelHeight - 2,
                      FormatDurationEx(cPositionFormat, true, false, marker.Position), colors[wcBackground]);
    }
}

// The cursor shows the directions a drag can take: sideways for cue points and cue data, up and
// down for the envelope line, both for an envelope point. Other hits drop the control's own
// cursor, so the parent's shows again.
void SetWaveformHitCursor(QWidget& ioControl, TWaveformHitType iHitType)
{
    switch (iHitType) {
    case htCuePosition:
    case htCueData:
        ioControl.setCursor(Qt::SplitHCursor);
        break;
    case htEnvelope:
        ioControl.setCursor(Qt::SizeVerCursor);
        break;
    case htEnvelopePoint:
        ioControl.setCursor(Qt::SizeAllCursor);
        break;
    default:
        ioControl.unsetCursor();
        break;
    }
}
