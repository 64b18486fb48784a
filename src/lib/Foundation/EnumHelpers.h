#pragma once

// Enumeration values as keys, IDs, captions and descriptions, and sets over
// enumerations as texts ("-", "All", "a,c"), masks and arrays of IDs.
//
// A C++ enum cannot carry attributes, so they are attached to its
// description (KV_ENUM) once, at start-up, by RegisterEnum, which also builds
// the type's tables; TEnum<E> and TEnumSet<TSet<E>> then only look up, from
// any thread. Using them for a type without tables raises EAssertionFailed.
//
// The key of a value is its name less as many leading characters as the
// type's EnumPrefixAttribute has (whether or not the name starts with it);
// without a prefix the whole name. The n-th EnumIDAttribute,
// EnumCaptionAttribute and EnumDescriptionAttribute of a type give the ID,
// caption and description of the value of ordinal n; each defaults to the
// key. Keys and IDs are compared exactly. Captions go through the
// translation catalogue on every call, so a change of language shows at once.
// Set members of ordinal 32 and above are left out of every set operation.

#include "Foundation/CustomAttribute.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/Set.h"
#include "Foundation/StringList.h"
#include "Foundation/StringsAdapter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <type_traits>

struct TEnumAttributeInfoItem
{
    QString Key;
    QString ID;
    QString Caption;
    QString Description;
};

struct TEnumAttributeInfo
{
    qint32 MinValue = 0;
    qint32 MaxValue = -1;
    // Empty when the type has no prefix attribute.
    QString Prefix;
    // Element i describes ordinal MinValue + i.
    QList<TEnumAttributeInfoItem> ItemInfo;

    static TEnumAttributeInfo Create(const TEnumTypeInfo& iType, const TAttributeList& iAttributes);
};

// The tables of one enumeration type and the set forms over it. Made once by
// RegisterEnumType, never changed, never freed before the process ends.
class TEnumTable
{
public:
    // Raises EListError when two values have the same key or the same ID.
    TEnumTable(const TEnumTypeInfo& iType, TAttributeList iAttributes);
    TEnumTable(const TEnumTable&) = delete;
    TEnumTable& operator=(const TEnumTable&) = delete;

    const TEnumTypeInfo& Type() const { return fType; }
    const TAttributeList& Attributes() const { return fAttributes; }
    const TEnumAttributeInfo& Info() const { return fInfo; }
    int Count() const { return static_cast<int>(fInfo.ItemInfo.size()); }

    bool HasOrdinal(int iOrdinal) const { return iOrdinal >= fInfo.MinValue && iOrdinal <= fInfo.MaxValue; }
    // Raises EArgumentOutOfRangeException for an ordinal the type does not have.
    const TEnumAttributeInfoItem& Item(int iOrdinal) const;
    // The ordinal of an exact key or ID, or -1.
    int OrdinalOfKey(const QString& iKey) const;
    int OrdinalOfID(const QString& iID) const;
    // The translation of iCustomCaptions at the value's position when there
    // is one and it is not empty, else the translation of its caption.
    QString Caption(int iOrdinal, const QStringList& iCustomCaptions) const;

    // Every value's text, in declaration order.
    QStringList Keys() const;
    QStringList IDs() const;
    QStringList Captions(const QStringList& iCustomCaptions) const;
    QStringList Descriptions() const;

    // ---- sets, as masks: bit n is the value of ordinal n ----

