/*
 * Moves an object's persistent fields to and from variants, value trees, XML, the clipboard and
 * other objects, guided by the field tables its class configuration builds. The public operations
 * enter RunInRead or RunInUpdate and leave the field work to LoadFields, SaveFields, their XML
 * counterparts and AssignFields. Loading and assigning finish by marking all changes inside the
 * same update, after the AfterLoad hook where it runs. An assignment first asks DetachedSource for
 * something to read, which may be a private copy, and a per-thread scope tells nested assignments
 * that such a copy is in use. ApplyClassConfig has to run before an object is used, because it
 * supplies the configuration and the default field values.
 */
#include "Classes/Persistence/SerializableObject.h"

#include "Classes/Lists/BaseList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

#include <QDateTime>
#include <QMetaType>
#include <QSet>

#include <limits>

namespace {

// Serves both as the member name in the value tree and as the attribute name in XML.
const QString cClassMember = QStringLiteral("Class");

// Throws in every build, unlike Q_ASSERT_X, which compiles to nothing in release builds, so
// callers may rely on not continuing past it.
[[noreturn]] void RaiseAssertion(const QString& iWhat)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/SerializableObject): %1").arg(iWhat));
}

// ---- Field values as variants ----

// The value as the field stores it.
QVariant StoredValue(const TClassField& iField, TConstObjectAddress iObject)
{
    // There is no default label, so a compiler with switch warnings can point out a field type
    // added later. The invalid variant at the end is reached only for a value outside the listed
    // types.
    switch (iField.Type()) {
    case ftString:
        return iField.GetString(iObject);
    case ftInteger:
        return QVariant::fromValue<qint32>(iField.GetInteger(iObject));
    case ftFloat:
        return iField.GetFloat(iObject);
    case ftBoolean:
        return iField.GetBoolean(iObject);
    case ftDateTime:
        return QVariant::fromValue(iField.GetDateTime(iObject));
    case ftEnum:
        return iField.GetOrdinal(iObject);
    case ftEnumSet:
        return QVariant::fromValue<quint32>(iField.GetSetMask(iObject));
    case ftBytes:
        return iField.GetBytes(iObject);
    case ftInterface:
        // The variant's type is TRef<IInterface>, so a reader must ask for exactly that and query
        // the wanted interface afterwards.
        return QVariant::fromValue(TRef<IInterface>(iField.GetInterface(iObject)));
    case ftQObject:
        return QVariant::fromValue(iField.GetQObject(iObject));
    }
    return {};
}

// The value as plain variants carry it.
QVariant PlainValue(const TClassField& iField, TConstObjectAddress iObject)
{
    switch (iField.Type()) {
    case ftEnum:
        return QVariant::fromValue<qint64>(iField.GetOrdinal(iObject));
    case ftEnumSet:
        // The unsigned mask is widened, not reinterpreted: with only bit 31 set it reads as
        // 2147483648, where a 32-bit signed integer would turn negative.
        return QVariant::fromValue<qint64>(iField.GetSetMask(iObject));
    case ftDateTime:
        return iField.GetDateTime(iObject).ToQDateTime();
    default:
        return StoredValue(iField, iObject);
    }
}

// An invalid variant has a null typeName(), which fromLatin1 turns into an empty text, so the
// message can still be built.
[[noreturn]] void RaiseNotConvertible(const TClassField& iField, const QVariant& iValue)
{
    throw EConvertError(QStringLiteral("Could not convert a value of type %1 for the field %2")
                            .arg(QString::fromLatin1(iValue.typeName()), iField.Name()));
}

// A value already of type T is returned untouched. Anything else must convert or EConvertError is
// raised, so an invalid variant is refused and does not become a default T.
template <class T>
T ConvertedValue(const TClassField& iField, const QVariant& iValue)
{
    if (iValue.metaType() == QMetaType::fromType<T>())
        return iValue.value<T>();
    // convert() overwrites the variant even when it fails, so it works on a copy and iValue keeps
    // its original type for the error message.
    QVariant converted = iValue;
    if (!converted.convert(QMetaType::fromType<T>()))
        RaiseNotConvertible(iField, iValue);
    return converted.value<T>();
}

// Text becomes an integer only when it is one.
qint32 IntegerOfText(const QString& iText)
{
    bool valid = false;
    // toInt also rejects empty and overflowing text: " 42 " gives 42, while "", "4.5" and
    // "2147483648" all raise. The message quotes the text untrimmed.
    const qint32 result = iText.trimmed().toInt(&valid);
    if (!valid)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return result;
}

