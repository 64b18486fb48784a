/*
 * Turns an item's cue points and play position into coloured rectangles. The values are read into
 * a plain struct and the skin's colours resolved to an array, so the drawing itself touches
 * neither item nor skin manager. DrawBar then maps seconds to pixel edges and paints through
 * TBarPainter, either directly or into a per-thread image that is copied to the target. Later
 * fills cover earlier ones, so the order of painting is part of the result.
 */
#include "GUI/Controls/ProgressBar.h"

#include "Foundation/EnumHelpers.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by the value of TProgressBarColor, as is the resolved colour array. cColorKeys must keep
// the same order, or a skin key would set the colour of another role.
constexpr std::array<TSkinColor, 10> cDefaultColors = {
    scProgressBarIdle,      scProgressBarBorder, scProgressBarIdleBorder, scProgressBarElapsed,
    scProgressBarRemain,    scProgressBarOutro,  scProgressBarRamp1,      scProgressBarRamp2,
    scProgressBarRamp3,     scProgressBarElapsedRamp};

constexpr std::array<const char*, 10> cColorKeys = {"Idle",   "Border", "IdleBorder", "Elapsed", "Remain",
                                                    "Outro",  "Ramp1",  "Ramp2",      "Ramp3",   "ElapsedRamp"};

// Edges as the drawing rules give them: right and bottom exclusive.
struct TEdges
{
    int Left, Top, Right, Bottom;
};

int Trunc(double iValue) { return static_cast<int>(std::trunc(iValue)); }

class TBarPainter
{
public:
    TBarPainter(QPainter& iPainter, const TProgressBarColors& iColors) : fPainter(iPainter), fColors(iColors) {}

    void Fill(const TEdges& iEdges, TProgressBarColor iColor)
    {
        // Lets callers pass parts that came out without width or height, such as a ramp that
        // starts beyond the right edge.
        if (iEdges.Right <= iEdges.Left || iEdges.Bottom <= iEdges.Top)
            return;
        fPainter.fillRect(QRect(iEdges.Left, iEdges.Top, iEdges.Right - iEdges.Left, iEdges.Bottom - iEdges.Top),
                          Color(iColor));
    }

    // A filled rectangle with a one-pixel outline on its outermost pixels.
    void Rectangle(const TEdges& iEdges, TProgressBarColor iBorder, TProgressBarColor iFill)
    {
        // The fill covers the whole area, so the four outline strips must follow it.
        Fill(iEdges, iFill);
        Fill({iEdges.Left, iEdges.Top, iEdges.Right, iEdges.Top + 1}, iBorder);
        Fill({iEdges.Left, iEdges.Bottom - 1, iEdges.Right, iEdges.Bottom}, iBorder);
        Fill({iEdges.Left, iEdges.Top, iEdges.Left + 1, iEdges.Bottom}, iBorder);
        Fill({iEdges.Right - 1, iEdges.Top, iEdges.Right, iEdges.Bottom}, iBorder);
    }

private:
    QColor Color(TProgressBarColor iColor) const
    {
        return TColorToQColor(fColors.at(static_cast<std::size_t>(iColor)));
    }

    QPainter& fPainter;
    const TProgressBarColors& fColors;
};

