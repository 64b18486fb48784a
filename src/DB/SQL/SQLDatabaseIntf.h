#pragma once

// A music source living in an SQL database of another program: its
// connection of the thin SQL layer.

#include "DB/DatabaseIntf.h"

class ISQLConnection;

class ISQLDatabase : public virtual IDatabase
{
    KV_INTERFACE_ID("{ACC03BB8-ECD7-4F5C-98FE-8AA5C433FBBA}")
public:
    // Raises "Not connected." unless connected; the caller may keep and use
    // the connection without the database's lock.
    virtual TRef<ISQLConnection> GetConnection() = 0;

protected:
    ~ISQLDatabase() override = default;
};