// Text becomes a Boolean only when it is on/off, true/false or 1/0 (the
// variant conversion would take any other text as true).
bool BooleanOfText(const QString& iText)
{
    // Parsing twice with opposite defaults exposes unrecognised text: "maybe" gives false and then
    // true, so the results differ and it raises, while a recognised word gives the same result
    // both times.
    const bool value = StrToBoolDef(iText, false);
    if (value != StrToBoolDef(iText, true))
        throw EConvertError(QStringLiteral("'%1' is not a valid Boolean value").arg(iText));
    return value;
}

TDateTime DateTimeOf(const TClassField& iField, const QVariant& iValue)
{
    if (iValue.metaType() == QMetaType::fromType<TDateTime>())
        return iValue.value<TDateTime>();
    const QDateTime value = ConvertedValue<QDateTime>(iField, iValue);
    // A variant that already holds a QDateTime passes through ConvertedValue unchecked, so an
    // invalid date-time has to be caught here.
    if (!value.isValid())
        RaiseNotConvertible(iField, iValue);
    return TDateTime::FromQDateTime(value);
}

// The value is read as qint64 so that the range test comes before the narrowing: 4294967296 raises
// here, whereas a direct cast to a 32-bit int would make it 0. Accepted ordinals run from 0 to the
// largest int.
int OrdinalOf(const TClassField& iField, const QVariant& iValue)
{
    const qint64 ordinal = ConvertedValue<qint64>(iField, iValue);
    if (ordinal < 0 || ordinal > std::numeric_limits<int>::max())
        throw EArgumentOutOfRangeException(QStringLiteral("Value out of bounds"));
    return static_cast<int>(ordinal);
}

// iValue in the field's stored form; a text for an integer or Boolean field
// must be one. Nested objects and controls are never replaced.
QVariant ToStoredValue(const TClassField& iField, const QVariant& iValue)
{
    // Each branch yields the same variant type as StoredValue does for that field type; SetField
    // depends on this when it compares the two. A value that cannot be used raises here, before
    // anything is written.
    switch (iField.Type()) {
    case ftString:
        return ConvertedValue<QString>(iField, iValue);
    case ftInteger:
        if (iValue.metaType() == QMetaType::fromType<QString>())
            return QVariant::fromValue<qint32>(IntegerOfText(iValue.toString()));
        return QVariant::fromValue<qint32>(ConvertedValue<qint32>(iField, iValue));
    case ftFloat:
        return ConvertedValue<double>(iField, iValue);
    case ftBoolean:
        if (iValue.metaType() == QMetaType::fromType<QString>())
            return BooleanOfText(iValue.toString());
        return ConvertedValue<bool>(iField, iValue);
    case ftDateTime:
        return QVariant::fromValue(DateTimeOf(iField, iValue));
    case ftEnum:
        return OrdinalOf(iField, iValue);
    case ftEnumSet:
        return QVariant::fromValue<quint32>(ConvertedValue<quint32>(iField, iValue));
    case ftBytes:
        return ConvertedValue<QByteArray>(iField, iValue);
    case ftInterface:
    case ftQObject:
        break;
    }
    // Only object fields get this far. Raising here keeps them from ever reaching
    // WriteStoredValue, even when the value passed is the object the field already holds.
    throw EConvertError(QStringLiteral("The field %1 holds an object and cannot be set").arg(iField.Name()));
}

// iValue comes from ToStoredValue.
void WriteStoredValue(const TClassField& iField, TObjectAddress iObject, const QVariant& iValue)
{
    // The variant is read back with the type ToStoredValue gave it. Passing an unconverted variant
    // would be wrong, since value<T>() yields a default value and no error when it cannot convert.
    switch (iField.Type()) {
    case ftString:
        iField.SetString(iObject, iValue.toString());
        break;
    case ftInteger:
        iField.SetInteger(iObject, iValue.value<qint32>());
        break;
    case ftFloat:
        iField.SetFloat(iObject, iValue.toDouble());
        break;
    case ftBoolean:
        iField.SetBoolean(iObject, iValue.toBool());
        break;
    case ftDateTime:
        iField.SetDateTime(iObject, iValue.value<TDateTime>());
        break;
    case ftEnum:
        iField.SetOrdinal(iObject, iValue.toInt());
        break;
    case ftEnumSet:
        iField.SetSetMask(iObject, iValue.value<quint32>());
        break;
    case ftBytes:
        iField.SetBytes(iObject, iValue.toByteArray());
        break;
    case ftInterface:
    case ftQObject:
        Q_ASSERT_X(false, "TSerializableObject", "objects are never written by value");
        break;
    }
}

