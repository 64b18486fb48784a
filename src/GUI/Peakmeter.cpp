/*
 * Turns the linear peaks of a level source into decaying dB bars and paints them. A timer in
 * TPeakmeter drives Poll, which reads the source, passes the levels to TPeakmeterState::Update and
 * schedules a repaint; paintEvent then hands the state and the skin to PaintPeakmeter, which
 * splits the rectangle into one bar per channel and picks the classic or modern routine. Painting
 * only reads the state, so the fall of the bars depends on the time between updates and not on how
 * often the widget is drawn. The skin is rebuilt separately, at construction, when a section is
 * added and on a skin change message.
 */
#include "GUI/Peakmeter.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/LevelTools.h"
#include "Foundation/TickCount.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Indexed by TPeakmeterColor, so the order here must follow that enumeration, just as
// cDefaultDimensions follows TPeakmeterDimension.
constexpr std::array<TSkinColor, 7> cDefaultColors = {scPeakmeterEmptyBackground, scPeakmeterBackground,
                                                      scPeakmeterInactive,        scPeakmeterActive,
                                                      scPeakmeterHeadroom,        scPeakmeterOverload,
                                                      scPeakmeterClip};
constexpr std::array<qint32, 11> cDefaultDimensions = {1, 1, 1, 1, 2, 2, 2, 2, 2, 4, 2};

float Position(float iDB)
{
    return DBToVolumeSliderPosition(iDB, 0.0f);
}

// Rounded to the nearest integer, halves to even.
int RoundEven(double iValue)
{
    return int(std::nearbyint(iValue));
}

// Keeps references only, so the painter and the colour array must outlive it; PaintPeakmeter holds
// both on its stack for the length of one paint.
class TBarPainter
{
public:
    TBarPainter(QPainter& iPainter, const std::array<QColor, 7>& iColors) : fPainter(iPainter), fColors(iColors) {}
    // Right and bottom exclusive; nothing for an empty rectangle.
    void Fill(int iLeft, int iTop, int iRight, int iBottom, TPeakmeterColor iColor)
    {
        if (iRight > iLeft && iBottom > iTop)
            fPainter.fillRect(QRect(iLeft, iTop, iRight - iLeft, iBottom - iTop), fColors.at(size_t(iColor)));
    }

private:
    QPainter& fPainter;
    const std::array<QColor, 7>& fColors;
};

struct TBar
{
    int Left, Top, Right, Bottom;
};

// Draws the clip mark at the loud end, then cuts the rest into equal slots and colours each by the
// level at its far end. With an area of 100 and a total width of 4 there are 25 slots, and the
// last one, standing for 0 dB, lights only once iLevel reaches 0 dB.
void PaintClassic(TBarPainter& ioPainter, const TBar& iBar, bool iHorizontal, const TPeakmeterSkin& iSkin, float iLevel,
                  bool iClip)
{
    const int length = iHorizontal ? iBar.Right - iBar.Left : iBar.Bottom - iBar.Top;
    const int clipWidth = iSkin.Dimension(pdClipWidth);
    int area = length;
    // The mark and its padding are taken off the length first, so segments never run into it. It
    // is painted before the checks below and therefore appears even when no segment fits.
    if (clipWidth > 0) {
        const TPeakmeterColor color = iClip ? pcClip : pcInactive;
        if (iHorizontal)
            ioPainter.Fill(iBar.Right - clipWidth, iBar.Top, iBar.Right, iBar.Bottom, color);
        else
            ioPainter.Fill(iBar.Left, iBar.Top, iBar.Right, iBar.Top + clipWidth, color);
        area = length - clipWidth - iSkin.Dimension(pdOverloadPadding);
    }
    // A skin without a positive segment width draws no segments.
    const int total = iSkin.Dimension(pdTotalWidth);
    if (total <= 0 || area <= 0)
        return;
    const int count = area / total;
    for (int i = 1; i <= count; ++i) {
        const float value = VolumeSliderPositionToDB(float(i) / float(count), 0.0f);
        TPeakmeterColor color = pcActive;
        TPeakmeterDimension width = pdActiveWidth;
        // The order of the tests matters: unlit segments are sorted out first, then the higher
        // threshold is tried before the lower one. The colour follows the segment's own position,
        // so a loud signal keeps its lower segments in the active colour.
        if (value > iLevel) {
            color = pcInactive;
            width = pdInactiveWidth;
        } else if (value >= iSkin.OverloadThreshold) {
            color = pcOverload;
            width = pdOverloadWidth;
        } else if (value >= iSkin.Headroom) {
            color = pcHeadroom;
            width = pdHeadroomWidth;
        }
        // Each slot is total wide but only w of it is painted; the remainder shows the background
        // as a gap. Standing bars count up from the bottom edge.
        const int start = (i - 1) * total;
        const int w = iSkin.Dimension(width);
        if (iHorizontal)
            ioPainter.Fill(iBar.Left + start, iBar.Top, iBar.Left + start + w, iBar.Bottom, color);
        else
            ioPainter.Fill(iBar.Left, iBar.Bottom - start - w, iBar.Right, iBar.Bottom - start, color);
    }
}