    // The values the type has, up to ordinal 31.
    quint32 AllMask() const { return fAllMask; }
    // The texts of the members of iMask, in ascending ordinal.
    QStringList KeysOf(quint32 iMask) const;
    QStringList IDsOf(quint32 iMask) const;
    QStringList CaptionsOf(quint32 iMask, const QStringList& iCustomCaptions) const;
    // "-" for no member, "All" for every value, else the members' IDs joined by ",".
    QString SetToString(quint32 iMask) const;
    // The empty text gives iDefault, "All" every value, "-" none; else each
    // part between commas (not trimmed) that is an ID adds its value.
    quint32 SetFromString(const QString& iText, quint32 iDefault) const;
    // A new array of the members' IDs as strings, in ascending ordinal.
    TRef<IPersistentArray> SetToPersistentArray(quint32 iMask) const;
    // The members of iFilter whose ID is among the array's strings; other
    // elements are ignored.
    quint32 SetFromPersistentArray(const IPersistentArray& iArray, quint32 iFilter) const;
    // A child element iNodeName of iParent holding SetToString of iMask.
    void SetToXML(ISXMLNode& iParent, const QString& iNodeName, quint32 iMask) const;
    // SetFromString of the text of iParent's child iNodeName, limited to
    // iFilter; iDefault when there is no such child.
    quint32 SetFromXML(const ISXMLNode& iParent, const QString& iNodeName, quint32 iDefault, quint32 iFilter) const;

private:
    const TEnumTypeInfo& fType;
    TAttributeList fAttributes;
    TEnumAttributeInfo fInfo;
    QHash<QString, int> fKeyMap;
    QHash<QString, int> fIDMap;
    quint32 fAllMask = 0;
};

// Attaches iAttributes to iType and builds its tables, once per type at
// start-up. Raises EListError when two values have the same key or ID
// (start-up stops) or when the type has its tables already.
const TEnumTable& RegisterEnumType(const TEnumTypeInfo& iType, TAttributeList iAttributes);
// The usual form: a prefix (empty for none) and, unless empty, one caption
// per value in value order.
const TEnumTable& RegisterEnumType(const TEnumTypeInfo& iType, const QString& iPrefix,
                                   const QStringList& iCaptions = {});

template <class E>
const TEnumTable& RegisterEnum(const QString& iPrefix, const QStringList& iCaptions = {})
{
    return RegisterEnumType(EnumTypeInfo<E>(), iPrefix, iCaptions);
}

// The tables of iType, or null when none were built.
const TEnumTable* FindEnumTable(const TEnumTypeInfo& iType);
// The same; raises EAssertionFailed when none were built.
const TEnumTable& EnumTable(const TEnumTypeInfo& iType);

// For any enumeration given its description, without tables (the serializer
// uses these). A null type raises EAssertionFailed "Is not an enumeration";
// a type without attributes has no prefix. The key is always the name less
// the prefix: IDs are not consulted.
// Raises EArgumentOutOfRangeException "Value out of bounds" for an ordinal
// the type does not have.
QString GetEnumKeyPrefixed(const TEnumTypeInfo* iType, int iOrdinal);
// Looks up the prefix followed by iKey among the names without regard to case.
bool TryEnumValueFromKey(const TEnumTypeInfo* iType, const QString& iKey, int& oOrdinal);

template <class E>
class TEnum
{
    static_assert(std::is_enum_v<E>, "TEnum is over an enumeration");

public:
    TEnum() = delete;

    static const TEnumTable& Table()
    {
        // Tables never move once built, so the reference may be kept.
        static const TEnumTable& table = EnumTable(EnumTypeInfo<E>());
        return table;
    }

    static QString GetPrefix() { return Table().Info().Prefix; }

    static int ToOrd(E iValue) { return static_cast<int>(iValue); }
    static bool TryFromOrd(int iValue, E& oValue)
    {
        if (!Table().HasOrdinal(iValue))
            return false;
        oValue = static_cast<E>(iValue);
        return true;
    }
    // Raises EArgumentOutOfRangeException "Value out of bounds".
    static E FromOrd(int iValue)
    {
        E value{};
        if (!TryFromOrd(iValue, value))
            throw EArgumentOutOfRangeException(QStringLiteral("Value out of bounds"));
        return value;
    }

