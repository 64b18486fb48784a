#pragma once

// What scripts reach of the hardware remotes: the configured K8055 and
// IO-Warrior remotes by position among the remotes of their kind, and raw
// I/O ports within the installation's allowed ranges (Remotes/IOPort.h).
// The remotes' own errors ("Invalid pin number" ...) reach the script as
// they are.

#include "Remotes/Devices/IOPort.h"
#include "Remotes/Devices/IOWarriorRemote.h"
#include "Remotes/Devices/JoystickRemote.h"
#include "Remotes/Devices/K8055Remote.h"

class IInstanceData;

// The script constants of these remotes.
inline constexpr int cScriptMaxJoystickButton = cMaxJoystickButton;
inline constexpr int cScriptIOWarriorMaxIOPinCount = cIOWarriorMaxPinCount;

// The iIndex-th (from 0) remote of the controller's list of that kind;
// EMessage "Unable to locate remote: No such item" when there is none.
TRef<IK8055Remote> K8055Remote(IInstanceData* iInstance, int iIndex);
TRef<IIOWarriorRemote> IOWarriorRemote(IInstanceData* iInstance, int iIndex);
// A new port object; EMessage for a port outside the allowed ranges.
TRef<IIOPort> IOPort(IInstanceData* iInstance, quint16 iPort);
