// A web browser screen object on a real X server, for the web tests: the
// test asks the program over stdin what the window shows.
//
// WebBrowserProgram X Y URL FOLDER: the window's place and its stored URL.
// Commands, one a line, each answered by one line:
//   waitload N   "LOADED ok" once N pages have finished loading (ok 1 when
//                the last one loaded fine)
//   url          "URL <address>": the page shown
//   stored       "STORED <address>": the configuration's URL
//   command C... the window's command C ("SETURL ..."), "OK"
//   apply        the configuration applied again, "OK"
//   errors       "ERRORS n": error entries in the system log
//   profile      "PROFILE <folder>"
//   fileaccess   "FILEACCESS n": 1 while the page may read local files
//   quit

#include "GUI/GUITestSupport.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/ScreenObjects/Web/ScreenObjectsWebModule.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindow.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    DisableWebSandboxForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5)
        return 2;
    TGUITestInstance test;
    test.Instance().SetRootFolder(arguments[4] + u'/');
    const TRef<TWebBrowserToolWindowConfigObject> object =
        MakeInstanceObject<TWebBrowserToolWindowConfigObject>(&test.Instance());
    object->SetRemoteID(QStringLiteral("W"));
    object->SetURL(arguments[3]);
    std::unique_ptr<TWebBrowserToolWindowForm> form(
        dynamic_cast<TWebBrowserToolWindowForm*>(object->CreateFormInstance(nullptr, nullptr)));
    if (!form)
        return 3;
    form->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 640, 480);
    int loads = 0;
    bool lastOk = false;
    std::function<void()> pending;
    QObject::connect(form->Browser()->page(), &QWebEnginePage::loadFinished, [&](bool iOk) {
        ++loads;
        lastOk = iOk;
        if (pending)
            pending();
    });
    form->show();
    const auto errors = [&] {
        int count = 0;
        for (const TFakeLogEntry& entry : test.Instance().SystemLog().Entries())
            count += entry.Category == lcError ? 1 : 0;
        return count;
    };

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("waitload")) {
            const int wanted = iWords.value(1).toInt();
            pending = [&, wanted] {
                if (loads < wanted)
                    return;
                pending = nullptr;
                Answer(QStringLiteral("LOADED %1").arg(lastOk ? 1 : 0));
            };
            pending();
        } else if (command == QLatin1String("url")) {
            Answer(QStringLiteral("URL ") + form->Browser()->url().toString());
        } else if (command == QLatin1String("stored")) {
            Answer(QStringLiteral("STORED ") + object->GetURL());
        } else if (command == QLatin1String("command")) {
            form->ExecuteCommand(QStringLiteral("W ") + iWords.mid(1).join(u' '));
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("apply")) {
            form->ApplyConfig();
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("errors")) {
            Answer(QStringLiteral("ERRORS %1").arg(errors()));
        } else if (command == QLatin1String("fileaccess")) {
            const bool local =
                form->Browser()->page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls);
            Answer(QStringLiteral("FILEACCESS %1").arg(local ? 1 : 0));
        } else if (command == QLatin1String("profile")) {
            Answer(QStringLiteral("PROFILE ") + form->Profile()->persistentStoragePath());
        }
    });
    Answer(QStringLiteral("READY"));
    return application.exec();
}
