#pragma once

// The built-in administrator of a library database's simple authentication
// (the user "admin", whose password hash the config row "adminpassword"
// keeps). Built with the SQL back end; the setup actions reach it through
// this interface.

#include "Foundation/Interface.h"

#include <QString>

#include <functional>

class ISQLConnection;

class IDBSimpleAuthManager : public virtual IInterface
{
    KV_INTERFACE_ID("{5C0E8E2B-9B7D-4E61-A0C4-3F1D27B6C8A5}")
public:
    // Raises an exception with the manager's message for a wrong old
    // password or a refused new one.
    virtual void ChangeAdminPassword(const QString& iOldPassword, const QString& iNewPassword) = 0;

protected:
    ~IDBSimpleAuthManager() override = default;
};

// Makes the manager of the database behind iConnection.
using TDBSimpleAuthManagerFactory = std::function<TRef<IDBSimpleAuthManager>(const TRef<ISQLConnection>& iConnection)>;
