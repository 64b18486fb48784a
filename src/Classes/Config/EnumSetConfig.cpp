#include "Classes/Config/EnumSetConfig.h"

namespace {

// The members of iFilter the type has (up to ordinal 31), in ascending ordinal.
template <class F>
void ForEachFilterMember(const TEnumTable& iTable, quint32 iFilter, F&& iAction)
{
    const quint32 members = iFilter & iTable.AllMask();
    for (int ordinal = 0; ordinal < 32; ++ordinal) {
        const quint32 bit = quint32(1) << ordinal;
        if (members & bit)
            iAction(iTable.Item(ordinal).ID, bit);
    }
}

} // namespace

void EnumMaskToConfig(const TEnumTable& iTable, IConfiguration* iConfig, const QString& iCategory,
                      const QString& iSection, quint32 iValue, const QString& iPrefix, const QString& iPostfix,
                      quint32 iFilter)
{
    ForEachFilterMember(iTable, iFilter, [&](const QString& iID, quint32 iBit) {
        iConfig->WriteOnOff(iCategory, iSection, iPrefix + iID + iPostfix, (iValue & iBit) != 0);
    });
}

void EnumMaskToConfigValues(const TEnumTable& iTable, IConfigValues* iConfig, quint32 iValue, const QString& iPrefix,
                            const QString& iPostfix, quint32 iFilter)
{
    ForEachFilterMember(iTable, iFilter, [&](const QString& iID, quint32 iBit) {
        iConfig->WriteOnOff(iPrefix + iID + iPostfix, (iValue & iBit) != 0);
    });
}

quint32 EnumMaskFromConfigValues(const TEnumTable& iTable, const IConfigValues* iConfig, quint32 iDefault,
                                 const QString& iPrefix, const QString& iPostfix, quint32 iFilter)
{
    quint32 result = 0;
    ForEachFilterMember(iTable, iFilter, [&](const QString& iID, quint32 iBit) {
        if (iConfig->ReadOnOff(iPrefix + iID + iPostfix, (iDefault & iBit) != 0))
            result |= iBit;
    });
    return result;
}

QStringList ReadEnumCustomCaptions(const TEnumTable& iTable, IConfiguration* iConfig, const QString& iCategory,
                                   const QString& iSection)
{
    QStringList result;
    result.reserve(iTable.Count());
    for (int ordinal = iTable.Info().MinValue; ordinal <= iTable.Info().MaxValue; ++ordinal) {
        result.append(
            iConfig->ReadString(iCategory, iSection, iTable.Item(ordinal).Key, iTable.Caption(ordinal, {})));
    }
    return result;
}
