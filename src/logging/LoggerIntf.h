#pragma once

// The item logger as the rest of the program sees it (one per instance,
// IInstanceData::GetLogger, whose players' part ILogger is): whoever starts
// playing an item asks it for a logging ticket; the ticket's start, current-title and stop events reach
// the observers (MSG_ITEM_START, MSG_ITEM_STOP, MSG_ITEM_CURRENTTITLE,
// MSG_LOG_EVENT) and every configured item log output (ILogInterface).

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"
#include "logging/LogInterfaceTypes.h"
#include "logging/LoggingEvent.h"
#include "logging/LoggingTicketListIntf.h"

#include <QtGlobal>

class IPlaylistItem;

// One item log output: a file, a database, a web server ... It filters the
// events it is given by scope, item type, region and on-air state, delays
// them and reports them on its own message queue.
class ILogInterface : public virtual IConfigObject
{
    KV_INTERFACE_ID("{4F1C9A62-8E3B-4D27-A5C0-19B7E6D2F358}")
public:
    virtual TLoggingScopeOptions GetScope() const = 0;
    virtual void SetScope(TLoggingScopeOptions iValue) = 0;
    virtual TPlaylistItemTypes GetIncludeItemTypes() const = 0;
    virtual void SetIncludeItemTypes(TPlaylistItemTypes iValue) = 0;
    virtual TSetOfByte GetRegions() const = 0;
    virtual void SetRegions(const TSetOfByte& iValue) = 0;
    virtual TLogInterfaceOptions GetOptions() const = 0;
    virtual void SetOptions(TLogInterfaceOptions iValue) = 0;
    // Called by the logger's worker: only queues the event.
    virtual void Log(const TLoggingEventAndStats& iEvent) = 0;

protected:
    ~ILogInterface() override = default;
};

class ILogInterfaceList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{9D3E57B1-2C4A-4B8F-8E61-70A5F3C2D914}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<ILogInterface> GetItem(int iIndex) const = 0;

protected:
    ~ILogInterfaceList() override = default;
};

class IItemLogger : public virtual ILogger, public virtual IUpdateObject
{
    KV_INTERFACE_ID("{E58A0C3D-71B2-4A96-B4F7-3C8D2E1A6B05}")
public:
    virtual TRef<ILogInterfaceList> GetLogInterfaces() const = 0;
    // iForceNoForward (a muted sink): the ticket's events go nowhere.
    virtual TRef<ILoggingTicket> StartLogEx(IPlaylistItem* iItem, quint8 iRegion, bool iOnAir,
                                            bool iForceNoForward) = 0;
    // Logs and announces the event, then queues it for the outputs; nothing
    // for a NoForward event.
    virtual void Inject(const TLoggingEvent& iEvent) = 0;
    // Queues the event for the outputs unchanged.
    virtual void ForwardEvent(const TLoggingEvent& iEvent) = 0;

protected:
    ~IItemLogger() override = default;
};
