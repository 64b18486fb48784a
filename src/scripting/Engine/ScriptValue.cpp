/*
 * Builds, copies, converts and measures the values a running script works on, and answers look-ups
 * on the types that describe them. A type drives the work: DefaultValue makes the first value of a
 * variable, CoerceValue fits a value to its destination through the ValueTo functions, and
 * CloneValue gives records and static arrays their own storage. Arrays and records are created
 * through MakeArrayData and MakeRecordData, which list them in the thread's current arena, so that
 * BreakAll can later empty them and end cycles that reference counts alone would keep alive.
 * Measuring works from a queue: each compound adds its own bytes and queues what it holds, and the
 * meter's Run drains the queue.
 */
#include "scripting/Engine/ScriptValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Returns a reference to the thread's pointer, so a caller installs or removes an arena by
// assigning to the result. Each thread starts with null, and then new compounds are simply not
// listed.
TPSCompoundArena*& TPSCompoundArena::Current()
{
    static thread_local TPSCompoundArena* current = nullptr;
    return current;
}

void TPSCompoundArena::Add(const std::shared_ptr<TPSCompound>& iCompound)
{
    // Dead entries are swept only when the list reaches the threshold, which then becomes twice
    // the survivors but at least 1024: 900 survivors give 1800, 300 give 1024. This keeps the cost
    // per Add low. The sweep also frees memory, since a weak pointer keeps the block of a
    // make_shared object allocated after the object has died.
    if (fItems.size() >= fPruneAt) {
        std::erase_if(fItems, [](const std::weak_ptr<TPSCompound>& w) { return w.expired(); });
        fPruneAt = std::max<size_t>(1024, fItems.size() * 2);
    }
    fItems.push_back(iCompound);
}

// Empties each listed array and record that is still alive, whether or not it is part of a cycle.
// A value that still refers to one afterwards finds it without elements, so call this only when
// the script's values are no longer needed.
void TPSCompoundArena::BreakAll()
{
    // Values dropped here may free compounds listed later: lock each first.
    for (const std::weak_ptr<TPSCompound>& item : fItems)
        if (const std::shared_ptr<TPSCompound> compound = item.lock())
            compound->BreakLinks();
    fItems.clear();
}

// ---- measuring ----

namespace {

// What make_shared adds to an object: the reference counts.
constexpr qint64 cSharedBlockBytes = 16;
// The heap header of a string's characters.
constexpr qint64 cStringHeaderBytes = qint64(sizeof(QArrayData));

} // namespace

void TPSCompound::Measure(TPSMemoryMeter& ioMeter) const
{
    // Sets, interfaces and routines: small fixed objects.
    ioMeter.Add(64);
}

void TPSArrayData::Measure(TPSMemoryMeter& ioMeter) const
{
    // Capacity rather than size, because reserved but unused slots take heap too. What the slots
    // refer to is added later, when the queued items are processed.
    ioMeter.Add(qint64(sizeof(*this)) + cSharedBlockBytes + qint64(Items.capacity() * sizeof(TPSValue)));
    for (const TPSValue& item : Items)
        ioMeter.Queue(item);
}

void TPSRecordData::Measure(TPSMemoryMeter& ioMeter) const
{
    ioMeter.Add(qint64(sizeof(*this)) + cSharedBlockBytes + qint64(Fields.capacity() * sizeof(TPSValue)));
    for (const TPSValue& field : Fields)
        ioMeter.Queue(field);
}

void TPSObjectData::Measure(TPSMemoryMeter& ioMeter) const
{
    ioMeter.Add(qint64(sizeof(*this)) + cSharedBlockBytes + qint64(Lines.capacity()) * qint64(sizeof(QString)));
    ioMeter.String(Message);
    for (const QString& line : Lines)
        ioMeter.String(line);
}