// Fills the bar as inactive, overlays up to three solid zones up to the level and finally adds the
// peak hold line. It has no clip mark, as the classic design has no hold line.
void PaintModern(TBarPainter& ioPainter, const TBar& iBar, bool iHorizontal, const TPeakmeterSkin& iSkin, float iLevel,
                 float iHold)
{
    const int length = iHorizontal ? iBar.Right - iBar.Left : iBar.Bottom - iBar.Top;
    // Besides skipping empty bars this keeps length positive, which std::clamp below needs for its
    // upper bound to be no less than its lower one.
    if (length <= 0)
        return;
    ioPainter.Fill(iBar.Left, iBar.Top, iBar.Right, iBar.Bottom, pcInactive);
    // Maps a level in dB to a pixel offset from the quiet end. Levels can reach 10 dB, so the
    // clamp keeps them within the bar.
    const auto at = [&](float iDB, int iLow) { return std::clamp(RoundEven(double(Position(iDB)) * length), iLow, length); };
    const int p = at(iLevel, 0);
    const int h = at(iSkin.Headroom, 0);
    // The lower bound is h, so an overload threshold set below the headroom leaves the headroom
    // zone empty instead of reversed.
    const int o = std::clamp(RoundEven(double(Position(iSkin.OverloadThreshold)) * length), h, length);
    const auto zone = [&](int iFrom, int iTo, TPeakmeterColor iColor) {
        if (iFrom >= iTo)
            return;
        if (iHorizontal)
            ioPainter.Fill(iBar.Left + iFrom, iBar.Top, iBar.Left + iTo, iBar.Bottom, iColor);
        else
            ioPainter.Fill(iBar.Left, iBar.Bottom - iTo, iBar.Right, iBar.Bottom - iFrom, iColor);
    };
    // Each zone ends at the level or at the next border, whichever comes first. With h = 70, o =
    // 90 and p = 85 this paints 0 to 70 active and 70 to 85 headroom, while 90 to 85 is reversed
    // and skipped.
    zone(0, std::min(p, h), pcActive);
    zone(h, std::min(p, o), pcHeadroom);
    zone(o, p, pcOverload);
    const int holdWidth = iSkin.Dimension(pdPeakHoldWidth);
    if (holdWidth <= 0 || !(iHold > iLevel))
        return;
    const int q = at(iHold, 0);
    const int w = std::min(holdWidth, length);
    TPeakmeterColor color = pcActive;
    // With a threshold of 0 dB the overload zone has no length, since 0 dB is the end of the bar;
    // the hold line then stays in the headroom colour to match.
    if (iSkin.OverloadThreshold < 0 && iHold >= iSkin.OverloadThreshold)
        color = pcOverload;
    else if (iHold >= iSkin.Headroom)
        color = pcHeadroom;
    // The line ends at q and reaches back w pixels, cut off at the start of the bar: q = 1 with w
    // = 2 leaves one pixel, and q = 0 leaves none.
    if (iHorizontal)
        ioPainter.Fill(std::max(iBar.Left + q - w, iBar.Left), iBar.Top, iBar.Left + q, iBar.Bottom, color);
    else
        ioPainter.Fill(iBar.Left, iBar.Bottom - q, iBar.Right, std::min(iBar.Bottom - q + w, iBar.Bottom), color);
}

}  // namespace

