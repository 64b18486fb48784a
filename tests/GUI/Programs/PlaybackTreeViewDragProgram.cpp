// A small program with one playlist grid (or, with TITLES "files:A,B,C", a
// label that drags those files as text/uri-list only) for the drag-and-drop
// tests on a real X server; a test drives the mouse with xdotool and asks
// the programs over stdin what they hold.
//
// PlaybackTreeViewDragProgram X Y TITLES: the window's place and the items'
// titles ("a,b,c", or "-" for none). Commands, one a line, each answered by
// one line:
//   rows        "ROWS x,y;x,y;... END x,y": the global centres of the rows
//               and a point of the grid below the last row
//   items       "ITEMS a|b|c" (file items show as "file")
//   select i .. selects those rows, the first one focused ("OK")
//   underrun i  gives item i an underrun, so a row stands above it ("OK")
//   hover       "HOVER 1" while a drag the grid takes is over it, else "HOVER 0"
//   artist i A  sets item i's artist ("OK")
//   focus       activates the window and focuses the grid ("OK" once it has the focus)
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <memory>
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

// The grid, telling whether a drag it takes is over it.
class TGrid final : public TPlaybackTreeView
{
public:
    using TPlaybackTreeView::TPlaybackTreeView;
    bool Hovered = false;

protected:
    void dragMoveEvent(QDragMoveEvent* iEvent) override
    {
        TPlaybackTreeView::dragMoveEvent(iEvent);
        Hovered = iEvent->isAccepted();
    }
    void dragLeaveEvent(QDragLeaveEvent* iEvent) override
    {
        TPlaybackTreeView::dragLeaveEvent(iEvent);
        Hovered = false;
    }
    void dropEvent(QDropEvent* iEvent) override
    {
        Hovered = false;
        TPlaybackTreeView::dropEvent(iEvent);
    }
};

// Drags its files as a desktop file manager does: file URLs only.
class TFileSource final : public QLabel
{
public:
    explicit TFileSource(QStringList iFiles) : QLabel(QStringLiteral("files")), fFiles(std::move(iFiles)) {}

protected:
    void mouseMoveEvent(QMouseEvent* iEvent) override
    {
        if (!iEvent->buttons().testFlag(Qt::LeftButton) || fDragging)
            return;
        fDragging = true;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : fFiles)
            urls.append(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        fDragging = false;
    }

private:
    QStringList fFiles;
    bool fDragging = false;
};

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
    environment.Factory().RegisterAudioFileExtension(QStringLiteral("wav"));
    const int x = arguments[1].toInt();
    const int y = arguments[2].toInt();

    std::unique_ptr<QWidget> window;
    TGrid* grid = nullptr;
    TRef<TTestPlaybackControl> control;
    if (arguments[3].startsWith(QLatin1String("files:"))) {
        window = std::make_unique<TFileSource>(arguments[3].mid(6).split(u',', Qt::SkipEmptyParts));
    } else {
        control = MakeInstanceObject<TTestPlaybackControl>(&environment.Instance(), 0, 2);
        if (arguments[3] != QLatin1String("-"))
            for (const QString& title : arguments[3].split(u',', Qt::SkipEmptyParts))
                control->Add(environment.NewItem(title).Get());
        auto view = std::make_unique<TGrid>(nullptr, control.Get(), nullptr, &environment.Instance());
        grid = view.get();
        window = std::move(view);
    }
    window->setWindowTitle(QStringLiteral("Grid %1").arg(x));
    window->setGeometry(x, y, 360, 400);
    window->show();

    const TStdinCommandReader reader(application, [&](const QStringList& words) {
        const QString& command = words.first();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (!grid) {
            Answer(command == QLatin1String("rows")
                       ? QStringLiteral("ROWS %1 END %1").arg(PointText(window->mapToGlobal(window->rect().center())))
                       : QStringLiteral("OK"));
        } else if (command == QLatin1String("rows")) {
            QStringList points;
            QRect last;
            for (int row = 0; row < grid->RowCount(); ++row) {
                last = grid->RowRect(row);
                points.append(PointText(grid->viewport()->mapToGlobal(last.center())));
            }
            const QPoint below = last.isValid() ? QPoint(40, last.bottom() + 30) : QPoint(40, grid->HeaderHeight() + 30);
            Answer(QStringLiteral("ROWS %1 END %2").arg(points.join(u';'), PointText(grid->viewport()->mapToGlobal(below))));
        } else if (command == QLatin1String("items")) {
            QStringList items;
            for (int index = 0; index < control->GetCount(); ++index) {
                const TRef<IPlaylistItem> item = control->GetItem(index);
                items.append(item->IsFile() ? QStringLiteral("file") : item->GetTitle());
            }
            Answer(QStringLiteral("ITEMS ") + items.join(u'|'));
        } else if (command == QLatin1String("select")) {
            grid->ClearSelection();
            QList<TRef<IPlaylistItem>> items;
            for (qsizetype k = 1; k < words.size(); ++k)
                if (const TPlaylistNodeData* node = grid->GetPlaylistNodeData(words[k].toInt()))
                    items.append(node->Item);
            grid->SelectItems(items);
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("underrun")) {
            control->GetMetadata(words.value(1).toInt())->SetCalculatedDuration(cdtUnderrun, 30);
            grid->RefreshUnderrunRows();
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("artist")) {
            control->GetItem(words.value(1).toInt())->SetArtist(words.mid(2).join(u' '));
            grid->RefreshRows();
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("focus")) {
            window->activateWindow();
            grid->setFocus();
            QTimer::singleShot(0, grid, [grid] {
                auto* poll = new QTimer(grid);
                QObject::connect(poll, &QTimer::timeout, grid, [grid, poll] {
                    if (!grid->hasFocus()) {
                        grid->window()->activateWindow();
                        grid->setFocus();
                        return;
                    }
                    poll->deleteLater();
                    Answer(QStringLiteral("OK"));
                });
                poll->start(50);
            });
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(grid->Hovered ? 1 : 0));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    const int result = application.exec();
    window.reset();
    return result;
}
