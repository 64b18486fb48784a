#pragma once

// The attribute vocabulary of persistence and of class descriptions.
//
// A persistence attribute on a described field says that the field is
// stored, under which key, with which default and in which form; the
// serializer reads them. Each names the field type it is written for
// (cFieldType), so a declaration on a field of another type does not compile.
// Class-level attributes are read by the class configurations.

#include "Foundation/ClassInfo.h"
#include "Foundation/ColorTools.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/DateTimeTools.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <utility>

// Every change bit: what a declaration without a change mask adds.
inline constexpr quint32 cAllChanges = 0xFFFFFFFF;

// The base of every persistence attribute.
class PersistentAttribute : public TCustomAttribute
{
public:
    // Stored under this name: XML attribute or element, JSON member,
    // configuration key. Unique within a class and its ancestors.
    const QString& Key() const { return fKey; }
    // The save variants that leave the field out: a save whose mask shares
    // a bit with Filter skips it; 0 is written by every save.
    quint32 Filter() const { return fFilter; }
    // The change bits added to the object's changes when the field is set by
    // name or from a bound control.
    quint32 Change() const { return fChange; }

protected:
    explicit PersistentAttribute(QString iKey, quint32 iFilter = 0, quint32 iChange = cAllChanges)
        : fKey(std::move(iKey)), fFilter(iFilter), fChange(iChange)
    {
    }

private:
    QString fKey;
    quint32 fFilter;
    quint32 fChange;
};

template <class T>
class PersistentAttributeWithDefault : public PersistentAttribute
{
public:
    // Given on creation and reset, assumed when the stored form lacks the
    // field, and not written (values equal to it are left out of XML and JSON).
    const T& DefaultValue() const { return fDefaultValue; }
    // In XML: an attribute of the object's element (true) or a child element.
    bool UseXMLAttribute() const { return fUseXMLAttribute; }

    // Public, as the classes below inherit it.
    PersistentAttributeWithDefault(QString iKey, T iDefaultValue, bool iUseXMLAttribute = false, quint32 iFilter = 0,
                                   quint32 iChange = cAllChanges)
        : PersistentAttribute(std::move(iKey), iFilter, iChange)
        , fDefaultValue(std::move(iDefaultValue))
        , fUseXMLAttribute(iUseXMLAttribute)
    {
    }

private:
    T fDefaultValue;
    bool fUseXMLAttribute;
};

class PersistentStringAttribute : public PersistentAttributeWithDefault<QString>
{
public:
    static constexpr TFieldType cFieldType = ftString;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

class PersistentIntegerAttribute : public PersistentAttributeWithDefault<qint32>
{
public:
    static constexpr TFieldType cFieldType = ftInteger;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// In XML written as true/false.
class PersistentBooleanAttribute : public PersistentAttributeWithDefault<bool>
{
public:
    static constexpr TFieldType cFieldType = ftBoolean;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// In XML written as on/off; JSON and configuration treat both Boolean kinds alike.
class PersistentOnOffAttribute : public PersistentAttributeWithDefault<bool>
{
public:
    static constexpr TFieldType cFieldType = ftBoolean;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

class PersistentFloatAttribute : public PersistentAttributeWithDefault<double>
{
public:
    static constexpr TFieldType cFieldType = ftFloat;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

class PersistentDateTimeAttribute : public PersistentAttributeWithDefault<TDateTime>
{
public:
    static constexpr TFieldType cFieldType = ftDateTime;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// A time of day or a signed time span, held as a date-time.
class PersistentTimeAttribute : public PersistentAttributeWithDefault<TDateTime>
{
public:
    static constexpr TFieldType cFieldType = ftDateTime;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// A duration in seconds.
class PersistentTimeValueAttribute : public PersistentAttributeWithDefault<double>
{
public:
    static constexpr TFieldType cFieldType = ftFloat;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

class PersistentColorAttribute : public PersistentAttributeWithDefault<TColor>
{
public:
    static constexpr TFieldType cFieldType = ftInteger;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// Any enumeration; the default is a key (the value name without the type's prefix).
class PersistentEnumAttribute : public PersistentAttributeWithDefault<QString>
{
public:
    static constexpr TFieldType cFieldType = ftEnum;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// A set over an enumeration; the default is a comma list of keys.
class PersistentEnumSetAttribute : public PersistentAttributeWithDefault<QString>
{
public:
    static constexpr TFieldType cFieldType = ftEnumSet;

    PersistentEnumSetAttribute(QString iKey, QString iItemTag, QString iDefaultValue, bool iUseXMLAttribute = false,
                               quint32 iFilter = 0, quint32 iChange = cAllChanges)
        : PersistentAttributeWithDefault(std::move(iKey), std::move(iDefaultValue), iUseXMLAttribute, iFilter, iChange)
        , fItemTag(std::move(iItemTag))
    {
    }

    // In XML the element name of one member; empty: each member is an empty
    // element named by its key.
    const QString& ItemTag() const { return fItemTag; }

private:
    QString fItemTag;
};

// A set over an enumeration stored as one text; the default is that text.
class PersistentEnumSetListAttribute : public PersistentAttributeWithDefault<QString>
{
public:
    static constexpr TFieldType cFieldType = ftEnumSet;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// A string stored in encoded form.
class PersistentPasswordAttribute : public PersistentAttributeWithDefault<QString>
{
public:
    static constexpr TFieldType cFieldType = ftString;
    using PersistentAttributeWithDefault::PersistentAttributeWithDefault;
};

// A byte array; its default is empty.
class PersistentBytesAttribute : public PersistentAttribute
{
public:
    static constexpr TFieldType cFieldType = ftBytes;

