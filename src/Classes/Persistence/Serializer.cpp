/*
 * Moves an object's persistent fields between the object and three stored forms (XML, a value tree
 * and configuration values) and sets them to their declared defaults. GetPersistentFields pairs a
 * field with a persistence attribute and a kind; the one-field routines switch on that kind, and
 * the list routines loop over them. Scalars share a text form: ScalarText tells whether a value
 * differs from its default and makes the text, and LoadXMLScalar reads it back. XML and the value
 * tree generally omit defaults and read absence as the default, whereas configuration values are
 * written in full. A thread-local flag hides password fields from saving.
 */
#include "Classes/Persistence/Serializer.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigValueText.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// True while a TPasswordsLeftOutScope lives on this thread. Saving then skips password fields, and
// loading from XML or a value tree keeps the current password where the stored form has none. Work
// handed to another thread does not see the flag.
thread_local bool tPasswordsLeftOut = false;

// ---- Attributes ----

TPersistentFieldKind KindOf(const PersistentAttribute& iAttribute)
{
    // The order matters only where classes derive from each other: the
    // configuration-object attributes are serializable attributes too.
    if (AttributeAs<PersistentStringAttribute>(iAttribute))
        return pfkString;
    if (AttributeAs<PersistentIntegerAttribute>(iAttribute))
        return pfkInteger;
    if (AttributeAs<PersistentFloatAttribute>(iAttribute))
        return pfkFloat;
    if (AttributeAs<PersistentBooleanAttribute>(iAttribute))
        return pfkBoolean;
    if (AttributeAs<PersistentOnOffAttribute>(iAttribute))
        return pfkOnOff;
    if (AttributeAs<PersistentEnumAttribute>(iAttribute))
        return pfkEnum;
    if (AttributeAs<PersistentEnumSetAttribute>(iAttribute))
        return pfkEnumSet;
    if (AttributeAs<PersistentEnumSetListAttribute>(iAttribute))
        return pfkEnumSetList;
    if (AttributeAs<PersistentDateTimeAttribute>(iAttribute))
        return pfkDateTime;
    if (AttributeAs<PersistentTimeAttribute>(iAttribute))
        return pfkTime;
    if (AttributeAs<PersistentTimeValueAttribute>(iAttribute))
        return pfkTimeValue;
    if (AttributeAs<PersistentColorAttribute>(iAttribute))
        return pfkColor;
    if (AttributeAs<PersistentPasswordAttribute>(iAttribute))
        return pfkPassword;
    if (AttributeAs<PersistentBytesAttribute>(iAttribute))
        return pfkBytes;
    if (AttributeAs<PersistentStringsAttribute>(iAttribute))
        return pfkStrings;
    if (AttributeAs<PersistentStringsMapAttribute>(iAttribute))
        return pfkStringsMap;
    if (AttributeAs<PersistentBaseConfigObjectAttribute>(iAttribute))
        return pfkBaseConfigObject;
    if (AttributeAs<PersistentConfigObjectAttribute>(iAttribute))
        return pfkConfigObject;
    if (AttributeAs<PersistentSerializableAttribute>(iAttribute))
        return pfkSerializable;
    // A field with an attribute of another class still gets an entry in the field list, but the
    // save, load and default routines pass over this kind. A new attribute class therefore needs a
    // test here as well as cases in the switches below.
    return pfkNone;
}

// The entry's attribute as the class its kind was found for.
template <class A>
const A& AttributeOf(const TFieldInfo& iFieldInfo)
{
    // The cast is unchecked. It holds because KindOf has already found the attribute's class, so A
    // must be the class belonging to the entry's kind or one of its bases.
    return static_cast<const A&>(*iFieldInfo.Attribute);
}

// T has to be the type the attribute was declared with: QString for strings, passwords,
// enumerations and both set kinds (their defaults are keys or set texts), qint32 for integers and
// colours, TDateTime for dates and times. A wrong T compiles but reads the attribute as an
// unrelated class.
template <class T>
const T& DefaultOf(const TFieldInfo& iFieldInfo)
{
    return AttributeOf<PersistentAttributeWithDefault<T>>(iFieldInfo).DefaultValue();
}

// Tells whether a field is stored as an attribute of the object's element or as a child element.
// WriteXMLScalar and TryReadXMLScalar both ask here, so writing and reading agree on the place.
// The kinds under default have no such choice and are stored as child elements.
bool UsesXMLAttribute(const TFieldInfo& iFieldInfo)
{
    switch (iFieldInfo.Kind) {
    case pfkString:
    case pfkEnum:
    case pfkEnumSetList:
    case pfkPassword:
        return AttributeOf<PersistentAttributeWithDefault<QString>>(iFieldInfo).UseXMLAttribute();
    case pfkInteger:
    case pfkColor:
        return AttributeOf<PersistentAttributeWithDefault<qint32>>(iFieldInfo).UseXMLAttribute();
    case pfkFloat:
    case pfkTimeValue:
        return AttributeOf<PersistentAttributeWithDefault<double>>(iFieldInfo).UseXMLAttribute();
    case pfkBoolean:
    case pfkOnOff:
        return AttributeOf<PersistentAttributeWithDefault<bool>>(iFieldInfo).UseXMLAttribute();
    case pfkDateTime:
    case pfkTime:
        return AttributeOf<PersistentAttributeWithDefault<TDateTime>>(iFieldInfo).UseXMLAttribute();
    default:
        return false;
    }
}

bool IsPasswordLeftOut(const TFieldInfo& iFieldInfo)
{
    return iFieldInfo.Kind == pfkPassword && tPasswordsLeftOut;
}

bool IsFilteredOut(const TFieldInfo& iFieldInfo, quint32 iMask)
{
    // A field is left out when its filter shares a bit with the caller's mask. With filter 4, mask
    // 6 leaves the field out (4 & 6 = 4) and mask 3 writes it (4 & 3 = 0). Mask 0 filters nothing,
    // but passwords are still left out while the thread's flag is set.
    return (iFieldInfo.Attribute->Filter() & iMask) != 0 || IsPasswordLeftOut(iFieldInfo);
}

// What a password field becomes when its stored form has none.
QString AbsentPassword(const TFieldInfo& iFieldInfo, TConstObjectAddress iInstance)
{
    // Without the flag, absence means that the value was the default when saved, because
    // ScalarText omits defaults. With the flag, absence says nothing about the password, so the
    // field gets its own current value back.
    return tPasswordsLeftOut ? iFieldInfo.Field->GetString(iInstance) : DefaultOf<QString>(iFieldInfo);
}

// ---- Nested objects ----

// The nested object of a field as interface I; empty when the owner holds
// none. A declaration on an object without I is a programming error.
template <class I>
TRef<I> NestedAs(const TFieldInfo& iFieldInfo, TConstObjectAddress iInstance)
{
    IInterface* nested = iFieldInfo.Field->GetInterface(iInstance);
    // An owner without the object is a normal state and gives an empty reference; the assertion
    // below is about an object that exists but has the wrong type.
    if (!nested)
        return {};
    TRef<I> result = Query<I>(nested);
    // Qt compiles this check out of release builds. The empty reference is then returned, and the
    // callers skip the field, since they test the reference before using it.
    Q_ASSERT_X(result, "Serializer", "a nested field's object lacks the interface its attribute needs");
    return result;
}

// Loading fills the nested objects the owner made; without one there is
// nothing to fill.
template <class I>
TRef<I> NestedForLoading(const TFieldInfo& iFieldInfo, TObjectAddress iInstance)
{
    TRef<I> result = NestedAs<I>(iFieldInfo, iInstance);
    // Loading does not create nested objects. If the owner holds none when its stored form has
    // one, a debug build stops here and a release build leaves the stored content unread.
    Q_ASSERT_X(result, "Serializer", "the owner creates its nested objects before they are loaded");
    return result;
}

