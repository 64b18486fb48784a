// The LED clock's face: its sizes and where its dots are, measured on a
// grab of the control, and that a tiny clock paints without failing.

#include "GUI/ScreenObjects/Clocks/LEDClock.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

// Checks the clock on three levels: the geometry that LEDClockFace computes for a size and time,
// the pixels of a grabbed control, and the window and dialog that carry its colours. The control
// takes its time from the instance, which is set to 9:05:00 before each test, so the digits shown
// are 0, 9, 0, 5. Calls to LEDClockFace and PaintLEDClock get their time as arguments instead.
class LEDClockTest : public ScreenObjectTest
{
protected:
    void SetUp() override { Instance().SetNow(TDateTime::Encode({2024, 5, 6, 9, 5, 0, 0})); }
};

TEST_F(LEDClockTest, SizesOfA200By200Clock)
{
    const TLEDClockFace face = LEDClockFace(200, 200, 9, 5, 0);
    EXPECT_EQ(face.Radius, 90);
    EXPECT_EQ(face.DigitWidth, 36);
    EXPECT_EQ(face.DigitHeight, 54);
    EXPECT_EQ(face.DotSize, 5);
    // 12 hour dots, one second dot, the colon, and the dots of 0, 9, 0, 5.
    const int digits = 6 * 4 + 6 * 4 + 6 * 4 + 5 * 4;
    // The digits light 6, 6, 6 and 5 segments of four dots, 92 in sum, which makes 107 dots with
    // the rest.
    EXPECT_EQ(face.Dots.size(), 12 + 1 + 2 + digits);
}

