/*
 * Converts 16-bit shortcut codes to display text, Qt keys and X11 key symbols, and Qt key presses
 * back to codes. Letters, digits, function keys and numpad digits are worked out by arithmetic on
 * their contiguous ranges; the remaining keys come from the cKeys table, which both directions
 * share. The functions keep no state. A key that no range or row covers gives 0, except in the
 * display text, which shows its number.
 */
#include "Remotes/Devices/ShortCut.h"

#include <Qt>

#include <array>

namespace {

// One row serves every conversion, so a key added to the table works in all of them. VirtualKey
// must be unique, since FindByVirtualKey returns the first match.
struct TKeyInfo
{
    int VirtualKey;
    int QtKey;
    quint32 KeySym;
    const char* Name;
    // The key comes with Qt's keypad modifier.
    bool Keypad = false;
};

// The keys that are not letters or digits.
const std::array cKeys = {
    TKeyInfo{0x08, Qt::Key_Backspace, 0xFF08, "BkSp"},
    TKeyInfo{0x09, Qt::Key_Tab, 0xFF09, "Tab"},
    TKeyInfo{0x0D, Qt::Key_Return, 0xFF0D, "Enter"},
    TKeyInfo{0x13, Qt::Key_Pause, 0xFF13, "Pause"},
    TKeyInfo{0x1B, Qt::Key_Escape, 0xFF1B, "Esc"},
    TKeyInfo{0x20, Qt::Key_Space, 0x0020, "Space"},
    TKeyInfo{0x21, Qt::Key_PageUp, 0xFF55, "PgUp"},
    TKeyInfo{0x22, Qt::Key_PageDown, 0xFF56, "PgDn"},
    TKeyInfo{0x23, Qt::Key_End, 0xFF57, "End"},
    TKeyInfo{0x24, Qt::Key_Home, 0xFF50, "Home"},
    TKeyInfo{0x25, Qt::Key_Left, 0xFF51, "Left"},
    TKeyInfo{0x26, Qt::Key_Up, 0xFF52, "Up"},
    TKeyInfo{0x27, Qt::Key_Right, 0xFF53, "Right"},
    TKeyInfo{0x28, Qt::Key_Down, 0xFF54, "Down"},
    TKeyInfo{0x2D, Qt::Key_Insert, 0xFF63, "Ins"},
    TKeyInfo{0x2E, Qt::Key_Delete, 0xFFFF, "Del"},
    TKeyInfo{0x6A, Qt::Key_Asterisk, 0xFFAA, "Num *", true},
    TKeyInfo{0x6B, Qt::Key_Plus, 0xFFAB, "Num +", true},
    TKeyInfo{0x6D, Qt::Key_Minus, 0xFFAD, "Num -", true},
    TKeyInfo{0x6E, Qt::Key_Period, 0xFFAE, "Num Del", true},
    TKeyInfo{0x6F, Qt::Key_Slash, 0xFFAF, "Num /", true},
};

const TKeyInfo* FindByVirtualKey(int iKey)
{
    for (const TKeyInfo& key : cKeys) {
        if (key.VirtualKey == iKey)
            return &key;
    }
    return nullptr;
}

// These codes equal the character codes and also Qt's Key_A to Key_Z and Key_0 to Key_9, so
// ShortCutToQtKey can return them unchanged.
bool IsLetterOrDigit(int iKey)
{
    return (iKey >= 'A' && iKey <= 'Z') || (iKey >= '0' && iKey <= '9');
}

// The range covers F1 to F24: 0x87 - 0x70 + 1 = 24.
bool IsFunctionKey(int iKey)
{
    return iKey >= 0x70 && iKey <= 0x87;
}

bool IsNumpadDigit(int iKey)
{
    return iKey >= 0x60 && iKey <= 0x69;
}

} // namespace

