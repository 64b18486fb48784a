#pragma once

// TWaveformTimelineBitmap: the time ruler under a waveform, an image as
// wide as the waveform that is drawn again whenever the waveform is. Ticks
// sit at round times (divisors of a second, a minute or an hour, or whole
// hours) far enough apart for a label of the widest time text and half as
// much space again; each tick carries its time.
//
// GUI thread only (fonts).

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

class ISkinManager;
class TWaveformSkin;

// The tick spacing in seconds for labels iLabelWidth pixels wide at
// iResolution pixels a second: the least round time not below
// iLabelWidth * 1.5 / iResolution (whole hours; minutes and seconds
// dividing 60; milliseconds dividing 1000, or the next count above 60 or
// 1000 when none does). 0 for no ticks (a resolution that is not positive).
double TimelineTickSpacing(double iLabelWidth, double iResolution);

// "hh:n!n:ss" for a spacing of a second or more, else "hh:n!n:ss.zzz".
QString TimelineLabelFormat(double iSpacing);

struct TTimelineLabel
{
    // Where the tick is, in the ruler's pixels.
    int X = 0;
    QString Text;
};

// The ticks of a ruler iWidth pixels wide at iResolution pixels a second,
// scrolled by iDrawOffset pixels, labelled with the time less
// iPlaybackOffset ("-" in front of negative times), from the first one in
// view on; iLabelWidth is the width of the widest label.
QList<TTimelineLabel> TimelineLabels(int iWidth, double iLabelWidth, double iResolution, int iDrawOffset,
                                     double iPlaybackOffset);

class TWaveformTimelineBitmap
{
public:
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    // Keeps the other extent; the content is undefined until drawn again.
    // The image is null while either extent is 0.
    void SetWidth(int iWidth);
    void SetHeight(int iHeight);
    const QImage& Image() const { return fImage; }
    const QFont& Font() const { return fFont; }

    // The font becomes the skin's timeline font and the height the text
    // height of "0" plus 4.
    void AdjustHeight(const TWaveformSkin& iSkin);
    // The whole image in the timeline background (active) or the inactive
    // colour.
    void DrawEmpty(const TWaveformSkin& iSkin, const ISkinManager* iSkinManager, bool iActive);
    // iResolution pixels a second; iDrawOffset the waveform's scroll offset
    // in pixels; iCurrentPosition seconds (below 0: no position line);
    // iPlaybackOffset seconds subtracted from the labels, so the part of the
    // ruler before it is labelled with negative times ("-0:05").
    void DrawTimeline(const TWaveformSkin& iSkin, const ISkinManager* iSkinManager, double iResolution,
                      int iDrawOffset, double iCurrentPosition, double iPlaybackOffset);

private:
    void Resize();

    QImage fImage;
    QFont fFont;
    int fWidth = 0;
    int fHeight = 0;
};