// Nested fields whose stored form is absent. An owner that makes a nested
// object on first use holds none until then, and nothing is to be cleared;
// it makes the object before loading when the stored form has one.
void ClearNested(const TFieldInfo& iFieldInfo, TObjectAddress iInstance)
{
    if (const TRef<ISerializable> nested = NestedAs<ISerializable>(iFieldInfo, iInstance))
        nested->Clear();
}

// Clearing an empty list would still run its change handlers.
void ClearStrings(const TFieldInfo& iFieldInfo, TObjectAddress iInstance)
{
    const TRef<IStrings> list = NestedAs<IStrings>(iFieldInfo, iInstance);
    if (list && list->GetCount() > 0)
        list->Clear();
}

// ---- Enumerations ----

// Raised as the enumeration helpers raise it for a type that is none.
const TEnumTypeInfo& EnumerationOrRaise(const TEnumTypeInfo* iType)
{
    if (!iType)
        throw EAssertionFailed(QStringLiteral("Is not an enumeration"));
    return *iType;
}

// Set members are bits of a 32-bit mask.
int SetValueCount(const TEnumTypeInfo& iType)
{
    // Values with an ordinal of 32 or more have no bit in the mask, so the set routines neither
    // write nor recognise them.
    return std::min(iType.Count(), 32);
}

quint32 AllValuesMask(const TEnumTypeInfo& iType)
{
    const int count = SetValueCount(iType);
    // Shifting a 32-bit value by 32 is undefined in C++, so a full mask is a case of its own. For
    // 5 values the result is (1 << 5) - 1 = 31, bits 0 to 4.
    return count >= 32 ? std::numeric_limits<quint32>::max() : (quint32(1) << count) - 1;
}

bool IsMember(quint32 iMask, int iOrdinal)
{
    // iOrdinal must be within 0 to 31 for the shift to be defined; the loops over SetValueCount
    // keep to that.
    return (iMask & (quint32(1) << iOrdinal)) != 0;
}

QString KeyOf(const TEnumTypeInfo& iType, int iOrdinal)
{
    return GetEnumKeyPrefixed(&iType, iOrdinal);
}

QStringList MemberKeys(const TEnumTypeInfo& iType, quint32 iMask)
{
    QStringList result;
    // The keys come out in ordinal order, so equal sets give equal lists. Bits beyond the last
    // value of the enumeration are dropped without an error.
    for (int ordinal = 0; ordinal < SetValueCount(iType); ++ordinal) {
        if (IsMember(iMask, ordinal))
            result.append(KeyOf(iType, ordinal));
    }
    return result;
}

// The values whose key is among iCandidates, compared without regard to case.
quint32 MaskOfKeys(const TEnumTypeInfo& iType, const QStringList& iCandidates)
{
    quint32 result = 0;
    // The loop runs over the enumeration and not over the candidates, so names that are no key are
    // ignored and a name listed twice sets its bit once. For candidates naming ordinals 0 and 2
    // the mask is 1 | 4 = 5.
    for (int ordinal = 0; ordinal < SetValueCount(iType); ++ordinal) {
        if (iCandidates.contains(KeyOf(iType, ordinal), Qt::CaseInsensitive))
            result |= quint32(1) << ordinal;
    }
    return result;
}

QString EnumKeyOfField(const TFieldInfo& iFieldInfo, TConstObjectAddress iInstance)
{
    return KeyOf(*iFieldInfo.Field->EnumType(), iFieldInfo.Field->GetOrdinal(iInstance));
}

// The ordinal of the default key, resolved when the field list was made or now.
bool TryDefaultOrdinal(const TFieldInfo& iFieldInfo, int& oOrdinal)
{
    // Zero is a valid ordinal, so a negative number marks a default that was not resolved when the
    // field list was made. Such a default is looked up again on each call.
    if (iFieldInfo.DefaultOrdinal >= 0) {
        oOrdinal = iFieldInfo.DefaultOrdinal;
        return true;
    }
    return TryEnumValueFromKey(iFieldInfo.Field->EnumType(), DefaultOf<QString>(iFieldInfo), oOrdinal);
}

void SetEnumToDefault(TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    int ordinal = 0;
    // A declared default that is no key of the enumeration leaves the field as it is.
    if (TryDefaultOrdinal(iFieldInfo, ordinal))
        iFieldInfo.Field->SetOrdinal(iInstance, ordinal);
}

// The value of iKey, else of the default key; neither a key: unchanged.
void SetEnumFromKey(TObjectAddress iInstance, const TFieldInfo& iFieldInfo, const QString& iKey)
{
    // A shortcut for the default key, which spares the lookup. It compares exactly; a key that is
    // spelled differently goes through TryEnumValueFromKey below.
    if (iFieldInfo.DefaultOrdinal >= 0 && iKey == DefaultOf<QString>(iFieldInfo)) {
        iFieldInfo.Field->SetOrdinal(iInstance, iFieldInfo.DefaultOrdinal);
        return;
    }
    int ordinal = 0;
    if (TryEnumValueFromKey(iFieldInfo.Field->EnumType(), iKey, ordinal))
        iFieldInfo.Field->SetOrdinal(iInstance, ordinal);
    else
        SetEnumToDefault(iInstance, iFieldInfo);
}

quint32 DefaultSetOf(const TFieldInfo& iFieldInfo)
{
    // As with the ordinal, 0 is a valid result here (the empty set) and a negative number means
    // not resolved yet. The default text is then parsed on each call.
    if (iFieldInfo.DefaultMask >= 0)
        return static_cast<quint32>(iFieldInfo.DefaultMask);
    return EnumSetFromText(iFieldInfo.Field->EnumType(), DefaultOf<QString>(iFieldInfo));
}

// An empty set is left out of XML and JSON, and a missing one reads as the
// default; so an empty set whose default is not empty is written, as an
// empty element or array, or it would come back as the default.
bool SetNeedsWriting(const TFieldInfo& iFieldInfo, quint32 iMask)
{
    // With an empty default, mask 0 is left out and mask 5 is written. With default 3, masks 0, 3
    // and 5 are all written: a set equal to a default that is not empty is not left out, unlike
    // the scalar kinds.
    return iMask != 0 || DefaultSetOf(iFieldInfo) != 0;
}

// ---- Text forms ----

// Dates are written without milliseconds; 0, "no date", as the empty text,
// which reads back as 0.
QString DateTimeText(TDateTime iValue)
{
    return DateTimeToISO(iValue, true);
}

TDateTime ParseDateTime(const QString& iText, TDateTime iDefault)
{
    // Empty text is the stored form of "no date" and must give 0 even where the default is another
    // date. Other text that cannot be read gives iDefault.
    return iText.isEmpty() ? TDateTime() : ISOToDateTimeDef(iText, iDefault);
}

// The time of day of the absolute value as "hh:nn:ss", "-" in front of
// negative values: the same text under every locale.
QString TimeText(TDateTime iValue)
{
    // The sign is taken off before formatting and put back as text, so that ParseTime can undo the
    // two steps in reverse order.
    const QString text = TimeToISO(TDateTime(std::fabs(iValue.Value())));
    return iValue.Value() < 0 ? QLatin1Char('-') + text : text;
}

// Takes what TimeText writes and the locale's time texts older files hold.
TDateTime ParseTime(const QString& iText, TDateTime iDefault)
{
    // The sign is handled here for both parsers: "-06:30:00" is read as "06:30:00" and the result
    // negated. iDefault is returned as it is, without the sign applied to it.
    const bool negative = iText.startsWith(QLatin1Char('-'));
    const QString unsignedText = negative ? iText.mid(1) : iText;
    TDateTime value;
    if (!TryISOToTime(unsignedText, value)) {
        // NaN serves as the "not readable" result because any ordinary number, 0 included, could
        // be a real time. It has to be tested with isnan, since NaN compares unequal to itself.
        value = StrToTimeSigned(unsignedText, TDateTime(std::numeric_limits<double>::quiet_NaN()));
        if (std::isnan(value.Value()))
            return iDefault;
    }
    return negative ? TDateTime(-value.Value()) : value;
}

