#pragma once

// TDeviceRemoteModule: brings the remotes of devices on this machine into
// an instance: the local and system-wide hotkeys, joysticks, IO-Warrior
// boards, the K8055 board and the serial port. (MIDI has its own module.)

#include "Classes/Objects/Module.h"

class TDeviceRemoteModule : public TModule
{
    KV_CLASS(TDeviceRemoteModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDeviceRemoteModule() override = default;
};
