#pragma once

// Game controllers as the joystick remote sees them: a list of the
// controllers attached when the program started (a stable identifier, an
// instance name and a product name each), opened by identifier, whose
// buttons are polled for their pressed state.
//
// The program's layer reads the kernel's event devices (/dev/input/event*)
// that have joystick or gamepad buttons; a poll asks the device for the
// state of all its keys at once, so nothing queues up between polls.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

inline constexpr int cJoystickPolledButtons = 32;
// One byte per button as the device reports it: not zero while pressed
// (some report 128, others 1, some change between the two while held).
using TJoystickButtons = std::array<quint8, cJoystickPolledButtons>;

struct TJoystickInfo
{
    QString ID;
    QString InstanceName;
    QString ProductName;
};

class IJoystickDevice
{
public:
    virtual ~IJoystickDevice() = default;
    virtual int GetButtonCount() const = 0;
    // False when the device could not be read (unplugged, say).
    virtual bool Poll(TJoystickButtons& oButtons) = 0;
};

class IJoystickLayer
{
public:
    virtual ~IJoystickLayer() = default;
    virtual QList<TJoystickInfo> GetDevices() const = 0;
    // Raises EMessage when the device cannot be opened.
    virtual std::unique_ptr<IJoystickDevice> Open(const QString& iID) = 0;
};

// The process's layer; the kernel's event devices, listed on first use,
// unless a test set another.
IJoystickLayer& JoystickLayer();
// Not owned; null restores the kernel's.
void SetJoystickLayer(IJoystickLayer* iLayer);
