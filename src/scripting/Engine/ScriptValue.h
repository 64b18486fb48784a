#pragma once

// The values and types of the script interpreter.
//
// A value is a small tagged record: ordinals, reals and Booleans inline,
// strings as QString, everything compound (sets, arrays, records,
// interfaces, objects, routines) behind a shared pointer. Records and
// static arrays have value semantics (copied on assignment, see Clone);
// dynamic arrays, interfaces and objects are references.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPSType;
class TPSInterfaceType;
class TPSClassType;
struct TPSSignature;
class TScriptRuntime;

enum class TPSKind : quint8 {
    Empty,     // an unassigned Variant, nil
    Integer,   // every ordinal: integers, enumerations, Char codes are strings
    Real,
    Boolean,
    String,    // strings and Char (a string of one character)
    Set,
    Array,
    Record,
    Interface,
    Object,
    Routine,
};

class TPSMemoryMeter;

struct TPSCompound
{
    virtual ~TPSCompound() = default;
    // Drops the values held, which ends reference cycles (an array holding itself).
    virtual void BreakLinks() {}
    // Adds the bytes of this compound and queues the values it holds.
    virtual void Measure(TPSMemoryMeter& ioMeter) const;
};

// The compounds made while a runtime runs on this thread, so that the
// runtime can break their cycles when it ends.
class TPSCompoundArena
{
public:
    void Add(const std::shared_ptr<TPSCompound>& iCompound);
    void BreakAll();
    // The arena of the runtime running on this thread (null: none).
    static TPSCompoundArena*& Current();

private:
    std::vector<std::weak_ptr<TPSCompound>> fItems;
    size_t fPruneAt = 1024;
};

struct TPSValue
{
    TPSKind Kind = TPSKind::Empty;
    union {
        qint64 I = 0;
        double D;
        bool B;
    };

    QString S;
    std::shared_ptr<TPSCompound> C;

    TPSValue() = default;
    static TPSValue Int(qint64 i) { TPSValue v; v.Kind = TPSKind::Integer; v.I = i; return v; }
    static TPSValue Real(double d) { TPSValue v; v.Kind = TPSKind::Real; v.D = d; return v; }
    static TPSValue Bool(bool b) { TPSValue v; v.Kind = TPSKind::Boolean; v.I = 0; v.B = b; return v; }
    static TPSValue Str(QString s) { TPSValue v; v.Kind = TPSKind::String; v.S = std::move(s); return v; }
    static TPSValue Intf(TRef<IInterface> iObject);

    template <class T>
    T* As() const { return static_cast<T*>(C.get()); }

    // Interface (or nil) held by the value.
    IInterface* InterfaceObject() const;
};

struct TPSSetData : TPSCompound
{
    std::array<quint64, 4> Bits{};  // members 0 to 255
    bool Has(qint64 i) const { return i >= 0 && i < 256 && ((Bits[size_t(i) >> 6] >> (i & 63)) & 1); }
    void Add(qint64 i)
    {
        if (i >= 0 && i < 256)
            Bits[size_t(i) >> 6] |= quint64(1) << (i & 63);
    }
    void Remove(qint64 i)
    {
        if (i >= 0 && i < 256)
            Bits[size_t(i) >> 6] &= ~(quint64(1) << (i & 63));
    }
};

struct TPSArrayData : TPSCompound
{
    ~TPSArrayData() override
    {
        if (Budget)
            *Budget -= Charged;
    }
    void BreakLinks() override { std::vector<TPSValue>().swap(Items); }
    void Measure(TPSMemoryMeter& ioMeter) const override;
    std::vector<TPSValue> Items;
    qint64 Low = 0;
    // The runtime's count of live elements, charged for this array's.
    std::shared_ptr<std::atomic<qint64>> Budget;
    qint64 Charged = 0;
};

