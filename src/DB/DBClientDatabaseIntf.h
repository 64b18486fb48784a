#pragma once

// A database served by a database server, as the rest of the program asks it.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

// Found on the databases of the instance's database list.
class IDBClientDatabase : public virtual IInterface
{
    KV_INTERFACE_ID("{4A8D2F61-C3B7-4E05-9A1E-B6F0D7C5829E}")
public:
    // Turns a "dbserver:" URL of this server into a download URL for
    // iPurpose; false when the URL is not this server's.
    virtual bool ResolveDBServerURL(const QString& iURL, TAudioPurpose iPurpose, QString& oURL) = 0;
    // The modification date of the file a "dbserver:" URL names; false when
    // this server does not know it.
    virtual bool GetFileDate(const QString& iURL, TDateTime& oDate) = 0;

protected:
    ~IDBClientDatabase() override = default;
};