// ---- Assignment ----

// The nearest class of iSource's ancestry (iSource included) that iTarget
// is too; null when there is none.
TClass CommonClass(TClass iTarget, TClass iSource)
{
    // For a source class D derived from B and a target class E also derived from B, D is rejected
    // first and B is returned, so the walk finds the most derived shared class. A null iSource
    // gives null at once.
    for (TClass candidate = iSource; candidate; candidate = candidate->Parent()) {
        if (iTarget->InheritsFrom(candidate))
            return candidate;
    }
    return nullptr;
}

// One field description addresses both objects, so both must be of the class that declares the
// field; CommonClass ensures that for AssignFields.
void CopyValue(const TClassField& iField, TObjectAddress iTarget, TConstObjectAddress iSource)
{
    switch (iField.Type()) {
    case ftString:
        iField.SetString(iTarget, iField.GetString(iSource));
        break;
    case ftInteger:
        iField.SetInteger(iTarget, iField.GetInteger(iSource));
        break;
    case ftFloat:
        iField.SetFloat(iTarget, iField.GetFloat(iSource));
        break;
    case ftBoolean:
        iField.SetBoolean(iTarget, iField.GetBoolean(iSource));
        break;
    case ftDateTime:
        iField.SetDateTime(iTarget, iField.GetDateTime(iSource));
        break;
    case ftEnum:
        iField.SetOrdinal(iTarget, iField.GetOrdinal(iSource));
        break;
    case ftEnumSet:
        iField.SetSetMask(iTarget, iField.GetSetMask(iSource));
        break;
    case ftBytes:
        iField.SetBytes(iTarget, iField.GetBytes(iSource));
        break;
    case ftInterface:
    // Copying the reference would leave two objects holding one nested object. The target keeps
    // its own, and CopyField transfers the contents for the kinds that allow it.
    case ftQObject:
        break;
    }
}

// The persistence kind picks the method: strings and nested objects are copied into the object the
// target already holds, and the remaining kinds go by field type through CopyValue. Fields of kind
// pfkNone are left alone.
void CopyField(const TFieldInfo& iFieldInfo, TObjectAddress iTarget, TConstObjectAddress iSource, bool iCopy)
{
    const TClassField& field = *iFieldInfo.Field;
    switch (iFieldInfo.Kind) {
    case pfkNone:
        break;
    case pfkStrings:
    case pfkStringsMap: {
        const TRef<IStrings> target = Query<IStrings>(field.GetInterface(iTarget));
        const TRef<IStrings> source = Query<IStrings>(field.GetInterface(iSource));
        // Both sides must exist. A null source does not clear the target's strings, and a null
        // target is not created.
        if (target && source)
            target->Assign(source.Get());
        break;
    }
    case pfkBaseConfigObject:
    case pfkConfigObject:
    case pfkSerializable: {
        const TRef<ISerializable> target = Query<ISerializable>(field.GetInterface(iTarget));
        const TRef<ISerializable> source = Query<ISerializable>(field.GetInterface(iSource));
        if (!target || !source)
            break;
        // iCopy is handed down, so nested objects are reached by the same operation as the outer
        // one: AssignCopy goes on as AssignCopy and thus does not turn into an Assign that runs
        // their AfterLoad.
        if (iCopy)
            target->AssignCopy(source.Get());
        else
            target->Assign(source.Get());
        break;
    }
    default:
        CopyValue(field, iTarget, iSource);
        break;
    }
}

} // namespace

// ---- TSerializableObjectClassConfig ----

KV_DEFINE_CLASS(TSerializableObjectClassConfig, [](TClassInfoBuilder<TSerializableObjectClassConfig>&) {})

TSerializableObjectClassConfig::TSerializableObjectClassConfig(TClass iClass)
    : TUpdateObjectClassConfig(iClass)
{
}

