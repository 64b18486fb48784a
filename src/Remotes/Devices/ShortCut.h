#pragma once

// Shortcut codes as stored by the hotkey remotes: 16 bits, the low byte a
// virtual-key code (the numbering of the Windows virtual keys, which stored
// configurations use), the bits $2000 Shift, $4000 Ctrl and $8000 Alt. These
// helpers turn them into display texts ("Ctrl+F1"), Qt keys and X11 key
// symbols and back.

#include <QString>
#include <QtGlobal>

using TShortCut = quint16;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scModifiers = scShift | scCtrl | scAlt;

inline int ShortCutKey(TShortCut iShortCut)
{
    return iShortCut & 0xFF;
}

// "Shift+Ctrl+Alt+" as far as set, then the key's name; empty for 0.
QString ShortCutToText(TShortCut iShortCut);
// The Qt key with its modifiers (Qt::KeyboardModifiers as bits); 0 for a
// key Qt has no code for.
int ShortCutToQtKey(TShortCut iShortCut, int& oQtModifiers);
// The code of a key press; 0 for a key without a virtual-key code or a
// lone modifier key.
TShortCut ShortCutFromQtKey(int iQtKey, int iQtModifiers);
// The X11 key symbol of the code's key; 0 for none.
quint32 ShortCutToKeySym(TShortCut iShortCut);