struct TPSRecordData : TPSCompound
{
    void BreakLinks() override { std::vector<TPSValue>().swap(Fields); }
    void Measure(TPSMemoryMeter& ioMeter) const override;
    std::vector<TPSValue> Fields;
};

// New arrays and records, listed in the current arena.
std::shared_ptr<TPSArrayData> MakeArrayData();
std::shared_ptr<TPSRecordData> MakeRecordData();

struct TPSInterfaceData : TPSCompound
{
    TRef<IInterface> Object;
};

// An object of a native class (exceptions, string lists).
struct TPSObjectData : TPSCompound
{
    const TPSClassType* Class = nullptr;
    QString Message;              // exceptions
    QStringList Lines;            // string lists
    bool Sorted = false;
    qint64 Row = 0, Col = 0;      // where an exception was raised
    void Measure(TPSMemoryMeter& ioMeter) const override;
};

struct TPSRoutineData : TPSCompound
{
    int Routine = -1;  // index into the program's routines
};


// Counts the bytes that a set of values holds: what their strings,
// arrays, records and objects take on the heap, each compound once
// however many values share it (so cycles end), and each long string
// once (a short one is counted at every value holding it, which errs on
// the safe side and spares a look-up per element). Walks without
// recursion, so deep nesting cannot overflow the stack.
class TPSMemoryMeter
{
public:
    // Strings of at least this many characters are counted once.
    static constexpr qsizetype cSharedStringChars = 256;

    void Add(qint64 iBytes) { fBytes += iBytes; }
    void Queue(const TPSValue& iValue) { fPending.push_back(&iValue); }
    void String(const QString& iText);
    // Counts a compound (null: none) unless it was counted before.
    void Compound(const TPSCompound* iCompound);
    // Counts the queued values and what they hold; the total so far.
    qint64 Run();
    qint64 Bytes() const { return fBytes; }

private:
    std::vector<const TPSValue*> fPending;
    QSet<const void*> fSeen;
    qint64 fBytes = 0;
};

// About what a new value of the type takes, beside its own slot: the
// fields of a record and the elements of a static array (an estimate for
// charging allocations before the values are measured).
qint64 DefaultValueBytes(const TPSType* iType);

// The run-time error of a script; the runtime adds the position.
KV_DECLARE_EXCEPTION(EScriptError, Exception)

enum class TPSTypeKind : quint8 {
    Variant, Integer, Real, Boolean, Char, String, Enum, Set, Record, StaticArray, DynArray, OpenArray,
    Interface, Class, Procedural, ArrayOfConst,
};

// The storage form of an integer type: values stored into it wrap to it.
enum class TPSIntWidth : quint8 { I64, I32, U32, I16, U16, I8, U8 };

class TPSType
{
public:
    TPSTypeKind Kind = TPSTypeKind::Variant;
    QString Name;
    TPSIntWidth Width = TPSIntWidth::I64;
    QStringList Members;                 // enumeration
    const TPSType* Element = nullptr;    // set base, array element
    qint64 Low = 0, High = -1;           // static array bounds, subrange of a set base
    std::vector<std::pair<QString, const TPSType*>> Fields;  // record fields (names upper-case)
    std::vector<QString> FieldNames;     // as written
    TPSInterfaceType* Interface = nullptr;
    const TPSClassType* Class = nullptr;
    const TPSSignature* Signature = nullptr;

    bool IsOrdinal() const
    {
        return Kind == TPSTypeKind::Integer || Kind == TPSTypeKind::Enum || Kind == TPSTypeKind::Boolean
            || Kind == TPSTypeKind::Char;
    }
    bool IsNumeric() const { return Kind == TPSTypeKind::Integer || Kind == TPSTypeKind::Real; }
    bool IsStringLike() const { return Kind == TPSTypeKind::String || Kind == TPSTypeKind::Char; }
    int FieldIndex(const QString& iUpperName) const;
    // Ordinal bounds of an ordinal type (for sets, Low, High, case).
    qint64 OrdLow() const;
    qint64 OrdHigh() const;
};

