#pragma once

// System-wide hot keys: an ordered list of shortcut codes registered with
// the desktop all at once; a press of one of them reports its index (every
// index whose code it is) on the component's own thread.
//
// ISystemHotKeys is the seam to the desktop; CreateX11SystemHotKeys grabs
// the keys on the X server's root window over a connection of its own
// (DISPLAY), with and without Caps Lock and Num Lock, so the keys work
// whatever the program's windowing platform is.

#include "Remotes/Devices/ShortCut.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

using THotKeyEvent = std::function<void(int iIndex)>;
// A key the desktop refused (another program holds it), with the reason.
using THotKeyRefused = std::function<void(TShortCut iShortCut, const QString& iReason)>;

class ISystemHotKeys
{
public:
    virtual ~ISystemHotKeys() = default;

    // Registers the keys; raises EMessage when the desktop cannot be reached.
    virtual void Activate(const QList<TShortCut>& iShortCuts, THotKeyEvent iOnHotKey, THotKeyRefused iOnRefused) = 0;
    // Unregisters them; no event is reported after it returns.
    virtual void Deactivate() = 0;
};

std::unique_ptr<ISystemHotKeys> CreateX11SystemHotKeys();