TEST_F(LEDClockTest, AGrabAtFivePastNineHasItsDotsWhereTheSizesPutThem)
{
    TLEDClock clock(nullptr, &Instance());
    clock.SetBackgroundColor(TColorConfig(TColor(0)));
    // Red sits in the low byte of a TColor: 0x0000FF here must match qRgb(255, 0, 0) in the image.
    clock.SetDotColor(TColorConfig(TColor(0x0000FF)));
    clock.resize(200, 200);
    const QImage image = clock.grab().toImage();
    ASSERT_EQ(image.size(), QSize(200, 200));
    const QRgb red = qRgb(255, 0, 0);
    // The centre of a dot whose box starts at (x, y): D = 5, so x + 2.
    struct TCase
    {
        const char* Name;
        QPoint Box;
        bool Lit;
    };
    // The boxes follow from the radius: twelve at y 7 and six at y 187 lie 180 apart, twice the 90
    // checked above, and the ring of second dots runs 5 further in.
    const QList<TCase> cases = {
        {"hour dot at three (R 90)", {187, 97}, true},
        {"hour dot at twelve", {97, 7}, true},
        {"hour dot at six", {97, 187}, true},
        {"second dot at twelve (R 85)", {97, 12}, true},
        {"no second dot at second one", {106, 12}, false},
        {"upper colon dot", {100, 89}, true},
        {"lower colon dot, further left", {96, 110}, true},
        {"first digit 0: top row", {33, 73}, true},
        {"first digit 0: no middle", {30, 98}, false},
        {"first digit 0: upper left", {29, 78}, true},
        {"second digit 9: middle", {66, 98}, true},
        {"second digit 9: no lower left", {63, 102}, false},
        {"fourth digit 5: no upper right", {168, 78}, false},
        {"fourth digit 5: lower right", {166, 102}, true},
        {"the centre is background", {98, 98}, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const QRgb pixel = image.pixel(test.Box + QPoint(2, 2));
        EXPECT_EQ(pixel == red, test.Lit) << std::hex << pixel;
        // An unlit spot must be the exact background, so a stray dot of another shade fails too.
        if (!test.Lit)
            EXPECT_EQ(pixel, qRgb(0, 0, 0));
    }
}

TEST_F(LEDClockTest, SecondDotsFillClockwiseAndAllSixtyAtTheLastSecond)
{
    // Second 0 lights one dot and second 59 lights sixty. Hour dots, colon and digits are equal in
    // both calls and cancel out, leaving 59.
    EXPECT_EQ(LEDClockFace(200, 200, 9, 5, 59).Dots.size() - LEDClockFace(200, 200, 9, 5, 0).Dots.size(), 59);
    // Out-of-range clock values stay on the face.
    EXPECT_EQ(LEDClockFace(200, 200, 25, 61, 75).Dots.size(), LEDClockFace(200, 200, 23, 59, 59).Dots.size());
}

TEST_F(LEDClockTest, SmallClocksPaintWithoutFailing)
{
    for (const QSize size : {QSize(10, 10), QSize(1, 1), QSize(0, 0), QSize(19, 400), QSize(21, 21)}) {
        SCOPED_TRACE(size.width());
        const TLEDClockFace face = LEDClockFace(size.width(), size.height(), 23, 59, 59);
        if (size == QSize(10, 10)) {
            EXPECT_LE(face.Radius, 0);
            EXPECT_EQ(face.DotSize, 0);
        }
        // An image of size zero cannot be painted on, so the canvas is at least 1 by 1 while the
        // clock still receives the true size, 0 included.
        QImage image(qMax(size.width(), 1), qMax(size.height(), 1), QImage::Format_RGB32);
        QPainter painter(&image);
        // No result is compared; getting through the extreme sizes is the check.
        PaintLEDClock(painter, size.width(), size.height(), 0, 0xFF, 23, 59, 59);
    }
    TLEDClock clock(nullptr, &Instance());
    clock.resize(10, 10);
    EXPECT_FALSE(clock.grab().isNull());
}

TEST_F(LEDClockTest, TheFaceChangesWithTheSecondOnly)
{
    TLEDClock clock(nullptr, &Instance());
    // Stopped so that the second moves on through the calls below alone.
    clock.Timer()->stop();
    clock.Tick();
    EXPECT_EQ(clock.LastSecond(), 0);
    // 0.9 seconds later is still second 0, so nothing changes until the jump to second 7.
    Instance().SetNow(TDateTime::Encode({2024, 5, 6, 9, 5, 0, 900}));
    clock.Tick();
    EXPECT_EQ(clock.LastSecond(), 0);
    Instance().SetNow(TDateTime::Encode({2024, 5, 6, 9, 5, 7, 0}));
    clock.Tick();
    EXPECT_EQ(clock.LastSecond(), 7);
}

TEST_F(LEDClockTest, TheScreenObjectAndItsDialogCarryTheColours)
{
    const TRef<TLEDClockToolWindowConfigObject> object = Make<TLEDClockToolWindowConfigObject>();
    Read(*object, {"DotColor=#00FF00", "BackgroundColor="});
    EXPECT_EQ(object->GetDotColor().ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(object->GetBackgroundColor().ToString(), QStringLiteral("#000000")) << "empty keeps";
    const auto form = FormOf<TLEDClockToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->LEDClock()->DotColor().ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(form->GetPreferredHeight(), 150);

    TLEDClockToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.Preview()->DotColor().ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(dialog.DotSwatch()->palette().color(QPalette::Window), QColor(0, 255, 0));
    // A cancelled choice keeps the colour; a chosen one shows in preview and swatch.
    dialog.EditColor = [](TColorConfig&, QWidget*) { return false; };
    dialog.SelectBackgroundColor();
    EXPECT_EQ(dialog.Preview()->BackgroundColor().ToString(), QStringLiteral("#000000"));
    dialog.EditColor = [](TColorConfig& ioColor, QWidget*) {
        ioColor = TColorConfig(QStringLiteral("#112233"));
        return true;
    };
    dialog.SelectBackgroundColor();
    EXPECT_EQ(dialog.BackgroundSwatch()->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
    dialog.accept();
    // Nothing was stored before the accept. DotColor was not edited in the dialog and must come
    // through unchanged.
    EXPECT_EQ(ValueOf(*object, QStringLiteral("BackgroundColor")), QStringLiteral("#112233"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("DotColor")), QStringLiteral("#00FF00"));
}

} // namespace
