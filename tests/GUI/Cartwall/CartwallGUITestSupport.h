#pragma once

// What the tests of the cartwall's windows share: the cartwall test bed
// (real controller, pages and players on the no-audio layer), a skin, and
// waiting while the GUI thread's queues are served.

#include "Cartwall/CartwallTestSupport.h"
#include "GUI/Cartwall/CartwallSkin.h"

#include <QCoreApplication>
#include <QElapsedTimer>

class CartwallGUITestBase : public CartwallTestBase
{
protected:
    // Serves the GUI thread until iCondition holds; false after 10 s.
    template <class F>
    static bool WaitForGUI(F&& iCondition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!iCondition()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Serves the GUI thread for a while, for checks that something did not happen.
    static void SettleGUI()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TCartwallSkin fSkin{nullptr};
};