QString TimeValueText(double iSeconds)
{
    return FloatToStrDot(3, iSeconds);
}

double ParseTimeValueText(const QString& iText, double iDefault)
{
    try {
        return ParseTimeValue(iText, iDefault);
    } catch (const EConvertError&) {
        // Too large to be a duration: unreadable like any other text.
        return iDefault;
    }
}

// An empty colour text stands for no colour (clNone writes as empty).
TColor ParseColor(const QString& iText, TColor iDefault)
{
    // The two empty cases must not be mixed up: present but empty text means no colour, while an
    // absent field means the default. Callers therefore find out whether the field is present
    // before they call this.
    return iText.isEmpty() ? clNone : StrToColorDef(iText, iDefault);
}

// ---- XML ----

void WriteXMLScalar(ISXMLNode* iNode, const TFieldInfo& iFieldInfo, const QString& iText)
{
    if (UsesXMLAttribute(iFieldInfo))
        iNode->SetAttribute(iFieldInfo.Attribute->Key(), iText);
    else
        iNode->AddChild(iFieldInfo.Attribute->Key(), iText);
}

// The stored text of a scalar field; false when the field is absent. A
// child element holding markup instead of text counts as absent.
bool TryReadXMLScalar(TSXMLChildElements& iChildren, const TFieldInfo& iFieldInfo, QString& oText)
{
    ISXMLNode* const iNode = iChildren.Element();
    const QString& key = iFieldInfo.Attribute->Key();
    // The same test as in WriteXMLScalar. If a field's declaration changes between attribute and
    // child element, values stored in the former place count as absent.
    if (UsesXMLAttribute(iFieldInfo)) {
        // An absent attribute is an absent field: defaults are not written,
        // so reading one as an empty text would replace the default.
        if (!iNode->HasAttribute(key))
            return false;
        oText = iNode->GetAttribute(key);
        return true;
    }
    return iChildren.TryFindText(key, oText);
}

// Whether a scalar field's value differs from the default, and then its
// text (oText is left as it is for a default value: no caller writes it).
bool ScalarText(const TFieldInfo& iFieldInfo, TConstObjectAddress iInstance, QString& oText)
{
    const TClassField& field = *iFieldInfo.Field;
    switch (iFieldInfo.Kind) {
    case pfkString: {
        // oText is filled before the comparison, here and for pfkEnum, so it is also set when the
        // result is false. Callers have to go by the result and not by whether the text is empty:
        // an empty string that differs from the default has to be written.
        oText = field.GetString(iInstance);
        return oText != DefaultOf<QString>(iFieldInfo);
    }
    case pfkInteger: {
        const qint32 value = field.GetInteger(iInstance);
        if (value == DefaultOf<qint32>(iFieldInfo))
            return false;
        oText = QString::number(value);
        return true;
    }
    case pfkFloat: {
        const double value = field.GetFloat(iInstance);
        // The comparison is exact. A value that differs from the default in its last bit counts as
        // changed and is written.
        if (value == DefaultOf<double>(iFieldInfo))
            return false;
        oText = FloatToConfigStr(value);
        return true;
    }
    case pfkBoolean:
    case pfkOnOff: {
        const bool value = field.GetBoolean(iInstance);
        if (value == DefaultOf<bool>(iFieldInfo))
            return false;
        // The two Boolean kinds differ in the words they write and nothing else; loading reads
        // both with the same parser.
        oText = iFieldInfo.Kind == pfkBoolean ? BoolToTrueFalse(value) : BoolToOnOff(value);
        return true;
    }
    case pfkEnum: {
        oText = EnumKeyOfField(iFieldInfo, iInstance);
        // Compared as text, case included. The declared default has to be spelled as KeyOf spells
        // the key, or the default value is written out too.
        return oText != DefaultOf<QString>(iFieldInfo);
    }
    case pfkEnumSetList: {
        const quint32 mask = field.GetSetMask(iInstance);
        if (mask == DefaultSetOf(iFieldInfo))
            return false;
        // An empty set gives "-" and not an empty text, so a set emptied against a default that is
        // not empty is stored and reads back as empty.
        oText = EnumSetToText(field.EnumType(), mask);
        return true;
    }
    case pfkDateTime: {
        const TDateTime value = field.GetDateTime(iInstance);
        if (value == DefaultOf<TDateTime>(iFieldInfo))
            return false;
        oText = DateTimeText(value);
        return true;
    }
    case pfkTime: {
        const TDateTime value = field.GetDateTime(iInstance);
        if (value == DefaultOf<TDateTime>(iFieldInfo))
            return false;
        oText = TimeText(value);
        return true;
    }
    case pfkTimeValue: {
        const double value = field.GetFloat(iInstance);
        if (value == DefaultOf<double>(iFieldInfo))
            return false;
        oText = TimeValueText(value);
        return true;
    }
    case pfkColor: {
        const TColor value = field.GetInteger(iInstance);
        if (value == DefaultOf<TColor>(iFieldInfo))
            return false;
        oText = ColorToHTML(value);
        return true;
    }
    case pfkPassword: {
        const QString value = field.GetString(iInstance);
        if (value == DefaultOf<QString>(iFieldInfo))
            return false;
        // This prefixed Base64 form is what ConfigStrToPassword receives when the field is loaded,
        // so the two have to stay a matching pair.
        oText = EncodeBase64Prefixed(value);
        return true;
    }
    default:
        // Structured kinds have no single text. The callers handle them in cases of their own, and
        // a new structured kind needs such a case before it reaches their default branch.
        Q_ASSERT_X(false, "Serializer", "ScalarText called for a structured kind");
        return false;
    }
}

// Sets a scalar field from its stored text; iText null: the field is absent.
void LoadXMLScalar(TObjectAddress iInstance, const TFieldInfo& iFieldInfo, const QString* iText)
{
    const TClassField& field = *iFieldInfo.Field;
    // Absent and unreadable are separate cases. A null iText takes the declared default directly;
    // text that is present goes to the parser, and integer, float, Boolean, date, time and colour
    // parsers also receive the default for text they cannot read.
    switch (iFieldInfo.Kind) {
    case pfkString:
        field.SetString(iInstance, iText ? *iText : DefaultOf<QString>(iFieldInfo));
        break;
    case pfkInteger:
        field.SetInteger(iInstance, iText ? ConfigStrToIntDef(*iText, DefaultOf<qint32>(iFieldInfo))
                                          : DefaultOf<qint32>(iFieldInfo));
        break;
    case pfkFloat:
        field.SetFloat(iInstance, iText ? StrToFloatAnySepDef(*iText, DefaultOf<double>(iFieldInfo))
                                        : DefaultOf<double>(iFieldInfo));
        break;
    case pfkBoolean:
    case pfkOnOff:
        field.SetBoolean(iInstance,
                         iText ? StrToBoolDef(*iText, DefaultOf<bool>(iFieldInfo)) : DefaultOf<bool>(iFieldInfo));
        break;
    case pfkEnum:
        // Text that is no key ends up at the default as well, through SetEnumFromKey. The field
        // keeps its value only when the default is no key either.
        if (iText)
            SetEnumFromKey(iInstance, iFieldInfo, *iText);
        else
            SetEnumToDefault(iInstance, iFieldInfo);
        break;
    case pfkEnumSetList:
        // Both branches run through EnumSetFromText, because the default is declared in the same
        // text form: "-", "All" or a comma list of keys.
        field.SetSetMask(iInstance, EnumSetFromText(field.EnumType(), iText ? *iText : DefaultOf<QString>(iFieldInfo)));
        break;
    case pfkDateTime:
        field.SetDateTime(iInstance, iText ? ParseDateTime(*iText, DefaultOf<TDateTime>(iFieldInfo))
                                           : DefaultOf<TDateTime>(iFieldInfo));
        break;
    case pfkTime:
        field.SetDateTime(iInstance, iText ? ParseTime(*iText, DefaultOf<TDateTime>(iFieldInfo))
                                           : DefaultOf<TDateTime>(iFieldInfo));
        break;
    case pfkTimeValue:
        field.SetFloat(iInstance, iText ? ParseTimeValueText(*iText, 0.0) : DefaultOf<double>(iFieldInfo));
        break;
    case pfkColor:
        field.SetInteger(iInstance, iText ? ParseColor(*iText, DefaultOf<TColor>(iFieldInfo))
                                          : DefaultOf<TColor>(iFieldInfo));
        break;
    case pfkPassword:
        // The current password can survive only in the absent case. Text that is present replaces
        // it, whether or not passwords are being left out on this thread.
        field.SetString(iInstance, iText ? ConfigStrToPassword(*iText) : AbsentPassword(iFieldInfo, iInstance));
        break;
    default:
        Q_ASSERT_X(false, "Serializer", "LoadXMLScalar called for a structured kind");
        break;
    }
}

