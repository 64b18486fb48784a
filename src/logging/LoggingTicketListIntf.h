#pragma once

// Logging tickets and the tickets of played items that the play logger
// collects. A ticket lives exactly as long as its item is heard: creating it
// reports the start, releasing its last reference the stop.

#include "Classes/UpdateObject.h"
#include "Foundation/Interface.h"

#include <QString>

class IPlaylistItem;

class ILoggingTicket : public virtual IInterface
{
    KV_INTERFACE_ID("{C7E2B5A0-3D41-4F86-9B2E-6A0D8C1F4E37}")
public:
    virtual TRef<IPlaylistItem> GetItem() const = 0;
    // The same for every event of the ticket.
    virtual QString GetUniqueID() const = 0;
    // Reports a current-title event; the later stop event carries no title.
    virtual void SetCurrentTitle(const QString& iTitle) = 0;

protected:
    ~ILoggingTicket() override = default;
};

// Holds tickets by reference, so they stay alive (and their item logged as
// playing) until removed.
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
