#include "Remotes/Devices/DeviceRemoteModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Devices/HotkeyRemotes.h"
#include "Remotes/Devices/IOWarriorRemote.h"
#include "Remotes/Devices/JoystickRemote.h"
#include "Remotes/Devices/K8055Remote.h"
#include "Remotes/Serial/SerialRemote.h"

KV_DEFINE_CLASS(TDeviceRemoteModule, [](TClassInfoBuilder<TDeviceRemoteModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DeviceRemotes")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Hotkey, joystick and USB board remote controls")));
    b.Attribute(ProvidesClassAttribute(ClassOf<THotkeyRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSystemHotkeyRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TJoystickRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TIOWarriorRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TK8055Remote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSerialRemote>(), 0));
})
