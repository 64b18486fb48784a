#pragma once

// The base of the back ends (the SQL back end and the database server's
// client): the update lock around each request, the capabilities.

#include "Classes/Objects/UpdateObject.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"

class TBaseDBBackend : public TUpdateObject, public virtual IDBBackend
{
    KV_CLASS(TBaseDBBackend, TUpdateObject)

public:
    explicit TBaseDBBackend(IInstanceData* iInstance);

    TDBCapabilities GetCapabilities() const override { return fCapabilities; }
    // Holds the object's update lock for the whole request (also while the
    // request raises), so a back end answers one request at a time.
    TRef<IPersistentStorage> ProcessRequest(const TDBRequest& iRequest,
                                            IProgressIndicator* iProgressIndicator) override;
    TRef<IPersistentStorage> ProcessRequest2(const QString& iMethod, const QString& iURL,
                                             const QString& iStation) override;
    // True here; back ends with a connection ask it.
    bool IsConnectionAlive() override { return true; }

protected:
    ~TBaseDBBackend() override = default;

    // Answers one request, under the update lock.
    virtual TRef<IPersistentStorage> DoProcessRequest(const TDBRequest& iRequest,
                                                      IProgressIndicator* iProgressIndicator) = 0;

    // Filled by the derived class when it is created.
    TDBCapabilities fCapabilities;
};
