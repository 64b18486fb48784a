#pragma once

// The play log as the players see it: the item logger opens one ticket per
// play, and the play ends in the log when the ticket's last reference goes.
// The ticket list keeps tickets alive by their unique IDs.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

class IPlaylistItem;

class ILoggingTicket : public virtual IInterface
{
    KV_INTERFACE_ID("{C3E1A7F4-5B28-4D96-8E0A-71F4B2C9D653}")
public:
    virtual IPlaylistItem* GetItem() const = 0;
    virtual QString GetUniqueID() const = 0;
    // The title now on air (a stream's changing titles).
    virtual void SetCurrentTitle(const QString& iValue) = 0;

protected:
    ~ILoggingTicket() override = default;
};

// The players' part of the item logger; the whole of it is IItemLogger
// (logging/LoggerIntf.h).
class ILogger : public virtual IInterface
{
    KV_INTERFACE_ID("{5D82F0B9-1A47-4C3E-9F65-E8B3A1D7C024}")
public:
    // Opens a ticket for the item in region iRegion with the instance's
    // on-air state; with iForceNoForward its events reach no log output
    // (a play into a muted sink). The ticket reports the start now and the
    // stop, with the played duration, when its last reference is released.
    virtual TRef<ILoggingTicket> StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward) = 0;

protected:
    ~ILogger() override = default;
};

class ILoggingTicketList : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{7A5E7726-6FB3-4DA3-B2D9-BDB85405EF98}")
public:
    // Replaces a ticket with the same unique ID.
    virtual void Add(ILoggingTicket* iTicket) = 0;
    // An unknown ID is ignored.
    virtual void RemoveByUniqueID(const QString& iUniqueID) = 0;
    virtual int GetCount() const = 0;

protected:
    ~ILoggingTicketList() override = default;
};
