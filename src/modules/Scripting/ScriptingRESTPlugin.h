#pragma once

// TScriptingRESTPlugin ("Scripting", "Request handling through background
// scripts"): offers each REST request to the background scripts in list
// order; the first script whose procedure answers wins:
//
//   OnRESTRequestUnauthenticated, OnRESTRequest
//     (const iRequest : TRESTRequest; var oResponse : IPersistentStorage):
//     answered when oResponse is assigned;
//   OnRESTRequestRawUnauthenticated, OnRESTRequestRaw
//     (const iRequest : TRawRESTRequest; var oResponse : TRawRESTResponse):
//     answered when Handled, Upgrade or SendFile is set.
//
// A script that is off or lacks the procedure is skipped; each script sees
// the response the one before it left. The calls run on the plug-in's own
// queue (one thread, at most cMaxWaitingRequests waiting, a full queue
// answered 503), never on the REST server's threads: a procedure that
// loops holds up the other script requests only, while the rest of the
// server goes on. A request that waited longer than cRequestLockTimeout ms
// for its turn is answered 503 without running. Each call runs under the
// background script's own lock (never beside one of its events; a script
// busy for longer than cRequestLockTimeout ms fails the request) and under
// the engine's time budget; a call the budget ends is logged. The server's
// stop ends a running call. An error of the procedure reaches the REST
// server, which answers with its error. Called without a deferral (not by
// the server), the calls run on the caller's thread.

#include "Classes/Objects/InstanceObject.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTRequestQueue.h"

class TScriptingRESTPlugin : public TInstanceObject, public virtual IRESTPlugin
{
    KV_CLASS(TScriptingRESTPlugin, TInstanceObject)

public:
    static constexpr quint32 cRequestLockTimeout = 10000;
    static constexpr int cMaxWaitingRequests = 16;

    explicit TScriptingRESTPlugin(IInstanceData* iInstance);

    QString GetObjectClassID() const override;
    void HandleRequestUnauthenticated(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) override;
    void HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;
    void HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) override;
    void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;
    void WSNewConnection(const TRESTWSEvent&) override {}
    void WSConnectionClosed(const TRESTWSEvent&) override {}
    void WSTextData(const TRESTWSEvent&) override {}

protected:
    ~TScriptingRESTPlugin() override;

private:
    void Handle(const QString& iProcedure, const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse);
    void HandleRaw(const QString& iProcedure, const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse);
    // Whether the call is to be made here: some script declares the
    // procedure, and the request is on the plug-in's queue (or was not
    // handed over by the server). Otherwise the request is moved there.
    bool CallsHere(const QString& iProcedure, TRESTDeferral* iDeferral);

    TRESTRequestQueue fQueue;
};
