// The DHD console window on a real X server: the test program
// (Programs/DHDConsoleProgram.cpp) shows the window over a remote on the
// fake console; xdotool presses its logic buttons and drags its level
// slider, and the console checks what arrives.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/FakeConsole.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << std::hex << iPacket.ID << std::dec << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

using namespace X11DragTest;

constexpr quint32 cFaderLevel = 0x11030000;
// Channel 5 on the fader-channel addressing.
constexpr int cChannelWord = 4096 + 5;

TFakeConsole::TPacket LogicPacket(int iLogic, bool iOn)
{
    return {cLogic, LogicData(iLogic, iOn)};
}

class DHDConsoleX11Test : public TX11DragTestBase
{
protected:
    DHDConsoleX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/DHDConsoleProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {})
    {
    }

    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(fConsole.Available()) << fConsole.Error().toStdString();
        fProgram = &Start(0, QString::number(fConsole.Port()));
        ASSERT_FALSE(HasFailure());
        // The buttons' state requests.
        ASSERT_TRUE(WaitForPacketsWhere([](const QList<TFakeConsole::TPacket>& iPackets) {
            return iPackets.contains(TFakeConsole::TPacket{cLogic, Word(20)}) &&
                   iPackets.contains(TFakeConsole::TPacket{cLogic, Word(21)});
        }));
        fConsole.Forget();
    }

    QPoint Where(const QByteArray& iCommand)
    {
        const QStringList words = fProgram->Ask(iCommand).split(u' ');
        EXPECT_EQ(words.value(0), QStringLiteral("AT")) << words.join(u' ').toStdString();
        return QPoint(words.value(1).toInt(), words.value(2).toInt());
    }

    void MoveTo(const QPoint& iAt)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(iAt.x()), QString::number(iAt.y())});
        // Pacing, so the window sees the pointer arrive before a button goes down.
        QThread::msleep(100);
    }

    // Until the packets received since the last Forget satisfy iDone.
    template <class F>
    bool WaitForPacketsWhere(F&& iDone)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!iDone(fConsole.Packets())) {
            if (deadline.hasExpired())
                return false;
            fConsole.Settle(100);
        }
        return true;
    }

    // The packets the console received since the last call, once iCount arrived.
    QList<TFakeConsole::TPacket> Received(int iCount)
    {
        fConsole.WaitForPackets(iCount, cTimeout);
        fConsole.Settle();
        const QList<TFakeConsole::TPacket> packets = fConsole.Packets();
        fConsole.Forget();
        return packets;
    }

    bool WaitForState(int iButton, int iState)
    {
        const QByteArray question = "state " + QByteArray::number(iButton);
        const QString expected = QStringLiteral("STATE %1").arg(iState);
        QDeadlineTimer deadline(cTimeout);
        while (fProgram->Ask(question) != expected) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    TFakeConsole fConsole{QStringLiteral("dhd-tcp")};
    TDragTestProgram* fProgram = nullptr;
};

TEST_F(DHDConsoleX11Test, LogicButtonsSendByTheirModeUnderTheRealMouse)
{
    ASSERT_EQ(fProgram->Ask("page 1"), QStringLiteral("OK"));
    // Tally: on when pressed, off when released.
    MoveTo(Where("button 0"));
    XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_EQ(Received(1), QList<TFakeConsole::TPacket>{LogicPacket(20, true)});
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_EQ(Received(1), QList<TFakeConsole::TPacket>{LogicPacket(20, false)});

    // Toggle: the inverse of the state the console reported.
    fConsole.SendPacket(cLogic, LogicData(21, true));
    ASSERT_TRUE(WaitForState(1, 1));
    MoveTo(Where("button 1"));
    XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_EQ(Received(1), QList<TFakeConsole::TPacket>{LogicPacket(21, false)});
}

TEST_F(DHDConsoleX11Test, DraggingTheSliderToTheBottomClosesTheFader)
{
    ASSERT_EQ(fProgram->Ask("page 0"), QStringLiteral("OK"));
    const QPoint handle = Where("handle");
    const QPoint bottom = Where("bottom");
    MoveTo(handle);
    XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
    const int steps = 10;
    for (int step = 1; step <= steps; ++step)
        MoveTo(handle + (bottom - handle) * step / steps);
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The moves send levels on the way; the last is the closed fader.
    const QByteArray closed = Word(cChannelWord) + Word(-32767 & 0xFFFF);
    const auto levels = [](const QList<TFakeConsole::TPacket>& iPackets) {
        QList<TFakeConsole::TPacket> result;
        for (const TFakeConsole::TPacket& packet : iPackets)
            if (packet.ID == cFaderLevel)
                result.append(packet);
        return result;
    };
    const TFakeConsole::TPacket closedPacket{cFaderLevel, closed};
    EXPECT_TRUE(WaitForPacketsWhere([&](const QList<TFakeConsole::TPacket>& iPackets) {
        return levels(iPackets).contains(closedPacket);
    }));
    fConsole.Settle();
    const QList<TFakeConsole::TPacket> sent = levels(fConsole.Packets());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), closedPacket);
}

} // namespace
