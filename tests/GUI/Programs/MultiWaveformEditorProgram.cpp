// A window with the multi-waveform editor over two items of 20 s (A, then
// B at A's end), for the mouse tests on a real X server: a test drives the
// mouse and keys with xdotool and asks the program over stdin what the
// items hold. The rows are 1000 columns wide, so the 40 s axis has 25
// pixels a second; padding editing is allowed.
//
// MultiWaveformEditorProgram X Y - FOLDER: the window's place; the items
// play FOLDER/a.wav and FOLDER/b.wav when they exist. Commands, one a line,
// each answered by one line:
//   row I          "ROW top bottom": row I's lines on the screen
//   x T            "X x": the screen x of axis time T
//   start I        "START t": the axis time of row I's file position 0
//   cue I KIND     "CUE v": the stored point ("StartNext", "FadeOut", ...)
//   padding I      "PADDING v"
//   envelope I     "ENVELOPE n": the number of points
//   ops            "OPS n": the edits committed since the last reset
//   set I KIND V   sets a point, lays the rows out again: "OK"
//   reset          every point, padding and envelope cleared: "OK"
//   quit

#include "Foundation/EnumHelpers.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/Waveform/MultiWaveformEditor.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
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
    if (arguments.size() < 5)
        return 2;
    TWaveformTestBed bed(false, true);
    bed.Instance.SetTasksAllowed(true);
    const QDir folder(arguments[4]);
    QList<TRef<IPlaylistItem>> items;
    for (const QString name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")})
        items.append(bed.NewItem(20.0, folder.exists(name) ? folder.filePath(name) : QString()));
    const TRef<IPlaylist> list = bed.Factory->CreatePlaylist();
    for (const TRef<IPlaylistItem>& item : items)
        list->Add(item.Get());

    QWidget host;
    host.setWindowTitle(QStringLiteral("Mix Host"));
    TMultiWaveformEditor editor(&host, &bed.Instance);
    const int extent = editor.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &editor);
    host.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 1020 + extent, 420);
    editor.setGeometry(10, 10, 1000 + extent, 400);
    editor.SetMode(wemPlaylist);
    int operations = 0;
    editor.OnAfterOperation = [&](QObject*) { ++operations; };
    const auto reload = [&] {
        editor.SetPlaylist(nullptr);
        editor.SetPlaylist(list.Get());
        // The rows' places are known once painted.
        editor.repaint();
    };
    const auto reset = [&] {
        for (const TRef<IPlaylistItem>& item : items) {
            for (int i = 0; i < cCuePositionCount; ++i)
                item->SetCuePosition(TCuePositionType(i), 0.0);
            item->SetPadding(0.0);
            item->GetVolumeEnvelope()->Clear();
        }
        operations = 0;
        reload();
    };
    reset();
    host.show();

    const auto row = [&](const QString& iIndex) -> const TWaveformInfo* {
        const int index = iIndex.toInt();
        return index >= 0 && index < int(editor.Info().size()) ? editor.Info()[std::size_t(index)].get() : nullptr;
    };
    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        const QString argument = iWords.value(1);
        const TWaveformInfo* info = row(argument);
        const auto kind = TEnum<TCuePositionType>::FromKeyDef(iWords.value(2), ptCueIn);
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("row") && info) {
            const int top = editor.mapToGlobal(info->DrawRect.topLeft()).y();
            Answer(QStringLiteral("ROW %1 %2").arg(top).arg(top + info->DrawRect.height() - 1));
        } else if (command == QLatin1String("x")) {
            const int x = editor.TimeToX(argument.toDouble());
            Answer(QStringLiteral("X %1").arg(editor.mapToGlobal(QPoint(x, 0)).x()));
        } else if (command == QLatin1String("start") && info) {
            Answer(QStringLiteral("START %1").arg(info->PlaybackOffset, 0, 'f', 4));
        } else if (command == QLatin1String("cue") && info) {
            Answer(QStringLiteral("CUE %1").arg(info->Item->GetCuePosition(kind), 0, 'f', 4));
        } else if (command == QLatin1String("padding") && info) {
            Answer(QStringLiteral("PADDING %1").arg(info->Item->GetPadding(), 0, 'f', 4));
        } else if (command == QLatin1String("envelope") && info) {
            Answer(QStringLiteral("ENVELOPE %1").arg(info->Item->GetVolumeEnvelope()->GetCount()));
        } else if (command == QLatin1String("ops")) {
            Answer(QStringLiteral("OPS %1").arg(operations));
        } else if (command == QLatin1String("set") && info) {
            info->Item->SetCuePosition(kind, iWords.value(3).toDouble());
            reload();
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("reset")) {
            reset();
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
    editor.SetPlaylist(nullptr);
    return result;
}
