#pragma once

// Tables of bound interfaces: one row per program interface (its script
// name, parent, GUID, the header of its C++ declaration and a query), one
// entry per method the C++ interface declares, in declaration order: the
// script header with the thunk that calls the program method, or a
// placeholder that keeps the place of a method scripts cannot call.
// Binding units declare their tables with DeclareInterfaceTables; the test
// of the tables compares every row with the C++ header it names.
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
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class IStrings;
class TScriptCompiler;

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

// Holds one converted argument for the length of the call.
template <class P>
struct TArg
{
    using T = std::remove_cvref_t<P>;
    T Value;
    TArg(const TPSValue& iValue, int iIndex) : Value(Convert(iValue, iIndex)) {}
    static T Convert(const TPSValue& iValue, int iIndex)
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
        else if constexpr (TIsRef<T>::value)
            return InterfaceArg<typename TIsRef<T>::Interface>(iValue, iIndex);
        else if constexpr (TIsSet<T>::value)
            return T::FromMask(SetMaskArg(iValue, EnumTypeInfoOf(typename TIsSet<T>::Element{}).Count()));
        else
            static_assert(sizeof(T) == 0, "no script conversion for this parameter type");
    }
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

template <class R>
TPSValue Result(R&& iResult);

// A var or out parameter: the program writes into a local, which goes back
// to the script's variable after the call.
template <class T>
    requires(!std::is_const_v<T>)
struct TArg<T&>
{
    T Value{};
    TPSValue* Target;
    TArg(const TPSValue& iValue, int) : Target(const_cast<TPSValue*>(&iValue)) {}
    TArg(TArg&& iOther) noexcept : Value(std::move(iOther.Value)), Target(std::exchange(iOther.Target, nullptr)) {}
    TArg(const TArg&) = delete;
    ~TArg()
    {
        if (Target)
            *Target = Result(Value);
    }
    T& Get() { return Value; }
};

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
    else if constexpr (TIsRef<T>::value)
        return TPSValue::Intf(TRef<IInterface>(iResult.Get()));
    else if constexpr (std::is_pointer_v<T>)
        return TPSValue::Intf(TRef<IInterface>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(iResult)));
    else if constexpr (TIsSet<T>::value)
        return SetResult(iResult.Mask());
    else
        static_assert(sizeof(T) == 0, "no script conversion for this result type");
}

template <class I, class R, class... A, size_t... N>
TPSValue Call(I* iSelf, R (I::*iMethod)(A...), TPSCallArgs& iArgs, std::index_sequence<N...>)
{
    std::tuple<TArg<A>...> args{TArg<A>(iArgs[int(N)], int(N) + 1)...};
    if constexpr (std::is_void_v<R>) {
        (iSelf->*iMethod)(std::get<N>(args).Get()...);
        return TPSValue();
    } else {
        return Result((iSelf->*iMethod)(std::get<N>(args).Get()...));
    }
}
template <class I, class R, class... A, size_t... N>
TPSValue Call(I* iSelf, R (I::*iMethod)(A...) const, TPSCallArgs& iArgs, std::index_sequence<N...>)
{
    std::tuple<TArg<A>...> args{TArg<A>(iArgs[int(N)], int(N) + 1)...};
    if constexpr (std::is_void_v<R>) {
        (iSelf->*iMethod)(std::get<N>(args).Get()...);
        return TPSValue();
    } else {
        return Result((iSelf->*iMethod)(std::get<N>(args).Get()...));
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
