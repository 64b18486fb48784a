// The main window settings page alone in a program of its own, for the
// tests of the monitor choice on several screens: GUIConfigPageProgram ROOT
// shows the page on the configuration in ROOT/config, clicks "Identify
// Monitors" and prints, one a line:
//   SCREENS n              the screens Qt sees
//   MONITOR i text         the selected "Window position:" entry
//   BOX s text             each information box as it shows: the screen its
//                          centre lies on and its text (the box is closed)
//   SAVED                  after the last box: the page has saved
// and ends once a box was shown on every screen.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "GUI/Config/Pages/GUIConfigPage.h"
#include "GUI/GUIEnumerationTables.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

class TBoxWatcher : public QObject
{
public:
    explicit TBoxWatcher(std::function<void()> iAllShown)
        : fAllShown(std::move(iAllShown))
    {
    }

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override
    {
        auto* box = qobject_cast<QMessageBox*>(iObject);
        if (box && iEvent->type() == QEvent::Show) {
            // Once the window has its place.
            QTimer::singleShot(300, box, [this, box] {
                const QPoint centre = box->frameGeometry().center();
                const QList<QScreen*> screens = QGuiApplication::screens();
                int screen = -1;
                for (int i = 0; i < screens.size(); ++i)
                    if (screens.at(i)->geometry().contains(centre))
                        screen = i;
                Answer(QStringLiteral("BOX %1 %2").arg(screen).arg(box->text()));
                box->accept();
                if (++fShown == QGuiApplication::screens().size())
                    QTimer::singleShot(0, fAllShown);
            });
        }
        return QObject::eventFilter(iObject, iEvent);
    }

private:
    std::function<void()> fAllShown;
    int fShown = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    InitializeSharedMessageDispatchers();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TFakeInstanceData instance;
    const QString root = QString::fromLocal8Bit(argv[1]);
    instance.SetRootFolder(root + u'/');
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(root + QStringLiteral("/config"));
    instance.SetConfig(config.Get());
    int result = 0;
    {
        TGUIConfigPageForm page(nullptr, &instance);
        page.resize(500, 400);
        page.move(40, 40);
        page.show();
        Answer(QStringLiteral("SCREENS %1").arg(QGuiApplication::screens().size()));
        Answer(QStringLiteral("MONITOR %1 %2").arg(page.MonitorBox()->currentIndex()).arg(page.MonitorBox()->currentText()));
        TBoxWatcher watcher([&] {
            page.SaveConfig();
            config->Flush();
            Answer(QStringLiteral("SAVED"));
            application.quit();
        });
        application.installEventFilter(&watcher);
        QTimer::singleShot(500, &page, [&] { page.IdentifyButton()->click(); });
        QTimer::singleShot(60000, &application, [&] {
            result = 1;
            application.quit();
        });
        application.exec();
        application.removeEventFilter(&watcher);
        instance.SetConfig(nullptr);
    }
    FinalizeSharedMessageDispatchers();
    return result;
}
