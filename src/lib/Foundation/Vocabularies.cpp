/*
 * Maps player commands, cartwall commands and cue types to words, marker groups and colours. A cue
 * type gets its colour in two steps: CuePositionTypeToGroup gives the group, which
 * CuePositionGroupColor uses as the index into cGroupColors. Command and group values outside the
 * known ones get a fallback result, not an error.
 */
#include "Foundation/Vocabularies.h"

#include "Foundation/EnumHelpers.h"

#include <QCoreApplication>

#include <array>

namespace {

QString Translate(const char* iText)
{
    // The context string is part of the lookup key, so changing it would lose existing
    // translations. Without a matching translation iText itself comes back.
    return QCoreApplication::translate("Kestrova", iText);
}

// Written as 0xRRGGBB; TColor keeps red in the low byte.
constexpr TColor FromRgb(quint32 iRgb)
{
    // 0xFFA500 becomes 0x00A5FF: red and blue change places, green stays in the middle byte.
    return static_cast<TColor>(((iRgb >> 16) & 0xFF) | (iRgb & 0xFF00) | ((iRgb & 0xFF) << 16));
}

// Indexed by group number, so the order must match CuePositionTypeToGroup: entry 0 is the green of
// ptCueIn, entry 8 the colour of ptPreroll and ptAnchor.
constexpr std::array<TColor, 9> cGroupColors = {
    FromRgb(0x00FF00), FromRgb(0xFFFF00), FromRgb(0xFF00FF), FromRgb(0xFFA500), FromRgb(0x808000),
    FromRgb(0xC0DCC0), FromRgb(0xA6CAF0), FromRgb(0xFF0000), FromRgb(0xFF8040),
};

} // namespace

QString PlayerCommandToStr(TPlayerCommand iCommand)
{
    // There is no default label, so a compiler can warn about an enumerator without a case; other
    // values reach the empty string at the end.
    switch (iCommand) {
    case pcNone:
        // The one text here that depends on the language; the command words are fixed.
        return Translate("(none)");
    case pcStart:
        return QStringLiteral("START");
    case pcPause:
        return QStringLiteral("PAUSE");
    case pcStop:
        return QStringLiteral("STOP");
    case pcFadeOut:
        return QStringLiteral("FADEOUT");
    case pcStartPause:
        return QStringLiteral("START/PAUSE");
    case pcPauseStop:
        return QStringLiteral("PAUSE/STOP");
    case pcPausePauseStop:
        return QStringLiteral("PAUSE/PAUSE/STOP");
    case pcStartPauseStop:
        return QStringLiteral("START/PAUSE/STOP");
    case pcStartStop:
        return QStringLiteral("START/STOP");
    case pcStartFadeOut:
        return QStringLiteral("START/FADEOUT");
    case pcPFLOn:
        return QStringLiteral("PFL ON");
    case pcPFLOff:
        return QStringLiteral("PFL OFF");
    case pcPFLOnOff:
        return QStringLiteral("PFL ON/OFF");
    case pcReset:
        return QStringLiteral("RESET");
    case pcClose:
        return QStringLiteral("CLOSE");
    }
    return QString();
}

QString CartwallItemCommandToStr(TCartwallItemCommand iCommand)
{
    switch (iCommand) {
    case cicClick:
        return QStringLiteral("CLICK");
    case cicStart:
        return QStringLiteral("START");
    case cicPause:
        return QStringLiteral("PAUSE");
    case cicStop:
        return QStringLiteral("STOP");
    case cicFadeOut:
        return QStringLiteral("FADEOUT");
    case cicStartPause:
        return QStringLiteral("START/PAUSE");
    case cicPauseStop:
        return QStringLiteral("PAUSE/STOP");
    case cicStartPauseStop:
        return QStringLiteral("START/PAUSE/STOP");
    case cicStartStop:
        return QStringLiteral("START/STOP");
    case cicStartFadeOut:
        return QStringLiteral("START/FADEOUT");
    case cicReset:
        return QStringLiteral("RESET");
    case cicClose:
        return QStringLiteral("CLOSE");
    case cicSelect:
        return QStringLiteral("SELECT");
    case cicDeselect:
        return QStringLiteral("DESELECT");
    case cicSelectDeselect:
        return QStringLiteral("SELECT/DESELECT");
    }
    return QString();
}

int CuePositionTypeToGroup(TCuePositionType iType)
{
    switch (iType) {
    case ptCueIn:
        return 0;
    case ptRamp1:
    case ptRamp2:
    case ptRamp3:
        return 1;
    case ptHookIn:
    case ptHookFade:
    case ptHookOut:
        return 2;
    case ptLoopIn:
    case ptLoopOut:
        return 3;
    case ptOutro:
        return 4;
    case ptStartNext:
        return 5;
    case ptFadeIn:
    case ptFadeOut:
    case ptFadeEnd:
        return 6;
    case ptCueOut:
        return 7;
    case ptPreroll:
    case ptAnchor:
        return 8;
    }
    // Such a value shares group 0, and so its colour, with ptCueIn; the caller cannot tell them
    // apart.
    return 0;
}

TColor CuePositionGroupColor(int iGroup)
{
    // Keeps the index inside the table, since operator[] does not check it.
    if (iGroup < 0 || iGroup >= static_cast<int>(cGroupColors.size()))
        return 0;
    return cGroupColors[iGroup];
}

QString CuePositionTypeToStr(TCuePositionType iType)
{
    return TEnum<TCuePositionType>::ToKey(iType).toUpper();
}
