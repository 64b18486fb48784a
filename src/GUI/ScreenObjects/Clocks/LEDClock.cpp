/*
 * Draws a dotted LED-style clock and keeps it running. LEDClockFace computes the corner of each
 * lit dot from size and time, PaintLEDClock draws them, and the TLEDClock widget supplies the
 * current time and its two colours. A timer calls Tick, which requests a repaint when the second
 * has changed; paintEvent then reads the time afresh. Colours are stored as configured and
 * resolved against the skin at paint time.
 */
#include "GUI/ScreenObjects/Clocks/LEDClock.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

const std::array<quint8, 10> cLEDSegments = {
    0b1110111, // 0: 0, 1, 2, 4, 5, 6
    0b0100100, // 1: 2, 5
    0b1011101, // 2: 0, 2, 3, 4, 6
    0b1101101, // 3: 0, 2, 3, 5, 6
    0b0101110, // 4: 1, 2, 3, 5
    0b1101011, // 5: 0, 1, 3, 5, 6
    0b1111011, // 6: 0, 1, 3, 4, 5, 6
    0b0100101, // 7: 0, 2, 5
    0b1111111, // 8
    0b1101111, // 9: 0, 1, 2, 3, 5, 6
};

namespace {

constexpr double cPi = std::numbers::pi;

// The digit indexes the table unchecked and must be 0 to 9. LEDClockFace ensures this by clamping
// the hour and minute before splitting them.
bool HasSegment(int iDigit, int iSegment) { return (cLEDSegments[std::size_t(iDigit)] >> iSegment) & 1; }

int Trunc(double iValue) { return int(std::trunc(iValue)); }

// A dot on a ring of radius iRadius around the centre, at angle iAngle
// (0 at three o'clock, growing clockwise as y grows downwards).
QPoint RingDot(int iWidth, int iHeight, int iRadius, double iAngle, int iDot)
{
    // Half a dot is taken off because the point is the box's corner, not its centre. In a 200 x
    // 200 clock with radius 90, angle 0 and dot size 5, x is 187.5, cut to 187, and y is 97.
    return {Trunc(iWidth / 2.0 + iRadius * std::cos(iAngle) - iDot / 2.0),
            Trunc(iHeight / 2.0 + iRadius * std::sin(iAngle) - iDot / 2.0)};
}

void AddDigit(QList<QPoint>& ioDots, int iDigit, int iX, int iY, int iWidth, int iHeight, int iDot)
{
    const double d = iDot;
    // Room is kept for the dots' own size and the lean: a digit 36 wide and 54 high with dot size
    // 5 gets an inner area of 30 x 51.
    const int innerWidth = Trunc(iWidth - d / 8 * 5 - d * 0.5);
    const int innerHeight = Trunc(iHeight - d * 0.5);
    // Rows higher up lean further right.
    const auto slant = [d](int iRow) { return d / 8 * (10 - iRow); };
    // The horizontal segments lie on rows 0, 5 and 10. Their four dots sit at half steps, 3, 9, 15
    // and 21 for an inner width of 30, between the vertical columns at 0 and 24.
    for (const auto& [row, segment] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{10, 6}}) {
        if (!HasSegment(iDigit, segment))
            continue;
        const int y = Trunc(innerHeight / 10.0 * row + iY);
        for (int j = 0; j < 4; ++j)
            ioDots.append({Trunc((j + 0.5) * (innerWidth / 5.0) + iX + slant(row)), y});
    }
    // Rows 1 to 4 form the upper vertical segments and 5 to 8 the lower ones. For an inner height
    // of 51 the rows next to the gap lie at about 21.5 and 29.5, evenly around the middle at 25.5.
    for (int row = 1; row <= 8; ++row) {
        // A half-row gap around the middle.
        const int y = row <= 4 ? Trunc(iY + innerHeight / 9.5 * row) : Trunc(iY + (row + 0.5) * innerHeight / 9.5);
        const bool upper = row <= 4;
        if (HasSegment(iDigit, upper ? 1 : 4))
            ioDots.append({Trunc(iX + slant(row)), y});
        if (HasSegment(iDigit, upper ? 2 : 5))
            ioDots.append({Trunc(iX + 4.0 * innerWidth / 5 + slant(row)), y});
    }
}

} // namespace

