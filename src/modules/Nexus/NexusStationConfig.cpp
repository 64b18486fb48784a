/*
 * Stores one station's field mapping as flat name and value pairs under a prefix chosen by the
 * caller, reads it back, and supplies the default numbers. GetConfig and SetConfig have to build
 * identical names, which is why both use the key functions here.
 */
#include "modules/Nexus/NexusStationConfig.h"

#include "Foundation/EnumHelpers.h"

namespace {

const QString cAttributePrefix = QStringLiteral("Attribute_");

} // namespace

QString NexusFixedFieldKey(TNexusFixedField iField)
{
    return GetEnumKeyPrefixed(&EnumTypeInfo<TNexusFixedField>(), iField);
}

QString CuePositionKey(TCuePositionType iType)
{
    return GetEnumKeyPrefixed(&EnumTypeInfo<TCuePositionType>(), iType);
}

QString NexusStationTypeKey(TNexusStationType iType)
{
    return GetEnumKeyPrefixed(&EnumTypeInfo<TNexusStationType>(), iType);
}

// Fields not listed stay 0, that is unmapped, as do all cue positions; the ID and the attribute
// list stay empty. Category and color key share field 3.
TNexusStationConfig TNexusStationConfig::Defaults()
{
    TNexusStationConfig config;
    config.FixedFields[nffArtist] = 102;
    config.FixedFields[nffArtistKeywords] = 104;
    config.FixedFields[nffTitle] = 103;
    config.FixedFields[nffTitleKeywords] = 105;
    config.FixedFields[nffDuration] = 12;
    config.FixedFields[nffComment] = 144;
    config.FixedFields[nffEndType] = 111;
    config.FixedFields[nffID] = 101;
    config.FixedFields[nffCategory] = 3;
    config.FixedFields[nffNonMusic] = 10;
    config.FixedFields[nffColorKey] = 3;
    return config;
}

void TNexusStationConfig::GetConfig(IConfigValues* iConfig, const QString& iPrefix) const
{
    iConfig->WriteString(iPrefix + QStringLiteral("ID"), ID);
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        iConfig->WriteInteger(iPrefix + QStringLiteral("FixedField_") + NexusFixedFieldKey(TNexusFixedField(i)),
                              FixedFields[i]);
    // The attribute's name becomes part of the key: with the prefix "X_", an entry "Mood" for
    // field 120 is written as "X_Attribute_Mood" = 120.
    for (const TNexusAttributeField& field : AttributeFields)
        iConfig->WriteInteger(iPrefix + cAttributePrefix + field.Name, field.Field);
    for (int i = 0; i < cCuePositionCount; ++i)
        iConfig->WriteInteger(iPrefix + QStringLiteral("CuePositionField_") + CuePositionKey(TCuePositionType(i)),
                              CuePositionFields[i]);
}

void TNexusStationConfig::SetConfig(const IConfigValues* iConfig, const QString& iPrefix)
{
    ID = iConfig->ReadString(iPrefix + QStringLiteral("ID"), QString());
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        FixedFields[i] = iConfig->ReadInteger(
            iPrefix + QStringLiteral("FixedField_") + NexusFixedFieldKey(TNexusFixedField(i)), 0);
    for (int i = 0; i < cCuePositionCount; ++i)
        CuePositionFields[i] = iConfig->ReadInteger(
            iPrefix + QStringLiteral("CuePositionField_") + CuePositionKey(TCuePositionType(i)), 0);
    // Attribute names are not known beforehand, so they are found by scanning all names. Clearing
    // first keeps a repeated call from doubling the entries.
    AttributeFields.clear();
    const QString prefix = iPrefix + cAttributePrefix;
    for (int i = 0; i < iConfig->GetCount(); ++i) {
        const QString name = iConfig->GetName(i);
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const int field = iConfig->GetValueFromIndex(i).toInt(&ok);
        // A value that is not a number keeps its entry, with field 0.
        AttributeFields.append({name.mid(prefix.size()), ok ? field : 0});
    }
}

QString TSongData::Attribute(const QString& iName) const
{
    // The "=" belongs to the prefix so that "Mood" does not match "Moods=x". The first matching
    // line wins, and "Mood=a=b" yields "a=b"; a missing attribute and an empty value look the
    // same.
    const QString prefix = iName + u'=';
    for (const QString& line : AttributeValues)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}