QString ShortCutToText(TShortCut iShortCut)
{
    const int key = ShortCutKey(iShortCut);
    QString name;
    if (IsLetterOrDigit(key))
        name = QChar(key);
    else if (IsFunctionKey(key))
        name = QStringLiteral("F%1").arg(key - 0x70 + 1);
    else if (IsNumpadDigit(key))
        name = QStringLiteral("Num %1").arg(key - 0x60);
    else if (const TKeyInfo* info = FindByVirtualKey(key))
        name = QString::fromLatin1(info->Name);
    else if (key != 0)
        name = QStringLiteral("#%1").arg(key);
    // A code with modifiers alone, such as 0x2000, gives an empty text instead of a dangling
    // "Shift+".
    if (name.isEmpty())
        return {};
    QString text;
    if (iShortCut & scShift)
        text += QStringLiteral("Shift+");
    if (iShortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (iShortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

// oQtModifiers is overwritten in every case, even when the result is 0, so test the returned key
// before using it.
int ShortCutToQtKey(TShortCut iShortCut, int& oQtModifiers)
{
    const int key = ShortCutKey(iShortCut);
    oQtModifiers = 0;
    if (iShortCut & scShift)
        oQtModifiers |= Qt::ShiftModifier;
    if (iShortCut & scCtrl)
        oQtModifiers |= Qt::ControlModifier;
    if (iShortCut & scAlt)
        oQtModifiers |= Qt::AltModifier;
    if (IsLetterOrDigit(key))
        return key;
    if (IsFunctionKey(key))
        return Qt::Key_F1 + (key - 0x70);
    if (IsNumpadDigit(key)) {
        // Qt has the same key codes for both rows of digits; the keypad modifier alone tells them
        // apart. 0x65 becomes Key_5 with KeypadModifier.
        oQtModifiers |= Qt::KeypadModifier;
        return Qt::Key_0 + (key - 0x60);
    }
    if (const TKeyInfo* info = FindByVirtualKey(key)) {
        if (info->Keypad)
            oQtModifiers |= Qt::KeypadModifier;
        return info->QtKey;
    }
    return 0;
}

TShortCut ShortCutFromQtKey(int iQtKey, int iQtModifiers)
{
    const bool keypad = (iQtModifiers & Qt::KeypadModifier) != 0;
    int key = 0;
    // Qt reports Shift+Tab as Key_Backtab; it maps to 0x09, and the Shift bit added below makes
    // 0x2009. The keypad's Key_Enter shares 0x0D with Return, so converting it back gives
    // Key_Return.
    if (iQtKey >= 'a' && iQtKey <= 'z')
        key = iQtKey - 'a' + 'A';
    else if (iQtKey >= Qt::Key_0 && iQtKey <= Qt::Key_9)
        key = keypad ? 0x60 + (iQtKey - Qt::Key_0) : iQtKey;
    else if (iQtKey >= Qt::Key_A && iQtKey <= Qt::Key_Z)
        key = iQtKey;
    else if (iQtKey >= Qt::Key_F1 && iQtKey <= Qt::Key_F24)
        key = 0x70 + (iQtKey - Qt::Key_F1);
    else if (iQtKey == Qt::Key_Enter)
        key = 0x0D;
    else if (iQtKey == Qt::Key_Backtab)
        key = 0x09;
    else {
        for (const TKeyInfo& info : cKeys) {
            // A row with the same keypad flag ends the search. A plain row also accepts a keypad
            // press, so Delete on the keypad gives 0x2E, but a keypad row rejects a plain press:
            // an asterisk without the keypad modifier gives 0.
            if (info.QtKey == iQtKey && (info.Keypad == keypad || !info.Keypad)) {
                key = info.VirtualKey;
                if (info.Keypad == keypad)
                    break;
            }
        }
    }
    if (key == 0)
        return 0;
    TShortCut result = static_cast<TShortCut>(key);
    if (iQtModifiers & Qt::ShiftModifier)
        result |= scShift;
    if (iQtModifiers & Qt::ControlModifier)
        result |= scCtrl;
    if (iQtModifiers & Qt::AltModifier)
        result |= scAlt;
    return result;
}

quint32 ShortCutToKeySym(TShortCut iShortCut)
{
    const int key = ShortCutKey(iShortCut);
    // Letters use the lower-case symbol, 0x41 giving 0x61; Shift is not part of the symbol and has
    // to be taken from the code's modifier bits.
    if (key >= 'A' && key <= 'Z')
        return static_cast<quint32>(key - 'A' + 'a');
    if (key >= '0' && key <= '9')
        return static_cast<quint32>(key);
    if (IsFunctionKey(key))
        return 0xFFBE + static_cast<quint32>(key - 0x70);
    if (IsNumpadDigit(key))
        return 0xFFB0 + static_cast<quint32>(key - 0x60);
    if (const TKeyInfo* info = FindByVirtualKey(key))
        return info->KeySym;
    return 0;
}