void SaveEnumSetToXML(ISXMLNode* iNode, TConstObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    const quint32 mask = iFieldInfo.Field->GetSetMask(iInstance);
    if (!SetNeedsWriting(iFieldInfo, mask))
        return;
    const QString& itemTag = AttributeOf<PersistentEnumSetAttribute>(iFieldInfo).ItemTag();
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    const TRef<ISXMLNode> element = document->CreateElement(iFieldInfo.Attribute->Key());
    for (const QString& key : MemberKeys(*iFieldInfo.Field->EnumType(), mask)) {
        // Two layouts exist. Without an item tag the keys themselves are the names of empty child
        // elements; with one, each member is an element of that tag carrying its key in "Name".
        // LoadEnumSetFromXML has to choose by the same test.
        if (itemTag.isEmpty()) {
            element->AppendChild(document->CreateElement(key).Get());
            continue;
        }
        const TRef<ISXMLNode> item = document->CreateElement(itemTag);
        item->SetAttribute(QStringLiteral("Name"), key);
        item->SetAttribute(QStringLiteral("Value"), QStringLiteral("on"));
        element->AppendChild(item.Get());
    }
    // The element is appended even without children. An empty element is how an empty set is told
    // from an absent one, which would load as the default.
    iNode->AppendChild(element.Get());
}

void LoadEnumSetFromXML(TSXMLChildElements& iChildren, TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    const TRef<ISXMLNode> element = iChildren.Find(iFieldInfo.Attribute->Key());
    // An absent element means the default set. A present element without usable children leaves
    // the candidates empty, and MaskOfKeys then gives 0, the empty set.
    if (!element) {
        iFieldInfo.Field->SetSetMask(iInstance, DefaultSetOf(iFieldInfo));
        return;
    }
    const QString& itemTag = AttributeOf<PersistentEnumSetAttribute>(iFieldInfo).ItemTag();
    QStringList candidates;
    const TRef<ISXMLNodeList> children = element->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        if (itemTag.isEmpty()) {
            candidates.append(child->GetNodeName());
            continue;
        }
        // The "Value" attribute is not read: every listed item is a member.
        if (child->GetNodeName() != itemTag)
            continue;
        const QString name = child->GetAttribute(QStringLiteral("Name"));
        if (!name.isEmpty())
            candidates.append(name);
    }
    iFieldInfo.Field->SetSetMask(iInstance, MaskOfKeys(*iFieldInfo.Field->EnumType(), candidates));
}

// ---- Value tree ----

qint32 ReadJSONInteger(const IPersistentObject* iObject, const QString& iKey, qint32 iDefault)
{
    const TRef<IPersistentStorage> value = iObject->FindValue(iKey);
    // A missing member and one of another kind, such as the string "5", both give the default.
    // Only a number outside the range raises.
    if (!value || value->GetType() != ptNumber)
        return iDefault;
    const double number = value->AsNumber()->GetValue();
    // Rounded as the number node rounds: to the nearest, halves to even.
    const double rounded = std::nearbyint(number);
    // The check comes before the conversion, because converting an out-of-range double to an
    // integer is undefined in C++. Written as a negated "inside" test it also catches NaN, for
    // which both comparisons are false. 2147483647.4 rounds to 2147483647 and passes; 2147483647.5
    // rounds to the even 2147483648 and raises.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max())) {
        // The exception leaves the whole load: the fields handled before this one keep their new
        // values, and those after it are not reached.
        throw EConvertError(QStringLiteral("The value %1 of \"%2\" is outside the integer range %3 to %4")
                                .arg(FormatGeneralNumber(number), iKey)
                                .arg(std::numeric_limits<qint32>::min())
                                .arg(std::numeric_limits<qint32>::max()));
    }
    return static_cast<qint32>(value->AsNumber()->GetIntValue());
}

// The string members of an array.
QStringList StringItems(const IPersistentArray& iArray)
{
    QStringList result;
    for (int index = 0; index < iArray.GetCount(); ++index) {
        const TRef<IPersistentStorage> item = iArray.GetItem(index);
        // Members of other kinds are skipped, so one odd entry does not spoil the rest of the
        // array.
        if (item->GetType() == ptString)
            result.append(item->AsString()->GetValue());
    }
    return result;
}

// An empty string member stands for the empty text value; other kinds read as absent.
bool IsEmptyStringMember(const IPersistentObject* iObject, const QString& iKey)
{
    // Needed because FindString with an empty default returns an empty text both for a missing
    // member and for one stored as empty. For dates and colours these mean different things.
    const TRef<IPersistentStorage> value = iObject->FindValue(iKey);
    return value && value->GetType() == ptString && value->AsString()->GetValue().isEmpty();
}

// ---- Configuration ----

bool HasKey(const IConfigValues* iValues, const QString& iKey)
{
    return iValues->IndexOfName(iKey) >= 0;
}

} // namespace

// Remembers the flag's former value, so scopes can be nested: when an inner one ends inside an
// outer one, passwords stay left out. A scope has to end on the thread that began it, in reverse
// order, as a local variable does; leaving by an exception restores the flag too.
TPasswordsLeftOutScope::TPasswordsLeftOutScope()
    : fOuter(tPasswordsLeftOut)
{
    tPasswordsLeftOut = true;
}

TPasswordsLeftOutScope::~TPasswordsLeftOutScope()
{
    tPasswordsLeftOut = fOuter;
}

TFieldInfoList GetPersistentFields(TClass iType)
{
    TFieldInfoList result;
    for (const TClassField* field : iType->StorageFields()) {
        // A field gets one entry per persistence attribute, so a field with two of them appears
        // twice in the list and is saved and loaded under both.
        for (const PersistentAttribute* attribute : field->Attributes<PersistentAttribute>()) {
            TFieldInfo info{field, attribute, KindOf(*attribute)};
            int ordinal = 0;
            // Defaults are resolved ahead only when the enumeration's table can be found at this
            // moment. Otherwise the entry stays unresolved, and TryDefaultOrdinal and DefaultSetOf
            // work from the default text at each use.
            const bool known = field->EnumType() && FindEnumTable(*field->EnumType());
            if (known && info.Kind == pfkEnum && TryEnumValueFromKey(field->EnumType(), DefaultOf<QString>(info), ordinal))
                info.DefaultOrdinal = ordinal;
            // DefaultSetOf parses the text here, since the entry's mask is not filled in yet;
            // later calls with this entry return the stored mask.
            if (known && (info.Kind == pfkEnumSet || info.Kind == pfkEnumSetList))
                info.DefaultMask = DefaultSetOf(info);
            result.append(info);
        }
    }
    return result;
}

