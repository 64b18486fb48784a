#pragma once

// The local library database's module, found in the instance's module
// list by this interface (scripts and other modules ask whether the
// instance has the library database).

#include "Classes/Objects/Module.h"

class IDBLiteModule : public virtual IModule
{
    KV_INTERFACE_ID("{87076C00-D39F-4673-B7BE-45447F73FD76}")
public:
protected:
    ~IDBLiteModule() override = default;
};
