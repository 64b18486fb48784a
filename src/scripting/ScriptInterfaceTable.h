#pragma once

// Tables of bound interfaces: one row per program interface (its script
// name, parent, GUID, the header of its C++ declaration and a query), one
// entry per method the C++ interface declares, in declaration order: the
// script header with the thunk that calls the program method, or a
// placeholder that keeps the place of a method scripts cannot call.
// Binding units declare their tables with DeclareInterfaceTables; the test
// of the tables compares every row with the C++ header it names.
//
// var and out parameters are bound like any other (TArg<T&> below). What
// stays a placeholder has no safe or meaningful script form: raw buffers
// (void* of Read, Write, Append), the program's own pointers and audio
// handles (GetImplementor, TBassHandle), callbacks (std::function
// parameters), fonts (TFontData: scripts have no font object), and
// program records or arrays that scripts have no type for yet
// (TLoudnessInfo, TParameterValue, arrays of IInterface, the REST request
// records, TSetOfByte, snapshots). A QPoint is the script's TPoint (the "Classes" unit).
//
// Thunks made by Thunk(&I::Method) convert the script's arguments to the
// method's parameter types and the result back. They are the safety edge
// between scripts and program objects:
// - Self must be a program object that supports I ("Interface not
//   supported"; a nil Self never gets here, the runtime refuses it).
// - Interface parameters must not be nil ("Parameter %1 is nil") and
//   must support the parameter's interface.
// - Enumeration values are range-checked against the program enumeration
//   ("Value out of range: %1") before they reach the program.

#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "scripting/Engine/ScriptValue.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <array>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class IStrings;
class TScriptCompiler;
class TScriptRuntime;

// A program struct crosses as a script record when TScriptRecord
// describes it: Fields() gives its members in the script record's order,
// each with the script field's name (scripting/bindings/ScriptRecords.h).
template <class T>
struct TScriptRecord;
template <class T, class F>
struct TScriptField
{
    const char* Name;
    F T::*Member;
};
template <class T, class F>
constexpr TScriptField<T, F> Field(const char* iName, F T::*iMember)
{
    return {iName, iMember};
}
template <class T>
concept ScriptRecord = requires { TScriptRecord<T>::Fields(); };

struct TScriptMethodRow
{
    QString Header;          // empty: a placeholder
    TPSNativeRoutine Thunk;
    QString CppName;         // the C++ method (documentation and the declaration test)
};

struct TScriptInterfaceTable
{
    QString Name;
    QString Parent;          // "IUNKNOWN" for the root interface
    QUuid Guid;
    QString SourceHeader;    // the C++ declaration's header, relative to src/
    std::function<TRef<IInterface>(IInterface*)> Query;
    std::vector<TScriptMethodRow> Methods;
};

// Declares the tables in order (an interface named by a header must come
// before it or be declared forward). Placeholders are parameterless
// procedures "FilteredMethod_" plus 32 upper-case hex digits, made from the
// interface's name and the slot, so each differs from every other.
void DeclareInterfaceTables(TScriptCompiler& iCompiler, const std::vector<TScriptInterfaceTable>& iTables);
// Declares the interfaces forward (name, GUID, root parent) when no unit
// has declared them yet.
void DeclareForwardInterfaces(TScriptCompiler& iCompiler, const std::vector<std::pair<QString, QUuid>>& iInterfaces);
QString ScriptPlaceholderName(const QString& iInterface, int iSlot);

namespace ScriptThunks {

[[noreturn]] void RaiseNotSupported();
[[noreturn]] void RaiseNilParameter(int iIndex);
[[noreturn]] void RaiseOutOfRange(qint64 iValue);
QVariant ToVariant(const TPSValue& iValue);
TPSValue FromVariant(const QVariant& iValue);

// The program object behind Self, as I.
template <class I>
I* SelfAs(const TPSCallArgs& iArgs)
{
    IInterface* object = iArgs.Self() ? iArgs.Self()->InterfaceObject() : nullptr;
    I* self = InterfaceQuery::Cast<I>(object);
    if (!self)
        RaiseNotSupported();
    return self;
}

template <class T>
struct TIsSet : std::false_type {};
template <class E>
struct TIsSet<TSet<E>> : std::true_type { using Element = E; };

// Sets cross as the members' ordinal numbers; members outside the
// enumeration are refused.
quint32 SetMaskArg(const TPSValue& iValue, int iMemberCount);
TPSValue SetResult(quint32 iMask);

template <class T>
struct TIsRef : std::false_type {};
template <class I>
struct TIsRef<TRef<I>> : std::true_type { using Interface = I; };

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) { EnumTypeInfoOf(e); };
// Enumerations without a description give their member count by an
// overload ScriptEnumCount(E) in their own namespace.
template <class E>
concept CountedEnum = std::is_enum_v<E> && requires(E e) { ScriptEnumCount(e); };

