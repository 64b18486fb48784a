#include "Remotes/REST/SimpleWSServer.h"

void TSimpleWSServer::Add(const std::shared_ptr<TSimpleWSConnection>& iConnection)
{
    std::lock_guard lock(fLock);
    fConnections[iConnection->Info().ID] = iConnection;
}

void TSimpleWSServer::Remove(quint32 iID)
{
    std::lock_guard lock(fLock);
    fConnections.erase(iID);
}

std::shared_ptr<TSimpleWSConnection> TSimpleWSServer::Find(quint32 iID)
{
    std::lock_guard lock(fLock);
    const auto found = fConnections.find(iID);
    return found == fConnections.end() ? nullptr : found->second;
}

void TSimpleWSServer::SendTo(quint32 iID, const TSimpleWSPacket& iPacket)
{
    std::lock_guard lock(fLock);
    const auto found = fConnections.find(iID);
    if (found != fConnections.end())
        found->second->SendPacket(iPacket);
}

void TSimpleWSServer::Broadcast(const TSimpleWSPacket& iPacket, quint32 iExceptTo)
{
    std::lock_guard lock(fLock);
    for (const auto& [id, connection] : fConnections)
        if (id != iExceptTo)
            connection->SendPacket(iPacket);
}

void TSimpleWSServer::DisconnectAll()
{
    std::lock_guard lock(fLock);
    for (const auto& [id, connection] : fConnections)
        connection->Disconnect();
}
