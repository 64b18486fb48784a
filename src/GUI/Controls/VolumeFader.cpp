/*
 * Shows a level as a knob on a vertical bar and lets the mouse change it. The skin's curve
 * converts between level and a position from 0 to 1, and LevelToY and YToLevel map that position
 * to rows, so painting and dragging share one geometry. Mouse events go through ApplyPosition,
 * which reports changes by OnChange; SetLevel moves the knob from outside without reporting. Skin
 * change messages reload colours, dimensions and curve.
 */
#include "GUI/Controls/VolumeFader.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr float cOffLevel = -200.0f;

constexpr std::array<TSkinColor, cVolumeFaderColorCount> cDefaultColors = {
    scVolumeFaderBarActive, scVolumeFaderBarInactive, scVolumeFaderKnob, scVolumeFaderKnobOutline, scVolumeFaderTick};

// The tolerance grows with the level: around 0 dB it is 0.0001, at -60 dB 0.006.
bool SameLevel(float iA, float iB)
{
    // As a comparison of singles at their own precision.
    return std::abs(iA - iB) <= 1e-4f * std::max({1.0f, std::abs(iA), std::abs(iB)});
}

} // namespace

float FaderCurveLevelToPosition(TFaderCurve iCurve, float iLevel)
{
    switch (iCurve) {
    case fcDHD:
        return TDHDFaderCurve::LevelToPosition(iLevel);
    case fcRodecaster:
        return TRodecasterFaderCurve::LevelToPosition(iLevel);
    // Leaves the switch instead of returning, so a value outside the enumeration also gets the
    // default curve.
    case fcDefault:
        break;
    }
    return TDefaultFaderCurve::LevelToPosition(iLevel);
}

float FaderCurvePositionToLevel(TFaderCurve iCurve, float iPosition)
{
    switch (iCurve) {
    case fcDHD:
        return TDHDFaderCurve::PositionToLevel(iPosition);
    case fcRodecaster:
        return TRodecasterFaderCurve::PositionToLevel(iPosition);
    case fcDefault:
        break;
    }
    return TDefaultFaderCurve::PositionToLevel(iPosition);
}

// ---- TVolumeFaderSkin ----

TVolumeFaderSkin TVolumeFaderSkin::CreateDefault()
{
    TVolumeFaderSkin skin;
    for (std::size_t i = 0; i < skin.Colors.size(); ++i)
        skin.Colors[i] = TColorConfig(cDefaultColors[i]);
    skin.Dimensions[vfdBarWidth] = 6;
    skin.Dimensions[vfdKnobWidth] = 18;
    skin.Dimensions[vfdKnobHeight] = 10;
    skin.Dimensions[vfdNotchWidth] = 4;
    skin.Dimensions[vfdTickWidth] = 1;
    skin.Dimensions[vfdZeroTickWidth] = 2;
    skin.Curve = fcDefault;
    return skin;
}

// Works on top of what the skin already holds, so several sections can be loaded in turn and a
// later one overrides an earlier one. Dimensions outside the range from 0 to cMaxFaderDimension
// are clamped to it.
void TVolumeFaderSkin::LoadSkin(const IConfigValues& iValues, const QString& iPrefix)
{
    for (int i = 0; i < cVolumeFaderColorCount; ++i) {
        const QString key = iPrefix + TEnum<TVolumeFaderColor>::ToKey(TVolumeFaderColor(i)) + QStringLiteral("Color");
        Colors[std::size_t(i)].FromString(iValues.ReadString(key, QString()).trimmed());
    }
    for (int i = 0; i < cVolumeFaderDimensionCount; ++i) {
        const QString key = iPrefix + TEnum<TVolumeFaderDimension>::ToKey(TVolumeFaderDimension(i));
        Dimensions[std::size_t(i)] =
            std::clamp(iValues.ReadInteger(key, Dimensions[std::size_t(i)]), 0, cMaxFaderDimension);
    }
    Curve = TEnum<TFaderCurve>::FromKeyDef(iValues.ReadString(iPrefix + QStringLiteral("Curve"), QString()).trimmed(),
                                           Curve);
}

// ---- TVolumeFader ----

TVolumeFader::TVolumeFader(QWidget* iOwner, IInstanceData* iInstance)
    : QWidget(iOwner), fInstance(iInstance), fSkinManager(GetInstanceSkinManager(iInstance))
{
    // Comes before ReloadSkin, because LoadSkin builds its keys from enumeration names.
    RegisterGUIEnumerationTables();
    setObjectName(QStringLiteral("VolumeFader"));
    resize(40, 200);
    ReloadSkin();
    UpdateHint(false);
    // Without an instance or a dispatcher the fader still works, but does not follow skin changes.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TVolumeFader"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
        if (fSkinManager)
            fMessageQueue->BeginObserve(fSkinManager.Get());
    }
}

