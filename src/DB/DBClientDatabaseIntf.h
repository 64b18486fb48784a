#pragma once

// A database served by a database server, as the rest of the program asks
// it: the connection's server settings, the audio quality per purpose, and
// the "dbserver:" names of its storage files ("dbserver:" + database ID +
// ":" + storage ID + ":" + path inside the storage) turned into download
// URLs. Resolved URLs carry no credentials: the HTTP client adds the
// "Authorization" header registered for the server
// (Classes/FileAccess/HTTPServerAuthorization.h).

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

// DB/DBServerTypes.h; declared only, so the object layer that asks for
// URLs needs none of the database's types.
struct TAudioQualityMapping;

// Found on the databases of the instance's database list.
class IDBClientDatabase : public virtual IInterface
{
    KV_INTERFACE_ID("{4A8D2F61-C3B7-4E05-9A1E-B6F0D7C5829E}")
public:
    virtual QString GetHost() const = 0;
    virtual void SetHost(const QString& iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;
    virtual QString GetPath() const = 0;
    virtual void SetPath(const QString& iValue) = 0;
    virtual bool GetUseSSL() const = 0;
    virtual void SetUseSSL(bool iValue) = 0;
    virtual TAudioQualityMapping GetAudioQualityMapping() const = 0;
    virtual void SetAudioQualityMapping(const TAudioQualityMapping& iValue) = 0;
    // Turns a "dbserver:" name of this database into the URL of its file
    // with the quality mapped to iPurpose: relative to the server
    // ("/api/v1/storages/...") or, with iAbsolute, the whole URL. False
    // when the name is not this database's.
    virtual bool ResolveDBUrl(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute) = 0;
    // The modification date of the file a "dbserver:" name of this
    // database names; false when the name is not this database's or the
    // server does not know the date.
    virtual bool GetFileDate(const QString& iURL, TDateTime& oDate) = 0;

protected:
    ~IDBClientDatabase() override = default;
};