// Builds three views of the persistent fields. A field with the keys "A" and "B" has two entries
// in fOrderedFields, both keys in fFields, but only its first entry in fDistinctOrderedFields, so
// assignments copy it once.
void TSerializableObjectClassConfig::Initialize()
{
    TInherited::Initialize();
    fOrderedFields = GetPersistentFields(Class());
    QSet<const TClassField*> seen;
    for (const TFieldInfo& fieldInfo : fOrderedFields) {
        if (!seen.contains(fieldInfo.Field)) {
            seen.insert(fieldInfo.Field);
            fDistinctOrderedFields.append(fieldInfo);
        }
    }
    for (const TFieldInfo& fieldInfo : fOrderedFields) {
        const QString& key = fieldInfo.Attribute->Key();
        // Inserting a second entry under the same key would replace the first and make that field
        // unreachable by name, so a repeated key stops the configuration with an exception.
        if (fFields.contains(key)) {
            throw EListError(QStringLiteral("Duplicates not allowed: %1 has two persistent fields keyed \"%2\"")
                                 .arg(Class()->ClassName(), key));
        }
        fFields.insert(key, fieldInfo);
    }
}

// An explicit format name wins; otherwise the element name is used behind a fixed prefix. A class
// with neither cannot use the clipboard operations and raises here.
QString TSerializableObjectClassConfig::ClipboardBaseName() const
{
    if (!fClipboardFormatName.isEmpty())
        return fClipboardFormatName;
    if (fXMLNodeName.isEmpty())
        RaiseAssertion(QStringLiteral("%1 has neither a clipboard format name nor an element name")
                           .arg(Class()->ClassName()));
    return QStringLiteral("Kestrova ") + fXMLNodeName;
}

TClipboardFormat TSerializableObjectClassConfig::GetClipboardFormatXML() const
{
    return RegisterClipboardFormatName(ClipboardBaseName());
}

// The suffix separates the two encodings: a base name "Note" gives "Note" for XML and "Note JSON"
// for JSON. Classes with the same base name share both formats and so see each other's data as
// pasteable.
TClipboardFormat TSerializableObjectClassConfig::GetClipboardFormatJSON() const
{
    return RegisterClipboardFormatName(ClipboardBaseName() + QStringLiteral(" JSON"));
}

// The pointer refers to the entry inside fFields, so it stays usable as long as that table is not
// modified. An unknown key gives null; FieldByName turns that into an exception.
const TFieldInfo* TSerializableObjectClassConfig::FindField(const QString& iKey) const
{
    const auto found = fFields.constFind(iKey);
    return found == fFields.constEnd() ? nullptr : &found.value();
}

// These values hold unless an attribute replaces them. The empty clipboard name is meaningful: it
// makes ClipboardBaseName derive one from the element name.
void TSerializableObjectClassConfig::InitializeDefaults()
{
    TInherited::InitializeDefaults();
    fXMLNodeName = Class()->ClassName();
    fUseClassName = true;
    fClipboardFormatName.clear();
}

// An attribute matches at most one of the three types, and a later attribute of the same type
// replaces the value of an earlier one. Other types are left to the inherited handling.
void TSerializableObjectClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* nodeName = AttributeAs<PersistentXMLNodeNameAttribute>(iAttribute))
        fXMLNodeName = nodeName->Value();
    else if (const auto* useClassName = AttributeAs<PersistencyUseClassNameAttribute>(iAttribute))
        fUseClassName = useClassName->Value();
    else if (const auto* formatName = AttributeAs<ClipboardFormatNameAttribute>(iAttribute))
        fClipboardFormatName = formatName->Value();
}

// ---- TSerializableObject ----

KV_DEFINE_CLASS(TSerializableObject, [](TClassInfoBuilder<TSerializableObject>& b) {
    // Ties the class to the configuration type that GetClassConfig asks for.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TSerializableObjectClassConfig>()));
})

TSerializableObject::TSerializableObject(IInstanceData* iInstance) : TUpdateObject(iInstance) {}

// Objects built on the same mutex count as one locking unit: ReadsSourceDirectly lets assignments
// between them run without an intermediate copy.
TSerializableObject::TSerializableObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex)
    : TUpdateObject(iInstance, std::move(iSharedMutex))
{
}

TSerializableObject::~TSerializableObject() = default;

const TSerializableObjectClassConfig& TSerializableObject::GetClassConfig(TClass iClass)
{
    return ::GetClassConfig<TSerializableObjectClassConfig>(iClass);
}

