#pragma once

// The attribute-driven serializer: the persistent fields of a described
// object or record (those carrying a persistence attribute, see
// Foundation/KestrovaAttributes.h) to and from an XML element, a value-tree
// object (JSON) and a configuration section, and reset to their defaults.
//
// These rules are the stored form of most of the system's data: files,
// clipboard texts, configuration sections and network messages.
// - XML: each field an attribute or a child element of the object's element;
//   fields equal to their default are left out.
// - Value tree: one member per field, in field-list order; defaults left out.
// - Configuration: one key per field (a set one on/off key per value); every
//   field is written, and a missing key leaves the field as it was.
// Numbers are written with "." and times in ISO form whatever the locale;
// readers take "." or "," and the locale time texts older files hold.
// Unreadable scalar text never fails: the field takes its fallback. A JSON
// integer outside the 32-bit range raises EConvertError.
//
// The routines lock nothing; the owner of the object calls them under its
// own locks.

#include "Foundation/ClassInfo.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class IConfigValues;
class ISXMLNode;
class TSXMLChildElements;
class IStrings;

// How a field is stored: the class of its persistence attribute, tested in
// this order. pfkNone: another persistence attribute, ignored by every routine.
// The configuration-object kinds differ from pfkSerializable only in the
// configuration form.
KV_ENUM(TPersistentFieldKind, quint8, pfkNone, pfkString, pfkInteger, pfkFloat, pfkBoolean, pfkOnOff, pfkEnum,
        pfkEnumSet, pfkEnumSetList, pfkDateTime, pfkTime, pfkTimeValue, pfkColor, pfkPassword, pfkBytes, pfkStrings,
        pfkStringsMap, pfkBaseConfigObject, pfkConfigObject, pfkSerializable)

// One persistent field of a class: the field, one of its persistence
// attributes and the kind that attribute gives.
struct TFieldInfo
{
    const TClassField* Field = nullptr;
    const PersistentAttribute* Attribute = nullptr;
    TPersistentFieldKind Kind = pfkNone;
    // An enumeration's default as an ordinal, when its key was known as the
    // list was made (loading sets the default of every absent field); -1:
    // looked up when needed.
    qint32 DefaultOrdinal = -1;
    // A set's default mask, when known as the list was made; -1 as above.
    qint64 DefaultMask = -1;
};

using TFieldInfoList = QList<TFieldInfo>;

// While one lives, the routines below leave password fields out of what
// they write on this thread (XML, value tree and configuration alike, nested
// objects included), and a password field whose stored form is absent keeps
// its value instead of taking the default. For the forms that leave the
// program's own files, as the clipboard's. Scopes nest.
class TPasswordsLeftOutScope
{
public:
    TPasswordsLeftOutScope();
    ~TPasswordsLeftOutScope();
    TPasswordsLeftOutScope(const TPasswordsLeftOutScope&) = delete;
    TPasswordsLeftOutScope& operator=(const TPasswordsLeftOutScope&) = delete;

private:
    bool fOuter;
};

// The type's fields in its storage order (own fields first, then each
// ancestor's, unless the class chose otherwise); each persistence attribute
// of a field gives one entry, in attribute order. Fields without one are left out.
TFieldInfoList GetPersistentFields(TClass iType);

// Sets the field to its declared default. String lists, maps and nested
// objects are not touched; an enumeration whose default is no key keeps its value.
void SetFieldToDefault(TObjectAddress iInstance, const TFieldInfo& iFieldInfo);

// A field whose attribute's Filter shares a bit with iMask is not written;
// 0 writes every field.
void SaveFieldToXML(ISXMLNode* iNode, TConstObjectAddress iInstance, const TFieldInfo& iFieldInfo, quint32 iMask);
void LoadFieldFromXML(ISXMLNode* iNode, TObjectAddress iInstance, const TFieldInfo& iFieldInfo);

void SaveFieldToPersistentObject(IPersistentObject* iObject, TConstObjectAddress iInstance,
                                 const TFieldInfo& iFieldInfo, quint32 iMask);
void LoadFieldFromPersistentObject(const IPersistentObject* iObject, TObjectAddress iInstance,
                                   const TFieldInfo& iFieldInfo);