void SetFieldToDefault(TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    const TClassField& field = *iFieldInfo.Field;
    switch (iFieldInfo.Kind) {
    case pfkString:
    case pfkPassword:
        field.SetString(iInstance, DefaultOf<QString>(iFieldInfo));
        break;
    case pfkInteger:
    case pfkColor:
        field.SetInteger(iInstance, DefaultOf<qint32>(iFieldInfo));
        break;
    case pfkFloat:
    case pfkTimeValue:
        field.SetFloat(iInstance, DefaultOf<double>(iFieldInfo));
        break;
    case pfkBoolean:
    case pfkOnOff:
        field.SetBoolean(iInstance, DefaultOf<bool>(iFieldInfo));
        break;
    case pfkDateTime:
    case pfkTime:
        field.SetDateTime(iInstance, DefaultOf<TDateTime>(iFieldInfo));
        break;
    case pfkEnum:
        SetEnumToDefault(iInstance, iFieldInfo);
        break;
    case pfkEnumSet:
    case pfkEnumSetList:
        field.SetSetMask(iInstance, DefaultSetOf(iFieldInfo));
        break;
    // Byte fields have no declared default. Empty is their default, which is also why saving
    // leaves out empty bytes and nothing else.
    case pfkBytes:
        field.SetBytes(iInstance, QByteArray());
        break;
    default:
        // String lists, maps and nested objects keep their content.
        break;
    }
}

void SaveFieldToXML(ISXMLNode* iNode, TConstObjectAddress iInstance, const TFieldInfo& iFieldInfo, quint32 iMask)
{
    // pfkNone has to leave here: the switch below would send it to the scalar branch, where
    // ScalarText asserts.
    if (iFieldInfo.Kind == pfkNone || IsFilteredOut(iFieldInfo, iMask))
        return;
    const QString& key = iFieldInfo.Attribute->Key();
    switch (iFieldInfo.Kind) {
    case pfkEnumSet:
        SaveEnumSetToXML(iNode, iInstance, iFieldInfo);
        break;
    case pfkBytes: {
        const QByteArray bytes = iFieldInfo.Field->GetBytes(iInstance);
        if (!bytes.isEmpty())
            iNode->AddChild(key, EncodeBase64Bytes(bytes));
        break;
    }
    case pfkStrings: {
        const TRef<IStrings> list = NestedAs<IStrings>(iFieldInfo, iInstance);
        // An empty list or map is left out, and loading clears the list when the element is
        // absent, so both directions agree without storing empty elements.
        if (list && list->GetCount() > 0) {
            const QString& itemTag = AttributeOf<PersistentStringsAttribute>(iFieldInfo).ItemTag();
            iNode->AppendChild(list->SaveToXML(iNode->GetOwnerDocument().Get(), key, itemTag).Get());
        }
        break;
    }
    case pfkStringsMap: {
        const TRef<IStrings> map = NestedAs<IStrings>(iFieldInfo, iInstance);
        if (map && map->GetCount() > 0) {
            const auto& attribute = AttributeOf<PersistentStringsMapAttribute>(iFieldInfo);
            iNode->AppendChild(map->SaveMapAsXML(iNode->GetOwnerDocument().Get(), key, attribute.ItemTag(),
                                                 attribute.NameTag(), attribute.ValueTag(), attribute.UseAttributes())
                                   .Get());
        }
        break;
    }
    case pfkBaseConfigObject:
    case pfkConfigObject:
    case pfkSerializable: {
        const TRef<ISerializable> nested = NestedAs<ISerializable>(iFieldInfo, iInstance);
        // The element is named by the field's key and not by the nested class, so two fields of
        // the same class can be told apart. OmitIfEmpty drops an empty object; loading then finds
        // no element and clears the nested object, which comes to the same.
        if (nested && !(AttributeOf<PersistentSerializableAttribute>(iFieldInfo).OmitIfEmpty() && nested->IsEmpty())) {
            // The caller's mask names variants of this class, not of the nested
            // one. The element is appended even when it holds attributes only:
            // leaving it out would lose the nested fields stored as attributes.
            iNode->AppendChild(nested->SaveAsXMLRenamed(iNode->GetOwnerDocument().Get(), key, 0).Get());
        }
        break;
    }
    default: {
        QString text;
        if (ScalarText(iFieldInfo, iInstance, text))
            WriteXMLScalar(iNode, iFieldInfo, text);
        break;
    }
    }
}