TVolumeFader::~TVolumeFader()
{
    // Observing ends while the queue still exists. The queue goes next, as its handler refers to
    // this object.
    if (fMessageQueue && fSkinManager)
        fMessageQueue->EndObserve(fSkinManager.Get());
    fMessageQueue.reset();
}

void TVolumeFader::HandleMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_SKIN_CHANGE)
        ReloadSkin();
}

void TVolumeFader::ReloadSkin()
{
    // Starting from the defaults keeps values of the previous skin from lingering where the new
    // one has no key. Additional sections follow in the order they were added, so the last one
    // wins.
    fSkin = TVolumeFaderSkin::CreateDefault();
    if (fSkinManager) {
        if (const TRef<IConfigValues> values = fSkinManager->GetSectionValues(QStringLiteral("VolumeFader")))
            fSkin.LoadSkin(*values, QString());
        for (const auto& [section, prefix] : fAdditionalSkinSections)
            if (const TRef<IConfigValues> values = fSkinManager->GetSectionValues(section))
                fSkin.LoadSkin(*values, prefix);
    }
    update();
}

void TVolumeFader::AddSkinSection(const QString& iSection, const QString& iPrefix)
{
    fAdditionalSkinSections.append({iSection, iPrefix});
    ReloadSkin();
}

void TVolumeFader::SetLevel(float iValue)
{
    // While the user drags, levels from outside are dropped, so they cannot pull the knob away
    // from the pointer.
    if (fDragging || SameLevel(iValue, fLevel))
        return;
    fLevel = iValue;
    UpdateHint(false);
    update();
}

QString TVolumeFader::LevelText(float iLevel)
{
    if (iLevel <= cOffLevel)
        return QStringLiteral("OFF");
    const QString number = QString::number(double(iLevel), 'f', 1);
    // Negative numbers bring their own sign: 3.5 gives "+3.5 dB", -6 gives "-6.0 dB", 0 gives "0.0
    // dB".
    return iLevel > 0.0f ? QStringLiteral("+") + number + QStringLiteral(" dB") : number + QStringLiteral(" dB");
}

void TVolumeFader::UpdateHint(bool iShow)
{
    const QString text = LevelText(fLevel);
    setToolTip(text);
    if (iShow)
        QToolTip::showText(QCursor::pos(), text, this);
}

// Half a knob is kept free at both ends so that the knob stays inside the widget. With the default
// knob height of 10 and a widget height of 200, its centre travels from row 5 to row 195.
int TVolumeFader::TravelTop() const { return fSkin.Dimension(vfdKnobHeight) / 2; }

int TVolumeFader::TravelBottom() const { return height() - TravelTop(); }

int TVolumeFader::LevelToY(float iLevel) const
{
    const int top = TravelTop();
    const int bottom = TravelBottom();
    // Rows count downwards while positions count upwards: with travel from 5 to 195, position 0.5
    // lands on row 100.
    return bottom - int(std::lround(double(FaderCurveLevelToPosition(fSkin.Curve, iLevel)) * (bottom - top)));
}

float TVolumeFader::YToLevel(int iY) const
{
    const int top = TravelTop();
    const int bottom = TravelBottom();
    // No travel means no row to convert; the current level is kept and the division below is
    // avoided.
    if (top >= bottom)
        return fLevel;
    const double position = std::clamp(double(bottom - iY) / double(bottom - top), 0.0, 1.0);
    return FaderCurvePositionToLevel(fSkin.Curve, float(position));
}

void TVolumeFader::ApplyPosition(int iY)
{
    if (!HasTravel())
        return;
    const int y = iY - fGrabOffset;
    float level = YToLevel(y);
    const int notch = fSkin.Dimension(vfdNotchWidth);
    // Snaps to exactly 0 dB near its row. A notch of 4 catches that row and four on either side; a
    // notch of 0 turns snapping off.
    if (notch >= 1 && std::abs(y - LevelToY(0.0f)) <= notch)
        level = 0.0f;
    // Compared exactly, unlike in SetLevel. Moves that end on the same level, such as those within
    // the notch, do not call OnChange again.
    if (level == fLevel)
        return;
    fLevel = level;
    UpdateHint(true);
    update();
    // Runs last, when the new level is already stored. The callers keep fDragging set meanwhile,
    // so a handler that calls SetLevel on this fader has no effect.
    if (OnChange)
        OnChange(this, fLevel);
}

void TVolumeFader::mousePressEvent(QMouseEvent* iEvent)
{
    if (iEvent->button() != Qt::LeftButton || !HasTravel()) {
        QWidget::mousePressEvent(iEvent);
        return;
    }
    const int y = int(iEvent->position().y());
    // With the knob at row 100 and a height of 10, a press at 103 gives an offset of 3 and still
    // aims at row 100; a press at 110 gives 0 and moves the knob there.
    const int knobY = LevelToY(fLevel);
    // Far from the knob it jumps under the pointer; on it, it keeps its
    // distance to the pointer.
    fGrabOffset = std::abs(y - knobY) > fSkin.Dimension(vfdKnobHeight) / 2 ? 0 : y - knobY;
    fDragging = true;
    ApplyPosition(y);
    // ApplyPosition shows the hint only for a changed level; this shows it for a press that
    // changes nothing too.
    UpdateHint(true);
}

