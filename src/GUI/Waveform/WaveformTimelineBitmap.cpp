/*
 * Lays out and paints a time ruler into an image. The label width and resolution give a tick
 * spacing, the spacing gives the text format and the list of visible ticks, and DrawTimeline
 * paints that list and then the position line. AdjustHeight comes first, since it sets both the
 * font used for measuring and the height without which there is no image.
 */
#include "GUI/Waveform/WaveformTimelineBitmap.h"

#include "Foundation/DurationTools.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Waveform/WaveformSkin.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// The least n from iStart on that divides iWhole; past iWhole any n.
qint64 NextDivisor(qint64 iStart, qint64 iWhole)
{
    // Starting at 1 or more keeps the modulo from dividing by zero. From 7 with 60 the loop passes
    // 8 and 9 and stops at 10.
    qint64 n = std::max<qint64>(1, iStart);
    while (n <= iWhole && iWhole % n != 0)
        ++n;
    return n;
}

} // namespace

double TimelineTickSpacing(double iLabelWidth, double iResolution)
{
    if (!(iResolution > 0.0) || !std::isfinite(iResolution))
        return 0.0;
    const double s = iLabelWidth * 1.5 / iResolution;
    // A tiny resolution can overflow the quotient; an infinite spacing would end up in the integer
    // cast in TimelineLabels.
    if (!std::isfinite(s))
        return 0.0;
    if (s >= 3600.0)
        return std::ceil(s / 3600.0) * 3600.0;
    if (s >= 60.0)
        return double(NextDivisor(qint64(std::ceil(s / 60.0)), 60)) * 60.0;
    // Labels 80 pixels wide at 16 pixels a second need 7.5 s, rounded up to 8 and then to the next
    // divisor of 60: a tick every 10 s.
    if (s >= 1.0)
        return double(NextDivisor(qint64(std::ceil(s)), 60));
    if (s > 0.0)
        return double(NextDivisor(qint64(std::ceil(s * 1000.0)), 1000)) / 1000.0;
    return 0.0;
}

QString TimelineLabelFormat(double iSpacing)
{
    return iSpacing >= 1.0 ? QStringLiteral("hh:n!n:ss") : QStringLiteral("hh:n!n:ss.zzz");
}

QList<TTimelineLabel> TimelineLabels(int iWidth, double iLabelWidth, double iResolution, int iDrawOffset,
                                     double iPlaybackOffset)
{
    QList<TTimelineLabel> labels;
    const double spacing = TimelineTickSpacing(iLabelWidth, iResolution);
    if (spacing <= 0.0)
        return labels;
    const QString format = TimelineLabelFormat(spacing);
    // At 100 pixels a second, unscrolled, with a playback offset of 5 and a spacing of 2, start is
    // -5 and k begins at trunc(-3.5) = -3; the label -6 is skipped and -4 lands at x = 100.
    const double start = iDrawOffset / iResolution - iPlaybackOffset;
    const double end = (iWidth + iDrawOffset) / iResolution - iPlaybackOffset;
    // Labels counted as multiples of the spacing, so a long ruler adds up
    // no rounding error.
    for (qint64 k = qint64(std::trunc((start - spacing) / spacing)); double(k) * spacing < end; ++k) {
        const double label = double(k) * spacing;
        if (label < start)
            continue;
        const int x = int(std::trunc(iResolution * (label + iPlaybackOffset) - iDrawOffset));
        labels.append({x, (label < 0.0 ? QStringLiteral("-") : QString()) + FormatDuration(format, true, std::fabs(label))});
    }
    return labels;
}

void TWaveformTimelineBitmap::Resize()
{
    if (fWidth == fImage.width() && fHeight == fImage.height())
        return;
    fImage = fWidth > 0 && fHeight > 0 ? QImage(fWidth, fHeight, QImage::Format_RGB32) : QImage();
}

void TWaveformTimelineBitmap::SetWidth(int iWidth)
{
    fWidth = std::max(0, iWidth);
    Resize();
}

void TWaveformTimelineBitmap::SetHeight(int iHeight)
{
    fHeight = std::max(0, iHeight);
    Resize();
}

void TWaveformTimelineBitmap::AdjustHeight(const TWaveformSkin& iSkin)
{
    QFont font;
    ApplySkinFont(nullptr, font, iSkin.Font(wfTimeline));
    fFont = font;
    // The ticks take rows 0 to 3 and the text starts at row 4, hence the extra 4.
    SetHeight(QFontMetrics(fFont).height() + 4);
}

void TWaveformTimelineBitmap::DrawEmpty(const TWaveformSkin& iSkin, const ISkinManager* iSkinManager, bool iActive)
{
    if (fImage.isNull())
        return;
    fImage.fill(TColorToQColor(ResolveSkinColor(iSkinManager, iSkin.Color(iActive ? wcTimelineBackground : wcInactive))));
}

void TWaveformTimelineBitmap::DrawTimeline(const TWaveformSkin& iSkin, const ISkinManager* iSkinManager,
                                           double iResolution, int iDrawOffset, double iCurrentPosition,
                                           double iPlaybackOffset)
{
    // Runs ahead of the resolution test, so a ruler without ticks still gets its background.
    DrawEmpty(iSkin, iSkinManager, true);
    if (fImage.isNull() || iResolution == 0.0 || !std::isfinite(iResolution))
        return;
    QPainter painter(&fImage);
    const QColor color = TColorToQColor(ResolveSkinColor(iSkinManager, iSkin.Color(wcTimeline)));
    painter.setPen(QPen(color, 1));
    painter.setFont(fFont);
    const QFontMetrics metrics(fFont);
    const double labelWidth = metrics.horizontalAdvance(iPlaybackOffset > 0.0 ? QStringLiteral("-00:00:00.000")
                                                                             : QStringLiteral("00:00:00.000"));
    for (const TTimelineLabel& label : TimelineLabels(fWidth, labelWidth, iResolution, iDrawOffset, iPlaybackOffset)) {
        painter.drawLine(label.X, 0, label.X, 3);
        // drawText takes the baseline, so the ascent is added to put the top of the text at row 4.
        painter.drawText(label.X - metrics.horizontalAdvance(label.Text) / 2, 4 + metrics.ascent(), label.Text);
    }
    if (iCurrentPosition >= 0.0) {
        // The playback offset shifts labels only, not this line: 2 s at 100 pixels a second,
        // scrolled by 50, is x = 150.
        const int x = int(std::trunc(iResolution * iCurrentPosition - iDrawOffset));
        painter.setPen(QPen(TColorToQColor(ResolveSkinColor(iSkinManager, iSkin.Color(wcPosition))),
                            iSkin.Dimension(wdPositionLineWidth)));
        painter.drawLine(x, 0, x, fHeight - 1);
    }
}
