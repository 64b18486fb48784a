// The library item list on an X server, for the clipboard tests between
// processes: a served SQLite library with two tone items in folder "A" and
// an empty folder "B"; the list shows "A". Below it a window takes dropped
// playlists the way other programs read them. Lines on standard input ask it:
//   format        "FORMAT name": the list's own clipboard format
//   show A|B      shows that folder: "ROWS n"
//   copy | cut    of every row: "COPIED f1|f2|..." (the formats put on the
//                 clipboard) or "CUT"
//   clear         empties the clipboard: "CLEARED"
//   canpaste      "CANPASTE 1" or "CANPASTE 0"
//   paste         "PASTED"
//   items A|B     "ITEMS id|id...": the folder's items, read in SQL
//   ids           "ITEMS id|id...": the library's item IDs
//   centre        "POINT x,y": the screen centre of the list
//   rows          "ROWS x,y;x,y END x,y": the screen centres of the rows
//   target        "POINT x,y": the screen centre of the drop window
//   hover         "HOVER 1" once a drag has entered the list or the drop
//                 window, else "HOVER 0"
//   received      "RECEIVED a|b...": the titles of the last dropped playlist
//   dropped       "DROPPED a|b...": the files of the last file drop
//   quit
// It answers "READY" once the list is on the screen.
//
// With TITLES "tree" it shows the side panel's database pane over the same
// library instead, opened down to folder "A", beside the drop window; it
// answers "rows" with the centres of A's item nodes, "target", "hover",
// "received" and "quit".

#include "Classes/Config/DatabaseList.h"
#include "DB/DBAccess.h"
#include "DB/GUI/Forms/Browsers/DatabaseBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/SQL/SQLConnection.h"
#include "GUI/Programs/DragHoverFilter.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs((iLine + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString FolderItems(TServedLibrary& iLibrary, const QString& iFolder)
{
    const TRef<ISQLPreparedStatement> select = iLibrary.Library().Raw().PrepareStatement(
        QStringLiteral("SELECT item FROM item_folders WHERE folder=:folder ORDER BY item"));
    select->SetStringByName(QStringLiteral("folder"), iFolder);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    QStringList items;
    while (rows->Next())
        items << rows->GetString(1);
    return items.join(u'|');
}

// Reads dropped playlists from their XML or JSON form.
class TPlaylistDropWindow final : public QLabel
{
public:
    explicit TPlaylistDropWindow(IInstanceData* iInstance) : fInstance(iInstance)
    {
        setText(QStringLiteral("Drop here"));
        setAcceptDrops(true);
    }
    QStringList Received;

protected:
    void dragEnterEvent(QDragEnterEvent* iEvent) override
    {
        if (DataObjectHasListData(iEvent->mimeData(), fInstance->GetFactory()->CreatePlaylist().Get()))
            iEvent->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* iEvent) override { iEvent->acceptProposedAction(); }
    void dropEvent(QDropEvent* iEvent) override
    {
        const TRef<IPlaylist> playlist = fInstance->GetFactory()->CreatePlaylist();
        try {
            if (!LoadListFromDataObject(iEvent->mimeData(), playlist.Get()))
                return;
        } catch (const Exception& error) {
            Received = QStringList{QStringLiteral("error: ") + error.Message()};
            return;
        }
        Received.clear();
        for (int index = 0; index < playlist->GetCount(); ++index)
            Received << playlist->GetItem(index)->GetTitle();
        iEvent->acceptProposedAction();
    }

private:
    IInstanceData* const fInstance;
};

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* iItem, const QString& iCaption)
{
    for (int index = 0; iItem && index < iItem->childCount(); ++index)
        if (iItem->child(index)->text(0) == iCaption)
            return iItem->child(index);
    return nullptr;
}

