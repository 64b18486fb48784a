#pragma once

#include "Foundation/Interface.h"

// An opened audio file (a local or network file, a cached or in-memory copy)
// from which audio sources and analysers read.
class IFileData : public virtual IInterface
{
    KV_INTERFACE_ID("{A3182931-58EF-47C5-B750-ECAABA8AAFC3}")
protected:
    ~IFileData() override = default;
};
