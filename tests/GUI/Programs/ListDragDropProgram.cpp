// A small program with one list view for the drag-and-drop tests on a real X
// server: two of them run side by side, a test drives the mouse with xdotool
// and asks them over stdin what they hold.
//
// ListDragDropProgram X Y TITLES [FOLDER]: the window's place, the items'
// titles ("a,b,c", or "-" for none) and the folder of their files. Commands,
// one a line, each answered by one line:
//   rows    "ROWS x,y;x,y;... END x,y": the global centres of the rows and a
//           point of the view below the last row
//   items   "ITEMS a|b|c"
//   select  i j ...: selects those rows, the first one current ("OK")
//   copy    copies the selection to the clipboard ("OK")
//   hover   "HOVER 1" while a drag the view takes is over it, else "HOVER 0"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

QString PointText(const QPoint& iPoint)
{
    return QStringLiteral("%1,%2").arg(iPoint.x()).arg(iPoint.y());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4)
        return 2;
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TListTestEnvironment environment;
    const QStringList titles =
        arguments[3] == QLatin1String("-") ? QStringList() : arguments[3].split(u',', Qt::SkipEmptyParts);
    const TRef<IPlaylist> playlist = environment.PlaylistOf(titles, arguments.value(4));

    TTitleListTreeView view(nullptr, &environment.Instance());
    view.setWindowTitle(QStringLiteral("List %1").arg(arguments[1]));
    view.SetList(playlist.Get());
    view.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 300, 300);
    view.show();

    const TStdinCommandReader reader(application, [&](const QStringList& words) {
        const QString& command = words.first();
        if (command == QLatin1String("rows")) {
            QStringList points;
            QRect last;
            for (int row = 0; row < view.Model()->rowCount(); ++row) {
                last = view.visualRect(view.Model()->index(row, 0));
                points.append(PointText(view.viewport()->mapToGlobal(last.center())));
            }
            const QPoint below = last.isValid() ? QPoint(40, last.bottom() + 30) : QPoint(40, 30);
            Answer(QStringLiteral("ROWS %1 END %2").arg(points.join(u';'), PointText(view.viewport()->mapToGlobal(below))));
        } else if (command == QLatin1String("items")) {
            Answer(QStringLiteral("ITEMS ") + TListTestEnvironment::TitlesOf(playlist.Get()).join(u'|'));
        } else if (command == QLatin1String("select")) {
            view.selectionModel()->clearSelection();
            for (qsizetype k = 1; k < words.size(); ++k) {
                const QModelIndex index = view.Model()->index(words[k].toInt(), 0);
                view.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                if (k == 1)
                    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            }
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(view.Hovered() ? 1 : 0));
        } else if (command == QLatin1String("copy")) {
            view.CopySelection();
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("quit")) {
            application.quit();
        }
    });
    // Ready once the window is on the screen.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (view.windowHandle() && view.windowHandle()->isExposed()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    const int result = application.exec();
    view.SetList(nullptr);
    return result;
}
