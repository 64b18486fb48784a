#pragma once

// The rights of a database user, as a back end answers requests in the
// user's name; the checks that raise code 403 belong to it.

#include "Foundation/Interface.h"

class IDBPermissions : public virtual IInterface
{
    KV_INTERFACE_ID("{2B7E4F0A-5C8D-4E61-9A3B-7D1F6C2E8A45}")

protected:
    ~IDBPermissions() override = default;
};