void TVolumeFader::mouseMoveEvent(QMouseEvent* iEvent)
{
    if (fDragging)
        ApplyPosition(int(iEvent->position().y()));
}

void TVolumeFader::mouseReleaseEvent(QMouseEvent* iEvent)
{
    if (!fDragging || iEvent->button() != Qt::LeftButton)
        return;
    // The final position is applied before the drag ends, so SetLevel stays blocked during its
    // OnChange.
    ApplyPosition(int(iEvent->position().y()));
    fDragging = false;
}

void TVolumeFader::DrawTicks(QPainter& iPainter, int iBarX) const
{
    const int top = TravelTop();
    const int bottom = TravelBottom();
    const int barWidth = fSkin.Dimension(vfdBarWidth);
    const double r = barWidth / 2.0;
    iPainter.setPen(TColorToQColor(ResolveSkinColor(fSkinManager.Get(), fSkin.Colors[vfcTick])));
    // Ticks stand at multiples of 10 dB within the curve's range; the 0.01 absorbs rounding at its
    // ends. A curve from +10 to -60 dB would give k from 1 down to -6.
    const int first = int(std::floor((FaderCurvePositionToLevel(fSkin.Curve, 1.0f) + 0.01) / 10.0));
    const int last = int(std::ceil((FaderCurvePositionToLevel(fSkin.Curve, 0.0f) - 0.01) / 10.0));
    int previousY = -1;
    for (int k = first; k >= last; --k) {
        const float level = float(10 * k);
        const int y = LevelToY(level);
        // Stops at the first tick less than three rows below the previous one; those further down
        // are left out as well.
        if (previousY >= 0 && y - previousY < 3)
            break;
        // Levels fall from here on, so the remaining ticks would lie on the active part of the
        // bar, which carries none.
        if (level <= fLevel)
            break;
        previousY = y;
        const int width = k == 0 ? fSkin.Dimension(vfdZeroTickWidth) : fSkin.Dimension(vfdTickWidth);
        if (width <= 0)
            continue;
        // Centres the tick on its row but keeps it within the bar. The inner max matters for a
        // tick thicker than the bar is long, since std::clamp needs its lower bound not to exceed
        // the upper.
        const int firstRow = std::clamp(y - width / 2, top, std::max(top, bottom - width));
        for (int row = firstRow; row < firstRow + width; ++row) {
            // Rows near either end are shortened to follow the rounded bar, with a as the distance
            // to the nearer end. For a bar 6 wide, r is 3: the end row has d = 2.5 and an inset of
            // 1, the next row an inset of 0.
            const int a = std::min(row - top, bottom - row - 1);
            int inset = 0;
            if (a < r) {
                const double d = r - a - 0.5;
                inset = int(std::lround(r - std::sqrt(std::max(0.0, r * r - d * d))));
            }
            if (iBarX + inset <= iBarX + barWidth - 1 - inset)
                iPainter.drawLine(iBarX + inset, row, iBarX + barWidth - 1 - inset, row);
        }
    }
}

void TVolumeFader::paintEvent(QPaintEvent*)
{
    if (!HasTravel())
        return;
    ++fPaintCount;
    QPainter painter(this);
    const int top = TravelTop();
    const int bottom = TravelBottom();
    const int barWidth = fSkin.Dimension(vfdBarWidth);
    const int barX = (width() - barWidth) / 2;
    const int knobY = LevelToY(fLevel);
    const auto color = [this](TVolumeFaderColor iRole) {
        return TColorToQColor(ResolveSkinColor(fSkinManager.Get(), fSkin.Colors[std::size_t(iRole)]));
    };
    const double radius = barWidth / 2.0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(vfcBarInactive));
    painter.drawRoundedRect(QRect(barX, top, barWidth, bottom - top), radius, radius);
    painter.setBrush(color(vfcBarActive));
    // The active part runs from the knob's centre down, over the inactive bar; at the lowest
    // position there is none.
    if (knobY < bottom)
        painter.drawRoundedRect(QRect(barX, knobY, barWidth, bottom - knobY), radius, radius);
    // Ticks go over the bar and the knob goes over both, so this order must stay.
    DrawTicks(painter, barX);
    const int knobWidth = fSkin.Dimension(vfdKnobWidth);
    const int knobHeight = fSkin.Dimension(vfdKnobHeight);
    painter.setPen(color(vfcKnobOutline));
    painter.setBrush(color(vfcKnob));
    painter.drawRoundedRect(QRect((width() - knobWidth) / 2, knobY - knobHeight / 2, knobWidth, knobHeight), 2, 2);
}
