// A small program for the grid's drag-and-drop tests on a real X server.
//
// TextGridDragProgram X Y TITLES FOLDER: the window's place; TITLES "files"
// makes a panel that drags FOLDER's one.wav, two.wav and three.wav as a
// plain file list (text/uri-list only, as a file manager does); any other
// TITLES ("a,b", "-" for none) makes a text playlist grid of those items and
// a region container with the region "North" at the end. Commands, one a
// line, each answered by one line:
//   rows    "ROWS x,y;... END x,y": the global centres of the top-level rows
//           and a point of the view below the last row
//   region  "POINT x,y": the centre of the region row
//   items   "ITEMS a|b": the titles of the top-level items
//   content "ITEMS a|b": the file names in the region's content
//   select  i j ...: selects those top-level rows ("OK")
//   hover   "HOVER 1" while a drag the grid takes is over it, else "HOVER 0"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/TextGrid/TextGridTestBed.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>

namespace {

// Sends one reply line. The flush is needed because stdout is buffered when it is a pipe, and the
// reader would otherwise wait for an answer still held here. iLine must not contain a line break,
// or one command would get two lines.
void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

QString PointText(const QPoint& iPoint)
{
    return QStringLiteral("%1,%2").arg(iPoint.x()).arg(iPoint.y());
}

// The drag source for "files" mode. It imitates a file manager by offering nothing but file URLs.
class TFilesPanel final : public QLabel
{
public:
    explicit TFilesPanel(QString iFolder) : QLabel(QStringLiteral("files")), fFolder(std::move(iFolder)) {}

protected:
    void mouseMoveEvent(QMouseEvent* iEvent) override
    {
        // The drag starts on the first move with the left button held, without a minimum distance,
        // so a small simulated movement is enough.
        if (!(iEvent->buttons() & Qt::LeftButton))
            return;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        // The paths are built without checking that the files exist; the folder has to be prepared
        // beforehand.
        for (const char* name : {"one.wav", "two.wav", "three.wav"})
            urls.append(QUrl::fromLocalFile(QDir(fFolder).filePath(QString::fromLatin1(name))));
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Does not return until the drag has ended. Only copying is offered, so a target cannot
        // ask for a move.
        drag->exec(Qt::CopyAction);
    }

private:
    QString fFolder;
};

// The grid under test, extended only by a flag that tells whether it currently accepts a drag.
class TGrid final : public TTextPlaylistTreeView
{
public:
    using TTextPlaylistTreeView::TTextPlaylistTreeView;
    bool Hovered() const { return fHovered; }

protected:
    void dragMoveEvent(QDragMoveEvent* iEvent) override
    {
        TTextPlaylistTreeView::dragMoveEvent(iEvent);
        // Read after the base class has handled the event, because that is where the drag is
        // accepted or refused.
        fHovered = iEvent->isAccepted();
    }
    void dragLeaveEvent(QDragLeaveEvent* iEvent) override
    {
        TTextPlaylistTreeView::dragLeaveEvent(iEvent);
        fHovered = false;
    }
    void dropEvent(QDropEvent* iEvent) override
    {
        // A drop ends the drag without a leave event, so the flag has to be cleared here as well.
        fHovered = false;
        TTextPlaylistTreeView::dropEvent(iEvent);
    }

private:
    bool fHovered = false;
};

// With iFileNames an item that has a file is listed by its bare file name, for example one.wav for
// /tmp/x/one.wav. Other items are listed by title.
QStringList Titles(IPlaylist& iList, bool iFileNames)
{
    QStringList result;
    for (int k = 0; k < iList.GetCount(); ++k) {
        const TRef<IPlaylistItem> item = iList.GetItem(k);
        result.append(iFileNames && item->AsFile() ? QFileInfo(item->AsFile()->GetFilename()).fileName()
                                                   : item->GetTitle());
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program name and four arguments make five, so FOLDER has to be given in grid mode too,
    // where it is not used.
    if (arguments.size() < 5)
        return 2;
    BuildEnumerationTables();
    const QRect geometry(arguments[1].toInt(), arguments[2].toInt(), 380, 400);

    if (arguments[3] == QLatin1String("files")) {
        TFilesPanel panel(arguments[4]);
        panel.setGeometry(geometry);
        panel.show();
        const TStdinCommandReader reader(application, [&](const QStringList& words) {
            if (words.first() == QLatin1String("rows")) {
                const QString centre = PointText(panel.mapToGlobal(panel.rect().center()));
                // The panel has no rows, so its centre serves as both the single row and the end
                // point. One argument fills both places, and the reply keeps the format of the
                // grid's.
                Answer(QStringLiteral("ROWS %1 END %1").arg(centre));
            } else if (words.first() == QLatin1String("hover")) {
                // The panel is only a source of drags, so nothing can hover over it.
                Answer(QStringLiteral("HOVER 0"));
            } else if (words.first() == QLatin1String("quit")) {
                application.quit();
            } else {
                Answer(QStringLiteral("?"));
            }
        });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            // Polled until the window is really on the screen, since a drag simulated earlier
            // could miss it. Stopping the timer keeps READY from being sent twice.
            if (panel.windowHandle() && panel.windowHandle()->isExposed()) {
                ready.stop();
                Answer(QStringLiteral("READY"));
            }
        });
        ready.start(50);
        return application.exec();
    }