// ---- TPeakmeterSkin ----

TPeakmeterSkin TPeakmeterSkin::CreateDefault()
{
    // Design, thresholds and clip timeout come from the member initialisers; only the two arrays
    // need filling.
    TPeakmeterSkin skin;
    for (size_t i = 0; i < cDefaultColors.size(); ++i)
        skin.Colors[i] = TColorConfig(cDefaultColors[i]);
    skin.Dimensions = cDefaultDimensions;
    return skin;
}

// Works on top of the current values, so several sections can be layered by calling it repeatedly.
// Colour keys are the prefix, the enumeration key and "Color"; dimension keys have no suffix.
void TPeakmeterSkin::LoadSkin(const IConfigValues& iValues, const QString& iPrefix)
{
    TPeakmeterDesign design = Design;
    if (TEnum<TPeakmeterDesign>::TryFromKey(iValues.ReadString(iPrefix + QStringLiteral("Design"), QString()), design))
        Design = design;
    for (int i = 0; i < EnumTypeInfoOf(TPeakmeterColor{}).Count(); ++i) {
        const QString key = iPrefix + TEnum<TPeakmeterColor>::ToKey(TPeakmeterColor(i)) + QStringLiteral("Color");
        Colors[size_t(i)].FromString(iValues.ReadString(key, QString()).trimmed());
    }
    for (int i = 0; i < EnumTypeInfoOf(TPeakmeterDimension{}).Count(); ++i) {
        const QString key = iPrefix + TEnum<TPeakmeterDimension>::ToKey(TPeakmeterDimension(i));
        Dimensions[size_t(i)] = iValues.ReadInteger(key, Dimensions[size_t(i)]);
    }
    OverloadThreshold = float(iValues.ReadFloat(iPrefix + QStringLiteral("Overload"), OverloadThreshold));
    Headroom = float(iValues.ReadFloat(iPrefix + QStringLiteral("Headroom"), Headroom));
    BottomEnd = float(iValues.ReadFloat(iPrefix + QStringLiteral("BottomEnd"), BottomEnd));
    // ReadInteger takes an int default, so the 64-bit timeout is clamped to that range before it
    // is passed.
    ClipTimeout = iValues.ReadInteger(iPrefix + QStringLiteral("ClipTimeout"), int(std::clamp<qint64>(ClipTimeout, INT_MIN, INT_MAX)));
}

// ---- TPeakmeterState ----

void TPeakmeterState::Update(const TLevelState& iLevels)
{
    Update(iLevels, qint64(TickCount64()));
}

// iNow must come from the same millisecond clock as LastUpdate. Existing channels keep their bars
// when the count changes, and added ones start at -200 dB.
void TPeakmeterState::Update(const TLevelState& iLevels, qint64 iNow)
{
    const size_t count = size_t(iLevels.ChannelLevels.size());
    if (ChannelInfo.size() != count)
        ChannelInfo.resize(count);
    if (LastUpdate != 0) {
        // The fall is scaled by elapsed time: 50 ms gives about 0.67 dB, and a late tick simply
        // drops the bars further.
        const float fall = float(double(iNow - LastUpdate) / 1000.0 * cFallPerSecond);
        for (size_t i = 0; i < count; ++i) {
            TPeakmeterChannelInfo& channel = ChannelInfo[i];
            float level = LinearToDB(iLevels.ChannelLevels.at(qsizetype(i)).Peak);
            // Written as a negated comparison so that a NaN level also ends up at 10 dB instead of
            // spreading into the stored levels.
            if (!(level < 10.0f))
                level = 10.0f;
            // Strictly above 0 dB; a peak of exactly 0 dB does not set the clip mark.
            if (level > 0.0f)
                channel.LastOverload = iNow;
            channel.DrawLevel = std::max(std::max(channel.DrawLevel - fall, level), -200.0f);
            // An equal level restarts the hold time too, so a steady tone keeps its hold line in
            // place.
            if (level >= channel.DrawHoldLevel) {
                channel.DrawHoldLevel = level;
                channel.HoldSince = iNow;
            } else if (iNow - channel.HoldSince > cHoldMs) {
                channel.DrawHoldLevel = std::max(channel.DrawHoldLevel - fall, -200.0f);
            }
            // A falling hold can drop past the current level: from -10 dB it falls to -10.67 while
            // the level is -10.3, and is lifted back to -10.3 here. HoldSince stays as it is, so
            // the hold goes on falling at the next update.
            if (channel.DrawLevel > channel.DrawHoldLevel)
                channel.DrawHoldLevel = channel.DrawLevel;
        }
    }
    LastUpdate = iNow;
}