namespace {

void LoadFieldFromXMLChildren(TSXMLChildElements& iChildren, TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    const QString& key = iFieldInfo.Attribute->Key();
    switch (iFieldInfo.Kind) {
    case pfkNone:
        break;
    case pfkEnumSet:
        LoadEnumSetFromXML(iChildren, iInstance, iFieldInfo);
        break;
    case pfkBytes: {
        const TRef<ISXMLNode> element = iChildren.Find(key);
        QByteArray bytes;
        if (element) {
            try {
                // Text that is not valid Base64 gives empty bytes and does not stop the loading of
                // the remaining fields. An absent element gives empty bytes too, so old content
                // does not survive a load.
                bytes = DecodeBase64Bytes(element->GetNodeText());
            } catch (const EXMLDocError&) {
                bytes.clear();
            }
        }
        iFieldInfo.Field->SetBytes(iInstance, bytes);
        break;
    }
    case pfkStrings: {
        const TRef<ISXMLNode> element = iChildren.Find(key);
        // Loading replaces the object's former state, so an absent element has to empty the list.
        // Skipping the field would leave the previous items in place.
        if (!element) {
            ClearStrings(iFieldInfo, iInstance);
            break;
        }
        if (const TRef<IStrings> list = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            list->LoadFromXML(element.Get(), AttributeOf<PersistentStringsAttribute>(iFieldInfo).ItemTag());
        break;
    }
    case pfkStringsMap: {
        const TRef<ISXMLNode> element = iChildren.Find(key);
        if (!element) {
            ClearStrings(iFieldInfo, iInstance);
            break;
        }
        const auto& attribute = AttributeOf<PersistentStringsMapAttribute>(iFieldInfo);
        if (const TRef<IStrings> map = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            map->LoadMapFromXML(element.Get(), attribute.ItemTag(), attribute.NameTag(), attribute.ValueTag(),
                                attribute.UseAttributes());
        break;
    }
    case pfkBaseConfigObject:
    case pfkConfigObject:
    case pfkSerializable: {
        const TRef<ISXMLNode> element = iChildren.Find(key);
        // The same rule for nested objects: absence clears what the owner holds, and an owner that
        // has not made its object yet is left without one.
        if (!element) {
            ClearNested(iFieldInfo, iInstance);
            break;
        }
        if (const TRef<ISerializable> nested = NestedForLoading<ISerializable>(iFieldInfo, iInstance))
            nested->LoadFromXML(element.Get());
        break;
    }
    default: {
        QString text;
        const bool present = TryReadXMLScalar(iChildren, iFieldInfo, text);
        // Presence is handed on as a null or a valid pointer, because an empty text is a real
        // value for strings, dates and colours.
        LoadXMLScalar(iInstance, iFieldInfo, present ? &text : nullptr);
        break;
    }
    }
}

} // namespace

void LoadFieldFromXML(ISXMLNode* iNode, TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    // Builds the child lookup for a single field. For several fields of one node,
    // LoadFieldsFromXML shares one lookup among them.
    TSXMLChildElements children(iNode);
    LoadFieldFromXMLChildren(children, iInstance, iFieldInfo);
}

void SaveFieldToPersistentObject(IPersistentObject* iObject, TConstObjectAddress iInstance,
                                 const TFieldInfo& iFieldInfo, quint32 iMask)
{
    if (iFieldInfo.Kind == pfkNone || IsFilteredOut(iFieldInfo, iMask))
        return;
    const TClassField& field = *iFieldInfo.Field;
    const QString& key = iFieldInfo.Attribute->Key();
    // Integers, floats, Booleans and durations become native numbers and Booleans here, and sets,
    // lists and maps become arrays and objects. The remaining scalar kinds use the text of the XML
    // form through ScalarText.
    switch (iFieldInfo.Kind) {
    case pfkInteger: {
        const qint32 value = field.GetInteger(iInstance);
        if (value != DefaultOf<qint32>(iFieldInfo))
            iObject->SetNumber(key, value);
        break;
    }
    case pfkFloat: {
        const double value = field.GetFloat(iInstance);
        if (value != DefaultOf<double>(iFieldInfo))
            iObject->SetNumber(key, value);
        break;
    }
    case pfkBoolean:
    case pfkOnOff: {
        const bool value = field.GetBoolean(iInstance);
        if (value != DefaultOf<bool>(iFieldInfo))
            iObject->SetBoolean(key, value);
        break;
    }
    case pfkEnumSet: {
        const quint32 mask = field.GetSetMask(iInstance);
        // An empty set against a default that is not empty is stored as an empty array, which
        // loads as mask 0; a missing array would load as the default.
        if (!SetNeedsWriting(iFieldInfo, mask))
            break;
        const TRef<IPersistentArray> keys = CreatePersistentArray();
        for (const QString& memberKey : MemberKeys(*field.EnumType(), mask))
            keys->AddString(memberKey);
        iObject->SetArray(key, keys);
        break;
    }
    case pfkTimeValue: {
        const double value = field.GetFloat(iInstance);
        // The comparison uses the exact value and the stored number is rounded to thousandths:
        // 1.23456 becomes 1234.56, then 1235, then 1.235. A tiny difference from the default is
        // therefore still stored, even if it rounds away.
        if (value != DefaultOf<double>(iFieldInfo))
            iObject->SetNumber(key, std::round(value * 1000.0) / 1000.0);
        break;
    }
    case pfkBytes: {
        const QByteArray bytes = field.GetBytes(iInstance);
        if (!bytes.isEmpty())
            iObject->SetString(key, EncodeBase64Bytes(bytes));
        break;
    }
    case pfkStrings: {
        const TRef<IStrings> list = NestedAs<IStrings>(iFieldInfo, iInstance);
        if (list && list->GetCount() > 0)
            iObject->SetValue(key, list->Save());
        break;
    }
    case pfkStringsMap: {
        const TRef<IStrings> map = NestedAs<IStrings>(iFieldInfo, iInstance);
        if (map && map->GetCount() > 0)
            iObject->SetObject(key, map->SaveMap());
        break;
    }
    case pfkBaseConfigObject:
    case pfkConfigObject:
    case pfkSerializable: {
        const TRef<ISerializable> nested = NestedAs<ISerializable>(iFieldInfo, iInstance);
        // Mask 0 is passed on for the same reason as in the XML form: the caller's filter bits
        // belong to this class and would mean something else in the nested one.
        if (nested && !(AttributeOf<PersistentSerializableAttribute>(iFieldInfo).OmitIfEmpty() && nested->IsEmpty()))
            iObject->SetObject(key, nested->Save(0));
        break;
    }
    default: {
        // String, enumeration, set list, dates, times, colour and password
        // are strings of their XML text.
        QString text;
        if (ScalarText(iFieldInfo, iInstance, text))
            iObject->SetString(key, text);
        break;
    }
    }
}

void LoadFieldFromPersistentObject(const IPersistentObject* iObject, TObjectAddress iInstance,
                                   const TFieldInfo& iFieldInfo)
{
    const TClassField& field = *iFieldInfo.Field;
    const QString& key = iFieldInfo.Attribute->Key();
    switch (iFieldInfo.Kind) {
    case pfkNone:
        break;
    case pfkString:
        field.SetString(iInstance, iObject->FindString(key, DefaultOf<QString>(iFieldInfo)));
        break;
    case pfkInteger:
        // The one scalar read here that can raise for a number out of range; see ReadJSONInteger.
        field.SetInteger(iInstance, ReadJSONInteger(iObject, key, DefaultOf<qint32>(iFieldInfo)));
        break;
    case pfkFloat:
        field.SetFloat(iInstance, iObject->FindNumber(key, DefaultOf<double>(iFieldInfo)));
        break;
    case pfkBoolean:
    case pfkOnOff:
        field.SetBoolean(iInstance, iObject->FindBoolean(key, DefaultOf<bool>(iFieldInfo)));
        break;
    case pfkEnum:
        SetEnumFromKey(iInstance, iFieldInfo, iObject->FindString(key, DefaultOf<QString>(iFieldInfo)));
        break;
    case pfkEnumSet: {
        TRef<IPersistentArray> keys;
        // Decides by whether the member is an array, not by whether it has entries, so an empty
        // array gives the empty set. A member of another kind counts as missing and gives the
        // default.
        field.SetSetMask(iInstance, iObject->FindArray(key, keys) ? MaskOfKeys(*field.EnumType(), StringItems(*keys))
                                                                  : DefaultSetOf(iFieldInfo));
        break;
    }
    case pfkEnumSetList:
        field.SetSetMask(iInstance,
                         EnumSetFromText(field.EnumType(), iObject->FindString(key, DefaultOf<QString>(iFieldInfo))));
        break;
    case pfkDateTime:
        // The empty member has to be tested first. The read below turns a missing member into an
        // empty text as well, and that has to end at the default and not at "no date".
        field.SetDateTime(iInstance, IsEmptyStringMember(iObject, key)
                                         ? TDateTime()
                                         : ISOToDateTimeDef(iObject->FindString(key, QString()),
                                                            DefaultOf<TDateTime>(iFieldInfo)));
        break;
    case pfkTime: {
        const QString text = iObject->FindString(key, QString());
        // Unlike a date, a time has no empty form, as TimeText writes at least the digits. Empty
        // text is therefore treated as missing.
        field.SetDateTime(iInstance, text.isEmpty() ? DefaultOf<TDateTime>(iFieldInfo)
                                                    : ParseTime(text, DefaultOf<TDateTime>(iFieldInfo)));
        break;
    }
    case pfkTimeValue: {
        const TRef<IPersistentStorage> value = iObject->FindValue(key);
        // A number is taken as it is, the form SaveFieldToPersistentObject writes. A text is
        // accepted too and parsed like the XML form.
        field.SetFloat(iInstance, value && value->GetType() == ptNumber
                                      ? value->AsNumber()->GetValue()
                                      : ParseTimeValueText(iObject->FindString(key, QString()),
                                                           DefaultOf<double>(iFieldInfo)));
        break;
    }
    case pfkColor:
        field.SetInteger(iInstance, IsEmptyStringMember(iObject, key)
                                        ? clNone
                                        : StrToColorDef(iObject->FindString(key, QString()),
                                                        DefaultOf<TColor>(iFieldInfo)));
        break;
    case pfkPassword:
        // Tests for the member itself and not for its text, so that a password stored as empty is
        // not mistaken for one that was left out.
        field.SetString(iInstance, iObject->FindValue(key)
                                       ? ConfigStrToPassword(iObject->FindString(key, DefaultOf<QString>(iFieldInfo)))
                                       : AbsentPassword(iFieldInfo, iInstance));
        break;
    case pfkBytes:
        field.SetBytes(iInstance, DecodeBase64Bytes(iObject->FindString(key, QString())));
        break;
    case pfkStrings: {
        TRef<IPersistentArray> items;
        // A list is stored as an array and a map as an object. A member of the wrong kind counts
        // as absent, and the list or map is emptied.
        if (!iObject->FindArray(key, items)) {
            ClearStrings(iFieldInfo, iInstance);
            break;
        }
        if (const TRef<IStrings> list = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            list->Load(items.Get());
        break;
    }
    case pfkStringsMap: {
        TRef<IPersistentObject> items;
        if (!iObject->FindObject(key, items)) {
            ClearStrings(iFieldInfo, iInstance);
            break;
        }
        if (const TRef<IStrings> map = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            map->LoadMap(items.Get());
        break;
    }
    case pfkBaseConfigObject:
    case pfkConfigObject:
    case pfkSerializable: {
        TRef<IPersistentObject> source;
        if (!iObject->FindObject(key, source)) {
            ClearNested(iFieldInfo, iInstance);
            break;
        }
        if (const TRef<ISerializable> nested = NestedForLoading<ISerializable>(iFieldInfo, iInstance))
            nested->Load(source.Get());
        break;
    }
    }
}

void SaveFieldToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    // This form takes no filter mask, so the password flag is the one thing checked. Values equal
    // to their defaults are written as well; SaveChangedFieldsToConfigValues is the variant that
    // leaves them out.
    if (IsPasswordLeftOut(iFieldInfo))
        return;
    const TClassField& field = *iFieldInfo.Field;
    const QString& key = iFieldInfo.Attribute->Key();
    switch (iFieldInfo.Kind) {
    case pfkNone:
    // Byte fields have no form in configuration values. They are skipped here and on loading, so
    // they keep whatever the object holds.
    case pfkBytes:
        break;
    case pfkString:
        iValues->WriteString(key, field.GetString(iInstance));
        break;
    case pfkInteger:
        iValues->WriteInteger(key, field.GetInteger(iInstance));
        break;
    case pfkFloat:
        iValues->WriteFloat(key, field.GetFloat(iInstance));
        break;
    case pfkBoolean:
    case pfkOnOff:
        iValues->WriteOnOff(key, field.GetBoolean(iInstance));
        break;
    case pfkEnum:
        iValues->WriteString(key, EnumKeyOfField(iFieldInfo, iInstance));
        break;
    case pfkEnumSet:
        // The set is spread over one on/off value per enumeration key. The field's own key plays
        // no part, so the names written belong to the enumeration.
        EnumSetToConfigValues(field.EnumType(), field.GetSetMask(iInstance), iValues);
        break;
    case pfkEnumSetList:
        iValues->WriteString(key, EnumSetToText(field.EnumType(), field.GetSetMask(iInstance)));
        break;
    case pfkDateTime:
        iValues->WriteString(key, DateTimeText(field.GetDateTime(iInstance)));
        break;
    case pfkTime:
        iValues->WriteString(key, TimeText(field.GetDateTime(iInstance)));
        break;
    case pfkTimeValue:
        iValues->WriteString(key, TimeValueText(field.GetFloat(iInstance)));
        break;
    case pfkPassword:
        iValues->WritePassword(key, field.GetString(iInstance));
        break;
    case pfkColor:
        iValues->WriteColor(key, field.GetInteger(iInstance));
        break;
    case pfkStrings:
        // An existing list is written even when it is empty, unlike in XML and the value tree, so
        // an emptied list replaces the stored one.
        if (const TRef<IStrings> list = NestedAs<IStrings>(iFieldInfo, iInstance))
            iValues->WriteStringArray(key, list->ToStringArray());
        break;
    case pfkStringsMap:
        // The underscore after the key is part of the stored name; loading has to add the same one
        // to find the map again.
        if (const TRef<IStrings> map = NestedAs<IStrings>(iFieldInfo, iInstance))
            iValues->WriteValues(key + QLatin1Char('_'), MakeRef<TConfigStringList>(map->ToStringArray()).Get());
        break;
    case pfkBaseConfigObject:
    case pfkConfigObject:
        if (const TRef<IBaseConfigObject> nested = NestedAs<IBaseConfigObject>(iFieldInfo, iInstance))
            iValues->WriteValues(key, nested->GetConfig().Get());
        break;
    case pfkSerializable:
        // A nested object without a configuration of its own is stored as a single value holding
        // its XML text.
        if (const TRef<ISerializable> nested = NestedAs<ISerializable>(iFieldInfo, iInstance))
            iValues->WriteString(key, nested->GetXML(false));
        break;
    }
}

void LoadFieldFromConfigValues(const IConfigValues* iValues, TObjectAddress iInstance, const TFieldInfo& iFieldInfo)
{
    const TClassField& field = *iFieldInfo.Field;
    const QString& key = iFieldInfo.Attribute->Key();
    // A missing key generally leaves the field at its current value, because that value is handed
    // to the read as the fallback. Enumerations and set lists differ: they fall back to the
    // declared default. This is unlike XML and the value tree, where absence means the default.
    switch (iFieldInfo.Kind) {
    case pfkNone:
    case pfkBytes:
        break;
    case pfkString:
        field.SetString(iInstance, iValues->ReadString(key, field.GetString(iInstance)));
        break;
    case pfkInteger:
        field.SetInteger(iInstance, iValues->ReadInteger(key, field.GetInteger(iInstance)));
        break;
    case pfkFloat:
        field.SetFloat(iInstance, iValues->ReadFloat(key, field.GetFloat(iInstance)));
        break;
    case pfkBoolean:
    case pfkOnOff:
        field.SetBoolean(iInstance, iValues->ReadOnOff(key, field.GetBoolean(iInstance)));
        break;
    case pfkEnum: {
        int ordinal = 0;
        // A missing key reads as the default key, but a text that is no key leaves the current
        // value, as there is no second step to the default here.
        if (TryEnumValueFromKey(field.EnumType(), iValues->ReadString(key, DefaultOf<QString>(iFieldInfo)), ordinal))
            field.SetOrdinal(iInstance, ordinal);
        break;
    }
    case pfkEnumSet:
        // The current mask is the fallback for each member by itself, so stored values that name a
        // few members change those and leave the others.
        field.SetSetMask(iInstance, EnumSetFromConfigValues(field.EnumType(), iValues, field.GetSetMask(iInstance)));
        break;
    case pfkEnumSetList:
        field.SetSetMask(iInstance,
                         EnumSetFromText(field.EnumType(), iValues->ReadString(key, DefaultOf<QString>(iFieldInfo))));
        break;
    case pfkDateTime:
    case pfkTime:
        // The key is looked for first because an empty text is a date of its own, 0. Without the
        // test, a missing key would read as empty text and wipe the date. Text that cannot be read
        // keeps the current value.
        if (HasKey(iValues, key)) {
            const QString text = iValues->ReadString(key, QString());
            const TDateTime current = field.GetDateTime(iInstance);
            field.SetDateTime(iInstance,
                              iFieldInfo.Kind == pfkDateTime ? ParseDateTime(text, current) : ParseTime(text, current));
        }
        break;
    case pfkTimeValue:
        field.SetFloat(iInstance, ParseTimeValueText(iValues->ReadString(key, QString()), field.GetFloat(iInstance)));
        break;
    case pfkPassword:
        field.SetString(iInstance, iValues->ReadPassword(key, field.GetString(iInstance)));
        break;
    case pfkColor:
        // The same reason as for dates: empty text means clNone, so a missing key has to be told
        // apart before the text is read.
        if (HasKey(iValues, key))
            field.SetInteger(iInstance, ParseColor(iValues->ReadString(key, QString()), field.GetInteger(iInstance)));
        break;
    case pfkStrings:
        if (const TRef<IStrings> list = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            list->Assign(iValues->ReadList(key).Get());
        break;
    case pfkStringsMap:
        if (const TRef<IStrings> map = NestedForLoading<IStrings>(iFieldInfo, iInstance))
            map->Assign(iValues->ReadValues(key + QLatin1Char('_')).Get());
        break;
    case pfkBaseConfigObject:
    case pfkConfigObject:
        if (const TRef<IBaseConfigObject> nested = NestedForLoading<IBaseConfigObject>(iFieldInfo, iInstance))
            nested->SetConfig(iValues->ReadValues(key).Get());
        break;
    case pfkSerializable: {
        const TRef<ISerializable> nested = NestedForLoading<ISerializable>(iFieldInfo, iInstance);
        const QString text = iValues->ReadString(key, QString());
        // An empty or missing text leaves the nested object as it is. It is not cleared, in
        // contrast to an absent element in XML.
        if (!nested || text.isEmpty())
            break;
        // The handler takes in every error derived from Exception, from parsing as well as from
        // loading, so one bad value does not stop the fields that follow.
        try {
            nested->LoadFromXML(CreateXMLDocFromXML(text)->GetDocumentElement().Get());
        } catch (const Exception&) {
            // A nested object whose stored text is broken keeps its content.
        }
        break;
    }
    }
}

void SetFieldsToDefault(TObjectAddress iInstance, const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields)
        SetFieldToDefault(iInstance, fieldInfo);
}

void SaveFieldsToXML(ISXMLNode* iNode, TConstObjectAddress iInstance, const TFieldInfoList& iFields, quint32 iMask)
{
    for (const TFieldInfo& fieldInfo : iFields)
        SaveFieldToXML(iNode, iInstance, fieldInfo, iMask);
}

void LoadFieldsFromXML(ISXMLNode* iNode, TObjectAddress iInstance, const TFieldInfoList& iFields)
{
    // One lookup of the node's children serves the whole list. Callers that run several lists over
    // the same node can build it themselves and use the overload below.
    TSXMLChildElements children(iNode);
    LoadFieldsFromXML(children, iInstance, iFields);
}

void LoadFieldsFromXML(TSXMLChildElements& iChildren, TObjectAddress iInstance, const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields)
        LoadFieldFromXMLChildren(iChildren, iInstance, fieldInfo);
}

void SaveFieldsToPersistentObject(IPersistentObject* iObject, TConstObjectAddress iInstance,
                                  const TFieldInfoList& iFields, quint32 iMask)
{
    for (const TFieldInfo& fieldInfo : iFields)
        SaveFieldToPersistentObject(iObject, iInstance, fieldInfo, iMask);
}

void LoadFieldsFromPersistentObject(const IPersistentObject* iObject, TObjectAddress iInstance,
                                    const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields)
        LoadFieldFromPersistentObject(iObject, iInstance, fieldInfo);
}

void SaveFieldsToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance, const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields)
        SaveFieldToConfigValues(iValues, iInstance, fieldInfo);
}

