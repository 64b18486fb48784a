/*
 * Finds the database to serve, looks for a process that already serves it and otherwise runs the
 * server window until it closes. Run chooses the connection first, because the local socket's name
 * is derived from the root folder and the database ID. If that socket answers, Run asks the other
 * process to show its window and returns. If not, it listens there itself, and the window's close
 * callback ends the event loop.
 */
#include "modules/DBServer/Forms/DBServerMainWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "Foundation/TerminationSignals.h"
#include "GUI/Tools/SelectItemForm.h"
#include "modules/DBServer/Forms/DBServerMainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

KV_DEFINE_CLASS(TDBServerMainWindow, [](TClassInfoBuilder<TDBServerMainWindow>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

constexpr char cRaiseRequest[] = "RAISE";
constexpr int cRequestTimeoutMs = 2000;

} // namespace

QList<TRef<TBaseDBConnection>> DBServerCandidates(IInstanceData* iInstance, const QString& iDatabaseID)
{
    QList<TRef<TBaseDBConnection>> candidates;
    // Connections without the SQL interface are left out, because the main form hands that
    // interface to the server slot.
    for (const TRef<TBaseDBConnection>& connection : EnabledDBConnections(iInstance, iDatabaseID))
        if (Query<ISQLDBConnection>(connection.Get()))
            candidates << connection;
    return candidates;
}

QString DBServerSingleInstanceName(const QString& iRootFolder, const QString& iDatabaseID)
{
    QString folder = QDir::cleanPath(iRootFolder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // The folder is compared without regard to case, the database ID with it: "/srv/data/" and
    // "/SRV/Data" with the ID A1 both hash "/SRV/DATA A1". The digest keeps the name at a fixed
    // length however long the path is.
    const QByteArray hash =
        QCryptographicHash::hash((folder.toUpper() + u' ' + iDatabaseID).toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("DBServer %1").arg(QString::fromLatin1(hash));
}

QString DBServerSingleInstanceSocket(const QString& iRootFolder, const QString& iDatabaseID)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + DBServerSingleInstanceName(iRootFolder, iDatabaseID).replace(u' ', u'-');
}

TRef<TBaseDBConnection> TDBServerMainWindow::ChooseConnection(IInstanceData* iInstance, const TDBServerRunHooks& iHooks)
{
    const TSimpleCmdLineParser& parser = iHooks.Parser ? *iHooks.Parser : CmdLineParser();
    const QList<TRef<TBaseDBConnection>> candidates =
        DBServerCandidates(iInstance, parser.GetFlagValue(QStringLiteral("db"), QStringLiteral("db")));
    if (candidates.isEmpty()) {
        if (iHooks.ShowMessage)
            iHooks.ShowMessage(Tr("No database connections found."));
        else
            QMessageBox::information(nullptr, QCoreApplication::applicationName(), Tr("No database connections found."));
        return {};
    }
    if (candidates.size() == 1)
        return candidates.first();
    QStringList captions;
    for (const TRef<TBaseDBConnection>& connection : candidates)
        captions << connection->GetCaption();
    int index = -1;
    const bool chosen = iHooks.SelectDatabase ? iHooks.SelectDatabase(captions, index)
                                              : SelectSingleItem(Tr("Select Database"), captions, index, 0);
    // An empty reference stands for a cancelled choice as well as for no candidates. index starts
    // at -1, so a hook that accepts without setting it also counts as cancelled.
    if (!chosen || index < 0 || index >= candidates.size())
        return {};
    return candidates[index];
}

void TDBServerMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    // Widgets need a QApplication; a plain QCoreApplication cannot show them, so Run stops before
    // it creates any.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMessage(QStringLiteral("The database server window needs a display"));
    // Set before the connection is chosen, because the message box there uses the application name
    // as its title.
    QCoreApplication::setApplicationName(Tr("%1 Server").arg(QStringLiteral("KestrovaDB")));
    ApplyRemoteSessionBuffering();

    const TRef<TBaseDBConnection> connection = ChooseConnection(instance, TDBServerRunHooks());
    if (!connection)
        return;

    const QString name = DBServerSingleInstanceSocket(instance->GetRootFolder(), connection->GetDatabaseID());
    {
        QLocalSocket running;
        running.connectToServer(name);
        // Waits at most a second for an answer. A connection means another process owns the name,
        // so this one sends its request and leaves without creating a form or slot.
        if (running.waitForConnected(1000)) {
            running.write(cRaiseRequest);
            running.waitForBytesWritten(1000);
            running.disconnectFromServer();
            QTextStream(stdout) << "The database server already runs for " << connection->GetCaption() << Qt::endl;
            return;
        }
    }
    // A crashed process can leave its socket file behind, which would make listen fail. Removing
    // it is right only after the attempt above found nobody answering.
    QLocalServer::removeServer(name);
    QLocalServer server;
    // Only this user may ask (the runtime folder is the user's too).
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(name);

    TDBServerMainForm form(instance, connection, InstanceNameOption());
    QObject::connect(&server, &QLocalServer::newConnection, &form, [&] {
        // One signal may stand for several waiting clients, so all of them are taken.
        while (QLocalSocket* client = server.nextPendingConnection()) {
            // sizeof counts the terminating zero, so up to 6 bytes are read: "RAISE" arrives as 5
            // and matches, while "RAISED" fills all 6 and does not.
            QObject::connect(client, &QLocalSocket::readyRead, &form, [client, &form] {
                // The one request there is; anything else ends the connection.
                if (client->read(sizeof cRaiseRequest) == QByteArray(cRaiseRequest))
                    form.RestoreWindow();
                client->disconnectFromServer();
            });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // Drops a client that stays connected for 2 seconds. With the client as context, the
            // timer does nothing once the client is deleted.
            QTimer::singleShot(cRequestTimeoutMs, client, [client] { client->abort(); });
        }
    });
    // Log-off and shutdown: close at once, the settings written.
    const TTerminationSignalWatcher terminationSignals([&form] { form.EndSession(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager&) { form.EndSession(); });
    // Hidden in the notification area the window has not closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // This ends exec below once a close was let through; closing the last window no longer does so
    // by itself.
    form.SetOnClosed([] { QCoreApplication::quit(); });
    form.show();
    QApplication::exec();
}
