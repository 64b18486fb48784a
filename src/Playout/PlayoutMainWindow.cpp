#include "Playout/PlayoutMainWindow.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/TerminationSignals.h"
#include "Playlist/Formats/PlaylistLoadScope.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

const QString cQuitCommand = QStringLiteral("QUIT");
// A request is one short line; a client that sends more is dropped.
constexpr qint64 cMaxRequestSize = 64;
// A second start sends its request at once; a client that sends nothing
// is let go, so idle connections cannot pile up.
constexpr int cRequestTimeoutMs = 5000;

TPlayoutFormFactory& FormFactory()
{
    static TPlayoutFormFactory factory;
    return factory;
}

// Set once the run is to end; read before the run's event loop starts.
std::atomic<bool> sQuitRequested{false};

// Ends the run as it is: every event loop returns, a window's close
// questions included (asked by a quit, answered by nobody at a remote or
// behind a signal), and the form goes as the run ends. A request that
// comes before the run's loop runs (while the form is made) ends it as
// well: the loop is then not entered.
void QuitEventLoop()
{
    sQuitRequested = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Hears "QUIT" from the command router.
class TQuitCommandListener final : public TUpdateObject
{
    KV_CLASS(TQuitCommandListener, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

protected:
    ~TQuitCommandListener() override = default;

    void AfterConstruction() override
    {
        TUpdateObject::AfterConstruction();
        if (IRemoteController* controller = Instance()->GetRemoteController())
            MessageQueue()->BeginObserve(controller);
    }
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        TUpdateObject::DoProcessMessage(iMessage);
        if (iMessage.MessageType == MSG_EXECUTE && iMessage.Data.value(0).toString() == cQuitCommand)
            QuitEventLoop();
    }
};

// The form until the on-air window exists: default content, start-up
// announced, the quit command heard.
class THeadlessPlayoutForm final : public TPlayoutForm
{
public:
    explicit THeadlessPlayoutForm(IInstanceData* iInstance)
        : fInstance(iInstance)
    {
        LoadDefaultPlaylists();
        fInstance->Startup();
        Log(lcStatus, QStringLiteral("Playout running on %1").arg(fInstance->GetRootFolder()));
        QTextStream(stdout) << "Kestrova playout running on " << fInstance->GetRootFolder() << Qt::endl;
    }
    ~THeadlessPlayoutForm() override { fInstance->Shutdown(); }

    void Restore() override { Log(lcInfo, QStringLiteral("Another playout process on this root folder was refused")); }

private:
    void Log(TLogCategory iCategory, const QString& iText) const
    {
        if (ISystemLog* log = fInstance->GetSystemLog())
            log->Log(iCategory, iText);
    }
    // "default%d.kvp" of the configuration folder into each playlist.
    void LoadDefaultPlaylists() const
    {
        IModuleList* modules = fInstance->GetModules();
        const TRef<IPlayoutModule> module = modules ? modules->Find<IPlayoutModule>(false) : TRef<IPlayoutModule>();
        const TRef<IPlayoutEngine> engine = module ? module->GetEngine() : TRef<IPlayoutEngine>();
        if (!engine)
            return;
        for (int index = 0; index < engine->GetPlaybackControlCount(); ++index) {
            try {
                engine->GetPlaybackControl(index)->ContentLoadDefault();
            } catch (const Exception& e) {
                Log(lcError, QStringLiteral("Error loading the default playlist %1: %2").arg(index + 1).arg(e.Message()));
            }
        }
    }

    IInstanceData* const fInstance;
};

TRef<IPlayoutModule> FindPlayoutModule(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IPlayoutModule>(true);
}

} // namespace

void EnsureDefaultRemotes(IInstanceData* iInstance)
{
    IConfiguration* config = iInstance->GetConfig();
    IRemoteController* controller = iInstance->GetRemoteController();
    const QString category = QStringLiteral("remote");
    if (!config || !controller || config->ConfigExists(category))
        return;
    const QString loopback = QStringLiteral("127.0.0.1");
    config->WriteString(category, QStringLiteral("Remote0"), QStringLiteral("Type"), QStringLiteral("TCPServer"));
    config->WriteString(category, QStringLiteral("Remote0"), QStringLiteral("BindIP"), loopback);
    config->WriteString(category, QStringLiteral("Remote1"), QStringLiteral("Type"), QStringLiteral("REST"));
    config->WriteString(category, QStringLiteral("Remote1"), QStringLiteral("BindIP"), loopback);
    // On disk at once, so the user finds the file while the playout runs;
    // when that fails it is written again as the playout stops.
    try {
        config->ReleaseFile(category);
    } catch (const Exception& e) {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcError, QStringLiteral("Error saving the default remote settings: %1").arg(e.Message()));
    }
    controller->SetConfig(config->ReadMultiSectionValues(category, QStringLiteral("Remote")).Get());
}