// Adds the heap bytes of a text. Copies of a QString share one buffer, so a long text is
// recognised by its buffer address: one with a capacity of 300 held by ten values adds 600 bytes
// and one header, while one with a capacity of 10 adds its 20 bytes and header ten times.
void TPSMemoryMeter::String(const QString& iText)
{
    // Literals and raw data allocate nothing.
    if (!iText.data_ptr().isMutable())
        return;
    if (iText.capacity() >= cSharedStringChars) {
        const void* key = iText.constData();
        if (fSeen.contains(key))
            return;
        fSeen.insert(key);
    }
    fBytes += qint64(iText.capacity()) * 2 + cStringHeaderBytes;
}

// Works through the queue until it is empty; Compound calls Measure, which may append more values
// while the loop runs. The queue holds addresses, so the measured values must not move or be
// destroyed before this returns. The total carries on from earlier calls, as do the compounds
// already seen.
qint64 TPSMemoryMeter::Run()
{
    while (!fPending.empty()) {
        const TPSValue* value = fPending.back();
        fPending.pop_back();
        if (value->Kind == TPSKind::String)
            String(value->S);
        // Plain ordinals and reals arrive here with a null compound and add nothing, as their slot
        // was counted by whatever holds them.
        Compound(value->C.get());
    }
    return fBytes;
}

void TPSMemoryMeter::Compound(const TPSCompound* iCompound)
{
    // This check ends cycles: an array holding itself is queued again by its own Measure and stops
    // here the second time.
    if (!iCompound || fSeen.contains(iCompound))
        return;
    fSeen.insert(iCompound);
    iCompound->Measure(*this);
}

// Follows the same recursion as DefaultValue without allocating, so a huge static array can be
// costed before it is built. An array [1 .. 10] of Integer gives the array object, its shared
// block and ten slots. Keep it in step with DefaultValue when a type gains storage.
qint64 DefaultValueBytes(const TPSType* iType)
{
    if (!iType)
        return 0;
    switch (iType->Kind) {
    case TPSTypeKind::Record: {
        qint64 bytes = qint64(sizeof(TPSRecordData)) + cSharedBlockBytes;
        for (const auto& field : iType->Fields)
            bytes += qint64(sizeof(TPSValue)) + DefaultValueBytes(field.second);
        return bytes;
    }
    case TPSTypeKind::StaticArray: {
        // Bounds that are the wrong way round, such as the default 0 and -1, count as no elements.
        const qint64 count = std::max<qint64>(iType->High - iType->Low + 1, 0);
        return qint64(sizeof(TPSArrayData)) + cSharedBlockBytes
            + count * (qint64(sizeof(TPSValue)) + DefaultValueBytes(iType->Element));
    }
    // The same figure that TPSCompound::Measure adds for a set.
    case TPSTypeKind::Set: return 64;
    default: return 0;
    }
}

// The array is listed while still empty, which is enough because the arena keeps only a weak
// pointer to it. Arrays made directly with make_shared would escape BreakAll.
std::shared_ptr<TPSArrayData> MakeArrayData()
{
    auto data = std::make_shared<TPSArrayData>();
    if (TPSCompoundArena* arena = TPSCompoundArena::Current())
        arena->Add(data);
    return data;
}

std::shared_ptr<TPSRecordData> MakeRecordData()
{
    auto data = std::make_shared<TPSRecordData>();
    if (TPSCompoundArena* arena = TPSCompoundArena::Current())
        arena->Add(data);
    return data;
}

// A null object gives a value of kind Interface without a compound, the one form of nil, so
// testing C is enough to recognise it.
TPSValue TPSValue::Intf(TRef<IInterface> iObject)
{
    TPSValue v;
    v.Kind = TPSKind::Interface;
    if (iObject) {
        auto data = std::make_shared<TPSInterfaceData>();
        data->Object = std::move(iObject);
        v.C = std::move(data);
    }
    return v;
}

IInterface* TPSValue::InterfaceObject() const
{
    // The kind must be tested before As, which is an unchecked static_cast.
    if (Kind != TPSKind::Interface || !C)
        return nullptr;
    return As<TPSInterfaceData>()->Object.Get();
}