const TSerializableObjectClassConfig& TSerializableObject::GetClassConfig() const
{
    // Set by the creation, before anybody else can reach the object.
    Q_ASSERT_X(fSerializableClassConfig, "TSerializableObject", "object not made by a creation function");
    // Where assertions are compiled out, an object without its configuration pointer still gets
    // one, looked up by its actual class.
    return fSerializableClassConfig ? *fSerializableClassConfig : GetClassConfig(&ClassInfo());
}

QString TSerializableObject::GetXMLNodeName() const
{
    return GetClassConfig().XMLNodeName();
}

// The base class treats every object as worth storing.
bool TSerializableObject::IsEmpty() const
{
    return false;
}

void TSerializableObject::Load(const IPersistentStorage* iSource)
{
    RunInUpdate([&] {
        // This return leaves only the lambda: the update still opens and closes, but no hook runs
        // and no change bits are added.
        if (!iSource)
            return;
        LoadFields(iSource->AsObject().Get());
        // The hook runs after the fields are in place and before the marking, so it sees the
        // loaded values and its own corrections fall under the same change bits. If LoadFields
        // raises, neither step happens.
        AfterLoad();
        MarkChanged(cAllChanges);
    });
}

TRef<IPersistentObject> TSerializableObject::Save(quint32 iFilter) const
{
    return RunInRead([&] {
        TRef<IPersistentObject> result = SaveFields(iFilter);
        // Written after the fields so that it comes last. Being part of the tree, the class ID
        // also counts in GetHash and Equals.
        if (GetClassConfig().UseClassName())
            result->SetString(cClassMember, GetClassConfig().ID());
        return result;
    });
}

// Writes the fields alone; the "Class" attribute is added only by SaveAsXML and SaveAsXMLRenamed,
// which create the element themselves.
void TSerializableObject::SaveXMLData(ISXMLNode* iParent, quint32 iFilter) const
{
    RunInRead([&] { SaveFieldsToXML(iParent, iFilter); });
}

TRef<ISXMLNode> TSerializableObject::SaveAsXML(ISXMLDocument* iDocument, quint32 iFilter) const
{
    return SaveAsXMLRenamed(iDocument, GetXMLNodeName(), iFilter);
}

TRef<ISXMLNode> TSerializableObject::SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                                      quint32 iFilter) const
{
    return RunInRead([&] {
        TRef<ISXMLNode> element = iDocument->CreateElement(iTagName);
        if (GetClassConfig().UseClassName())
            element->SetAttribute(cClassMember, GetObjectClassID());
        SaveFieldsToXML(element.Get(), iFilter);
        return element;
    });
}

// Keeps the order used by Load: fields, hook, change bits.
void TSerializableObject::LoadFromXML(ISXMLNode* iXML)
{
    RunInUpdate([&] {
        LoadFieldsFromXML(iXML);
        AfterLoad();
        MarkChanged(cAllChanges);
    });
}

TRef<ISXMLDocument> TSerializableObject::GetXMLDoc() const
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    // The document has to exist first because it creates the element, which belongs to no parent
    // until it is set as the root here.
    document->SetDocumentElement(SaveAsXML(document.Get(), 0).Get());
    return document;
}

QString TSerializableObject::GetXML(bool iIndent) const
{
    return GetXMLDoc()->GetXML(iIndent);
}

QVariant TSerializableObject::GetField(const QString& iName) const
{
    // The lookup needs no lock because the table belongs to the class configuration, not to the
    // object. An unknown key raises before the lock is taken.
    const TFieldInfo& fieldInfo = FieldByName(iName);
    return RunInRead([&] { return PlainValue(*fieldInfo.Field, AddressOf(*this)); });
}

void TSerializableObject::SetField(const QString& iName, const QVariant& iValue)
{
    const TFieldInfo& fieldInfo = FieldByName(iName);
    RunInUpdate([&] {
        const TClassField& field = *fieldInfo.Field;
        // Converting before comparing lets equal values in different forms match: on an integer
        // field holding 7, the text "7" becomes 7 and returns without a change, while "8" is
        // written and marked. A failed conversion leaves the field as it was.
        const QVariant value = ToStoredValue(field, iValue);
        if (StoredValue(field, AddressOf(*this)) == value)
            return;
        WriteStoredValue(field, AddressOf(*this), value);
        MarkChanged(fieldInfo.Attribute->Change());
    });
}

QVariant TSerializableObject::GetFieldValue(const QString& iName) const
{
    const TFieldInfo& fieldInfo = FieldByName(iName);
    return RunInRead([&] { return StoredValue(*fieldInfo.Field, AddressOf(*this)); });
}