void SaveChangedFieldsToConfigValues(IConfigValues* iValues, TConstObjectAddress iInstance,
                                     const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields) {
        // Stays true for kinds without a comparison below, so lists, maps and nested objects are
        // written each time.
        bool changed = true;
        switch (fieldInfo.Kind) {
        case pfkString:
        case pfkInteger:
        case pfkFloat:
        case pfkBoolean:
        case pfkOnOff:
        case pfkEnum:
        case pfkEnumSetList:
        case pfkDateTime:
        case pfkTime:
        case pfkTimeValue:
        case pfkColor:
        case pfkPassword: {
            QString text;
            // The result is what counts here; the text is thrown away, and SaveFieldToConfigValues
            // makes its own. Using ScalarText keeps the meaning of "changed" the same as in the
            // XML form.
            changed = ScalarText(fieldInfo, iInstance, text);
            break;
        }
        case pfkEnumSet:
            // Compared with the default directly and not through SetNeedsWriting: the set is
            // stored as separate on/off values, so an empty set needs no marker. The values left
            // out come back correctly when the reading object already holds its defaults, since
            // loading keeps current members for missing keys.
            changed = fieldInfo.Field->GetSetMask(iInstance) != DefaultSetOf(fieldInfo);
            break;
        default:
            break;
        }
        if (changed)
            SaveFieldToConfigValues(iValues, iInstance, fieldInfo);
    }
}

