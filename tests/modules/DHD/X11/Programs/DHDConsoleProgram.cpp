// The "DHD Console" window over one DHD remote on a console at 127.0.0.1,
// for the tests on a real X server: a test drives the mouse with xdotool
// and asks the program over stdin where the controls are.
//
// DHDConsoleProgram X Y PORT -: the window's place and the console's port.
// Logic button 0 is a Tally of logic 20, button 1 a Toggle of logic 21;
// the console has channel 5. "READY" once connected and shown. Commands,
// one a line, each answered by one line:
//   page N        shows page N of the console view (0 channels, 1 logic), "OK"
//   button N      "AT x y": the centre of logic button N on the screen
//   state N       "STATE s": button N's logic state as last reported
//   handle        "AT x y": the centre of the level slider's handle
//   bottom        "AT x y": below the slider's bottom end
//   quit

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "Remotes/Core/RemoteController.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/Forms/DHDConsoleForms.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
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

QString At(const QWidget* iWidget, const QPoint& iLocal)
{
    const QPoint global = iWidget->mapToGlobal(iLocal);
    return QStringLiteral("AT %1 %2").arg(global.x()).arg(global.y());
}

QRect HandleRect(QSlider* iSlider)
{
    QStyleOptionSlider option;
    option.initFrom(iSlider);
    option.orientation = iSlider->orientation();
    option.minimum = iSlider->minimum();
    option.maximum = iSlider->maximum();
    option.sliderPosition = iSlider->sliderPosition();
    option.sliderValue = iSlider->value();
    option.upsideDown = iSlider->orientation() == Qt::Vertical ? !iSlider->invertedAppearance()
                                                               : iSlider->invertedAppearance();
    return iSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, iSlider);
}

int Run(QApplication& application, const QStringList& arguments)
{
    TFakeInstanceData instance;
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&instance);
    instance.SetRemoteController(controller.Get());
    const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&instance);
    remote->SetHostname(QStringLiteral("127.0.0.1"));
    remote->SetTCPPort(arguments[3].toInt());
    remote->SetToolboxLists({}, {}, {QStringLiteral("0x0005=Mic 1;0x0064;0x0065;0x0001")});
    remote->SetConsoleConfig(MakeRef<TConfigStringList>(QStringList{"Button0Caption=Talk", "Button0Logic=20",
                                                                    "Button0Mode=Tally", "Button1Caption=Toggle",
                                                                    "Button1Logic=21", "Button1Mode=Toggle"})
                                 .Get());
    controller->Add(remote.Get());
    remote->SetActive(true);

    std::unique_ptr<TDHDHelperWindowForm> window;
    const auto console = [&] { return window ? window->Console(0) : nullptr; };
    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        const int number = iWords.value(1).toInt();
        TDHDConsoleForm* view = console();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (!view) {
            Answer(QStringLiteral("?"));
        } else if (command == QLatin1String("page")) {
            view->findChild<QTabWidget*>()->setCurrentIndex(number);
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("button") && number >= 0 && number < view->LogicButtons().size()) {
            const QWidget* button = view->LogicButtons()[number].Button;
            Answer(At(button, button->rect().center()));
        } else if (command == QLatin1String("state") && number >= 0 && number < view->LogicButtons().size()) {
            Answer(QStringLiteral("STATE %1").arg(view->LogicButtons()[number].LogicState ? 1 : 0));
        } else if (command == QLatin1String("handle") && !view->Strips().isEmpty()) {
            QSlider* slider = view->Strips()[0]->LevelSlider();
            Answer(At(slider, HandleRect(slider).center()));
        } else if (command == QLatin1String("bottom") && !view->Strips().isEmpty()) {
            QSlider* slider = view->Strips()[0]->LevelSlider();
            Answer(At(slider, QPoint(slider->width() / 2, slider->height() + 40)));
        } else {
            Answer(QStringLiteral("?"));
        }
    });

    // The console sees the connection before the remote does: the window
    // asks for the buttons' states once a request goes through.
    QTimer connecting;
    QObject::connect(&connecting, &QTimer::timeout, [&] {
        try {
            remote->RequestLogic(1);
        } catch (const Exception&) {
            return;
        }
        connecting.stop();
        window = std::make_unique<TDHDHelperWindowForm>(nullptr, nullptr, &instance);
        window->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 700, 500);
        window->show();
    });
    connecting.start(50);
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window && window->windowHandle() && window->windowHandle()->isExposed()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    const int result = application.exec();
    window.reset();
    remote->SetActive(false);
    controller->Clear();
    instance.SetRemoteController(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4)
        return 2;
    RegisterActionEnumerationTables();
    RegisterDHDEnumerationTables();
    InitializeSharedMessageDispatchers();
    const int result = Run(application, arguments);
    FinalizeSharedMessageDispatchers();
    return result;
}
