#pragma once

// What scripts reach of the network remotes: the configured remotes by kind
// and position, and one-off sends to any host without a configured remote.
// The sends block the calling (script) thread and raise the socket layer's
// errors to it.

#include "Remotes/Network/NetworkRemoteIntf.h"

#include <QByteArray>
#include <QString>

class IInstanceData;
class IPersistentStorage;

// The iIndex-th remote (from 0, in list order) of the controller's list
// that implements the interface; raises EMessage "Unable to locate remote:
// No such item" when there is none.
TRef<ITCPClientRemote> TCPClientRemote(IInstanceData* iInstance, int iIndex);
TRef<ITCPServerRemote> TCPServerRemote(IInstanceData* iInstance, int iIndex);
TRef<IJSONServerRemote> JSONServerRemote(IInstanceData* iInstance, int iIndex);
TRef<IJSONClientRemote> JSONClientRemote(IInstanceData* iInstance, int iIndex);

// Connects, writes the bytes unchanged, disconnects.
void TCPSendString(const QString& iServer, int iPort, const QByteArray& iString);
// One datagram.
void UDPSendString(const QString& iServer, int iPort, const QByteArray& iString);
// Compact escaped JSON through TCPSendString, without a NUL: the JSON server
// takes the bytes left at the end of a connection as one message.
void JSONSendString(const QString& iServer, int iPort, const IPersistentStorage* iData);
