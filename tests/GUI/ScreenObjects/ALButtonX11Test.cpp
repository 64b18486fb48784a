// The extended button's mouse on a real X server: the test program
// (Programs/ALButtonProgram.cpp) shows one button; xdotool presses it.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRect>
#include <QThread>

#include <functional>

namespace {

using namespace X11DragTest;

// Each test starts the button program through Button(), which leaves the pointer on the button,
// then presses and releases with xdotool and reads the outcome from the program's "state" answer.
// In that answer the first digit is the active state and the second tells whether the button is
// held down.
class ALButtonX11Test : public TX11DragTestBase
{
protected:
    ALButtonX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/ALButtonProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {})
    {
    }

    // The program with iOptions, its button's centre under the mouse.
    TDragTestProgram& Button(const QString& iOptions)
    {
        TDragTestProgram& program = Start(0, iOptions);
        QRect rect;
        QDeadlineTimer deadline(cTimeout);
        // Polled until the program reports a rectangle with a width. A usable answer is five
        // words, the keyword and four numbers; other answers leave the width at 0 and the loop
        // goes on until the deadline.
        while (rect.width() <= 0 && !deadline.hasExpired()) {
            const QStringList words = program.Ask("rect").split(u' ');
            if (words.size() == 5)
                rect = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
            if (rect.width() <= 0)
                QThread::msleep(100);
        }
        // A non-fatal check, because gtest's ASSERT macros need a function that returns void.
        EXPECT_GT(rect.width(), 0);
        XDoTool({QStringLiteral("mousemove"), QString::number(rect.center().x()), QString::number(rect.center().y())});
        return program;
    }
    // xdotool can return before the program has handled the event, so the state is polled until it
    // matches or the deadline passes.
    static bool WaitForState(TDragTestProgram& iProgram, const QString& iState)
    {
        QDeadlineTimer deadline(cTimeout);
        while (iProgram.Ask("state") != iState) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }
};

TEST_F(ALButtonX11Test, ATogglePressesOnTheMouseDown)
{
    TDragTestProgram& program = Button(QStringLiteral("toggle"));
    EXPECT_EQ(program.Ask("state"), QStringLiteral("STATE 0 0"));
    XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_TRUE(WaitForState(program, QStringLiteral("STATE 1 1"))) << "active while the button is still held";
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitForState(program, QStringLiteral("STATE 1 0"))) << "the release presses nothing";
    // The click's mouse down already toggles back to 0, and its mouse up ends the hold.
    XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(WaitForState(program, QStringLiteral("STATE 0 0")));
}

TEST_F(ALButtonX11Test, ActiveAtStartupAndTriggeredOnTheClick)
{
    TDragTestProgram& program = Button(QStringLiteral("toggle,active,click"));
    EXPECT_EQ(program.Ask("state"), QStringLiteral("STATE 1 0")) << "active at startup";
    XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // With "click" the active digit stays 1 while the button is held; the toggle to 0 waits for
    // the release.
    EXPECT_TRUE(WaitForState(program, QStringLiteral("STATE 1 1"))) << "held, not yet pressed";
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitForState(program, QStringLiteral("STATE 0 0"))) << "the click pressed";
}

} // namespace
