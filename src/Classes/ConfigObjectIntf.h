#pragma once

// A serializable object whose persistent state is a configuration section;
// the serializer stores a nested one in configuration as a subsection.

#include "Classes/ConfigValuesIntf.h"
#include "Classes/SerializableIntf.h"

class IBaseConfigObject : public virtual ISerializable
{
    KV_INTERFACE_ID("{F31FF2A8-B9B5-457A-BFD3-8C682021D201}")
public:
    // A new section holding the object's configuration.
    virtual TRef<IConfigValues> GetConfig() const = 0;
    virtual void SetConfig(IConfigValues* iConfig) = 0;

protected:
    ~IBaseConfigObject() override = default;
};
