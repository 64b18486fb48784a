// The volume fader's mouse on a real X server: the test program
// (tests/GUI/Programs/VolumeFaderProgram.cpp) shows a 40 x 200 fader at
// -20 dB; xdotool moves the mouse.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRect>
#include <QThread>

#include <functional>

namespace {

using namespace X11DragTest;

// Starts the program anew for each test and talks to it over two ways: Ask sends it a command and
// reads the reply, Mouse acts on the X server from outside. The rectangle is read in SetUp, before
// a test can aim the mouse.
class VolumeFaderX11Test : public TX11DragTestBase
{
protected:
    VolumeFaderX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/VolumeFaderProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {})
    {
    }

    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        // A skip or fatal failure in the base SetUp does not end this function, so it has to be
        // checked before the program is started.
        if (IsSkipped() || HasFatalFailure())
            return;
        fProgram = &Start(0, QStringLiteral("-"));
        const QStringList words = fProgram->Ask("rect").split(u' ');
        // The reply is one leading word and four numbers: x, y, width and height.
        ASSERT_EQ(words.size(), 5) << words.join(u' ').toStdString();
        fRect = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        ASSERT_EQ(fRect.height(), 200);
    }

    // Word 1 is the level with four decimals, word 2 the count of changes fired, word 3 is 1 while
    // the drag lasts.
    QStringList State() { return fProgram->Ask("state").split(u' '); }
    int Y(double iLevel) { return fProgram->Ask("y " + QByteArray::number(iLevel)).section(u' ', 1, 1).toInt(); }

    // Tests the condition before the first sleep, then about every 100 ms until cTimeout has
    // passed.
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
    // Moves first, so a press or release happens at iY; a null action leaves the button as it is.
    void Mouse(const char* iAction, int iY)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(fRect.center().x()), QString::number(iY)});
        if (iAction)
            XDoTool({QString::fromLatin1(iAction), QStringLiteral("1")});
    }

    TDragTestProgram* fProgram = nullptr;
    QRect fRect;
};

TEST_F(VolumeFaderX11Test, ADragIntoTheNotchSnapsToZeroOnceAndHoldsOffTheProgramsLevel)
{
    const int zero = Y(0.0);
    Mouse(nullptr, zero + 3);
    QThread::msleep(150);
    Mouse("mousedown", zero + 3);
    ASSERT_TRUE(WaitUntil([&] { return State().value(3) == QLatin1String("1"); })) << State().join(u' ').toStdString();
    EXPECT_EQ(State().value(1), QStringLiteral("0.0000"));
    EXPECT_EQ(State().value(2), QStringLiteral("1"));

    // Moves inside the notch keep exactly 0 dB and fire nothing more.
    for (const int offset : {1, -2, 4, 0}) {
        Mouse(nullptr, zero + offset);
        QThread::msleep(50);
    }
    // OK just answers the command; the level is checked after the release.
    EXPECT_EQ(fProgram->Ask("setlevel -30"), QStringLiteral("OK"));
    Mouse("mouseup", zero);
    ASSERT_TRUE(WaitUntil([&] { return State().value(3) == QLatin1String("0"); })) << State().join(u' ').toStdString();
    EXPECT_EQ(State().value(1), QStringLiteral("0.0000")) << "a level set during the drag is ignored";
    EXPECT_EQ(State().value(2), QStringLiteral("1")) << State().join(u' ').toStdString();

    // The same command now takes effect, and the count stays at 1 because the program's own change
    // is not counted.
    EXPECT_EQ(fProgram->Ask("setlevel -30"), QStringLiteral("OK"));
    EXPECT_EQ(State().value(1), QStringLiteral("-30.0000"));
    EXPECT_EQ(State().value(2), QStringLiteral("1"));
}

} // namespace
