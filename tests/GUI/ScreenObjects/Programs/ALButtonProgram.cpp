// One extended button on a real X server, for the mouse tests: a test
// presses it with xdotool and asks the program over stdin what it shows.
//
// ALButtonProgram X Y OPTIONS FOLDER: the window's place; OPTIONS a comma
// list of "toggle", "active" (active at startup) and "click" (trigger on
// the click instead of the mouse-down), or "-". Commands, one a line, each
// answered by one line:
//   rect   "RECT x y w h": the button on the screen
//   state  "STATE active down": the toggle's state, 1 while the mouse
//          button is held on it
//   quit

#include "GUI/Controls/ALButton.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/ScreenObjects/ALButtonToolWindow.h"

#include <QApplication>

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
    if (arguments.size() < 4)
        return 2;
    const QStringList options = arguments[3].split(u',');
    TGUITestInstance test;
    const TRef<TALButtonToolWindowConfigObject> object =
        MakeInstanceObject<TALButtonToolWindowConfigObject>(&test.Instance());
    object->SetStyle(options.contains(QStringLiteral("toggle")) ? bsToggle : bsButton);
    object->SetDefaultActive(options.contains(QStringLiteral("active")));
    object->SetTriggerOnMouseDown(!options.contains(QStringLiteral("click")));
    object->SetStateCaptions({QStringLiteral("Off"), QStringLiteral("On"), QString(), QString()});
    std::unique_ptr<TALButtonToolWindowForm> form(
        dynamic_cast<TALButtonToolWindowForm*>(object->CreateFormInstance(nullptr, nullptr)));
    if (!form)
        return 3;
    form->setWindowTitle(QStringLiteral("Extended Button"));
    form->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 200, 80);
    form->show();

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("rect")) {
            const QPoint origin = form->Button()->mapToGlobal(QPoint(0, 0));
            Answer(QStringLiteral("RECT %1 %2 %3 %4")
                       .arg(origin.x())
                       .arg(origin.y())
                       .arg(form->Button()->width())
                       .arg(form->Button()->height()));
        } else if (command == QLatin1String("state")) {
            Answer(QStringLiteral("STATE %1 %2").arg(form->IsActive() ? 1 : 0).arg(form->Button()->isDown() ? 1 : 0));
        }
    });
    Answer(QStringLiteral("READY"));
    return application.exec();
}
