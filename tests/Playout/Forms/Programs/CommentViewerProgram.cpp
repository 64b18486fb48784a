// A playlist grid beside a comment viewer screen object in one window, for
// the drag test on a real X server: xdotool drags a row of the grid onto
// the viewer and the test asks the program over stdin what it shows.
//
// CommentViewerProgram X Y - FOLDER: the window's place and its folder.
// Commands, one a line, each answered by one line:
//   row N      "AT x,y": the global centre of the grid's row N
//   viewer     "AT x,y": the global centre of the viewer's text
//   text       "TEXT <the viewer's text, line breaks as |>"
//   hover      "HOVER 1" while a drag is over the viewer, else "HOVER 0"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/ScreenObjects/CommentViewerToolWindow.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Classes/Objects/ModuleList.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

class TViewerBed : public ItemEditingTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    using ItemEditingTestBase::MakeFileItem;
    IInstanceData& InstanceData() { return fInstance; }
    TFakeInstanceData& Fake() { return fInstance; }
    IFactory& Factory() { return *fFactory; }
};

// Whether a drag is over the control.
class THoverWatch final : public QObject
{
public:
    using QObject::QObject;
    bool Hovered = false;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::DragEnter || iEvent->type() == QEvent::DragMove)
            Hovered = true;
        else if (iEvent->type() == QEvent::DragLeave || iEvent->type() == QEvent::Drop)
            Hovered = false;
        return QObject::eventFilter(iWatched, iEvent);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    TViewerBed bed;
    bed.Up();
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    bed.Fake().SetModules(modules.Get());
    const TRef<TCoreGUIModule> gui = MakeInstanceObject<TCoreGUIModule>(&bed.InstanceData());
    modules->Add(gui.Get());
    gui->Initialize();
    int result = 0;
    {
        const TRef<IPlaylist> playlist = bed.Factory().CreatePlaylist();
        const char* const comments[] = {"Spot script: buy now", "Notes of the second song"};
        for (int index = 0; index < 2; ++index) {
            const TRef<IPlaylistItem> item =
                bed.MakeFileItem(3.0, QStringLiteral("tone%1.wav").arg(index));
            item->SetTitle(QStringLiteral("Item %1").arg(index + 1));
            item->SetComment(QLatin1String(comments[index]));
            playlist->Add(item.Get());
        }
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Comment viewer"));
        auto* layout = new QHBoxLayout(window.get());
        auto* grid = new TTextPlaylistTreeView(window.get(), &bed.InstanceData());
        grid->SetPlaylist(playlist.Get());
        layout->addWidget(grid);
        const TRef<TCommentViewerToolWindowConfigObject> object =
            MakeInstanceObject<TCommentViewerToolWindowConfigObject>(&bed.InstanceData());
        TBaseConfigObjectForm* made = object->CreateFormInstance(window.get(), nullptr);
        auto* viewer = dynamic_cast<TCommentViewerToolWindowForm*>(made);
        if (!viewer)
            return 3;
        viewer->setWindowFlags(Qt::Widget);
        layout->addWidget(viewer);
        THoverWatch hover;
        window->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 900, 400);
        window->show();
        viewer->show();

        const TStdinCommandReader reader(application, [&](const QStringList& words) {
            const QString& command = words.first();
            if (command == QLatin1String("quit")) {
                application.quit();
            } else if (command == QLatin1String("row")) {
                const QModelIndex index = grid->model()->index(words.value(1).toInt(), 4);
                const QPoint at = grid->viewport()->mapToGlobal(grid->visualRect(index).center());
                Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
            } else if (command == QLatin1String("viewer")) {
                QWidget* memo = viewer->Memo()->viewport();
                const QPoint at = memo->mapToGlobal(memo->rect().center());
                Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
            } else if (command == QLatin1String("text")) {
                Answer(QStringLiteral("TEXT ") + viewer->Memo()->toPlainText().replace(u'\n', u'|'));
            } else if (command == QLatin1String("hover")) {
                Answer(QStringLiteral("HOVER %1").arg(hover.Hovered ? 1 : 0));
            } else {
                Answer(QStringLiteral("ERROR"));
            }
        });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (window->windowHandle() && window->windowHandle()->isExposed() && viewer->DropTarget()) {
                ready.stop();
                // After the drop target, so it sees the drag events first.
                viewer->Memo()->viewport()->installEventFilter(&hover);
                Answer(QStringLiteral("READY"));
            }
        });
        ready.start(50);
        result = application.exec();
        viewer->Memo()->viewport()->removeEventFilter(&hover);
        window.reset();
    }
    gui->Finalize();
    bed.Fake().SetModules(nullptr);
    bed.Down();
    return result;
}
