#include "Classes/EnumerationTables.h"

#include "Classes/KestrovaMessages.h"
#include "Classes/KestrovaTypes.h"
#include "Classes/PredefinedColor.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FaderCurves.h"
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
}

} // namespace

void BuildEnumerationTables()
{
    // A build that raised is not marked done: later calls raise too.
    static const bool built = (RegisterEnumerations(), true);
    Q_UNUSED(built);
}
