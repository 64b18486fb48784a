#pragma once

// The configuration forms of sets over enumerations: one on/off key per
// member, named prefix + ID + postfix, in a configuration store or in a
// section in memory; and captions customised in configuration. Every
// ...Filtered operation neither writes nor reads members outside iFilter;
// its unfiltered twin passes AllValues. Configurations are borrowed for the
// call and must not be null.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/EnumHelpers.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The mask forms under TEnumSetConfig; bit n is the value of ordinal n.
void EnumMaskToConfig(const TEnumTable& iTable, IConfiguration* iConfig, const QString& iCategory,
                      const QString& iSection, quint32 iValue, const QString& iPrefix, const QString& iPostfix,
                      quint32 iFilter);
void EnumMaskToConfigValues(const TEnumTable& iTable, IConfigValues* iConfig, quint32 iValue, const QString& iPrefix,
                            const QString& iPostfix, quint32 iFilter);
// A member missing in iConfig keeps its state in iDefault.
quint32 EnumMaskFromConfigValues(const TEnumTable& iTable, const IConfigValues* iConfig, quint32 iDefault,
                                 const QString& iPrefix, const QString& iPostfix, quint32 iFilter);
// One text per value, in declaration order: the string stored under the
// value's key, else its translated caption.
QStringList ReadEnumCustomCaptions(const TEnumTable& iTable, IConfiguration* iConfig, const QString& iCategory,
                                   const QString& iSection);

template <class S>
class TEnumSetConfig : public TEnumSet<S>
{
    using TBase = TEnumSet<S>;

public:
    static void ToConfig(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, S iValue,
                         const QString& iPrefix, const QString& iPostfix)
    {
        ToConfigFiltered(iConfig, iCategory, iSection, iValue, iPrefix, iPostfix, TBase::AllValues());
    }
    static void ToConfigFiltered(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, S iValue,
                                 const QString& iPrefix, const QString& iPostfix, S iFilter)
    {
        EnumMaskToConfig(TBase::Table(), iConfig, iCategory, iSection, iValue.Mask(), iPrefix, iPostfix,
                         iFilter.Mask());
    }

    // Reads the section's values, then as FromConfigValuesFiltered.
    static S FromConfig(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, S iDefault,
                        const QString& iPrefix, const QString& iPostfix)
    {
        return FromConfigFiltered(iConfig, iCategory, iSection, iDefault, iPrefix, iPostfix, TBase::AllValues());
    }
    static S FromConfigFiltered(IConfiguration* iConfig, const QString& iCategory, const QString& iSection,
                                S iDefault, const QString& iPrefix, const QString& iPostfix, S iFilter)
    {
        const TRef<IConfigValues> values = iConfig->ReadSectionValues(iCategory, iSection);
        return FromConfigValuesFiltered(values.Get(), iDefault, iPrefix, iPostfix, iFilter);
    }

    static void ToConfigValues(IConfigValues* iConfig, S iValue, const QString& iPrefix, const QString& iPostfix)
    {
        ToConfigValuesFiltered(iConfig, iValue, iPrefix, iPostfix, TBase::AllValues());
    }
    static void ToConfigValuesFiltered(IConfigValues* iConfig, S iValue, const QString& iPrefix,
                                       const QString& iPostfix, S iFilter)
    {
        EnumMaskToConfigValues(TBase::Table(), iConfig, iValue.Mask(), iPrefix, iPostfix, iFilter.Mask());
    }

    static S FromConfigValues(const IConfigValues* iConfig, S iDefault, const QString& iPrefix,
                              const QString& iPostfix)
    {
        return FromConfigValuesFiltered(iConfig, iDefault, iPrefix, iPostfix, TBase::AllValues());
    }
    static S FromConfigValuesFiltered(const IConfigValues* iConfig, S iDefault, const QString& iPrefix,
                                      const QString& iPostfix, S iFilter)
    {
        return S::FromMask(
            EnumMaskFromConfigValues(TBase::Table(), iConfig, iDefault.Mask(), iPrefix, iPostfix, iFilter.Mask()));
    }

    static QStringList ReadCustomCaptions(IConfiguration* iConfig, const QString& iCategory, const QString& iSection)
    {
        return ReadEnumCustomCaptions(TBase::Table(), iConfig, iCategory, iSection);
    }
};
