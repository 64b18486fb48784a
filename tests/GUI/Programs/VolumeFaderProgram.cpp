// A window with one volume fader (40 x 200 pixels, the default skin), for
// the mouse tests on a real X server: a test drives the mouse with xdotool
// and asks the program over stdin what the fader holds.
//
// VolumeFaderProgram X Y - FOLDER: the window's place. The fader starts at
// -20 dB. Commands, one a line, each answered by one line:
//   rect         "RECT x y w h": the fader on the screen
//   y L          "Y y": the screen y of level L
//   state        "STATE level changes dragging": the level (4 decimals),
//                how often OnChange fired, 1 while the user drags
//   setlevel L   SetLevel(L), "OK"
//   reset        level -20 dB, no changes counted, "OK"
//   quit

#include "GUI/Controls/VolumeFader.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Programs/StdinCommandReader.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    TGUITestInstance test;
    QWidget host;
    host.setWindowTitle(QStringLiteral("Fader Host"));
    host.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 100, 260);
    TVolumeFader fader(&host, &test.Instance());
    fader.setGeometry(30, 30, 40, 200);
    int changes = 0;
    fader.OnChange = [&](QObject*, float) { ++changes; };
    fader.SetLevel(-20.0f);
    host.show();

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        const QString argument = iWords.value(1);
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("rect")) {
            const QPoint origin = fader.mapToGlobal(QPoint(0, 0));
            Answer(QStringLiteral("RECT %1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(fader.width()).arg(
                fader.height()));
        } else if (command == QLatin1String("y")) {
            const int y = fader.LevelToY(argument.toFloat());
            Answer(QStringLiteral("Y %1").arg(fader.mapToGlobal(QPoint(0, y)).y()));
        } else if (command == QLatin1String("state")) {
            Answer(QStringLiteral("STATE %1 %2 %3")
                       .arg(double(fader.GetLevel()), 0, 'f', 4)
                       .arg(changes)
                       .arg(fader.IsDragging() ? 1 : 0));
        } else if (command == QLatin1String("setlevel")) {
            fader.SetLevel(argument.toFloat());
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("reset")) {
            fader.SetLevel(-20.0f);
            changes = 0;
            Answer(QStringLiteral("OK"));
        } else {
            Answer(QStringLiteral("?"));
        }
    });

    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (host.windowHandle() && host.windowHandle()->isExposed()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    return application.exec();
}
