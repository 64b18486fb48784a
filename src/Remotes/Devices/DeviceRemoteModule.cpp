#include "Remotes/Devices/DeviceRemoteModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Devices/HotkeyRemotes.h"
#include "Remotes/Devices/IOWarriorRemote.h"
#include "Remotes/Devices/JoystickRemote.h"
#include "Remotes/Devices/K8055Remote.h"
#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"
#include "Remotes/Forms/HIDRemoteConfigForms.h"
#include "Remotes/Forms/HotkeyRemoteConfigForm.h"
#include "Remotes/Forms/JoystickRemoteConfigForm.h"
#include "Remotes/Forms/K8055RemoteConfigForm.h"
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
    b.Attribute(ProvidesFormAttribute(ClassOf<TK8055RemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseHotkeyRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseHIDRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TIOWarriorRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TJoystickRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseComPortRemoteConfigForm>(), 0));
})
