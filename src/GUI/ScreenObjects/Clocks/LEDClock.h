#pragma once

// TLEDClock: a studio wall clock drawn like an LED clock: a ring of twelve
// hour dots, an inner ring of second dots that fills clockwise as the
// minute runs (one dot at twelve at second 0, all sixty at second 59), and
// the hours and minutes as four seven-segment digits of dots, in one dot
// colour on a background colour. It shows the instance's internal time and
// repaints when the second changes (its timer looks every 200 ms).
//
// The face is a free function over plain values (LEDClockFace,
// PaintLEDClock), so its geometry is tested and measured without a window.
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>

class IInstanceData;
class ISkinManager;
class QPainter;
class QTimer;

// The lit segments of the digits 0..9, as bits (segment 0 top, 1 upper
// left, 2 upper right, 3 middle, 4 lower left, 5 lower right, 6 bottom).
extern const std::array<quint8, 10> cLEDSegments;

struct TLEDClockFace
{
    // The radius of the hour ring, the digit sizes and the dot size.
    int Radius = 0;
    int DigitWidth = 0;
    int DigitHeight = 0;
    int DotSize = 0;
    // The top left corner of every lit dot (each a DotSize box).
    QList<QPoint> Dots;
};

// The face of a W x H clock at iHour:iMinute:iSecond. A clock smaller than
// about 20 x 20 has no meaningful face (radius and dot size 0 or below) but
// is computed all the same.
TLEDClockFace LEDClockFace(int iWidth, int iHeight, int iHour, int iMinute, int iSecond);
// Fills W x H with iBackground and draws the face's dots in iDot.
void PaintLEDClock(QPainter& iPainter, int iWidth, int iHeight, TColor iBackground, TColor iDot, int iHour,
                   int iMinute, int iSecond);

class TLEDClock : public QWidget
{
public:
    TLEDClock(QWidget* iOwner, IInstanceData* iInstance);
    ~TLEDClock() override;

    const TColorConfig& BackgroundColor() const { return fBackgroundColor; }
    const TColorConfig& DotColor() const { return fDotColor; }
    // Store the colour and repaint.
    void SetBackgroundColor(const TColorConfig& iValue);
    void SetDotColor(const TColorConfig& iValue);

    // Called on a double click.
    std::function<void()> OnDblClick;

    // What each tick of the timer does: a repaint when the second changed.
    void Tick();
    QTimer* Timer() const { return fTimer; }
    int LastSecond() const { return fLastSecond; }

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;

private:
    TDateTime Now() const;

    IInstanceData* const fInstance;
    TRef<ISkinManager> fSkinManager;
    QTimer* fTimer = nullptr;
    TColorConfig fBackgroundColor;
    TColorConfig fDotColor;
    int fLastSecond = -1;
};
