#pragma once

// The stream monitor's interfaces: the monitored streams, their list and
// the module that puts the best available stream on air.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/Module.h"
#include "modules/StreamMonitor/StreamMonitorTypes.h"

#include <QString>

class IActionList;

class IMonitoredStream : public virtual IConfigObject
{
    KV_INTERFACE_ID("{2E8ACCF8-A40F-450A-8FDF-6AB24028D3D5}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    // The display name; also the title of the stream's item.
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;
    // The lower value wins.
    virtual qint32 GetPriority() const = 0;
    virtual void SetPriority(qint32 iValue) = 0;
    // Seconds between attempts to open the stream.
    virtual qint32 GetCheckInterval() const = 0;
    virtual void SetCheckInterval(qint32 iValue) = 0;
    virtual TMonitoredStreamState GetState() const = 0;
    // An available stream becomes audible (on air); other states stay.
    virtual void Start() = 0;
    // An on-air stream goes silent (available); other states stay.
    virtual void Stop() = 0;

protected:
    ~IMonitoredStream() override = default;
};

class IMonitoredStreamList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{B7F3C2A1-5E49-4D6B-8A0C-1F2E3D4C5B6A}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IMonitoredStream> GetItem(int iIndex) const = 0;

protected:
    ~IMonitoredStreamList() override = default;
};

class IStreamMonitorModule : public virtual IModule
{
    KV_INTERFACE_ID("{5C8BB9A8-2A7B-471D-9F95-021191F4C247}")
public:
    virtual TRef<IMonitoredStreamList> GetStreams() const = 0;
    virtual TRef<IActionList> GetActionList(TStreamMonitorActionList iType) const = 0;

protected:
    ~IStreamMonitorModule() override = default;
};