void TSerializableObject::SetFieldValue(const QString& iName, const QVariant& iValue)
{
    const TFieldInfo& fieldInfo = FieldByName(iName);
    RunInUpdate([&] {
        // The value passes through the same conversion as in SetField, so plain forms are accepted
        // too; only the comparison is left out.
        WriteStoredValue(*fieldInfo.Field, AddressOf(*this), ToStoredValue(*fieldInfo.Field, iValue));
        MarkChanged(fieldInfo.Attribute->Change());
    });
}

// Adds no change bits itself; a DoClear override that alters the object has to see to them.
void TSerializableObject::Clear()
{
    RunInUpdate([&] { DoClear(); });
}

// Kept per thread, so a copy being made in one thread does not make assignments in another read
// their sources directly.
thread_local int TSerializableObject::TDetachedSourceScope::tDepth = 0;

void TSerializableObject::Assign(const ISerializable* iSource)
{
    // Must come before RunInUpdate: filling the copy takes the source's lock, which should happen
    // while this object's lock is not held.
    const TRef<const ISerializable> source = DetachedSource(iSource, false);
    // The scope counts only when a copy replaced the source; nested objects are then read directly
    // from that copy. Otherwise each nested assignment decides for itself.
    const TDetachedSourceScope detached(source.Get() != iSource);
    RunInUpdate([&] {
        // Assigning an object to itself copies nothing here, yet the hook and the change marking
        // below still run. A null source raises in this call.
        AssignFields(source.Get(), false);
        AfterLoad();
        MarkChanged(cAllChanges);
    });
}

void TSerializableObject::AssignCopy(const ISerializable* iSource)
{
    const TRef<const ISerializable> source = DetachedSource(iSource, true);
    const TDetachedSourceScope detached(source.Get() != iSource);
    RunInUpdate([&] {
        AssignFields(source.Get(), true);
        MarkChanged(cAllChanges);
    });
}

TRef<ISerializable> TSerializableObject::Clone() const
{
    const TRef<ISerializable> result =
        QueryForced<ISerializable>(TInstanceObject::CreateInstance(&ClassInfo(), Instance()));
    // The new object's lock is known to nobody: it may read this object inside it.
    const TDetachedSourceScope detached(true);
    // With the scope active, DetachedSource returns this object itself, so the clone is filled
    // directly and no second temporary is made.
    result->AssignCopy(this);
    return result;
}

// Reading the source inside this object's update would hold two objects'
// locks at once, this one's and then the source's, and two opposite assigns
// between two documents would wait for each other for ever. So the source is
// first copied into a new object of its class, whose lock nobody knows, under
// the source's lock alone; this object then assigns from that copy. Not
// needed for a source that is this object or shares its lock (one document),
// nor while a copy is being filled or read (the objects there are new).
// Lists take their own snapshot (TBaseList::Assign: their fields through
// DetachedFieldsOf, their entries read as the list copies read them), and a
// class that cannot be made from its description is read directly.
TRef<const ISerializable> TSerializableObject::DetachedSource(const ISerializable* iSource, bool iCopy) const
{
    const TSerializableObject* source = iSource ? iSource->GetImplementor() : nullptr;
    // ReadsSourceDirectly is also true for null, so it has to come first; below this line source
    // can be dereferenced.
    if (ReadsSourceDirectly(source) || Supports<const IBaseList>(iSource))
        return TRef<const ISerializable>(iSource);
    // The copy has the source's exact class, so it carries all of the source's persistent fields
    // and this object can choose the shared ones later.
    const TRef<ISerializable> copy = NewDetachedObject(&source->ClassInfo());
    if (!copy)
        return TRef<const ISerializable>(iSource);
    auto* target = copy->GetImplementor();
    const TDetachedSourceScope filling(true);
    // AssignFields is called directly because the temporary needs neither the AfterLoad hook nor
    // change marking.
    target->RunInUpdate([&] { target->AssignFields(iSource, iCopy); });
    return copy;
}

