// A browser host with one folder pane for the X11 tests; a test drives the
// mouse and keyboard with xdotool and asks over stdin what happened.
//
// BrowserPanelProgram X Y STYLE FOLDER: the window's place, "tabs" or
// "pane" for the host style, the folder the pane shows. Commands, one a
// line, each answered by one line:
//   rows         "ROWS x,y;x,y;... END x,y": the global centres of the
//                folder pane's rows (and a point below them)
//   button NAME  "AT x,y": the centre of a toolbar button (tbRefresh, tbClose)
//   header       "AT x,y": the pane's tab or header bar
//   caption      "CAPTION text" of the active pane ("CAPTION -" without one)
//   count        "COUNT n": the panes
//   inserted     "INSERTED n:position;...": what the host handed on
//   quit

#include "GUI/Browsers/BrowserTestSupport.h"
#include "GUI/Programs/StdinCommandReader.h"

#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/Browsers/NewBrowserHostForm.h"
#include "GUI/Browsers/OldBrowserHostForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

QString PointText(const QPoint& iPoint) { return QStringLiteral("%1,%2").arg(iPoint.x()).arg(iPoint.y()); }

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5)
        return 2;
    TBrowserEnvironment environment;
    // Only the Refresh button reads the folder again.
    environment.fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Browser"),
                                     QStringLiteral("DirectoryAutoUpdate"), QStringLiteral("off"));
    const bool tabs = arguments[3] == QLatin1String("tabs");
    std::unique_ptr<TBaseBrowserHostForm> host;
    if (tabs)
        host = std::make_unique<TOldBrowserHostForm>(nullptr, nullptr, &environment.Instance());
    else
        host = std::make_unique<TNewBrowserHostForm>(nullptr, nullptr, &environment.Instance());
    host->setWindowFlags(Qt::Window);
    host->setWindowTitle(QStringLiteral("Browser"));
    QStringList inserted;
    host->SetOnInsert([&](TBaseBrowserHostForm*, IPlaylist* iItems, TInsertPosition iPosition) {
        const char* const positions[] = {"Auto", "Cursor", "Next", "Top", "Bottom"};
        inserted.append(QStringLiteral("%1:%2").arg(iItems->GetCount()).arg(QLatin1String(positions[iPosition])));
    });
    host->AddBrowser(new TDirectoryBrowserForm(host.get(), arguments[4], QStringLiteral("Music"), nullptr,
                                               &environment.Instance()));
    host->move(arguments[1].toInt(), arguments[2].toInt());
    host->resize(360, 500);
    host->show();

    const auto folderTree = [&]() -> TFileSystemTreeView* {
        auto* pane = dynamic_cast<TBaseDirectoryBrowserForm*>(host->ActiveBrowser());
        return pane ? pane->Tree() : nullptr;
    };
    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.value(0);
        if (command == QLatin1String("rows")) {
            QStringList centres;
            QPoint end;
            if (TFileSystemTreeView* tree = folderTree()) {
                QRect last;
                for (int row = 0; row < tree->model()->rowCount(); ++row) {
                    last = tree->visualRect(tree->model()->index(row, 0));
                    centres.append(PointText(tree->viewport()->mapToGlobal(last.center())));
                }
                end = tree->viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() + 20));
            }
            Answer(QStringLiteral("ROWS %1 END %2").arg(centres.join(u';'), PointText(end)));
        } else if (command == QLatin1String("button")) {
            auto* button = host->findChild<QToolButton*>(iWords.value(1));
            Answer(button ? QStringLiteral("AT ") + PointText(button->mapToGlobal(button->rect().center()))
                          : QStringLiteral("NONE"));
        } else if (command == QLatin1String("header")) {
            QPoint at;
            if (auto* old = dynamic_cast<TOldBrowserHostForm*>(host.get())) {
                QTabBar* bar = old->PageControl()->tabBar();
                at = bar->mapToGlobal(bar->tabRect(std::max(0, old->GetIndex())).center());
            } else {
                QLabel* header = static_cast<TNewBrowserHostForm*>(host.get())->Pane()->Header();
                at = header->mapToGlobal(header->rect().center());
            }
            Answer(QStringLiteral("AT ") + PointText(at));
        } else if (command == QLatin1String("caption")) {
            TBaseBrowserForm* active = host->ActiveBrowser();
            Answer(QStringLiteral("CAPTION ") + (active ? active->GetCaption() : QStringLiteral("-")));
        } else if (command == QLatin1String("count")) {
            Answer(QStringLiteral("COUNT %1").arg(host->GetCount()));
        } else if (command == QLatin1String("inserted")) {
            Answer(QStringLiteral("INSERTED ") + inserted.join(u';'));
        } else if (command == QLatin1String("quit")) {
            // Not quit(): the host refuses to close (closing only hides it),
            // which would keep the program, and its folder, alive.
            application.exit(0);
        } else {
            Answer(QStringLiteral("UNKNOWN"));
        }
    });
    Answer(QStringLiteral("READY"));
    const int result = application.exec();
    host.reset();
    return result;
}