// The index also addresses TPSRecordData::Fields, because DefaultValue fills a record in the order
// of the type's fields. The comparison is exact, so the name must already be upper-case; an
// unknown name gives -1.
int TPSType::FieldIndex(const QString& iUpperName) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].first == iUpperName)
            return int(i);
    return -1;
}

// Together with OrdHigh gives the inclusive range of an ordinal type. Other types give 0 and -1,
// an empty range.
qint64 TPSType::OrdLow() const
{
    switch (Kind) {
    case TPSTypeKind::Enum: return 0;
    case TPSTypeKind::Boolean: return 0;
    case TPSTypeKind::Char: return 0;
    case TPSTypeKind::Integer:
        switch (Width) {
        case TPSIntWidth::I64: return std::numeric_limits<qint64>::min();
        case TPSIntWidth::I32: return std::numeric_limits<qint32>::min();
        case TPSIntWidth::I16: return -32768;
        case TPSIntWidth::I8: return -128;
        // The unsigned widths.
        default: return 0;
        }
    default: return 0;
    }
}

qint64 TPSType::OrdHigh() const
{
    switch (Kind) {
    // An enumeration of three members ends at 2, and one without members at -1, which makes its
    // range empty.
    case TPSTypeKind::Enum: return Members.size() - 1;
    case TPSTypeKind::Boolean: return 1;
    case TPSTypeKind::Char: return 65535;
    case TPSTypeKind::Integer:
        switch (Width) {
        case TPSIntWidth::I64: return std::numeric_limits<qint64>::max();
        case TPSIntWidth::I32: return std::numeric_limits<qint32>::max();
        case TPSIntWidth::U32: return std::numeric_limits<quint32>::max();
        case TPSIntWidth::I16: return 32767;
        case TPSIntWidth::U16: return 65535;
        case TPSIntWidth::I8: return 127;
        case TPSIntWidth::U8: return 255;
        }
        return 0;
    default: return -1;
    }
}

// Searches from this interface up to the root, so a redeclared method hides its parent's. Nameless
// and placeholder entries are skipped but must stay in Methods, because SlotOf counts them. The
// result points into the vector and is valid only until that vector grows.
const TPSMethod* TPSInterfaceType::FindMethod(const QString& iUpperName) const
{
    for (const TPSInterfaceType* t = this; t; t = t->Parent)
        for (const TPSMethod& m : t->Methods)
            if (!m.Name.isEmpty() && !m.Placeholder && m.Name == iUpperName)
                return &m;
    return nullptr;
}

// A slot is 3 plus the number of methods of all ancestors plus the index here: with 4 inherited
// methods, the second own method has slot 3 + 4 + 1 = 8. The method is matched by address, so pass
// a pointer from FindMethod and not a copy.
int TPSInterfaceType::SlotOf(const TPSMethod* iMethod) const
{
    int before = 0;
    for (const TPSInterfaceType* t = Parent; t; t = t->Parent)
        before += int(t->Methods.size());
    for (size_t i = 0; i < Methods.size(); ++i)
        if (&Methods[i] == iMethod)
            return 3 + before + int(i);
    // An inherited method is counted from the ancestor that declares it, so its slot is the same
    // in every descendant.
    return Parent ? Parent->SlotOf(iMethod) : -1;
}

// An interface counts as inheriting from itself; null gives false.
bool TPSInterfaceType::InheritsFrom(const TPSInterfaceType* iOther) const
{
    for (const TPSInterfaceType* t = this; t; t = t->Parent)
        if (t == iOther)
            return true;
    return false;
}

const TPSMethod* TPSClassType::FindMethod(const QString& iUpperName) const
{
    for (const TPSClassType* c = this; c; c = c->Parent)
        for (const auto& [name, method] : c->Methods)
            if (name == iUpperName)
                return &method;
    return nullptr;
}

const TPSClassType::TProperty* TPSClassType::FindProperty(const QString& iUpperName) const
{
    for (const TPSClassType* c = this; c; c = c->Parent)
        for (const auto& [name, property] : c->Properties)
            if (name == iUpperName)
                return &property;
    return nullptr;
}