// An enumeration value from a script, refused when outside the enumeration.
template <class E>
E EnumArg(const TPSValue& iValue)
{
    const qint64 value = ValueToInt(iValue);
    if constexpr (DescribedEnum<E>) {
        if (value < 0 || value >= EnumTypeInfoOf(E{}).Count())
            RaiseOutOfRange(value);
    } else if constexpr (CountedEnum<E>) {
        if (value < 0 || value >= ScriptEnumCount(E{}))
            RaiseOutOfRange(value);
    } else {
        static_assert(sizeof(E) == 0, "the enumeration needs a description or ScriptEnumCount");
    }
    return E(value);
}

// The interface I in argument iIndex: never nil, and supported by the object.
template <class I>
TRef<I> InterfaceArg(const TPSValue& iValue, int iIndex)
{
    IInterface* object = iValue.InterfaceObject();
    if (!object)
        RaiseNilParameter(iIndex);
    TRef<I> result = Query<I>(object);
    if (!result)
        RaiseNotSupported();
    return result;
}

// Calls iProcedure with a program string list holding the lines of the
// script's TStrings object iValue, then gives the object the list's lines.
void WithScriptStrings(const TPSValue& iValue, int iIndex, const std::function<void(IStrings*)>& iProcedure);

template <class T>
struct TIsList : std::false_type {};
template <class E>
struct TIsList<QList<E>> : std::true_type { using Element = E; };
template <class E>
struct TIsList<std::vector<E>> : std::true_type { using Element = E; };
template <class T>
struct TIsFixedArray : std::false_type {};
template <class E, size_t N>
struct TIsFixedArray<std::array<E, N>> : std::true_type { using Element = E; };

[[noreturn]] void RaiseTypeMismatch();
// A GUID from a script: a TGUID is its text in braces ("Invalid GUID: ...").
QUuid GuidArg(const TPSValue& iValue);
// The fields of a script record (refused unless a record of iCount fields).
const std::vector<TPSValue>& RecordFields(const TPSValue& iValue, size_t iCount);
// The elements of a script array (an empty dynamic array has none).
const std::vector<TPSValue>& ArrayItems(const TPSValue& iValue);
// A script array of iItems, counted against the running script's budget
// of live array elements.
TPSValue ArrayResult(std::vector<TPSValue> iItems);
TPSValue RecordResult(std::vector<TPSValue> iFields);

// The running script while a thunk converts (arrays it makes are counted).
class TThunkScope
{
public:
    explicit TThunkScope(TScriptRuntime& iRuntime);
    ~TThunkScope();
    TThunkScope(const TThunkScope&) = delete;
    TThunkScope& operator=(const TThunkScope&) = delete;

private:
    TScriptRuntime* fPrevious;
};

template <class R>
TPSValue Result(R&& iResult);

// A script value as the program type T. Interfaces given as parameters
// must not be nil; inside records and arrays (iNested) nil is a value.
template <class T>
T FromScript(const TPSValue& iValue, int iIndex, bool iNested = false)
{
    (void)iIndex;
    if constexpr (std::is_same_v<T, QString>)
        return ValueToString(iValue);
    else if constexpr (std::is_same_v<T, bool>)
        return ValueToBool(iValue);
    else if constexpr (std::is_enum_v<T>)
        return EnumArg<T>(iValue);
    else if constexpr (std::is_integral_v<T>)
        return T(ValueToInt(iValue));
    else if constexpr (std::is_floating_point_v<T>)
        return T(ValueToReal(iValue));
    else if constexpr (std::is_same_v<T, TDateTime>)
        return TDateTime(ValueToReal(iValue));
    else if constexpr (std::is_same_v<T, QVariant>)
        return ToVariant(iValue);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return ValueToString(iValue).toLatin1();
    else if constexpr (std::is_same_v<T, QUuid>)
        return GuidArg(iValue);
    else if constexpr (std::is_same_v<T, QPoint>) {
        // The script's TPoint: X, Y.
        const std::vector<TPSValue>& xy = RecordFields(iValue, 2);
        return QPoint(int(ValueToInt(xy[0])), int(ValueToInt(xy[1])));
    } else if constexpr (TIsRef<T>::value) {
        using I = typename TIsRef<T>::Interface;
        if (iNested && !iValue.InterfaceObject())
            return T();
        return InterfaceArg<I>(iValue, iIndex);
    } else if constexpr (TIsSet<T>::value)
        return T::FromMask(SetMaskArg(iValue, EnumTypeInfoOf(typename TIsSet<T>::Element{}).Count()));
    else if constexpr (ScriptRecord<T>) {
        T result{};
        constexpr auto fields = TScriptRecord<T>::Fields();
        const std::vector<TPSValue>& values = RecordFields(iValue, std::tuple_size_v<decltype(fields)>);
        size_t n = 0;
        std::apply(
            [&](const auto&... iField) {
                ((result.*(iField.Member) = FromScript<std::remove_cvref_t<decltype(result.*(iField.Member))>>(
                      values[n++], iIndex, true)),
                 ...);
            },
            fields);
        return result;
    } else if constexpr (TIsList<T>::value) {
        T result;
        const std::vector<TPSValue>& items = ArrayItems(iValue);
        result.reserve(qsizetype(items.size()));
        for (const TPSValue& item : items)
            result.push_back(FromScript<typename TIsList<T>::Element>(item, iIndex, true));
        return result;
    } else if constexpr (TIsFixedArray<T>::value) {
        T result{};
        const std::vector<TPSValue>& items = ArrayItems(iValue);
        if (items.size() != result.size())
            RaiseTypeMismatch();
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = FromScript<typename TIsFixedArray<T>::Element>(items[i], iIndex, true);
        return result;
    } else
        static_assert(sizeof(T) == 0, "no script conversion for this parameter type");
}

