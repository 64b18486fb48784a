/*
 * Sends log events as text to a network host without holding up the code that logs. DoLog gathers
 * settings and event into a task and queues it on the object's own thread pool; the task expands
 * the template, encodes the text and calls the virtual SendData, which the TCP and UDP classes
 * implement. A counter shared by callers and tasks limits how many events wait. Failures end up in
 * the system log, not at the caller. BeforeDestroy empties the pool before the object goes.
 */
#include "Remotes/Network/NetworkLogInterface.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Remotes/Network/UDPSender.h"
#include "SimpleTCPClient/TCPConnection.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>

namespace {

// The network library's default connect time-out.
constexpr int cConnectTimeoutMs = 10000;

} // namespace

// ---- TBaseNetworkLogInterface ----

KV_DEFINE_CLASS(TBaseNetworkLogInterface, [](TClassInfoBuilder<TBaseNetworkLogInterface>& b) {
    b.Field("fHost", &TBaseNetworkLogInterface::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &TBaseNetworkLogInterface::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 0));
    b.Field("fTemplate", &TBaseNetworkLogInterface::fTemplate,
            PersistentStringAttribute(QStringLiteral("Template"), QString()));
    b.Field("fUTF8Encoding", &TBaseNetworkLogInterface::fUTF8Encoding,
            PersistentOnOffAttribute(QStringLiteral("UTF8Encoding"), true));
    b.Implements<INetworkLogInterface>();
})

TBaseNetworkLogInterface::TBaseNetworkLogInterface(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fPool(std::make_unique<QThreadPool>())
{
    fPool->setMaxThreadCount(cMaxSenderThreads);
}

TBaseNetworkLogInterface::~TBaseNetworkLogInterface() = default;

void TBaseNetworkLogInterface::BeforeDestroy()
{
    TConfigObject::BeforeDestroy();
    // The tasks use this object: they end before it goes.
    fPool->clear();
    // Clearing removes just the tasks that have not begun. One that runs may be inside SendData,
    // which is virtual, so the wait belongs here, before the derived destructors, and not in the
    // destructor of this class.
    fPool->waitForDone();
}

QString TBaseNetworkLogInterface::GetHost() const { return LockedRead(fHost); }
void TBaseNetworkLogInterface::SetHost(const QString& iValue) { LockedWrite(fHost, iValue); }
qint32 TBaseNetworkLogInterface::GetPort() const { return LockedRead(fPort); }
void TBaseNetworkLogInterface::SetPort(qint32 iValue) { LockedWrite(fPort, iValue); }
QString TBaseNetworkLogInterface::GetTemplate() const { return LockedRead(fTemplate); }
void TBaseNetworkLogInterface::SetTemplate(const QString& iValue) { LockedWrite(fTemplate, iValue); }

QString TBaseNetworkLogInterface::GetCaption() const
{
    // Host and port are read in one go, so the caption cannot mix an old host with a new port. It
    // reads like "TCP (myhost:514)".
    return RunInRead(
        [&] { return QStringLiteral("%1 (%2:%3)").arg(GetObjectClassDescription(), fHost).arg(fPort); });
}

void TBaseNetworkLogInterface::DoLog(const TLoggingEvent& iEvent, IPlaylist* iItems)
{
    // The task works on copies: the settings as they are now, the event, the items.
    struct TTask
    {
        QString Host;
        int Port = 0;
        QString Template;
        bool UTF8 = true;
        QString Caption;
        TLoggingEvent Event;
        TRef<IPlaylist> Items;
    };
    // Shared ownership lets the lambda be copied into the pool while the copies use one task,
    // which is freed with the last of them.
    auto task = std::make_shared<TTask>();
    // One read for all four settings: a change made by another thread is seen either whole or not
    // at all, as far as it was written as a whole.
    RunInRead([&] {
        task->Host = fHost;
        task->Port = fPort;
        task->Template = fTemplate;
        task->UTF8 = fUTF8Encoding;
    });
    // GetCaption does its own locked read, so it is called after the block above has ended.
    task->Caption = GetCaption();
    task->Event = iEvent;
    // Holds the playlist through a TRef, since the raw iItems need not outlive this call.
    task->Items = TRef<IPlaylist>(iItems);
    IInstanceData* instance = Instance();
    const auto logError = [instance](const QString& iCaption, const QString& iMessage) {
        instance->GetSystemLog()->Log(
            lcError,
            QCoreApplication::translate("NetworkLogInterface", "Logging error (%1): %2").arg(iCaption, iMessage));
    };
    // The event is refused here, before it is queued, so a slow or dead host cannot make the queue
    // grow without end. The caller is not told; the system log is.
    if (fQueued.load() >= cMaxQueuedEvents) {
        logError(task->Caption, QStringLiteral("too many events waiting, one dropped"));
        return;
    }
    ++fQueued;
    fPool->start([this, task, instance, logError] {
        // Counted down as the task begins, so fQueued covers waiting events and not those being
        // sent, and a failure further down cannot leave the count too high.
        --fQueued;
        // Nothing may leave the lambda: an exception that escapes on a pool thread would end the
        // process.
        try {
            const QString text = ExpandPlaylistVariables(
                instance, TExpandVariablesContext::FromLoggingEvent(task->Event), task->Items.Get(), task->Template);
            // Latin-1 has one byte for each character and no form for those above U+00FF, so a
            // euro sign survives with UTF-8 only.
            const QByteArray bytes = task->UTF8 ? text.toUtf8() : text.toLatin1();
            SendData(task->Host, task->Port, bytes);
        } catch (const Exception& error) {
            logError(task->Caption, error.Message());
        } catch (const std::exception& error) {
            logError(task->Caption, QString::fromUtf8(error.what()));
        }
    });
}

void TBaseNetworkLogInterface::WaitForSends()
{
    // Lets queued events go out as well, unlike BeforeDestroy, which drops them.
    fPool->waitForDone();
}

// ---- TTCPLogInterface ----

KV_DEFINE_CLASS(TTCPLogInterface, [](TClassInfoBuilder<TTCPLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("TCP")));
    b.Implements<ITCPLogInterface>();
})

TTCPLogInterface::TTCPLogInterface(IInstanceData* iInstance)
    : TBaseNetworkLogInterface(iInstance)
{
}

TTCPLogInterface::~TTCPLogInterface() = default;

void TTCPLogInterface::SendData(const QString& iHost, int iPort, const QByteArray& iData)
{
    TTCPConnection connection;
    // Each event gets a connection of its own. An unreachable host can keep a pool thread here for
    // up to 10 seconds, and what Connect or Write raises is logged by the task in DoLog.
    connection.Connect(iHost, iPort, cConnectTimeoutMs);
    connection.Write(iData);
    connection.Disconnect();
}

// ---- TUDPLogInterface ----

KV_DEFINE_CLASS(TUDPLogInterface, [](TClassInfoBuilder<TUDPLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("UDP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("UDP")));
    b.Implements<IUDPLogInterface>();
})

TUDPLogInterface::TUDPLogInterface(IInstanceData* iInstance)
    : TBaseNetworkLogInterface(iInstance)
{
}

TUDPLogInterface::~TUDPLogInterface() = default;

void TUDPLogInterface::SendData(const QString& iHost, int iPort, const QByteArray& iData)
{
    // The sender is local to the call, so tasks running at the same time share none.
    TUDPSender sender;
    sender.Send(iHost, iPort, iData);
}