// The nearest class that marks a default property wins, so a descendant can replace its
// ancestor's.
const TPSClassType::TProperty* TPSClassType::DefaultProperty() const
{
    for (const TPSClassType* c = this; c; c = c->Parent)
        for (const auto& entry : c->Properties)
            if (entry.second.Default)
                return &entry.second;
    return nullptr;
}

bool TPSClassType::InheritsFrom(const TPSClassType* iOther) const
{
    for (const TPSClassType* c = this; c; c = c->Parent)
        if (c == iOther)
            return true;
    return false;
}

// Recurses through record fields and static array elements, so a type must not contain itself by
// value. A null type gives an Empty value.
TPSValue DefaultValue(const TPSType* iType)
{
    if (!iType)
        return {};
    switch (iType->Kind) {
    case TPSTypeKind::Integer:
    case TPSTypeKind::Enum: return TPSValue::Int(0);
    case TPSTypeKind::Real: return TPSValue::Real(0);
    case TPSTypeKind::Boolean: return TPSValue::Bool(false);
    // A Char is a string of exactly one character, here the one with code 0; an empty string would
    // be refused by CoerceValue.
    case TPSTypeKind::Char: return TPSValue::Str(QString(QChar(0)));
    case TPSTypeKind::String: return TPSValue::Str(QString());
    case TPSTypeKind::Set: {
        TPSValue v;
        v.Kind = TPSKind::Set;
        // Sets bypass the arena: they hold only bits and cannot be part of a cycle.
        v.C = std::make_shared<TPSSetData>();
        return v;
    }
    case TPSTypeKind::Record: {
        TPSValue v;
        v.Kind = TPSKind::Record;
        auto data = MakeRecordData();
        data->Fields.reserve(iType->Fields.size());
        for (const auto& field : iType->Fields)
            data->Fields.push_back(DefaultValue(field.second));
        v.C = std::move(data);
        return v;
    }
    case TPSTypeKind::StaticArray: {
        TPSValue v;
        v.Kind = TPSKind::Array;
        auto data = MakeArrayData();
        data->Low = iType->Low;
        // For bounds 1 and 3 this makes three items with Low 1, so Items[0] is the element the
        // script calls 1. Each element gets its own DefaultValue call, so record elements do not
        // share storage.
        const qint64 count = iType->High - iType->Low + 1;
        data->Items.reserve(size_t(std::max<qint64>(count, 0)));
        for (qint64 i = 0; i < count; ++i)
            data->Items.push_back(DefaultValue(iType->Element));
        v.C = std::move(data);
        return v;
    }
    // An empty dynamic array has no compound at all, so code reading C must expect null.
    case TPSTypeKind::DynArray:
    case TPSTypeKind::OpenArray:
    case TPSTypeKind::ArrayOfConst: {
        TPSValue v;
        v.Kind = TPSKind::Array;
        return v;
    }
    case TPSTypeKind::Interface: {
        TPSValue v;
        v.Kind = TPSKind::Interface;
        return v;
    }
    case TPSTypeKind::Class: {
        TPSValue v;
        v.Kind = TPSKind::Object;
        return v;
    }
    case TPSTypeKind::Procedural: {
        TPSValue v;
        v.Kind = TPSKind::Routine;
        return v;
    }
    case TPSTypeKind::Variant: return {};
    }
    return {};
}

