#pragma once

// TBaseLWCPRemote: a TCP client for the Livewire Control Protocol. It reads
// lines, splits each into verb, object and properties, parses the
// properties (LWCPParser.h), announces what it sent (MSG_LWCP_SEND) and
// received (MSG_LWCP_RECEIVE, MSG_LWCP_COMMAND) to its observers, and hands
// every parsed message to HandleCommand.
//
// Threads: reading, parsing and HandleCommand run on the TCP client's read
// thread; SendCommand on the caller's. Lines beyond 64 KiB are dropped
// before parsing; what a line holds never raises on the read thread: a
// line that does not parse is logged ("LWCP: Parse error: %s") and skipped.

#include "Foundation/SystemLogEntry.h"
#include "Remotes/Network/BoundedLineReader.h"
#include "Remotes/Network/NetworkClientRemote.h"
#include "modules/LWCP/LWCPParser.h"
#include "modules/LWCP/LWCPRemoteIntf.h"

#include <vector>

class TBaseLWCPRemote : public TBaseAsyncSimpleTCPClientRemote, public virtual IBaseLWCPRemote
{
    KV_CLASS(TBaseLWCPRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TBaseLWCPRemote(IInstanceData* iInstance);

    // "verb object properties", or "verb object" without properties.
    // iMonitorProperties, when given, stands for the properties in the copy
    // that observers see (a password masked); the wire gets the real ones.
    void SendCommand(const QString& iVerb, const QString& iObject, const QString& iProperties,
                     const QString* iMonitorProperties = nullptr);

protected:
    ~TBaseLWCPRemote() override;

    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;
    // Read thread; empty here.
    virtual void HandleCommand(const QString& iVerb, const QString& iObject,
                               const std::vector<TLWCPProperty>& iProperties, IPersistentObject* iTree);

    void LogMessage(TLogCategory iCategory, const QString& iText) const;

private:
    void HandleLine(const QString& iLine);

    // Read thread only.
    TBoundedLineReader fLines;
};