// ---- PaintPeakmeter ----

void PaintPeakmeter(QPainter& iPainter, const QRect& iRect, TPeakmeterOrientation iOrientation,
                    const ISkinManager* iSkinManager, const TPeakmeterSkin& iSkin, const TPeakmeterState& iState)
{
    PaintPeakmeter(iPainter, iRect, iOrientation, iSkinManager, iSkin, iState, qint64(TickCount64()));
}

void PaintPeakmeter(QPainter& iPainter, const QRect& iRect, TPeakmeterOrientation iOrientation,
                    const ISkinManager* iSkinManager, const TPeakmeterSkin& iSkin, const TPeakmeterState& iState,
                    qint64 iNow)
{
    std::array<QColor, 7> colors;
    // Without a skin manager, skin colours resolve against the light defaults and fixed colours
    // are used directly; other modes stay at 0.
    for (size_t i = 0; i < colors.size(); ++i) {
        const TColorConfig& color = iSkin.Colors[i];
        TColor resolved = 0;
        if (iSkinManager)
            resolved = iSkinManager->GetEffectiveColor(color);
        else if (color.Mode == cmSkinColor)
            resolved = ResolveSystemColor(DefaultSkinColor(color.SkinColor, smLight), smLight);
        else if (color.Mode == cmFixed)
            resolved = color.FixedColor;
        colors[i] = TColorToQColor(resolved);
    }
    TBarPainter painter(iPainter, colors);
    // Right and bottom are exclusive here, unlike QRect::right() and QRect::bottom(), which are
    // one less.
    const TBar whole{iRect.left(), iRect.top(), iRect.left() + iRect.width(), iRect.top() + iRect.height()};
    const int n = int(iState.ChannelInfo.size());
    // Returning here also keeps the division by n below from dividing by zero.
    if (n == 0) {
        painter.Fill(whole.Left, whole.Top, whole.Right, whole.Bottom, pcEmptyBackground);
        return;
    }
    painter.Fill(whole.Left, whole.Top, whole.Right, whole.Bottom, pcBackground);
    const bool horizontal = iOrientation == poHorizontal;
    const int hMargin = iSkin.Dimension(pdHorizontalMargin);
    const int vMargin = iSkin.Dimension(pdVerticalMargin);
    const int padding = iSkin.Dimension(pdPadding);
    const int across = horizontal ? iRect.height() - 2 * vMargin : iRect.width() - 2 * hMargin;
    // Integer division; leftover pixels stay background after the last bar. A width of 30 with
    // margins and padding of 1 and two channels gives (28 - 1) / 2 = 13 per bar. In a tiny
    // rectangle t can be zero or negative, and Fill then draws nothing.
    const int t = (across - (n - 1) * padding) / n;
    for (int i = 0; i < n; ++i) {
        TBar bar{};
        if (horizontal) {
            bar.Left = whole.Left + hMargin;
            bar.Right = whole.Right - hMargin;
            bar.Top = whole.Top + vMargin + i * (t + padding);
            bar.Bottom = bar.Top + t;
        } else {
            bar.Top = whole.Top + vMargin;
            bar.Bottom = whole.Bottom - vMargin;
            bar.Left = whole.Left + hMargin + i * (t + padding);
            bar.Right = bar.Left + t;
        }
        const TPeakmeterChannelInfo& channel = iState.ChannelInfo[size_t(i)];
        float level = -200.0f;
        float hold = -200.0f;
        bool clip = false;
        // Muting only hides the levels; the state keeps following the source, so unmuting shows
        // the current bars at once.
        if (!iState.Muted) {
            level = channel.DrawLevel;
            hold = channel.DrawHoldLevel;
            // A channel never above 0 dB has no clip mark, whatever the time since start.
            clip = channel.LastOverload != 0 && iNow - channel.LastOverload <= iSkin.ClipTimeout;
        }
        if (iSkin.Design == pdModern)
            PaintModern(painter, bar, horizontal, iSkin, level, hold);
        else
            PaintClassic(painter, bar, horizontal, iSkin, level, clip);
    }
}