// Copies as deep as value semantics reach: nested records and static arrays are duplicated, while
// a dynamic array or object inside them stays shared with the source.
TPSValue CloneValue(const TPSValue& iValue, const TPSType* iType)
{
    if (!iType || !iValue.C)
        return iValue;
    if (iType->Kind == TPSTypeKind::Record && iValue.Kind == TPSKind::Record) {
        TPSValue v = iValue;
        auto data = MakeRecordData();
        const auto& fields = iValue.As<TPSRecordData>()->Fields;
        data->Fields.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            data->Fields.push_back(CloneValue(fields[i], i < iType->Fields.size() ? iType->Fields[i].second : nullptr));
        v.C = std::move(data);
        return v;
    }
    if (iType->Kind == TPSTypeKind::StaticArray && iValue.Kind == TPSKind::Array) {
        TPSValue v = iValue;
        // Budget and Charged are not taken over, so the copy's destructor does not give back
        // elements that were charged for the source.
        auto data = MakeArrayData();
        const TPSArrayData* from = iValue.As<TPSArrayData>();
        // The type's bounds, not the value's: a program array reaches a
        // script with its first element at index 0, whatever the type's low
        // bound ("array [1 .. MAX_REGION]" starts at 1).
        data->Low = iType->Low;
        data->Items.reserve(from->Items.size());
        for (const TPSValue& item : from->Items)
            data->Items.push_back(CloneValue(item, iType->Element));
        v.C = std::move(data);
        return v;
    }
    // Also reached when the value's kind does not match the type; CoerceValue rules that out
    // before it clones.
    return iValue;
}

namespace {

// Keeps the low bits and reads them back in the target's form, without raising: 300 becomes 44 as
// U8, and 200 becomes -56 as I8. The unsigned step cuts the bits, the signed one gives the top bit
// its sign.
qint64 Wrap(qint64 i, TPSIntWidth iWidth)
{
    switch (iWidth) {
    case TPSIntWidth::I64: return i;
    case TPSIntWidth::I32: return qint32(quint32(quint64(i)));
    case TPSIntWidth::U32: return quint32(quint64(i));
    case TPSIntWidth::I16: return qint16(quint16(quint64(i)));
    case TPSIntWidth::U16: return quint16(quint64(i));
    case TPSIntWidth::I8: return qint8(quint8(quint64(i)));
    case TPSIntWidth::U8: return quint8(quint64(i));
    }
    return i;
}

[[noreturn]] void TypeMismatch()
{
    throw EScriptError(QStringLiteral("Type mismatch"));
}

}  // namespace

TPSValue CoerceValue(const TPSValue& iValue, const TPSType* iType)
{
    if (!iType)
        return iValue;
    switch (iType->Kind) {
    case TPSTypeKind::Variant: return iValue;
    case TPSTypeKind::Integer:
        // Conversion comes before wrapping, so a real of 2.6 is first rounded to 3 and a
        // one-character string first becomes its code.
        return TPSValue::Int(Wrap(ValueToInt(iValue), iType->Width));
    case TPSTypeKind::Enum:
        if (iValue.Kind != TPSKind::Integer)
            TypeMismatch();
        return iValue;
    case TPSTypeKind::Real: return TPSValue::Real(ValueToReal(iValue));
    case TPSTypeKind::Boolean: return TPSValue::Bool(ValueToBool(iValue));
    case TPSTypeKind::Char: {
        // The value passes through its text: the integer 7 becomes the character "7", while 65
        // gives two characters and raises, as does an Empty value.
        const QString s = ValueToString(iValue);
        if (s.size() != 1)
            TypeMismatch();
        return TPSValue::Str(s);
    }
    case TPSTypeKind::String: return TPSValue::Str(ValueToString(iValue));
    case TPSTypeKind::Set:
        if (iValue.Kind != TPSKind::Set)
            TypeMismatch();
        return iValue;
    case TPSTypeKind::Record:
    case TPSTypeKind::StaticArray:
        // A missing compound is refused here because CloneValue would return it unchanged, leaving
        // a record or static array without storage.
        if (iValue.Kind != (iType->Kind == TPSTypeKind::Record ? TPSKind::Record : TPSKind::Array) || !iValue.C)
            TypeMismatch();
        return CloneValue(iValue, iType);
    case TPSTypeKind::DynArray:
    case TPSTypeKind::OpenArray:
    case TPSTypeKind::ArrayOfConst:
        if (iValue.Kind != TPSKind::Array && iValue.Kind != TPSKind::Empty)
            TypeMismatch();
        {
            // Only the kind is set; the compound stays shared, so writes to the elements are seen
            // through both values. An Empty value becomes an empty array.
            TPSValue v = iValue;
            v.Kind = TPSKind::Array;
            return v;
        }
    case TPSTypeKind::Interface:
        // An Empty value and a nil interface both end up as the value DefaultValue gives.
        if (iValue.Kind == TPSKind::Empty || (iValue.Kind == TPSKind::Interface && !iValue.C)) {
            TPSValue v;
            v.Kind = TPSKind::Interface;
            return v;
        }
        if (iValue.Kind != TPSKind::Interface)
            TypeMismatch();
        return iValue;
    case TPSTypeKind::Class:
        if (iValue.Kind == TPSKind::Empty || (iValue.Kind == TPSKind::Object && !iValue.C)) {
            TPSValue v;
            v.Kind = TPSKind::Object;
            return v;
        }
        if (iValue.Kind != TPSKind::Object)
            TypeMismatch();
        return iValue;
    case TPSTypeKind::Procedural:
        if (iValue.Kind == TPSKind::Empty) {
            TPSValue v;
            v.Kind = TPSKind::Routine;
            return v;
        }
        if (iValue.Kind != TPSKind::Routine)
            TypeMismatch();
        return iValue;
    }
    return iValue;
}