// Writes every field, whatever its value and Filter (passwords but inside a
// TPasswordsLeftOutScope).
void SaveFieldToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance, const TFieldInfo& iFieldInfo);
void LoadFieldFromConfigValues(const IConfigValues* iValues, TObjectAddress iInstance, const TFieldInfo& iFieldInfo);

// The same for every entry of a field list, in its order.
void SetFieldsToDefault(TObjectAddress iInstance, const TFieldInfoList& iFields);
void SaveFieldsToXML(ISXMLNode* iNode, TConstObjectAddress iInstance, const TFieldInfoList& iFields, quint32 iMask);
void LoadFieldsFromXML(ISXMLNode* iNode, TObjectAddress iInstance, const TFieldInfoList& iFields);
// The same from the child elements an owner has already looked up.
void LoadFieldsFromXML(TSXMLChildElements& iChildren, TObjectAddress iInstance, const TFieldInfoList& iFields);
void SaveFieldsToPersistentObject(IPersistentObject* iObject, TConstObjectAddress iInstance,
                                  const TFieldInfoList& iFields, quint32 iMask);
void LoadFieldsFromPersistentObject(const IPersistentObject* iObject, TObjectAddress iInstance,
                                    const TFieldInfoList& iFields);
void SaveFieldsToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance, const TFieldInfoList& iFields);
// As SaveFieldsToConfigValues, for classes whose stored form holds only
// what was changed: a field with a default (texts, numbers, switches,
// enumerations and their sets, times, colours, passwords) is written only
// when its value differs from that default; lists and nested objects always.
void SaveChangedFieldsToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance,
                                     const TFieldInfoList& iFields);
void LoadFieldsFromConfigValues(const IConfigValues* iValues, TObjectAddress iInstance,
                                const TFieldInfoList& iFields);

// Sets over an enumeration, given the element type's description, as masks
// (bit n: the value of ordinal n; ordinals above 31 are ignored). A member's
// key is its value name less as many characters as the type's prefix has.
// A null type raises EAssertionFailed "Is not an enumeration".

// The enumeration's prefix, or empty.
QString GetEnumPrefix(const TEnumTypeInfo* iEnumType);
// A new list of the members' keys in ascending ordinal; oAll tells whether
// every value is a member.
TRef<IStrings> EnumSetToStrings(const TEnumTypeInfo* iElementType, quint32 iValue, bool& oAll);
// The values whose key is in iList, compared without regard to case.
quint32 EnumSetFromStrings(const TEnumTypeInfo* iElementType, const IStrings* iList);
// "All" for every value, "-" for none, else the comma text of the keys.
QString EnumSetToText(const TEnumTypeInfo* iElementType, quint32 iValue);
// Comma text of keys; "-" and the empty text give the empty set, "All"
// (exactly) every value.
quint32 EnumSetFromText(const TEnumTypeInfo* iElementType, const QString& iText);
// One on/off key per value, named by its key, in ascending ordinal.
void EnumSetToConfigValues(const TEnumTypeInfo* iElementType, quint32 iValue, IConfigValues* iValues);
// The values whose key reads as on; a missing key keeps iCurrent's membership.
quint32 EnumSetFromConfigValues(const TEnumTypeInfo* iElementType, const IConfigValues* iValues, quint32 iCurrent);

// A described record (KV_RECORD) to and from a value-tree object.
template <class T>
class TSerializer
{
public:
    // A new object of every persistent field, defaults left out.
    static TRef<IPersistentObject> Serialize(const T& iValue)
    {
        TRef<IPersistentObject> result = CreatePersistentObject();
        SaveFieldsToPersistentObject(result.Get(), AddressOf(iValue), Fields(), 0);
        return result;
    }

    // A record whose persistent fields are set to their defaults, then read
    // from iSource.
    static T Deserialize(const IPersistentObject* iSource)
    {
        T result{};
        const TObjectAddress address = AddressOf(result);
        SetFieldsToDefault(address, Fields());
        LoadFieldsFromPersistentObject(iSource, address, Fields());
        return result;
    }

private:
    static const TFieldInfoList& Fields()
    {
        static const TFieldInfoList fields = GetPersistentFields(ClassOf<T>());
        return fields;
    }
};