// Null tells the caller to read the source itself: when direct reading is allowed, when no class
// is shared, or when the shared class cannot be created.
TRef<const ISerializable> TSerializableObject::DetachedFieldsOf(const ISerializable* iSource, bool iCopy) const
{
    const TSerializableObject* source = iSource ? iSource->GetImplementor() : nullptr;
    if (ReadsSourceDirectly(source))
        return nullptr;
    const TClass common = CommonClass(&ClassInfo(), &source->ClassInfo());
    if (!common)
        return nullptr;
    const TRef<ISerializable> copy = NewDetachedObject(common);
    if (!copy)
        return nullptr;
    auto* target = copy->GetImplementor();
    const TDetachedSourceScope filling(true);
    // The qualified name bypasses overrides of AssignFields, so only the persistent fields are
    // copied and nothing that a derived class adds to the assignment.
    target->RunInUpdate([&] { target->TSerializableObject::AssignFields(iSource, iCopy); });
    return copy;
}

// The order of the tests matters: null and self are settled before iSource's lock is touched. An
// active scope means a copy is being filled or read, so another one would be redundant.
bool TSerializableObject::ReadsSourceDirectly(const TSerializableObject* iSource) const
{
    return !iSource || iSource == this || TDetachedSourceScope::Active()
           || ObjectLock().SharesMutexWith(iSource->ObjectLock());
}

// The object is created on this object's instance, whatever instance the source belongs to. Only
// EClassNotCreatable becomes null; other failures reach the caller.
TRef<ISerializable> TSerializableObject::NewDetachedObject(TClass iClass) const
{
    try {
        return QueryForced<ISerializable>(TInstanceObject::CreateInstance(iClass, Instance()));
    } catch (const EClassNotCreatable&) {
        return nullptr;
    }
}

QString TSerializableObject::GetHash(quint32 iFilter) const
{
    // The digest covers the saved text, so the filter shapes it: hashes are comparable only when
    // made with the same filter.
    return MD5HexUTF8(Save(iFilter)->AsJSon(false, true));
}

bool TSerializableObject::Equals(const ISerializable* iOther, quint32 iFilter) const
{
    if (!iOther)
        return false;
    // One object at a time: each Save takes its own read lock.
    const TRef<IPersistentObject> other = iOther->Save(iFilter);
    return Save(iFilter)->Equals(*other);
}

QString TSerializableObject::GetClipboardFormatName() const
{
    return GetClassConfig().ClipboardBaseName();
}

void TSerializableObject::CopyToClipboard() const
{
    // Any program may read the clipboard, and the stored password form is
    // only an encoding.
    const TPasswordsLeftOutScope passwordsLeftOut;
    // Holding the read lock across the whole operation makes all formats describe the same state.
    // The saves inside take the read lock again on the same thread, so it must allow nesting.
    RunInRead([&] {
        const TOpenedClipboard clipboard;
        if (!clipboard.IsOpen())
            throw EClipboardError(QStringLiteral("Cannot open clipboard"));
        // Emptied only once the clipboard is open, so a failed opening leaves its previous
        // contents in place.
        ClipboardEmpty();
        WriteClipboardFormats();
    });
}

// Looks only at which formats are offered, not at the data, so a later paste can still return
// false or raise.
bool TSerializableObject::CanPasteFromClipboard() const
{
    const TSerializableObjectClassConfig& config = GetClassConfig();
    return ClipboardHasFormat(config.GetClipboardFormatXML()) || ClipboardHasFormat(config.GetClipboardFormatJSON());
}

bool TSerializableObject::PasteFromClipboard(IProgressIndicator* iProgressIndicator)
{
    bool result = false;
    // The clipboard carries no passwords: pasting keeps this object's.
    const TPasswordsLeftOutScope passwordsLeftOut;
    // The nested updates of Load and LoadFromXML run inside this one. If the clipboard does not
    // open, nothing is loaded and the result stays false.
    RunInUpdate([&] {
        const TOpenedClipboard clipboard;
        if (clipboard.IsOpen())
            result = ReadClipboardFormats(iProgressIndicator);
    });
    return result;
}

void TSerializableObject::ApplyClassConfig(const TInstanceObjectClassConfig& iConfig)
{
    TUpdateObject::ApplyClassConfig(iConfig);
    // Set before SetDefaults so that anything called from there can use GetClassConfig() without
    // tripping its assertion.
    fSerializableClassConfig = &GetClassConfig(iConfig.Class());
    SetDefaults();
}

// Takes no lock and marks no change, which suits its call during creation, when nobody else can
// reach the object.
void TSerializableObject::SetDefaults()
{
    SetFieldsToDefault(AddressOf(*this), PersistentFields());
}

