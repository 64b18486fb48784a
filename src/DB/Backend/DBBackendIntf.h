#pragma once

// The request model: every operation on a library database, local or
// remote, is a TDBRequest handed to a back end, which answers with a value
// tree or raises one of the database exceptions (DB/DBExceptions.h).

#include "DB/DBTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"

#include <QString>

class IDBPermissions;
class IProgressIndicator;
class ISQLConnection;

// One request. A value: built, passed and dropped; it holds counted
// references to its parameters and body.
struct TDBRequest
{
    // The facade always sends DBAPIVersion.
    qint32 APIVersion = DBAPIVersion;
    // "GET", "POST", "PUT" or "DELETE".
    QString Method;
    // The resource's path ("/items/17").
    QString Document;
    // The station in whose name the request is made; may be empty.
    QString Station;
    // name=value lines, or an entry without "=" naming an operation; may be null.
    TRef<IStrings> Parameters;
    // The body; may be null.
    TRef<IPersistentStorage> UploadDocument;
    // Set by the database server for requests from the network: the back
    // end then caps lists and statement times (TSQLDBBackendSettings).
    bool Remote = false;
};

class IDBBackend : public virtual IInterface
{
    KV_INTERFACE_ID("{53814BCB-288A-4794-8AAD-B3CD9258FA52}")
public:
    virtual TDBCapabilities GetCapabilities() const = 0;
    virtual TRef<IDBPermissions> GetPermissions() = 0;
    // One request at a time per back end: the caller waits while another
    // thread's request runs. iProgressIndicator may be null. Raises what
    // the request raised.
    virtual TRef<IPersistentStorage> ProcessRequest(const TDBRequest& iRequest,
                                                    IProgressIndicator* iProgressIndicator) = 0;
    // A request of API version 1 without parameters, body or progress.
    virtual TRef<IPersistentStorage> ProcessRequest2(const QString& iMethod, const QString& iURL,
                                                     const QString& iStation) = 0;
    virtual bool IsConnectionAlive() = 0;

protected:
    ~IDBBackend() override = default;
};

class ISQLDBBackend : public virtual IDBBackend
{
    KV_INTERFACE_ID("{16E70816-CFFC-4471-8D0E-E91381D6E1C0}")
public:
    virtual TRef<ISQLConnection> GetConnection() = 0;

protected:
    ~ISQLDBBackend() override = default;
};
