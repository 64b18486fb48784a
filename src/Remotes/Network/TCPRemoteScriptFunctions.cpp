/*
 * Gives scripts two things: lookup of configured remotes by interface and position, and one-off
 * sends that build a connection or sender for a single call. The lookups share one template, and
 * the JSON send goes through the TCP send.
 */
#include "Remotes/Network/TCPRemoteScriptFunctions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/UDPSender.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QCoreApplication>

namespace {

constexpr int cConnectTimeoutMs = 10000;

template <class I>
TRef<I> RemoteByIndex(IInstanceData* iInstance, int iIndex)
{
    IRemoteController* controller = iInstance->GetRemoteController();
    int seen = 0;
    // A missing controller or a negative index skips the search and ends in the same exception as
    // an index past the end.
    if (controller && iIndex >= 0) {
        for (int index = 0; index < controller->GetCount(); ++index) {
            const TRef<I> remote = Query<I>(controller->GetItem(index).Get());
            // The count advances only for items that implement the interface, because && skips
            // seen++ for the others. In a list of TCP client, JSON server, TCP client, index 1 for
            // TCP clients gives the third item.
            if (remote && seen++ == iIndex)
                return remote;
        }
    }
    throw EMessage(QCoreApplication::translate("TCPRemote", "Unable to locate remote: %1")
                       .arg(QStringLiteral("No such item")));
}

} // namespace

TRef<ITCPClientRemote> TCPClientRemote(IInstanceData* iInstance, int iIndex)
{
    return RemoteByIndex<ITCPClientRemote>(iInstance, iIndex);
}

TRef<ITCPServerRemote> TCPServerRemote(IInstanceData* iInstance, int iIndex)
{
    return RemoteByIndex<ITCPServerRemote>(iInstance, iIndex);
}

TRef<IJSONServerRemote> JSONServerRemote(IInstanceData* iInstance, int iIndex)
{
    return RemoteByIndex<IJSONServerRemote>(iInstance, iIndex);
}

TRef<IJSONClientRemote> JSONClientRemote(IInstanceData* iInstance, int iIndex)
{
    return RemoteByIndex<IJSONClientRemote>(iInstance, iIndex);
}

void TCPSendString(const QString& iServer, int iPort, const QByteArray& iString)
{
    TTCPConnection connection;
    connection.Connect(iServer, iPort, cConnectTimeoutMs);
    connection.Write(iString);
    connection.Disconnect();
}

void UDPSendString(const QString& iServer, int iPort, const QByteArray& iString)
{
    TUDPSender sender;
    sender.Send(iServer, iPort, iString);
}

void JSONSendString(const QString& iServer, int iPort, const IPersistentStorage* iData)
{
    // Null data is sent as the JSON literal null, not as an empty message. Escaped JSON is plain
    // ASCII, so toLatin1 loses no characters.
    TCPSendString(iServer, iPort, iData ? iData->AsJSon(false, true).toLatin1() : QByteArrayLiteral("null"));
}
