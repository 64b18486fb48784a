/*
 * Turns an enum's stringised value list into names whose index is the ordinal, and looks names up
 * by ordinal or the reverse.
 */
#include "Foundation/EnumTypeInfo.h"

QString TEnumTypeInfo::NameOf(int iOrdinal) const
{
    if (iOrdinal < 0 || iOrdinal >= Count())
        return {};
    return Names.at(iOrdinal);
}

int TEnumTypeInfo::OrdinalOf(const QString& iName) const
{
    return static_cast<int>(Names.indexOf(iName));
}

TEnumTypeInfo ParseEnumTypeInfo(const char* iTypeName, const char* iValueList)
{
    TEnumTypeInfo info;
    info.TypeName = QString::fromLatin1(iTypeName);
    // A trailing comma in the list leaves an empty part, which must not count as one more ordinal.
    const QStringList parts = QString::fromLatin1(iValueList).split(QLatin1Char(','), Qt::SkipEmptyParts);
    info.Names.reserve(parts.size());
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        // Explicit values would break ordinal = index.
        Q_ASSERT_X(!name.contains(QLatin1Char('=')), "KV_ENUM", "enumerators must not have explicit values");
        info.Names.append(name);
    }
    return info;
}