    static QString ToKey(E iValue) { return Table().Item(ToOrd(iValue)).Key; }
    static bool TryFromKey(const QString& iKey, E& oValue) { return FromOrdinal(Table().OrdinalOfKey(iKey), oValue); }
    // Raises EConvertError for an unknown key.
    static E FromKey(const QString& iKey)
    {
        E value{};
        if (!TryFromKey(iKey, value))
            RaiseUnknown(QStringLiteral("key"), iKey);
        return value;
    }
    static E FromKeyDef(const QString& iKey, E iDefault)
    {
        E value{};
        return TryFromKey(iKey, value) ? value : iDefault;
    }

    static QString ToID(E iValue) { return Table().Item(ToOrd(iValue)).ID; }
    static bool TryFromID(const QString& iID, E& oValue) { return FromOrdinal(Table().OrdinalOfID(iID), oValue); }
    // Raises EConvertError for an unknown ID.
    static E FromID(const QString& iID)
    {
        E value{};
        if (!TryFromID(iID, value))
            RaiseUnknown(QStringLiteral("ID"), iID);
        return value;
    }
    static E FromIDDef(const QString& iID, E iDefault)
    {
        E value{};
        return TryFromID(iID, value) ? value : iDefault;
    }

    // iCustomCaptions is indexed by position (ordinal less MinValue).
    static QString ToCaption(E iValue, const QStringList& iCustomCaptions = {})
    {
        return Table().Caption(ToOrd(iValue), iCustomCaptions);
    }
    static QString ToDescription(E iValue) { return Table().Item(ToOrd(iValue)).Description; }

    static QStringList GetKeys() { return Table().Keys(); }
    static QStringList GetIDs() { return Table().IDs(); }
    static QStringList GetCaptions(const QStringList& iCustomCaptions = {})
    {
        return Table().Captions(iCustomCaptions);
    }
    static QStringList GetDescriptions() { return Table().Descriptions(); }

    // By ordinal; on equal ordinals both give iValue2.
    static E Min(E iValue1, E iValue2) { return ToOrd(iValue1) < ToOrd(iValue2) ? iValue1 : iValue2; }
    static E Max(E iValue1, E iValue2) { return ToOrd(iValue1) > ToOrd(iValue2) ? iValue1 : iValue2; }

    // A new string list of GetKeys.
    static TRef<IStrings> KeysToIStrings() { return MakeRef<TStringsAdapter>(GetKeys()); }

private:
    static bool FromOrdinal(int iOrdinal, E& oValue)
    {
        if (iOrdinal < 0)
            return false;
        oValue = static_cast<E>(iOrdinal);
        return true;
    }
    [[noreturn]] static void RaiseUnknown(const QString& iWhat, const QString& iText)
    {
        throw EConvertError(QStringLiteral("\"%1\" is no %2 of %3").arg(iText, iWhat, Table().Type().TypeName));
    }
};

// S is a set type, TSet<E>. Every ...Filtered operation works only on the
// members of iFilter; its unfiltered twin passes AllValues.
template <class S>
class TEnumSet
{
    static_assert(cIsSet<S>, "TEnumSet is over a set type, TSet<E>");

public:
    using TElement = typename S::TElement;

    TEnumSet() = delete;

    static const TEnumTable& Table() { return TEnum<TElement>::Table(); }

    static S AllValues() { return S::FromMask(Table().AllMask()); }
    static S NoValues() { return S(); }

    static quint32 ToIntegerSet(S iValue) { return iValue.Mask(); }
    // Bits of ordinals the type does not have are dropped.
    static S FromIntegerSet(quint32 iValue) { return S::FromMask(iValue & Table().AllMask()); }

    static QStringList GetKeys() { return GetKeysFiltered(AllValues()); }
    static QStringList GetKeysFiltered(S iFilter) { return Table().KeysOf(iFilter.Mask()); }
    static QStringList GetIDs() { return GetIDsFiltered(AllValues()); }
    static QStringList GetIDsFiltered(S iFilter) { return Table().IDsOf(iFilter.Mask()); }
    // iCustomCaptions is indexed by position, not by set bit.
    static QStringList GetCaptions(const QStringList& iCustomCaptions = {})
    {
        return GetCaptionsFiltered(AllValues(), iCustomCaptions);
    }
    static QStringList GetCaptionsFiltered(S iFilter, const QStringList& iCustomCaptions = {})
    {
        return Table().CaptionsOf(iFilter.Mask(), iCustomCaptions);
    }

