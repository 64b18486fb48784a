// The item dialog's audition by mouse and keyboard on a real X server: the
// test program (tests/Playout/Forms/Programs/ItemDialogProgram.cpp) shows
// the dialog over a 30-second tone with its cue editor page; xdotool
// double-clicks the waveform, types space and clicks the position slider.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QPoint>
#include <QThread>

#include <functional>

namespace {

using namespace X11DragTest;

class ItemDialogX11Test : public TX11DragTestBase
{
protected:
    ItemDialogX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/ItemDialogProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox")}, {})
    {
    }

    QPoint At(const QByteArray& iCommand)
    {
        const QStringList xy = fProgram->Ask(iCommand).section(u' ', 1, 1).split(u',');
        return {xy.value(0).toInt(), xy.value(1).toInt()};
    }
    QString State() { return fProgram->Ask("state").section(u' ', 1, 1); }
    double Position() { return fProgram->Ask("position").section(u' ', 1, 1).toDouble(); }

    static bool WaitUntil(const std::function<bool()>& iDone)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!iDone()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    void Click(const QPoint& iAt, int iRepeat, int iButton = 1)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(iAt.x()), QString::number(iAt.y())});
        QThread::msleep(150);
        XDoTool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(iRepeat), QStringLiteral("--delay"),
                 QStringLiteral("80"), QString::number(iButton)});
    }

    TDragTestProgram* fProgram = nullptr;
};

TEST_F(ItemDialogX11Test, ADoubleClickOnTheWaveformPlaysSpacePausesAndTheSliderSeeks)
{
    fProgram = &Start(0, QStringLiteral("-"));
    ASSERT_EQ(State(), QStringLiteral("none"));
    Click(At("waveform"), 2);
    ASSERT_TRUE(WaitUntil([&] { return State() == QLatin1String("playing"); })) << State().toStdString();

    XDoTool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(WaitUntil([&] { return State() == QLatin1String("paused"); })) << State().toStdString();

    // 500 of 1000 on a 30-second item: 15 s, and playing again. The middle
    // button sets the slider where it is pressed.
    Click(At("slider 500"), 1, 2);
    ASSERT_TRUE(WaitUntil([&] { return State() == QLatin1String("playing"); })) << State().toStdString();
    const double position = Position();
    EXPECT_GE(position, 13.0);
    EXPECT_LT(position, 18.0);
}

} // namespace