TLEDClockFace LEDClockFace(int iWidth, int iHeight, int iHour, int iMinute, int iSecond)
{
    TLEDClockFace face;
    // Integer division toward zero, as for a clock too small to show.
    int radius = std::min(iWidth, iHeight) / 2 - 10;
    // The sizes below all derive from this radius. A 200 x 200 clock gets radius 90, digits of 36
    // x 54 and dot size 5.
    face.Radius = radius;
    face.DigitWidth = Trunc(radius / 2.5);
    face.DigitHeight = Trunc(radius / 2.5 * 1.5);
    face.DotSize = Trunc(radius / 2.5 * 1.5 / 10);
    const int dot = face.DotSize;
    for (int i = 0; i <= 11; ++i)
        face.Dots.append(RingDot(iWidth, iHeight, radius, i * cPi / 6, dot));
    radius -= dot;
    // Starting 15 steps back puts the first dot at twelve o'clock. The bound is inclusive, so
    // second 0 lights one dot and second 59 lights sixty.
    for (int i = 0; i <= std::clamp(iSecond, 0, 59); ++i)
        face.Dots.append(RingDot(iWidth, iHeight, radius, (i - 15) * cPi / 30, dot));
    const double digitHeight = face.DigitHeight;
    // The colon's lower dot sits three quarters of a dot further left, to follow the lean of the
    // digits.
    face.Dots.append({Trunc(iWidth / 2.0 + dot / 8.0), Trunc(iHeight / 2.0 - digitHeight / 5)});
    face.Dots.append({Trunc(iWidth / 2.0 - 5.0 * dot / 8), Trunc(iHeight / 2.0 + digitHeight / 5)});
    const int hour = std::clamp(iHour, 0, 23);
    const int minute = std::clamp(iMinute, 0, 59);
    const std::array<int, 4> digits = {hour / 10, hour % 10, minute / 10, minute % 10};
    // Left edges in digit widths from the centre. The gap from -0.1 to 0.1 leaves room for the
    // colon.
    const std::array<double, 4> lefts = {-2.1, -1.1, 0.1, 1.1};
    const int top = Trunc(iHeight / 2.0 - digitHeight * 0.5);
    for (std::size_t i = 0; i < digits.size(); ++i)
        AddDigit(face.Dots, digits[i], Trunc(iWidth / 2.0 + face.DigitWidth * lefts[i]), top, face.DigitWidth,
                 face.DigitHeight, dot);
    return face;
}

void PaintLEDClock(QPainter& iPainter, int iWidth, int iHeight, TColor iBackground, TColor iDot, int iHour,
                   int iMinute, int iSecond)
{
    // The whole area is filled before the early return, because the widget is marked opaque and Qt
    // does not clear it first.
    iPainter.fillRect(0, 0, iWidth, iHeight, TColorToQColor(iBackground));
    const TLEDClockFace face = LEDClockFace(iWidth, iHeight, iHour, iMinute, iSecond);
    // The dot size reaches 1 at radius 17, so a clock whose smaller side is under 54 pixels shows
    // just its background.
    if (face.DotSize <= 0)
        return;
    const QColor dot = TColorToQColor(iDot);
    iPainter.setRenderHint(QPainter::Antialiasing, false);
    // The one-pixel outline adds a pixel to the width and height of an ellipse, hence the box of
    // DotSize - 1.
    iPainter.setPen(dot);
    iPainter.setBrush(dot);
    // The box (x, y, x + D - 1, y + D - 1).
    const int extent = face.DotSize - 1;
    for (const QPoint& at : face.Dots)
        iPainter.drawEllipse(QRect(at.x(), at.y(), extent, extent));
}

TLEDClock::TLEDClock(QWidget* iOwner, IInstanceData* iInstance)
    : QWidget(iOwner)
    , fInstance(iInstance)
    , fSkinManager(GetInstanceSkinManager(iInstance))
    , fBackgroundColor(TColor(0))
    , fDotColor(TColor(255))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    fTimer = new QTimer(this);
    // Five looks a second keep the display close behind the clock; Tick drops those that find the
    // same second.
    fTimer->setInterval(200);
    connect(fTimer, &QTimer::timeout, this, [this] { Tick(); });
    fTimer->start();
}

TLEDClock::~TLEDClock() = default;

void TLEDClock::SetBackgroundColor(const TColorConfig& iValue)
{
    fBackgroundColor = iValue;
    update();
}

void TLEDClock::SetDotColor(const TColorConfig& iValue)
{
    fDotColor = iValue;
    update();
}

TDateTime TLEDClock::Now() const { return fInstance ? fInstance->FakeNow() : TDateTime::Now(); }

void TLEDClock::Tick()
{
    const int second = Now().Decode().Second;
    if (second == fLastSecond)
        return;
    // The field starts at -1, which no second equals, so the first tick requests a repaint.
    fLastSecond = second;
    update();
}

void TLEDClock::paintEvent(QPaintEvent*)
{
    // Qt's backing store is the off-screen bitmap: the face never flickers.
    const TDateTimeParts now = Now().Decode();
    QPainter painter(this);
    PaintLEDClock(painter, width(), height(), ResolveSkinColor(fSkinManager.Get(), fBackgroundColor),
                  ResolveSkinColor(fSkinManager.Get(), fDotColor), now.Hour, now.Minute, now.Second);
}

void TLEDClock::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    if (OnDblClick)
        OnDblClick();
    // Qt's own handler runs after the callback and leaves the event unaccepted, so the parent can
    // receive it too.
    QWidget::mouseDoubleClickEvent(iEvent);
}