    // Each clears oStrings and adds the texts.
    static void KeysToStrings(TStringList& oStrings) { KeysToStringsFiltered(oStrings, AllValues()); }
    static void KeysToStringsFiltered(TStringList& oStrings, S iFilter) { Fill(oStrings, GetKeysFiltered(iFilter)); }
    static void IDsToStrings(TStringList& oStrings) { IDsToStringsFiltered(oStrings, AllValues()); }
    static void IDsToStringsFiltered(TStringList& oStrings, S iFilter) { Fill(oStrings, GetIDsFiltered(iFilter)); }
    static void CaptionsToStrings(TStringList& oStrings) { CaptionsToStringsFiltered(oStrings, AllValues()); }
    static void CaptionsToStringsFiltered(TStringList& oStrings, S iFilter)
    {
        Fill(oStrings, GetCaptionsFiltered(iFilter));
    }

    static QString ToString(S iValue) { return Table().SetToString(iValue.Mask()); }
    static S FromString(const QString& iString, S iDefault)
    {
        return S::FromMask(Table().SetFromString(iString, iDefault.Mask()));
    }

    static TRef<IPersistentArray> ToPersistentArray(S iValue) { return ToPersistentArrayFiltered(iValue, AllValues()); }
    static TRef<IPersistentArray> ToPersistentArrayFiltered(S iValue, S iFilter)
    {
        return Table().SetToPersistentArray(iValue.Mask() & iFilter.Mask());
    }
    static S FromPersistentArray(const IPersistentArray* iArray)
    {
        return FromPersistentArrayFiltered(iArray, NoValues(), AllValues());
    }
    // A stored array decides alone; iDefault (limited to iFilter) stands
    // only for a missing one.
    static S FromPersistentArrayFiltered(const IPersistentArray* iArray, S iDefault, S iFilter)
    {
        if (!iArray)
            return S::FromMask(iDefault.Mask() & iFilter.Mask());
        return S::FromMask(Table().SetFromPersistentArray(*iArray, iFilter.Mask()));
    }

    // A child element iNodeName of iParent holding the set text.
    static void ToXML(ISXMLNode* iParent, const QString& iNodeName, S iValue)
    {
        ToXMLFiltered(iParent, iNodeName, iValue, AllValues());
    }
    static void ToXMLFiltered(ISXMLNode* iParent, const QString& iNodeName, S iValue, S iFilter)
    {
        Table().SetToXML(*iParent, iNodeName, iValue.Mask() & iFilter.Mask());
    }
    // iDefault when iParent has no child iNodeName.
    static S FromXML(const ISXMLNode* iParent, const QString& iNodeName, S iDefault)
    {
        return FromXMLFiltered(iParent, iNodeName, iDefault, AllValues());
    }
    static S FromXMLFiltered(const ISXMLNode* iParent, const QString& iNodeName, S iDefault, S iFilter)
    {
        return S::FromMask(Table().SetFromXML(*iParent, iNodeName, iDefault.Mask(), iFilter.Mask()));
    }

    // A new string list of GetKeys, or of GetCaptions.
    static TRef<IStrings> KeysToIStrings() { return MakeRef<TStringsAdapter>(GetKeys()); }
    static TRef<IStrings> CaptionsToIStrings(const QStringList& iCustomCaptions = {})
    {
        return MakeRef<TStringsAdapter>(GetCaptions(iCustomCaptions));
    }

private:
    // One change for the list's observers.
    static void Fill(TStringList& oStrings, const QStringList& iTexts)
    {
        oStrings.BeginUpdate();
        oStrings.Clear();
        for (const QString& text : iTexts)
            oStrings.Add(text);
        oStrings.EndUpdate();
    }
};
