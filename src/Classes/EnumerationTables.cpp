#include "Classes/EnumerationTables.h"

#include "Classes/AttributeKind.h"
#include "Classes/ColorConfig.h"
#include "Classes/KestrovaMessages.h"
#include "Classes/KestrovaTypes.h"
#include "Classes/PredefinedColor.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FaderCurves.h"
#include "Playlist/CuePositionTypes.h"
#include "Playout/PlayerCommandTypes.h"
#include "logging/SystemLogIntf.h"

#include <QtGlobal>

namespace {

void RegisterEnumerations()
{
    RegisterEnum<TMessageType>(QString());
    RegisterEnum<TLogCategory>(QStringLiteral("lc"),
                               {QStringLiteral("Information"), QStringLiteral("Error"), QStringLiteral("Warning"),
                                QStringLiteral("Status"), QStringLiteral("Playlist"), QStringLiteral("Debug"),
                                QStringLiteral("Unknown")});
    RegisterEnum<TPlayerState>(QStringLiteral("ps"));
    RegisterEnum<TFaderCurve>(QStringLiteral("fc"));
    RegisterEnum<TPredefinedColor>(QStringLiteral("pc"));
    RegisterEnum<TSkinColor>(QStringLiteral("sc"));
    RegisterEnum<TSystemColor>(QStringLiteral("syscol"));
    RegisterEnum<TCuePositionType>(
        QStringLiteral("pt"),
        {QStringLiteral("Cue In"), QStringLiteral("Fade In"), QStringLiteral("Ramp 1"), QStringLiteral("Ramp 2"),
         QStringLiteral("Ramp 3"), QStringLiteral("Hook In"), QStringLiteral("Hook Fade"), QStringLiteral("Hook Out"),
         QStringLiteral("Loop In"), QStringLiteral("Loop Out"), QStringLiteral("Outro"), QStringLiteral("Start Next"),
         QStringLiteral("Fade Out"), QStringLiteral("Fade End"), QStringLiteral("Cue Out"), QStringLiteral("Preroll"),
         QStringLiteral("Anchor")});
    RegisterEnum<TPlayerCommand>(QStringLiteral("pc"));
    RegisterEnum<TAttributeKind>(
        QStringLiteral("ak"),
        {QStringLiteral("Single-line text field"), QStringLiteral("Text field with drop-down option list"),
         QStringLiteral("Option list"), QStringLiteral("Multi-line text field"), QStringLiteral("Checkbox"),
         QStringLiteral("Multi-checkboxes"), QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Time"),
         QStringLiteral("Date and time"), QStringLiteral("iTunes Track ID"),
         QStringLiteral("Database Item (Internal ID)"), QStringLiteral("Season")});
}

} // namespace

void BuildEnumerationTables()
{
    // A build that raised is not marked done: later calls raise too.
    static const bool built = (RegisterEnumerations(), true);
    Q_UNUSED(built);
}
