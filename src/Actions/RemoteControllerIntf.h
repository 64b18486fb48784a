#pragma once

// The remote-control framework as modules use it: the controller runs text
// commands and tells its observers about each one with MSG_EXECUTE, whose
// data is the text of one command. It is a module of the instance (found in
// its module list).

#include "Classes/ObservableIntf.h"

class IRemoteController : public virtual IObservable
{
    KV_INTERFACE_ID("{A7C3E915-4B2D-4F80-9E61-3D5B8F0C2A47}")
protected:
    ~IRemoteController() override = default;
};