void DrawBar(const TProgressBarValues& iValues, TProgressBarOptions iOptions, const TEdges& iRect, TBarPainter& ioBar)
{
    const double P = iValues.Position;
    const double C = iValues.CueIn;
    const double E = iValues.DisplayEnd;
    // Without an outro, O equals E, which makes Q equal S below and leaves the outro part out. An
    // outro after the display end is cut to it.
    const double O = iValues.Outro > 0 ? std::min(iValues.Outro, E) : E;
    // L is where the stretch leading to the nearest ramp begins: the cue-in, or the latest ramp
    // already passed.
    double L = C;
    bool drawMain = true;
    TEdges M = iRect;
    const int W = iRect.Right - iRect.Left;

    if (iOptions.Contains(pboRamp)) {
        const bool nearest = iOptions.Contains(pboNearestRamp);
        double R = 0;
        TProgressBarColor K = pbcRamp1;
        if (nearest) {
            for (int i = 0; i < 3; ++i) {
                const double ramp = iValues.Ramps[i];
                // Picks the smallest ramp still ahead; R == 0 means none was found yet. With
                // cue-in 0, ramps 5, 12 and 20 and position 8, R becomes 12, K the second ramp's
                // colour and L becomes 5.
                if (ramp > 0 && ramp > P && (R == 0 || ramp < R)) {
                    R = ramp;
                    K = static_cast<TProgressBarColor>(pbcRamp1 + i);
                }
                if (ramp > 0 && ramp > L && ramp <= P)
                    L = ramp;
            }
        } else {
            for (const double ramp : iValues.Ramps)
                if (ramp > 0)
                    R = std::max(R, ramp);
        }
        R = std::min(R, E);
        // Once the position reaches the last ramp that counts, the ramp bar goes and the main bar
        // gets the whole area. The two tests also keep R above L, so the division by R - L further
        // down is never by zero.
        if (P < R && C < R) {
            TEdges B = iRect;
            if (iOptions.Contains(pboSplit)) {
                // Both halves share one row, so a single outline line parts them: for rows 0 to
                // 20, B ends before 11 and M starts at 10.
                B.Bottom = (iRect.Bottom - iRect.Top) / 2 + iRect.Top + 1;
                M.Top = B.Bottom - 1;
            } else {
                drawMain = false;
            }
            ioBar.Rectangle(B, pbcBorder, pbcElapsedRamp);
            // Shrinks B to the area inside the outline; its left edge is set in the branches
            // below.
            B.Top += 1;
            B.Right -= 1;
            B.Bottom -= 1;
            if (!nearest) {
                // The scale runs from 0, not from the cue-in, to the last ramp. For W = 100,
                // position 5, cue-in 0 and ramps 10 and 20, the first colour starts at offset 26
                // and the second at 51. Each fill reaches to the right edge and the next one
                // paints over its tail.
                B.Left = iRect.Left + 1 + Trunc(std::min(P, R) / R * W);
                double last = C;
                for (int i = 0; i < 3; ++i) {
                    const double b = iValues.Ramps[i];
                    // Skips ramps that are not set, lie at or before the cue-in, or do not come
                    // after the ramp before them.
                    if (b <= last)
                        continue;
                    ioBar.Fill(B, static_cast<TProgressBarColor>(pbcRamp1 + i));
                    // A ramp already passed leaves the edge at the position, so the next colour
                    // covers it completely.
                    B.Left = iRect.Left + 1 + Trunc(std::min(R, std::max(P, b)) / R * W);
                    last = b;
                }
            } else {
                // The share of the stretch from L to R already played. With L = 5, R = 12,
                // position 8 and W = 102 it is 3/7 of 100, cut to 42 pixels. A position before L
                // counts as no progress.
                const int w = std::max(0, Trunc(std::max(0.0, P - L) / (R - L) * (W - 2)));
                B.Left = iRect.Left + 1 + w;
                ioBar.Fill(B, K);
            }
        }
    }

    if (!drawMain)
        return;
    ioBar.Rectangle(M, pbcBorder, pbcRemain);
    const TEdges inner{M.Left + 1, M.Top + 1, M.Right - 1, M.Bottom - 1};
    const int Wm = inner.Right - inner.Left;
    const double S = E - C;
    const double Q = O - C;
    const double D = P - C;
    if (S > Q)
        // An outro before the cue-in would start left of the bar: it starts at its edge.
        ioBar.Fill({inner.Left + std::max(0, Trunc(Wm * Q / S)), inner.Top, inner.Right, inner.Bottom}, pbcOutro);
    // Drawn after the outro, so elapsed time covers it. A position past the display end is capped
    // at S and fills the whole bar.
    if (D > 0 && S > 0)
        ioBar.Fill({inner.Left, inner.Top, inner.Left + Trunc(std::min(D, S) / S * Wm), inner.Bottom}, pbcElapsed);
}

} // namespace

TProgressBarSkin TProgressBarSkin::CreateDefault()
{
    TProgressBarSkin skin;
    for (std::size_t i = 0; i < cDefaultColors.size(); ++i)
        skin.Colors[i] = TColorConfig(cDefaultColors[i]);
    return skin;
}

