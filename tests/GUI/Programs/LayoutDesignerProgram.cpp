// A window laid out freely with the layout designer over it, for the
// designer's tests on a real X server: a test drives it with xdotool and
// reads what it saved.
//
// LayoutDesignerProgram X Y - ROOT: the window's place and the root folder
// (its "config" folder holds layout.ini). The window holds a playlist panel
// "Playlist0" and a player panel "Player0_0"; closing it asks the
// designer's save question. It answers "READY" once it is on the screen and
// ends on "quit" or the end of its input.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Layout/LayoutControls.h"
#include "GUI/Layout/LayoutDesignerForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

class THostWindow : public QWidget
{
public:
    TLayoutDesignerForm* Designer = nullptr;

protected:
    void closeEvent(QCloseEvent* iEvent) override
    {
        if (Designer && !Designer->SaveConfirmation())
            iEvent->ignore();
        else
            iEvent->accept();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5)
        return 2;
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TFakeInstanceData instance;
    instance.SetRootFolder(arguments[4] + u'/');
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(arguments[4] + QStringLiteral("/config"));
    instance.SetConfig(config.Get());

    THostWindow host;
    host.setWindowTitle(QStringLiteral("Layout Host"));
    host.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 600, 500);
    auto designer = std::make_unique<TLayoutDesignerForm>(&host, &host, nullptr, &instance);
    host.Designer = designer.get();
    {
        TLayoutControls controls(&host, &instance);
        controls.SetDesigner(designer.get());
        for (const char* name : {"Playlist0", "Player0_0"}) {
            auto* panel = new QFrame(&host);
            panel->setFrameShape(QFrame::Box);
            panel->show();
            controls.RegisterControl(QString::fromLatin1(name), {}, true, panel);
        }
        host.show();
        controls.ApplyStackingOrder();
        designer->move(arguments[1].toInt() + 620, arguments[2].toInt());
        designer->show();
        controls.SetDesigner(nullptr);
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0 || QByteArray(chunk, int(count)).contains("quit"))
            application.quit();
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (host.windowHandle() && host.windowHandle()->isExposed() && designer->windowHandle() &&
            designer->windowHandle()->isExposed()) {
            ready.stop();
            std::fputs("READY\n", stdout);
            std::fflush(stdout);
        }
    });
    ready.start(50);
    // Closing the window (accepted) ends the program too.
    application.setQuitOnLastWindowClosed(true);
    const int result = application.exec();
    designer.reset();
    instance.SetConfig(nullptr);
    return result;
}
