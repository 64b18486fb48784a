/*
 * Runs the importer window as a run mode: it checks for a GUI application, connects to the
 * database and stays in the event loop until the window reports that it has closed. The form
 * borrows the database access, so it lives in an inner block and is gone before access and
 * connection are released.
 */
#include "modules/DBImporter/Forms/DBImporterMainWindows.h"

#include "Foundation/Exceptions.h"
#include "Foundation/TerminationSignals.h"
#include "modules/DBImporter/Forms/DBImporterMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSessionManager>

KV_DEFINE_CLASS(TDBImporterMainWindow, [](TClassInfoBuilder<TDBImporterMainWindow>&) {})

void TDBImporterMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMessage(QStringLiteral("The importer window needs a display"));
    QCoreApplication::setApplicationName(QStringLiteral("KestrovaDB ") +
                                         QCoreApplication::translate("Kestrova", "Auto Importer"));
    ApplyRemoteSessionBuffering();

    TRef<IDBAccess> access;
    TRef<IDBConnection> connection;
    if (!ConnectDatabase(instance, dboAutoImporterLogin, access, connection))
        return;
    {
        TDBImporterMainForm form(instance, access.Get());
        // Log-off and shutdown: close at once, the settings written.
        const TTerminationSignalWatcher terminationSignals([&form] { form.EndSession(); });
        // The form is the connection's context object, so Qt drops the connection when the form is
        // destroyed.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { form.EndSession(); });
        // Hidden in the notification area the window has not closed.
        QApplication::setQuitOnLastWindowClosed(false);
        // Ends exec() below: with quitting on the last closed window switched off, closing the
        // form would otherwise leave the loop running.
        form.SetOnClosed([] { QCoreApplication::quit(); });
        form.show();
        QApplication::exec();
    }
    access = {};
    connection = {};
}
