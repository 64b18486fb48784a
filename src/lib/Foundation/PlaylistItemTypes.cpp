/*
 * Converts a set of item types to text and back, with short forms for the full and the empty set.
 */
#include "Foundation/PlaylistItemTypes.h"

#include "Foundation/EnumHelpers.h"

TPlaylistItemTypes PlaylistItemTypesFromText(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty() || text == QLatin1String("All"))
        return TEnumSet<TPlaylistItemTypes>::AllValues();
    if (text == QLatin1String("-"))
        return {};
    TPlaylistItemTypes result;
    for (const QString& part : text.split(u',')) {
        TPlaylistItemType type;
        // Text made up only of unknown keys ends as the empty set, unlike empty text.
        if (TEnum<TPlaylistItemType>::TryFromKey(part.trimmed(), type))
            result.Include(type);
    }
    return result;
}

QString PlaylistItemTypesToText(TPlaylistItemTypes iValue)
{
    const quint32 all = TEnumSet<TPlaylistItemTypes>::AllValues().Mask();
    // Bits outside the enum are dropped first, so they cannot keep a full set from matching all.
    const quint32 mask = iValue.Mask() & all;
    if (mask == 0)
        return QStringLiteral("-");
    if (mask == all)
        return QStringLiteral("All");
    return TEnumSet<TPlaylistItemTypes>::GetKeysFiltered(iValue).join(u',');
}