// Holds one converted argument for the length of the call.
template <class P>
struct TArg
{
    using T = std::remove_cvref_t<P>;
    T Value;
    TArg(const TPSValue& iValue, int iIndex) : Value(FromScript<T>(iValue, iIndex)) {}
    P Get() { return Value; }
};
// Interfaces passed by pointer or reference.
template <class I>
    requires std::is_base_of_v<IInterface, I>
struct TArg<I*>
{
    TRef<I> Value;
    TArg(const TPSValue& iValue, int iIndex) : Value(InterfaceArg<I>(iValue, iIndex)) {}
    I* Get() { return Value.Get(); }
};
template <class I>
    requires std::is_base_of_v<IInterface, I>
struct TArg<const I*>
{
    TRef<I> Value;
    TArg(const TPSValue& iValue, int iIndex) : Value(InterfaceArg<I>(iValue, iIndex)) {}
    const I* Get() { return Value.Get(); }
};
template <class I>
    requires std::is_base_of_v<IInterface, I>
struct TArg<const I&>
{
    TRef<I> Value;
    TArg(const TPSValue& iValue, int iIndex) : Value(InterfaceArg<I>(iValue, iIndex)) {}
    const I& Get() { return *Value; }
};

// A var or out parameter: the program gets a local holding the script
// variable's value (an out variable has been reset to its type's default)
// and writes into it; the local goes back to the script's variable after
// the call.
template <class T>
    requires(!std::is_const_v<T>)
struct TArg<T&>
{
    T Value;
    TPSValue* Target;
    TArg(const TPSValue& iValue, int iIndex)
        : Value(FromScript<T>(iValue, iIndex, true)), Target(const_cast<TPSValue*>(&iValue)) {}
    TArg(TArg&& iOther) noexcept : Value(std::move(iOther.Value)), Target(std::exchange(iOther.Target, nullptr)) {}
    TArg(const TArg&) = delete;
    T& Get() { return Value; }
    // After the call (a failed call writes nothing back).
    void WriteBack()
    {
        if (Target)
            *Target = Result(Value);
    }
};

template <class A>
void WriteBack(A& iArg)
{
    if constexpr (requires { iArg.WriteBack(); })
        iArg.WriteBack();
}

template <class R>
TPSValue Result(R&& iResult)
{
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<T, QString>)
        return TPSValue::Str(std::forward<R>(iResult));
    else if constexpr (std::is_same_v<T, bool>)
        return TPSValue::Bool(iResult);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
        return TPSValue::Int(qint64(iResult));
    else if constexpr (std::is_floating_point_v<T>)
        return TPSValue::Real(double(iResult));
    else if constexpr (std::is_same_v<T, TDateTime>)
        return TPSValue::Real(iResult.Value());
    else if constexpr (std::is_same_v<T, QVariant>)
        return FromVariant(iResult);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return TPSValue::Str(QString::fromLatin1(iResult));
    else if constexpr (std::is_same_v<T, QUuid>)
        return TPSValue::Str(iResult.toString(QUuid::WithBraces).toUpper());
    else if constexpr (std::is_same_v<T, QPoint>)
        return RecordResult({TPSValue::Int(iResult.x()), TPSValue::Int(iResult.y())});
    else if constexpr (TIsRef<T>::value)
        return TPSValue::Intf(TRef<IInterface>(iResult.Get()));
    else if constexpr (std::is_pointer_v<T>)
        return TPSValue::Intf(TRef<IInterface>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(iResult)));
    else if constexpr (TIsSet<T>::value)
        return SetResult(iResult.Mask());
    else if constexpr (ScriptRecord<T>) {
        std::vector<TPSValue> values;
        std::apply([&](const auto&... iField) { (values.push_back(Result(iResult.*(iField.Member))), ...); },
                   TScriptRecord<T>::Fields());
        return RecordResult(std::move(values));
    } else if constexpr (TIsList<T>::value || TIsFixedArray<T>::value) {
        std::vector<TPSValue> items;
        items.reserve(size_t(iResult.size()));
        for (const auto& item : iResult)
            items.push_back(Result(item));
        return ArrayResult(std::move(items));
    } else
        static_assert(sizeof(T) == 0, "no script conversion for this result type");
}

