#pragma once

// A serializable object whose persistent state is a configuration section;
// the serializer stores a nested one in configuration as a subsection. A
// configuration object can also be switched on and off (IConfigObject).

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Persistence/SerializableIntf.h"

class IBaseConfigObject : public virtual ISerializable
{
    KV_INTERFACE_ID("{F31FF2A8-B9B5-457A-BFD3-8C682021D201}")
public:
    // A new section holding the object's configuration.
    virtual TRef<IConfigValues> GetConfig() const = 0;
    // Loads the section in one update transaction announcing every change
    // bit; a running configuration object restarts when it ends.
    virtual void SetConfig(IConfigValues* iConfig) = 0;

protected:
    ~IBaseConfigObject() override = default;
};

// Runs while it is both enabled (stored) and active (run-time state, given
// by the list that holds it), and restarts when its configuration changes
// while it runs.
class IConfigObject : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{6D0E3B8A-4C21-4F7E-9A35-B2E8C17D5F09}")
public:
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool iValue) = 0;
    virtual bool GetActive() const = 0;
    virtual void SetActive(bool iValue) = 0;
    virtual QString GetCaption() const = 0;

protected:
    ~IConfigObject() override = default;
};