// ---- TPeakmeter ----

TPeakmeter::TPeakmeter(QWidget* iParent, IInstanceData* iInstance, TPeakmeterOrientation iOrientation)
    : QWidget(iParent)
    , fInstance(iInstance)
    , fSkinManager(GetInstanceSkinManager(iInstance))
    , fOrientation(iOrientation)
{
    // Qt does not erase the background with this attribute, so paintEvent has to cover the whole
    // widget, which the buffer does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (fOrientation == poHorizontal)
        setMinimumHeight(12);
    else
        setMinimumWidth(12);
    ReloadSkin();
    fTimer.setInterval(50);
    connect(&fTimer, &QTimer::timeout, this, [this] { Poll(); });
    fTimer.start();
    // Skin changes arrive through this queue, so without an instance or dispatcher the skin loaded
    // above stays until AddSkinSection reloads it.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TPeakmeter"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
        if (fSkinManager)
            fMessageQueue->BeginObserve(fSkinManager.Get());
    }
}

// The queue's handler captures this and rewrites fSkin, so the queue is released here, before the
// members are destroyed.
TPeakmeter::~TPeakmeter()
{
    if (fMessageQueue && fSkinManager)
        fMessageQueue->EndObserve(fSkinManager.Get());
    fMessageQueue.reset();
}

void TPeakmeter::SetLevelInfo(TRef<ILevelInfo> iLevelInfo)
{
    if (iLevelInfo.Get() == fLevelInfo.Get())
        return;
    // LastUpdate is kept, so the next Poll measures the new source right away instead of only
    // sizing the channels.
    fState.ChannelInfo.clear();
    fLevelInfo = std::move(iLevelInfo);
    fPeaks.clear();
    update();
}

void TPeakmeter::SetMuted(bool iValue)
{
    fState.Muted = iValue;
    update();
}

void TPeakmeter::SetOrientation(TPeakmeterOrientation iValue)
{
    fOrientation = iValue;
    update();
}

void TPeakmeter::AddSkinSection(const QString& iSection, const QString& iPrefix)
{
    fAdditionalSkinSections.append({iSection, iPrefix});
    ReloadSkin();
}

void TPeakmeter::ReloadSkin()
{
    // Starts from the defaults because LoadSkin leaves fields without a key unchanged; values of
    // the previous skin would otherwise linger. The common section comes next, then the added ones
    // in order, so the last one wins.
    fSkin = TPeakmeterSkin::CreateDefault();
    if (fSkinManager) {
        if (const TRef<IConfigValues> values = fSkinManager->GetSectionValues(QStringLiteral("Peakmeter")))
            fSkin.LoadSkin(*values, QString());
        for (const auto& [section, prefix] : fAdditionalSkinSections)
            if (const TRef<IConfigValues> values = fSkinManager->GetSectionValues(section))
                fSkin.LoadSkin(*values, prefix);
    }
    update();
}

void TPeakmeter::HandleMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_SKIN_CHANGE)
        ReloadSkin();
}

void TPeakmeter::Poll()
{
    const TLevelState levels = fLevelInfo ? fLevelInfo->GetLevels() : TLevelState::Empty();
    // fPeaks takes the raw linear values, before any conversion to dB, fall or muting.
    fPeaks.clear();
    for (const TChannelLevelState& channel : levels.ChannelLevels)
        fPeaks.append(channel.Peak);
    fState.Update(levels);
    update();
}

void TPeakmeter::paintEvent(QPaintEvent* /*iEvent*/)
{
    if (width() <= 0 || height() <= 0)
        return;
    // A new QImage has undefined contents, which is harmless because PaintPeakmeter fills the
    // whole rectangle first.
    if (fBuffer.size() != size())
        fBuffer = QImage(size(), QImage::Format_RGB32);
    {
        // The inner scope ends this painter before the image is drawn to the widget.
        QPainter buffer(&fBuffer);
        PaintPeakmeter(buffer, QRect(0, 0, width(), height()), fOrientation, fSkinManager.Get(), fSkin, fState);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, fBuffer);
}