    explicit PersistentBytesAttribute(QString iKey, quint32 iFilter = 0, quint32 iChange = cAllChanges)
        : PersistentAttribute(std::move(iKey), iFilter, iChange)
    {
    }
};

// A string list (nested object), created by its owner and filled on reading.
class BasePersistentStringsAttribute : public PersistentAttribute
{
public:
    static constexpr TFieldType cFieldType = ftInterface;

    BasePersistentStringsAttribute(QString iKey, QString iItemTag, quint32 iFilter = 0, quint32 iChange = cAllChanges)
        : PersistentAttribute(std::move(iKey), iFilter, iChange), fItemTag(std::move(iItemTag))
    {
    }

    // In XML the element name of one item.
    const QString& ItemTag() const { return fItemTag; }

private:
    QString fItemTag;
};

// Stored as a list of items.
class PersistentStringsAttribute : public BasePersistentStringsAttribute
{
public:
    using BasePersistentStringsAttribute::BasePersistentStringsAttribute;
};

// A string list of name=value lines, stored as a map.
class PersistentStringsMapAttribute : public BasePersistentStringsAttribute
{
public:
    PersistentStringsMapAttribute(QString iKey, QString iItemTag, QString iNameTag, QString iValueTag,
                                  bool iUseAttributes, quint32 iFilter = 0, quint32 iChange = cAllChanges)
        : BasePersistentStringsAttribute(std::move(iKey), std::move(iItemTag), iFilter, iChange)
        , fNameTag(std::move(iNameTag))
        , fValueTag(std::move(iValueTag))
        , fUseAttributes(iUseAttributes)
    {
    }

    // In XML the names of an entry's name and value, and whether they are
    // attributes (true) or child elements of the item element.
    const QString& NameTag() const { return fNameTag; }
    const QString& ValueTag() const { return fValueTag; }
    bool UseAttributes() const { return fUseAttributes; }

private:
    QString fNameTag;
    QString fValueTag;
    bool fUseAttributes;
};

// A nested serializable object, created by its owner and filled on reading.
class PersistentSerializableAttribute : public PersistentAttribute
{
public:
    static constexpr TFieldType cFieldType = ftInterface;

    explicit PersistentSerializableAttribute(QString iKey, quint32 iFilter = 0, quint32 iChange = cAllChanges,
                                             bool iOmitIfEmpty = false)
        : PersistentAttribute(std::move(iKey), iFilter, iChange), fOmitIfEmpty(iOmitIfEmpty)
    {
    }

    // Not written when the nested object reports itself empty.
    bool OmitIfEmpty() const { return fOmitIfEmpty; }

private:
    bool fOmitIfEmpty;
};

// A nested configuration object, stored in configuration as a subsection.
class PersistentBaseConfigObjectAttribute : public PersistentSerializableAttribute
{
public:
    using PersistentSerializableAttribute::PersistentSerializableAttribute;
};

class PersistentConfigObjectAttribute : public PersistentSerializableAttribute
{
public:
    using PersistentSerializableAttribute::PersistentSerializableAttribute;
};

// On a control field of a form: the control shows and edits the persistent
// field with the Key Field of the edited object.
class LinkToAttribute : public TCustomAttribute
{
public:
    LinkToAttribute(QString iField, QString iDefaultValue, qint32 iEnumValue)
        : fField(std::move(iField)), fDefaultValue(std::move(iDefaultValue)), fEnumValue(iEnumValue)
    {
    }

    const QString& Field() const { return fField; }
    // For text controls, the text that stands for "empty".
    const QString& DefaultValue() const { return fDefaultValue; }
    // For a radio button, the ordinal it stands for.
    qint32 EnumValue() const { return fEnumValue; }

private:
    QString fField;
    QString fDefaultValue;
    qint32 fEnumValue;
};

// ---- class-level attributes ----

class FactoryClassGUIDAttribute : public TSingleAttribute<QUuid>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassIDAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// One more ID the class accepts; a class may carry several.
class OtherClassIDAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassDescriptionAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassCategoryAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassPriorityAttribute : public TSingleAttribute<qint32>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassTypeDescriptionAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ClassColorAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// ---- enumeration attributes ----
//
// Attached to an enumeration type when its tables are built at start-up
// (Foundation/EnumHelpers.h); C++ cannot carry them on the enum itself.

template <class T>
class TBaseEnumAttribute : public TSingleAttribute<T>
{
public:
    using TSingleAttribute<T>::TSingleAttribute;
};

// The prefix the value names carry ("pit" for pitFile); a key is the name
// less as many characters. Only the first of a type counts.
class EnumPrefixAttribute : public TBaseEnumAttribute<QString>
{
public:
    using TBaseEnumAttribute::TBaseEnumAttribute;
};

// The next three apply by position: the n-th of a kind attached to a type
// belongs to the value of ordinal n; values without one keep their key.
class EnumIDAttribute : public TBaseEnumAttribute<QString>
{
public:
    using TBaseEnumAttribute::TBaseEnumAttribute;
};

// Shown to users, translated.
class EnumCaptionAttribute : public TBaseEnumAttribute<QString>
{
public:
    using TBaseEnumAttribute::TBaseEnumAttribute;
};

class EnumDescriptionAttribute : public TBaseEnumAttribute<QString>
{
public:
    using TBaseEnumAttribute::TBaseEnumAttribute;
};