template <class I, class R, class... A, size_t... N>
TPSValue Call(I* iSelf, R (I::*iMethod)(A...), TPSCallArgs& iArgs, std::index_sequence<N...>)
{
    const TThunkScope scope(iArgs.Runtime());
    std::tuple<TArg<A>...> args{TArg<A>(iArgs[int(N)], int(N) + 1)...};
    if constexpr (std::is_void_v<R>) {
        (iSelf->*iMethod)(std::get<N>(args).Get()...);
        (WriteBack(std::get<N>(args)), ...);
        return TPSValue();
    } else {
        TPSValue result = Result((iSelf->*iMethod)(std::get<N>(args).Get()...));
        (WriteBack(std::get<N>(args)), ...);
        return result;
    }
}
template <class I, class R, class... A, size_t... N>
TPSValue Call(I* iSelf, R (I::*iMethod)(A...) const, TPSCallArgs& iArgs, std::index_sequence<N...>)
{
    const TThunkScope scope(iArgs.Runtime());
    std::tuple<TArg<A>...> args{TArg<A>(iArgs[int(N)], int(N) + 1)...};
    if constexpr (std::is_void_v<R>) {
        (iSelf->*iMethod)(std::get<N>(args).Get()...);
        (WriteBack(std::get<N>(args)), ...);
        return TPSValue();
    } else {
        TPSValue result = Result((iSelf->*iMethod)(std::get<N>(args).Get()...));
        (WriteBack(std::get<N>(args)), ...);
        return result;
    }
}

}  // namespace ScriptThunks

// A thunk calling the program method on Self.
template <class I, class R, class... A>
TPSNativeRoutine Thunk(R (I::*iMethod)(A...))
{
    return [iMethod](TPSCallArgs& iArgs) {
        return ScriptThunks::Call(ScriptThunks::SelfAs<I>(iArgs), iMethod, iArgs, std::index_sequence_for<A...>{});
    };
}
template <class I, class R, class... A>
TPSNativeRoutine Thunk(R (I::*iMethod)(A...) const)
{
    return [iMethod](TPSCallArgs& iArgs) {
        return ScriptThunks::Call(ScriptThunks::SelfAs<I>(iArgs), iMethod, iArgs, std::index_sequence_for<A...>{});
    };
}

// A thunk answering a parameterless function from what iRead takes of the
// object: for reads that must not wait for the object's lock (the engine's
// published snapshots).
template <class I, class F>
TPSNativeRoutine ReadThunk(F iRead)
{
    return [iRead](TPSCallArgs& iArgs) {
        const I* self = ScriptThunks::SelfAs<I>(iArgs);
        const ScriptThunks::TThunkScope scope(iArgs.Runtime());
        return ScriptThunks::Result(iRead(*self));
    };
}

// Building a table: Interface<I>(name, parent, header) then one M or P per C++ method.
template <class I>
TScriptInterfaceTable Interface(const QString& iName, const QString& iParent, const QString& iSourceHeader)
{
    TScriptInterfaceTable table;
    table.Name = iName;
    table.Parent = iParent;
    table.Guid = I::InterfaceID();
    table.SourceHeader = iSourceHeader;
    table.Query = [](IInterface* iObject) { return TRef<IInterface>(Query<I>(iObject).Get()); };
    return table;
}
inline TScriptMethodRow M(const char* iHeader, TPSNativeRoutine iThunk)
{
    return {QString::fromLatin1(iHeader), std::move(iThunk), {}};
}
// A placeholder for the C++ method iCppName.
inline TScriptMethodRow P(const char* iCppName)
{
    return {{}, {}, QString::fromLatin1(iCppName)};
}