KV_DEFINE_CLASS(TQuitCommandListener, [](TClassInfoBuilder<TQuitCommandListener>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

KV_DEFINE_CLASS(TBasePlayoutMainWindow, [](TClassInfoBuilder<TBasePlayoutMainWindow>& b) {
    b.Attribute(RunModeAttribute(rmPlayout));
    b.Attribute(SystemLogPersistentAttribute(true));
})

KV_DEFINE_CLASS(TPlayoutMainWindow, [](TClassInfoBuilder<TPlayoutMainWindow>&) {})

void SetPlayoutFormFactory(TPlayoutFormFactory iFactory) { FormFactory() = std::move(iFactory); }

QString PlayoutSingleInstanceSocket(const QString& iRootFolder)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + PlayoutSingleInstanceName(iRootFolder).replace(u' ', u'-');
}

QString PlayoutSingleInstanceName(const QString& iRootFolder)
{
    QString folder = QDir::cleanPath(iRootFolder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QByteArray hash = QCryptographicHash::hash(folder.toUpper().toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("Kestrova %1 %2").arg(GetProgramVersion().Major).arg(QString::fromLatin1(hash));
}

void TBasePlayoutMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    ApplyRemoteSessionBuffering();
    const QString name = PlayoutSingleInstanceSocket(instance->GetRootFolder());
    // The lock decides; the local server only carries the request to come
    // to the front. A lock left by a process that died is taken over.
    QLockFile lock(instance->GetRootFolder() + QStringLiteral("playout.lock"));
    if (!lock.tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(cPlayoutRaiseRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        QTextStream(stdout) << "Kestrova playout is already running on " << instance->GetRootFolder() << Qt::endl;
        return;
    }
    QLocalServer::removeServer(name);
    QLocalServer server;
    // Only this user may connect (the runtime folder is the user's too).
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(name);

    // SIGINT and SIGTERM end the event loop; the handler itself stops the
    // running playlist loads, since a load may be what keeps the loop busy.
    const TTerminationSignalWatcher terminationSignals(&QuitEventLoop, &TPlaylistLoadScope::RequestStop);
    EnsureDefaultRemotes(instance);
    FindPlayoutModule(instance)->InitializePlayout();
    struct TFinalize
    {
        IInstanceData* Instance;
        ~TFinalize()
        {
            try {
                FindPlayoutModule(Instance)->FinalizePlayout();
            } catch (const Exception& e) {
                qWarning("%s", e.what());
            }
        }
    } finalize{instance};

    // Listening before the form announces the run, so a QUIT sent as soon
    // as it says it runs is heard.
    sQuitRequested = false;
    const TRef<TQuitCommandListener> quitListener = MakeInstanceObject<TQuitCommandListener>(instance);
    const std::unique_ptr<TPlayoutForm> form = DoCreateForm();
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* client = server.nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::readyRead, [client, &form] {
                // The one request there is; anything else ends the connection.
                const QByteArray request = client->read(cMaxRequestSize);
                if (request == QByteArray(cPlayoutRaiseRequest) && form)
                    form->Restore();
                client->disconnectFromServer();
            });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QTimer::singleShot(cRequestTimeoutMs, client, [client] { client->abort(); });
        }
    });
    if (!sQuitRequested)
        QCoreApplication::exec();
}

std::unique_ptr<TPlayoutForm> TPlayoutMainWindow::DoCreateForm()
{
    if (const TPlayoutFormFactory& factory = FormFactory()) {
        IInstanceData* instance = Instance();
        const TRef<IPlayoutEngine> engine = FindPlayoutModule(instance)->GetEngine();
        if (std::unique_ptr<TPlayoutForm> form = factory(instance, engine.Get()))
            return form;
    }
    return std::make_unique<THeadlessPlayoutForm>(Instance());
}