// The database pane over the library, opened down to folder "A".
int RunDatabasePane(QApplication& iApplication, TTestProgram& iProgram, TServedLibrary& iLibrary)
{
    iLibrary.Connection().SetAuthUser(QStringLiteral("admin"));
    dynamic_cast<TDatabaseList*>(iProgram.Instance()->GetDatabases())->Add(&iLibrary.Connection());
    iLibrary.Connection().SetActiveSync();
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, iProgram.Instance());
    pane.setGeometry(10, 10, 400, 500);
    pane.show();
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* database = tree->DatabaseNode(&iLibrary.Connection());
    QTreeWidgetItem* folder = nullptr;
    TPlaylistDropWindow dropWindow(iProgram.Instance());
    dropWindow.setGeometry(440, 10, 300, 300);
    TDragHoverFilter hover;
    dropWindow.installEventFilter(&hover);
    dropWindow.show();
    TStdinCommandReader reader(iApplication, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        if (command == QLatin1String("quit")) {
            iApplication.quit();
        } else if (command == QLatin1String("rows")) {
            QStringList points;
            for (int index = 0; folder && index < folder->childCount(); ++index) {
                const QRect rect = tree->visualItemRect(folder->child(index));
                const QPoint centre = tree->viewport()->mapToGlobal(rect.center());
                points << QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
            }
            Answer(QStringLiteral("ROWS %1 END 0,0").arg(points.join(u';')));
        } else if (command == QLatin1String("target")) {
            const QPoint centre = dropWindow.mapToGlobal(dropWindow.rect().center());
            Answer(QStringLiteral("POINT %1,%2").arg(centre.x()).arg(centre.y()));
        } else if (command == QLatin1String("received")) {
            Answer(QStringLiteral("RECEIVED ") + dropWindow.Received.join(u'|'));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(hover.Hovered ? 1 : 0));
            hover.Hovered = false;
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!pane.windowHandle() || !dropWindow.windowHandle() || !dropWindow.windowHandle()->isExposed() ||
            !pane.windowHandle()->isExposed() ||
            database->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
            return;
        ready.stop();
        tree->expandItem(database);
        QTreeWidgetItem* folders = ChildNamed(database, QStringLiteral("Folders"));
        tree->expandItem(folders);
        folder = ChildNamed(folders, QStringLiteral("A"));
        if (folder)
            tree->expandItem(folder);
        Answer(folder ? QStringLiteral("READY") : QStringLiteral("NO FOLDER"));
    });
    ready.start(50);
    iApplication.setQuitOnLastWindowClosed(false);
    return iApplication.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int x = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    TTestProgram program;
    TServedLibrary library(program, seSQLite);
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(library.Connection().CreateAccess(false).Get());
    QStringList ids;
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")}) {
        if (!MakeTone(library.StorageFolder() + name, 1)) {
            Answer(QStringLiteral("NO TONE"));
            return 1;
        }
        ids << library.AddItem(name, name.left(1).toUpper());
    }
    const QString folderA = access->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    const QString folderB = access->CreateFolder(QStringLiteral("B"), QStringLiteral("root"));
    for (const QString& id : ids)
        access->AddItemToFolder(id, folderA);
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("tree"))
        return RunDatabasePane(application, program, library);
    const auto folderOf = [&](const QStringList& iWords) { return iWords.value(1) == QLatin1String("B") ? folderB : folderA; };

    TDBItemTreeView view(nullptr, program.Instance(), access.Get(), QStringLiteral("1"));
    view.setGeometry(x + 10, 10, 480, 300);
    view.NavigateToFolder(folderA, false);
    QStringList dropped;
    view.OnDropFiles = [&](TDBItemTreeView*, const QStringList& iFiles) { dropped = iFiles; };
    TDragHoverFilter hover;
    view.viewport()->installEventFilter(&hover);
    view.show();
    TPlaylistDropWindow dropWindow(program.Instance());
    dropWindow.setGeometry(x + 10, 360, 300, 200);
    dropWindow.installEventFilter(&hover);
    dropWindow.show();

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("format")) {
            Answer(QStringLiteral("FORMAT ") + view.ClipboardFormat());
        } else if (command == QLatin1String("show")) {
            view.NavigateToFolder(folderOf(iWords), false);
            Answer(QStringLiteral("ROWS %1").arg(view.RowCount()));
        } else if (command == QLatin1String("copy")) {
            view.selectAll();
            view.Copy();
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            Answer(QStringLiteral("COPIED ") + (mime ? mime->formats().join(u'|') : QString()));
        } else if (command == QLatin1String("cut")) {
            view.selectAll();
            view.Cut();
            Answer(QStringLiteral("CUT"));
        } else if (command == QLatin1String("clear")) {
            QApplication::clipboard()->clear();
            Answer(QStringLiteral("CLEARED"));
        } else if (command == QLatin1String("canpaste")) {
            Answer(QStringLiteral("CANPASTE %1").arg(view.CanPaste() ? 1 : 0));
        } else if (command == QLatin1String("paste")) {
            view.Paste();
            Answer(QStringLiteral("PASTED"));
        } else if (command == QLatin1String("items")) {
            Answer(QStringLiteral("ITEMS ") + FolderItems(library, folderOf(iWords)));
        } else if (command == QLatin1String("centre")) {
            const QPoint centre = view.viewport()->mapToGlobal(view.viewport()->rect().center());
            Answer(QStringLiteral("POINT %1,%2").arg(centre.x()).arg(centre.y()));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(hover.Hovered ? 1 : 0));
            hover.Hovered = false;
        } else if (command == QLatin1String("rows")) {
            QStringList points;
            for (int row = 0; row < view.RowCount(); ++row) {
                const QRect rect = view.visualRect(view.model()->index(row, TDBItemTreeView::colTitle));
                const QPoint centre = view.viewport()->mapToGlobal(rect.center());
                points << QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
            }
            Answer(QStringLiteral("ROWS %1 END 0,0").arg(points.join(u';')));
        } else if (command == QLatin1String("target")) {
            const QPoint centre = dropWindow.mapToGlobal(dropWindow.rect().center());
            Answer(QStringLiteral("POINT %1,%2").arg(centre.x()).arg(centre.y()));
        } else if (command == QLatin1String("received")) {
            Answer(QStringLiteral("RECEIVED ") + dropWindow.Received.join(u'|'));
        } else if (command == QLatin1String("dropped")) {
            Answer(QStringLiteral("DROPPED ") + dropped.join(u'|'));
        } else if (command == QLatin1String("ids")) {
            Answer(QStringLiteral("ITEMS ") + ids.join(u'|'));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (view.windowHandle() && view.windowHandle()->isExposed() && dropWindow.windowHandle() &&
            dropWindow.windowHandle()->isExposed()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    application.setQuitOnLastWindowClosed(false);
    return application.exec();
}