// The leading :: in the body is required: the member hides the free function of the same name, and
// an unqualified call would find only the member. The same holds for SaveFieldsToXML.
void TSerializableObject::LoadFieldsFromXML(ISXMLNode* iNode)
{
    ::LoadFieldsFromXML(iNode, AddressOf(*this), PersistentFields());
}

void TSerializableObject::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    ::SaveFieldsToXML(iNode, AddressOf(*this), PersistentFields(), iFilter);
}

// The field routines take no lock of their own; the public operations call them inside RunInUpdate
// or RunInRead.
void TSerializableObject::LoadFields(const IPersistentObject* iObject)
{
    LoadFieldsFromPersistentObject(iObject, AddressOf(*this), PersistentFields());
}

// Returns the fields without the "Class" member, which Save appends.
TRef<IPersistentObject> TSerializableObject::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = CreatePersistentObject();
    SaveFieldsToPersistentObject(result.Get(), AddressOf(*this), PersistentFields(), iFilter);
    return result;
}

void TSerializableObject::DoClear()
{
}

void TSerializableObject::AssignFields(const ISerializable* iSource, bool iCopy)
{
    const TSerializableObject* source = iSource ? iSource->GetImplementor() : nullptr;
    if (!source)
        RaiseAssertion(QStringLiteral("%1 assigned from no object").arg(ClassInfo().ClassName()));
    // Copying an object onto itself would empty its lists before reading them.
    if (source == this)
        return;
    // Only fields of the shared class are copied: if it has A and B and the source's class adds C,
    // C is ignored, and fields added by this object's class keep their values.
    const TClass common = CommonClass(&ClassInfo(), &source->ClassInfo());
    if (!common) {
        RaiseAssertion(QStringLiteral("%1 assigned from the unrelated %2")
                           .arg(ClassInfo().ClassName(), source->ClassInfo().ClassName()));
    }
    const TObjectAddress target = AddressOf(*this);
    // Runs inside the caller's update, so two locks are involved here unless the source is
    // detached or shares this object's mutex.
    source->RunInRead([&] {
        const TConstObjectAddress from = AddressOf(*source);
        // A field's first persistence attribute decides how it is copied.
        for (const TFieldInfo& fieldInfo : GetClassConfig(common).DistinctOrderedFields())
            CopyField(fieldInfo, target, from, iCopy);
    });
}

// Hook for derived classes, called inside the update by Load, LoadFromXML and Assign but not by
// AssignCopy, and therefore not for a clone.
void TSerializableObject::AfterLoad()
{
}

void TSerializableObject::WriteClipboardFormats() const
{
    const TSerializableObjectClassConfig& config = GetClassConfig();
    // One XML text serves both the plain text and the class's own format. The caller must have
    // opened and emptied the clipboard.
    const QString xml = GetXML(true);
    ClipboardSetText(ClipboardTextFormat(), xml);
    ClipboardSetText(config.GetClipboardFormatXML(), xml);
    ClipboardSetText(config.GetClipboardFormatJSON(), Save(0)->AsJSon(true, true));
}

bool TSerializableObject::ReadClipboardFormats(IProgressIndicator*)
{
    const TSerializableObjectClassConfig& config = GetClassConfig();
    // XML is preferred when both formats are present, and the choice is final: if reading it
    // raises, JSON is not tried.
    if (const TClipboardFormat xml = config.GetClipboardFormatXML(); ClipboardHasFormat(xml)) {
        const TRef<ISXMLNode> element = ClipboardGetXMLDocument(xml)->GetDocumentElement();
        // Checked before LoadFromXML, so data without a root element leaves the fields unchanged.
        if (!element)
            throw EXMLDocError(QStringLiteral("The clipboard's %1 data holds no element").arg(xml));
        LoadFromXML(element.Get());
        return true;
    }
    if (const TClipboardFormat json = config.GetClipboardFormatJSON(); ClipboardHasFormat(json)) {
        Load(ClipboardGetPersistentStorage(json).Get());
        return true;
    }
    return false;
}

void TSerializableObject::HandleTranslatedClassName(const QString&)
{
}

// Raises for an unknown key, so callers can use the reference without a check. It points into the
// class configuration and is used after this lookup, inside the locked lambdas.
const TFieldInfo& TSerializableObject::FieldByName(const QString& iName) const
{
    const TFieldInfo* found = GetClassConfig().FindField(iName);
    if (!found)
        throw EUnknownField(QStringLiteral("Unknown field: %1").arg(iName));
    return *found;
}