bool ValueToBool(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Boolean: return iValue.B;
    case TPSKind::Integer: return iValue.I != 0;
    case TPSKind::Empty: return false;
    default: TypeMismatch();
    }
}

// Gives the ordinal of a value. Strings are not parsed: "A" gives 65, but "12" raises.
qint64 ValueToInt(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Integer: return iValue.I;
    case TPSKind::Boolean: return iValue.B ? 1 : 0;
    case TPSKind::Empty: return 0;
    case TPSKind::String:
        if (iValue.S.size() == 1)
            return iValue.S.at(0).unicode();
        // TypeMismatch does not return, so control cannot run on into the next case.
        TypeMismatch();
    case TPSKind::Real:
        // Variants convert with rounding; typed code never reaches here with a real.
        if (!std::isfinite(iValue.D) || std::fabs(iValue.D) >= 9.2e18)
            throw EScriptError(QStringLiteral("Invalid floating point operation"));
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(iValue.D));
    default: TypeMismatch();
    }
}

double ValueToReal(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Real: return iValue.D;
    // Integers beyond 2 to the power of 53 may lose their lowest digits.
    case TPSKind::Integer: return double(iValue.I);
    case TPSKind::Empty: return 0;
    default: TypeMismatch();
    }
}

// For conversions inside a script, so sets, arrays and other compounds raise. ValueToText has a
// text for them instead, and spells Booleans in capitals.
QString ValueToString(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::String: return iValue.S;
    case TPSKind::Empty: return QString();
    case TPSKind::Integer: return QString::number(iValue.I);
    case TPSKind::Real: return ValueToText(iValue);
    case TPSKind::Boolean: return iValue.B ? QStringLiteral("True") : QStringLiteral("False");
    default: TypeMismatch();
    }
}

// Covers each kind without raising, so it can be used to report a value that just failed to
// convert.
QString ValueToText(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Empty: return QString();
    case TPSKind::Integer: return QString::number(iValue.I);
    case TPSKind::Real: {
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
        QString text = QString::number(iValue.D, 'g', 15);
        // This must come before the plain "e" replacement, which would leave the plus sign behind:
        // 1e+20 becomes 1E20, and 1e-07 then becomes 1E-07.
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1Char('e'), QLatin1Char('E'));
        return text;
    }
    case TPSKind::Boolean: return iValue.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TPSKind::String: return iValue.S;
    case TPSKind::Set: return QStringLiteral("[set]");
    case TPSKind::Array: return QStringLiteral("[array]");
    case TPSKind::Record: return QStringLiteral("[record]");
    case TPSKind::Interface: return iValue.C ? QStringLiteral("[interface]") : QStringLiteral("nil");
    case TPSKind::Object: return iValue.C ? QStringLiteral("[object]") : QStringLiteral("nil");
    case TPSKind::Routine: return QStringLiteral("[routine]");
    }
    return QString();
}
