#pragma once

// What one station of a Nexus connection maps: the server's numeric field
// IDs for the item's fixed fields, its cue positions and its attributes
// (0 = not mapped), and the song records that travel with those IDs.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/CuePositionTypes.h"
#include "modules/Nexus/NexusTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

inline constexpr int cNexusFixedFieldCount = nffColorKey + 1;

struct TNexusAttributeField
{
    QString Name;
    int Field = 0;

    bool operator==(const TNexusAttributeField&) const = default;
};

struct TNexusStationConfig
{
    QString ID;
    std::array<int, cNexusFixedFieldCount> FixedFields{};
    QList<TNexusAttributeField> AttributeFields;
    std::array<int, cCuePositionCount> CuePositionFields{};

    // The IDs the program ships with.
    static TNexusStationConfig Defaults();

    // ID, "FixedField_<key>" for all fixed fields, "Attribute_<name>" per
    // attribute entry, "CuePositionField_<key>" for all cue positions.
    void GetConfig(IConfigValues* iConfig, const QString& iPrefix) const;
    // Integers default to 0; the attribute list is rebuilt from every key
    // that starts with the prefix and "Attribute_".
    void SetConfig(const IConfigValues* iConfig, const QString& iPrefix);

    bool operator==(const TNexusStationConfig&) const = default;
};

using TCuePositionFormats = std::array<QString, cCuePositionCount>;

struct TSongData
{
    std::array<QString, cNexusFixedFieldCount> FixedFieldValues;
    std::array<QString, cCuePositionCount> CuePositionFieldValues;
    // Name=value.
    QStringList AttributeValues;

    QString Fixed(TNexusFixedField iField) const { return FixedFieldValues[iField]; }
    QString Attribute(const QString& iName) const;
};

struct TSong
{
    QString SongID;
    QString CutID;
    TSongData Data;
};

// The keys of the enumerations, without the tables.
QString NexusFixedFieldKey(TNexusFixedField iField);
QString CuePositionKey(TCuePositionType iType);
QString NexusStationTypeKey(TNexusStationType iType);