    TTextGridTestBed bed(false);
    // Region number 1 is the one whose content the "content" command reads further down.
    bed.Instance.SetRegionConfig(1, TRegionConfig{QStringLiteral("N"), QStringLiteral("North")});
    const TRef<IPlaylist> playlist = bed.Factory->CreatePlaylist();
    // Empty parts are dropped, so "a,,b" gives two items.
    const QStringList titles =
        arguments[3] == QLatin1String("-") ? QStringList() : arguments[3].split(u',', Qt::SkipEmptyParts);
    for (const QString& title : titles) {
        const TRef<IPlaylistItem> item = bed.NewItem(60);
        item->SetTitle(title);
        playlist->Add(item.Get());
    }
    const TRef<IRegionContainerPlaylistItem> regions = bed.Factory->CreateRegionContainerPlaylistItem();
    regions->SetTitle(QStringLiteral("regions"));
    // Added after the titles so that the container is the last top-level row, which the "rows" and
    // "region" commands rely on.
    playlist->Add(regions.Get());

    int result = 0;
    {
        // The inner block destroys the grid before the playlist and the test bed it works on.
        TGrid grid(nullptr, &bed.Instance);
        TTextPlaylistTreeViewOptions options = grid.PlaylistOptions();
        options.Include(poExpandContainers);
        grid.SetPlaylistOptions(options);
        grid.setWindowTitle(QStringLiteral("Grid %1").arg(arguments[1]));
        grid.SetList(playlist.Get());
        grid.expandAll();
        grid.setGeometry(geometry);
        grid.show();

        const TStdinCommandReader reader(application, [&](const QStringList& words) {
            const QString& command = words.first();
            const auto centreOf = [&](const QModelIndex& iIndex) {
                // visualRect() uses the coordinates of the viewport, not of the whole widget with
                // its header, so the viewport has to do the conversion.
                return PointText(grid.viewport()->mapToGlobal(grid.visualRect(iIndex).center()));
            };
            if (command == QLatin1String("rows")) {
                QStringList points;
                QRect last;
                for (int row = 0; row < grid.Model()->rowCount(); ++row) {
                    const QModelIndex index = grid.Model()->index(row, colTitle);
                    last = grid.visualRect(index);
                    points.append(centreOf(index));
                }
                // Expanded again because a drop may have added rows since the last command, and
                // rows in collapsed branches have no position.
                grid.expandAll();
                const QModelIndex lastRow = grid.Model()->index(grid.Model()->rowCount() - 1, 0);
                // Expanded children are drawn below their parent, so the last child of the last
                // row is used when there is one.
                const QModelIndex deepest = grid.Model()->rowCount(lastRow) > 0
                                                ? grid.Model()->index(grid.Model()->rowCount(lastRow) - 1, 0, lastRow)
                                                : lastRow;
                const QRect bottom = grid.visualRect(deepest);
                // A point 60 pixels below that row: a bottom edge at 99 gives y = 159. Without a
                // valid rectangle it is 60 pixels from the top.
                const QPoint below(60, (bottom.isValid() ? bottom.bottom() : 0) + 60);
                Answer(QStringLiteral("ROWS %1 END %2")
                           .arg(points.join(u';'), PointText(grid.viewport()->mapToGlobal(below))));
            } else if (command == QLatin1String("region")) {
                grid.expandAll();
                const QModelIndex container = grid.Model()->index(grid.Model()->rowCount() - 1, 0);
                Answer(QStringLiteral("POINT ") + centreOf(grid.Model()->index(0, colTitle, container)));
            } else if (command == QLatin1String("items")) {
                // Read from the playlist and not from the view, so the answer shows what a drop
                // really stored.
                Answer(QStringLiteral("ITEMS ") + Titles(*playlist, false).join(u'|'));
            } else if (command == QLatin1String("content")) {
                Answer(QStringLiteral("ITEMS ") + Titles(*regions->GetContent(1), true).join(u'|'));
            } else if (command == QLatin1String("select")) {
                grid.selectionModel()->clearSelection();
                // Starts at 1 because word 0 is the command itself.
                for (qsizetype k = 1; k < words.size(); ++k) {
                    const QModelIndex index = grid.Model()->index(words[k].toInt(), 0);
                    grid.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    // The first row named becomes the current one. NoUpdate leaves the selection
                    // as it is, so "select 0 2" ends with both rows selected and row 0 current.
                    if (k == 1)
                        grid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                }
                Answer(QStringLiteral("OK"));
            } else if (command == QLatin1String("hover")) {
                Answer(QStringLiteral("HOVER %1").arg(grid.Hovered() ? 1 : 0));
            } else if (command == QLatin1String("quit")) {
                application.quit();
            } else {
                Answer(QStringLiteral("?"));
            }
        });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (grid.windowHandle() && grid.windowHandle()->isExposed()) {
                ready.stop();
                Answer(QStringLiteral("READY"));
            }
        });
        ready.start(50);
        result = application.exec();
        // Takes the playlist away from the grid while both still exist, before the block ends and
        // the grid is destroyed.
        grid.SetList(nullptr);
    }
    return result;
}
