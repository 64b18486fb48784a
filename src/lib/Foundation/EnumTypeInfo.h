#pragma once

// Run-time description of an enumeration: its value names in declaration
// order. KV_ENUM declares the enum and its description from one token list,
// so names and values cannot drift apart. Values are numbered 0..n-1 (no
// explicit initialisers). Prefixes, captions and other attributes are kept
// by the enumeration helpers, not here.

#include <QString>
#include <QStringList>

struct TEnumTypeInfo
{
    QString TypeName;
    QStringList Names; // index = ordinal

    int Count() const { return static_cast<int>(Names.size()); }
    // The name of an ordinal, or the empty string when out of range.
    QString NameOf(int iOrdinal) const;
    // The ordinal of an exact, case-sensitive name, or -1.
    int OrdinalOf(const QString& iName) const;
};

// Builds a description from the stringised value list of KV_ENUM.
TEnumTypeInfo ParseEnumTypeInfo(const char* iTypeName, const char* iValueList);

// Declares `enum Name : Underlying { values... }` at namespace scope and its
// description, found by argument-dependent lookup through EnumTypeInfo<Name>().
#define KV_ENUM(Name, Underlying, ...)                                                  \
    enum Name : Underlying { __VA_ARGS__ };                                             \
    inline const TEnumTypeInfo& EnumTypeInfoOf(Name)                                    \
    {                                                                                   \
        static const TEnumTypeInfo info = ParseEnumTypeInfo(#Name, #__VA_ARGS__);       \
        return info;                                                                    \
    }

// The same inside a class body.
#define KV_ENUM_IN_CLASS(Name, Underlying, ...)                                         \
    enum Name : Underlying { __VA_ARGS__ };                                             \
    friend inline const TEnumTypeInfo& EnumTypeInfoOf(Name)                             \
    {                                                                                   \
        static const TEnumTypeInfo info = ParseEnumTypeInfo(#Name, #__VA_ARGS__);       \
        return info;                                                                    \
    }

template <class E>
const TEnumTypeInfo& EnumTypeInfo()
{
    return EnumTypeInfoOf(E{});
}

template <class E>
QString EnumName(E iValue)
{
    return EnumTypeInfo<E>().NameOf(static_cast<int>(iValue));
}