struct TPSParameter
{
    enum TMode : quint8 { pmValue, pmConst, pmVar, pmOut };
    QString Name;
    TMode Mode = pmValue;
    const TPSType* Type = nullptr;  // null: untyped (var x)
    bool HasDefault = false;
    TPSValue Default;
    bool IsRef() const { return Mode == pmVar || Mode == pmOut; }
};

struct TPSSignature
{
    QString Name;
    std::vector<TPSParameter> Parameters;
    const TPSType* Result = nullptr;  // null for procedures
    bool OfObject = false;
};

// The arguments of a native routine: by-reference parameters are written
// through; Self is the interface or object a method is called on.
class TPSCallArgs
{
public:
    TPSCallArgs(TScriptRuntime& iRuntime, TPSValue** iArgs, int iCount, const TPSValue* iSelf)
        : fRuntime(iRuntime), fArgs(iArgs), fCount(iCount), fSelf(iSelf) {}
    int Count() const { return fCount; }
    TPSValue& operator[](int i) const { return *fArgs[i]; }
    const TPSValue* Self() const { return fSelf; }
    TScriptRuntime& Runtime() const { return fRuntime; }

private:
    TScriptRuntime& fRuntime;
    TPSValue** fArgs;
    int fCount;
    const TPSValue* fSelf;
};

using TPSNativeRoutine = std::function<TPSValue(TPSCallArgs& iArgs)>;

struct TPSMethod
{
    QString Name;                  // upper-case; empty when scripts cannot call it
    TPSSignature Signature;
    TPSNativeRoutine Routine;
    bool Placeholder = false;
};

class TPSInterfaceType
{
public:
    QString Name;
    QUuid Guid;
    TPSInterfaceType* Parent = nullptr;
    std::vector<TPSMethod> Methods;  // own methods in slot order
    // Query of a program object for this interface (set by the binding);
    // empty: the interface cannot be queried for.
    std::function<TRef<IInterface>(IInterface*)> Query;
    const TPSType* Type = nullptr;

    const TPSMethod* FindMethod(const QString& iUpperName) const;
    // Slot of a method counted after its parents' (the root's three first).
    int SlotOf(const TPSMethod* iMethod) const;
    bool InheritsFrom(const TPSInterfaceType* iOther) const;
};

// A class known to scripts: its methods and properties are native.
class TPSClassType
{
public:
    struct TProperty
    {
        TPSNativeRoutine Get;
        TPSNativeRoutine Set;  // gets the value as the last argument
        const TPSType* Type = nullptr;
        int IndexCount = 0;
        bool Default = false;
    };
    QString Name;
    const TPSClassType* Parent = nullptr;
    std::vector<std::pair<QString, TPSMethod>> Methods;          // upper-case names
    std::vector<std::pair<QString, TProperty>> Properties;
    const TPSType* Type = nullptr;
    bool IsException = false;

    const TPSMethod* FindMethod(const QString& iUpperName) const;
    const TProperty* FindProperty(const QString& iUpperName) const;
    const TProperty* DefaultProperty() const;
    bool InheritsFrom(const TPSClassType* iOther) const;
};

// The value a variable of the type starts with.
TPSValue DefaultValue(const TPSType* iType);
// A copy with value semantics for records and static arrays.
TPSValue CloneValue(const TPSValue& iValue, const TPSType* iType);
// The value converted for storage in a variable of the type; raises
// EScriptError when it does not fit.
TPSValue CoerceValue(const TPSValue& iValue, const TPSType* iType);
// Text of a value for messages and Write.
QString ValueToText(const TPSValue& iValue);
bool ValueToBool(const TPSValue& iValue);
qint64 ValueToInt(const TPSValue& iValue);
double ValueToReal(const TPSValue& iValue);
QString ValueToString(const TPSValue& iValue);