TProgressBarSkin TProgressBarSkin::LoadSkin(const IConfigValues& iValues, const QString& iPrefix)
{
    TProgressBarSkin skin = CreateDefault();
    for (std::size_t i = 0; i < cColorKeys.size(); ++i) {
        const QString text = iValues.ReadString(iPrefix + QLatin1String(cColorKeys[i]) + QStringLiteral("Color"), {});
        skin.Colors[i].FromString(text.trimmed());
    }
    return skin;
}

TProgressBarValues TProgressBarValues::Read(const IPlaylistItem* iItem, const IAudioSource* iSource)
{
    TProgressBarValues values;
    // The values returned here keep Cueable false, which DrawProgressBar shows as a plain idle
    // rectangle.
    if (!iItem || !iSource || !iItem->IsCueable() || !iSource->IsCueable())
        return values;
    values.Cueable = true;
    values.Position = iSource->GetPosition();
    values.CueIn = iItem->GetCuePosition(ptCueIn);
    values.DisplayEnd = iItem->GetEffectiveDisplayEnd();
    values.Outro = iItem->GetCuePosition(ptOutro);
    values.Ramps = {iItem->GetCuePosition(ptRamp1), iItem->GetCuePosition(ptRamp2), iItem->GetCuePosition(ptRamp3)};
    return values;
}

TProgressBarColors ResolveProgressBarColors(const ISkinManager* iSkinManager, const TProgressBarSkin& iSkin)
{
    TProgressBarColors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const TColorConfig& color = iSkin.Colors[i];
        // Without a skin manager, skin colours come from the default light palette, fixed colours
        // are taken as they are and other modes give 0, which is black.
        if (iSkinManager)
            colors[i] = iSkinManager->GetEffectiveColor(color);
        else if (color.Mode == cmSkinColor)
            colors[i] = ResolveSystemColor(DefaultSkinColor(color.SkinColor, smLight), smLight);
        else
            colors[i] = color.Mode == cmFixed ? color.FixedColor : 0;
    }
    return colors;
}

void DrawProgressBar(const TProgressBarValues& iValues, bool iBuffered, TProgressBarOptions iOptions,
                     const TProgressBarColors& iColors, const QRect& iRect, QPainter& iPainter)
{
    if (iRect.width() < 0 || iRect.height() < 0)
        return;
    // The edges are built from width and height because QRect::right() and bottom() name the last
    // pixel inside, while TEdges excludes its right and bottom.
    const TEdges full{iRect.left(), iRect.top(), iRect.left() + iRect.width(), iRect.top() + iRect.height()};
    if (!iValues.Cueable) {
        TBarPainter bar(iPainter, iColors);
        bar.Rectangle(full, pbcIdleBorder, pbcIdle);
        return;
    }
    // An empty rectangle is also drawn directly, since a QPainter cannot work on an image without
    // size.
    if (!iBuffered || iRect.isEmpty()) {
        TBarPainter bar(iPainter, iColors);
        DrawBar(iValues, iOptions, full, bar);
        return;
    }
    // One image per thread, kept between calls: a bar redrawn 20 times a
    // second allocates only when it grows.
    thread_local QImage buffer;
    // Each side grows by itself and never shrinks: 300 x 20 followed by 100 x 40 gives 300 x 40.
    if (buffer.width() < iRect.width() || buffer.height() < iRect.height())
        buffer = QImage(std::max(buffer.width(), iRect.width()), std::max(buffer.height(), iRect.height()),
                        QImage::Format_RGB32);
    {
        // The inner block ends this painter before the image is read. Pixels of an earlier bar
        // need no clearing, as DrawBar covers its whole rectangle.
        QPainter painter(&buffer);
        TBarPainter bar(painter, iColors);
        DrawBar(iValues, iOptions, {0, 0, iRect.width(), iRect.height()}, bar);
    }
    iPainter.drawImage(iRect.topLeft(), buffer, QRect(0, 0, iRect.width(), iRect.height()));
}

void DrawProgressBar(const IPlaylistItem* iItem, const IAudioSource* iSource, bool iBuffered,
                     TProgressBarOptions iOptions, const ISkinManager* iSkinManager, const TProgressBarSkin& iSkin,
                     const QRect& iRect, QPainter& iPainter)
{
    DrawProgressBar(TProgressBarValues::Read(iItem, iSource), iBuffered, iOptions,
                    ResolveProgressBarColors(iSkinManager, iSkin), iRect, iPainter);
}
