// A window with a waveform display over a 100-second item and a cue marker
// list below it, for the mouse tests on a real X server: a test drives the
// mouse with xdotool and asks the program over stdin what the item holds.
//
// WaveformDisplayProgram X Y - FOLDER: the window's place. The item starts
// with hook-in 20 s, outro -30 s (70 s) and one envelope point (50 s,
// -6 dB); the waveform (880 x 201 pixels, no timeline or scroll bar) shows
// cue markers and the envelope and navigates with the mouse. Commands, one
// a line, each answered by one line:
//   rect         "RECT x y w h": the waveform on the screen
//   cue KIND     "CUE v": the stored point ("HookIn", "Outro", ...)
//   envelope     "ENVELOPE t:v;t:v": the points by time
//   seeks        "SEEKS a;b": the positions the display asked to seek to
//   view         "VIEW level offset"
//   x T          "X x": the screen x of item time T
//   t X          "T t": the item time at screen x
//   row KIND     "ROW x,y": a point on the list's row of that kind
//   hover        "HOVER 1" while a cue marker drag is over the waveform
//   readonly on|off, reset (the starting state): "OK"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/Waveform/CueMarkerTreeView.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/Items/EnvelopeIntf.h"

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

const TWaveformOptions cOptions{woCueData, woVolumeEnvelope, woMouseNavigation};

void Reset(IPlaylistItem& ioItem, TWaveformDisplay& ioDisplay)
{
    for (int i = 0; i < cCuePositionCount; ++i)
        ioItem.SetCuePosition(TCuePositionType(i), 0.0);
    ioItem.SetCuePosition(ptHookIn, 20.0);
    ioItem.SetCuePosition(ptOutro, -30.0);
    ioItem.GetVolumeEnvelope()->Clear();
    ioItem.GetVolumeEnvelope()->AddPoint(50.0, -6.0, QString());
    ioDisplay.SetOptions(cOptions);
    ioDisplay.ZoomOutFull();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    TWaveformTestBed bed(false);
    const TRef<IPlaylistItem> item = bed.NewItem(100.0);

    QWidget host;
    host.setWindowTitle(QStringLiteral("Waveform Host"));
    host.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 900, 540);
    TWaveformDisplay display(&host, &bed.Instance);
    display.setGeometry(10, 10, 880, 201);
    TCueMarkerTreeView list(&host, &bed.Instance, TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1));
    list.setGeometry(10, 220, 880, 310);
    list.SetItem(item.Get());
    QStringList seeks;
    display.OnSetPosition = [&](QObject*, double iPosition) { seeks.append(QString::number(iPosition, 'f', 4)); };
    Reset(*item, display);
    display.SetItem(item.Get());
    host.show();

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        const QString argument = iWords.value(1);
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("rect")) {
            const QPoint origin = display.mapToGlobal(display.WaveformRect().topLeft());
            Answer(QStringLiteral("RECT %1 %2 %3 %4")
                       .arg(origin.x())
                       .arg(origin.y())
                       .arg(display.WaveformRect().width())
                       .arg(display.WaveformRect().height()));
        } else if (command == QLatin1String("cue")) {
            const auto type = TEnum<TCuePositionType>::FromKeyDef(argument, ptCueIn);
            Answer(QStringLiteral("CUE %1").arg(item->GetCuePosition(type), 0, 'f', 4));
        } else if (command == QLatin1String("envelope")) {
            TTimeValueArray positions;
            TEnvelopeValueArray values;
            item->GetVolumeEnvelope()->GetSortedPoints(positions, values);
            QStringList points;
            for (int i = 0; i < positions.size(); ++i)
                points.append(QStringLiteral("%1:%2").arg(positions[i], 0, 'f', 3).arg(values[i], 0, 'f', 3));
            Answer(QStringLiteral("ENVELOPE ") + points.join(u';'));
        } else if (command == QLatin1String("seeks")) {
            Answer(QStringLiteral("SEEKS ") + seeks.join(u';'));
        } else if (command == QLatin1String("view")) {
            Answer(QStringLiteral("VIEW %1 %2").arg(display.ZoomLevel()).arg(display.Offset()));
        } else if (command == QLatin1String("x")) {
            const int x = display.TimeToX(argument.toDouble());
            Answer(QStringLiteral("X %1").arg(display.mapToGlobal(QPoint(x, 0)).x()));
        } else if (command == QLatin1String("t")) {
            const int x = display.mapFromGlobal(QPoint(argument.toInt(), 0)).x();
            Answer(QStringLiteral("T %1").arg(display.XToTime(x), 0, 'f', 4));
        } else if (command == QLatin1String("row")) {
            const auto type = TEnum<TCuePositionType>::FromKeyDef(argument, ptCueIn);
            const QRect row = list.visualRect(list.model()->index(int(type), 0));
            const QPoint at = list.viewport()->mapToGlobal(QPoint(row.left() + 60, row.center().y()));
            Answer(QStringLiteral("ROW %1,%2").arg(at.x()).arg(at.y()));
        } else if (command == QLatin1String("hover")) {
            Answer(display.HasTempPosition() ? QStringLiteral("HOVER 1") : QStringLiteral("HOVER 0"));
        } else if (command == QLatin1String("readonly")) {
            TWaveformOptions options = cOptions;
            if (argument == QLatin1String("on"))
                options.Include(woReadOnly);
            display.SetOptions(options);
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("reset")) {
            Reset(*item, display);
            seeks.clear();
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
    const int result = application.exec();
    display.SetItem(nullptr);
    list.SetItem(nullptr);
    return result;
}