void LoadFieldsFromConfigValues(const IConfigValues* iValues, TObjectAddress iInstance,
                                const TFieldInfoList& iFields)
{
    for (const TFieldInfo& fieldInfo : iFields)
        LoadFieldFromConfigValues(iValues, iInstance, fieldInfo);
}

QString GetEnumPrefix(const TEnumTypeInfo* iEnumType)
{
    const TEnumTable* table = FindEnumTable(EnumerationOrRaise(iEnumType));
    // A null type raises, but a real enumeration without a table gives an empty prefix.
    return table ? table->Info().Prefix : QString();
}

TRef<IStrings> EnumSetToStrings(const TEnumTypeInfo* iElementType, quint32 iValue, bool& oAll)
{
    const TEnumTypeInfo& type = EnumerationOrRaise(iElementType);
    const quint32 all = AllValuesMask(type);
    // Bits outside the enumeration are masked away before the comparison. With three values the
    // full mask is 7, so 15 still counts as all and 3 does not.
    oAll = (iValue & all) == all;
    return MakeRef<TStringsAdapter>(MemberKeys(type, iValue));
}

quint32 EnumSetFromStrings(const TEnumTypeInfo* iElementType, const IStrings* iList)
{
    return MaskOfKeys(EnumerationOrRaise(iElementType), iList->ToStringArray());
}

QString EnumSetToText(const TEnumTypeInfo* iElementType, quint32 iValue)
{
    const TEnumTypeInfo& type = EnumerationOrRaise(iElementType);
    const quint32 all = AllValuesMask(type);
    // Foreign bits are removed first, so that they can spoil neither special text. With three
    // values, mask 8 gives "-", 15 gives "All", and 5 gives the keys of ordinals 0 and 2 as comma
    // text.
    const quint32 members = iValue & all;
    if (members == 0)
        return QStringLiteral("-");
    if (members == all)
        return QStringLiteral("All");
    return MakeRef<TStringsAdapter>(MemberKeys(type, members))->GetCommaText();
}

quint32 EnumSetFromText(const TEnumTypeInfo* iElementType, const QString& iText)
{
    const TEnumTypeInfo& type = EnumerationOrRaise(iElementType);
    // The two marker texts are compared exactly, while the keys are matched without regard to
    // case. Empty text is read as the empty set although "-" is what gets written.
    if (iText.isEmpty() || iText == QLatin1StringView("-"))
        return 0;
    if (iText == QLatin1StringView("All"))
        return AllValuesMask(type);
    const TRef<TStringsAdapter> keys = MakeRef<TStringsAdapter>();
    // Goes through the same adapter as EnumSetToText, so the separators and quoting of the comma
    // text match. Names that are no key are dropped by MaskOfKeys.
    keys->SetCommaText(iText);
    return MaskOfKeys(type, keys->ToStringArray());
}

void EnumSetToConfigValues(const TEnumTypeInfo* iElementType, quint32 iValue, IConfigValues* iValues)
{
    const TEnumTypeInfo& type = EnumerationOrRaise(iElementType);
    // Members that are off are written too. Were they left out, EnumSetFromConfigValues would fall
    // back to the current mask and could keep a member that had been removed.
    for (int ordinal = 0; ordinal < SetValueCount(type); ++ordinal)
        iValues->WriteOnOff(KeyOf(type, ordinal), IsMember(iValue, ordinal));
}

quint32 EnumSetFromConfigValues(const TEnumTypeInfo* iElementType, const IConfigValues* iValues, quint32 iCurrent)
{
    const TEnumTypeInfo& type = EnumerationOrRaise(iElementType);
    quint32 result = 0;
    for (int ordinal = 0; ordinal < SetValueCount(type); ++ordinal) {
        // Starts from an empty result and decides bit by bit. With current mask 5, ordinal 0
        // stored as off, ordinal 1 as on and ordinal 2 missing, the result is 2 | 4 = 6. Bits of
        // iCurrent beyond the enumeration are not carried over.
        if (iValues->ReadOnOff(KeyOf(type, ordinal), IsMember(iCurrent, ordinal)))
            result |= quint32(1) << ordinal;
    }
    return result;
}
