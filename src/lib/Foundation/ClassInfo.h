#pragma once

// Run-time descriptions of classes and records: the name, the parent, the
// class attributes and the fields, each in declaration order, with typed
// access to the fields' values, so that generic code (the serializer, the
// class configurations, the form binding) can work on any described class.
//
// A class declares its description in its body and defines it once in its
// .cpp with one builder function:
//
//   class TSample : public TBase
//   {
//       KV_CLASS(TSample, TBase)
//   ...
//   KV_DEFINE_CLASS(TSample, [](TClassInfoBuilder<TSample>& b) {
//       b.Attribute(ClassIDAttribute(QStringLiteral("Sample")));
//       b.Implements<ISample>();
//       b.Field("fTitle", &TSample::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
//   })
//
// The root of a hierarchy uses KV_ROOT_CLASS(Name); a plain struct without
// virtual functions uses KV_RECORD(Name). The description is built on first
// use (a function-local static), after its parent's, and never changes.
//
// A root class can declare a virtual constructor, the arguments every class
// of its hierarchy is created from through its description:
//   using TVirtualConstructor = TRoot*(TClass iClass);
// Every concrete class of the hierarchy with a public constructor taking
// those arguments can then be created by TClassInfo::NewInstance<TRoot>.

#include "Foundation/CustomAttribute.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QObject;
class TClassConfig;
class TClassInfo;
template <class T>
class TClassInfoBuilder;

// A class reference: the description of a class. Descriptions live for the
// whole process, so references are never dangling.
using TClass = const TClassInfo*;

// The class of an object that cannot be created through its description:
// abstract, or without a constructor for its hierarchy's arguments.
KV_DECLARE_EXCEPTION(EClassNotCreatable, Exception)

// The value a described field holds, and so which accessors serve it:
// ftString QString, ftInteger qint32 (TColor too), ftFloat double,
// ftBoolean bool, ftDateTime TDateTime, ftEnum a KV_ENUM type (by ordinal),
// ftEnumSet a TSet over one (by mask), ftBytes QByteArray, ftInterface a
// nested object held as TRef<I> or std::unique_ptr<C>, ftQObject a pointer
// to a QObject (a form's control).
KV_ENUM(TFieldType, quint8, ftString, ftInteger, ftFloat, ftBoolean, ftDateTime, ftEnum, ftEnumSet, ftBytes,
        ftInterface, ftQObject)

// The order of a class's fields for storage: its own fields first, then each
// ancestor's up to the root, or the root's first down to its own. A class
// that sets no order takes its parent's.
KV_ENUM(TFieldOrder, quint8, foOwnFirst, foBaseFirst)

// An object as its description sees it: Address points at the object as the
// class Class (not as one of its bases). AddressOf(object) makes one.
struct TObjectAddress
{
    TClass Class = nullptr;
    void* Address = nullptr;
};

struct TConstObjectAddress
{
    TConstObjectAddress() = default;
    TConstObjectAddress(TClass iClass, const void* iAddress) : Class(iClass), Address(iAddress) {}
    TConstObjectAddress(TObjectAddress iObject) : Class(iObject.Class), Address(iObject.Address) {}

    TClass Class = nullptr;
    const void* Address = nullptr;
};

// One field a class declares. The accessors take an object of the declaring
// class or of a descendant; each serves one field type, and using another
// type's accessor is a programming error (asserted; reads give an empty
// value, writes do nothing).
class TClassField
{
public:
    // The member's name as the class gives it, for messages.
    const QString& Name() const { return fName; }
    TFieldType Type() const { return static_cast<TFieldType>(fAccess.index()); }
    TClass DeclaringClass() const { return fDeclaringClass; }
    // The enumeration of an ftEnum field, the element type of an ftEnumSet
    // field; null for the other types.
    const TEnumTypeInfo* EnumType() const { return fEnumType; }

    template <class A>
    const A* FindAttribute() const
    {
        return fAttributes.Find<A>();
    }
    template <class A = TCustomAttribute>
    QList<const A*> Attributes() const
    {
        return fAttributes.All<A>();
    }

    QString GetString(TConstObjectAddress iObject) const;
    void SetString(TObjectAddress iObject, const QString& iValue) const;
    qint32 GetInteger(TConstObjectAddress iObject) const;
    void SetInteger(TObjectAddress iObject, qint32 iValue) const;
    double GetFloat(TConstObjectAddress iObject) const;
    void SetFloat(TObjectAddress iObject, double iValue) const;
    bool GetBoolean(TConstObjectAddress iObject) const;
    void SetBoolean(TObjectAddress iObject, bool iValue) const;
    TDateTime GetDateTime(TConstObjectAddress iObject) const;
    void SetDateTime(TObjectAddress iObject, TDateTime iValue) const;
    int GetOrdinal(TConstObjectAddress iObject) const;
    // Raises EArgumentOutOfRangeException ("Value out of bounds") for an
    // ordinal the enumeration does not have.
    void SetOrdinal(TObjectAddress iObject, int iOrdinal) const;
    // Bit n: the value of ordinal n is a member.
    quint32 GetSetMask(TConstObjectAddress iObject) const;
    // Bits of ordinals the element type does not have are dropped.
    void SetSetMask(TObjectAddress iObject, quint32 iMask) const;
    QByteArray GetBytes(TConstObjectAddress iObject) const;
    void SetBytes(TObjectAddress iObject, const QByteArray& iValue) const;
    // Nested objects and controls belong to their owner, which creates them;
    // they are handed out, never replaced. Null when the owner holds none.
    IInterface* GetInterface(TConstObjectAddress iObject) const;
    QObject* GetQObject(TConstObjectAddress iObject) const;

private:
    template <class T>
    friend class TClassInfoBuilder;

    template <TFieldType K, class V>
    struct TValueAccess
    {
        std::function<V(const void* iOwner)> Get;
        std::function<void(void* iOwner, const V& iValue)> Set;
    };
    template <TFieldType K, class V>
    struct TObjectAccess
    {
        std::function<V*(const void* iOwner)> Get;
    };
    // In TFieldType order: the alternative's index is the field's type.
    using TAccess = std::variant<TValueAccess<ftString, QString>, TValueAccess<ftInteger, qint32>,
                                 TValueAccess<ftFloat, double>, TValueAccess<ftBoolean, bool>,
                                 TValueAccess<ftDateTime, TDateTime>, TValueAccess<ftEnum, int>,
                                 TValueAccess<ftEnumSet, quint32>, TValueAccess<ftBytes, QByteArray>,
                                 TObjectAccess<ftInterface, IInterface>, TObjectAccess<ftQObject, QObject>>;

    TClassField(TClass iDeclaringClass, QString iName, TAccess iAccess, const TEnumTypeInfo* iEnumType)
        : fDeclaringClass(iDeclaringClass), fName(std::move(iName)), fAccess(std::move(iAccess)), fEnumType(iEnumType)
    {
    }

    // The object's address as the declaring class.
    const void* OwnerAddress(TConstObjectAddress iObject) const;
    template <class TAlternative>
    const TAlternative* AccessAs() const;
    template <class TAlternative>
    auto GetValue(TConstObjectAddress iObject) const;
    template <class TAlternative, class V>
    void SetValue(TObjectAddress iObject, const V& iValue) const;

    TClass fDeclaringClass;
    QString fName;
    TAccess fAccess;
    const TEnumTypeInfo* fEnumType;
    TAttributeList fAttributes;
};

class TClassInfo
{
public:
    // Used by KV_DEFINE_CLASS: builds the description of T, running
    // iDescribe on a TClassInfoBuilder<T>.
    template <class T, class F>
    TClassInfo(std::type_identity<T>, const char* iName, F&& iDescribe);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const QString& ClassName() const { return fName; }
    // Null for a root class or a record.
    TClass Parent() const { return fParent; }
    // True for the class itself and for each of its ancestors.
    bool InheritsFrom(TClass iAncestor) const;
    // The root first, this class last.
    QList<TClass> InheritanceChain() const;

    // The class's own attributes, in declaration order.
    template <class A>
    const A* FindAttribute() const
    {
        return fAttributes.Find<A>();
    }
    template <class A = TCustomAttribute>
    QList<const A*> Attributes() const
    {
        return fAttributes.All<A>();
    }

    // The interfaces the class itself declares it implements (not those of
    // its ancestors), in declaration order.
    const QList<QUuid>& Interfaces() const { return fInterfaces; }

    // The fields the class itself declares, in declaration order.
    const std::vector<TClassField>& Fields() const { return fFields; }
    TFieldOrder FieldOrder() const { return fFieldOrder; }
    // The fields of the class and all its ancestors, in FieldOrder, each
    // class's fields in declaration order.
    const QList<const TClassField*>& StorageFields() const { return fStorageFields; }

    // A new object of this class, made with the virtual constructor of its
    // hierarchy's root TRoot. The caller owns it (a counted object comes
    // with its first reference: adopt it). Raises EClassNotCreatable when
    // the class cannot be created so.
    template <class TRoot, class... Args>
    TRoot* NewInstance(Args&&... iArgs) const;

    // iAddress, an object's address as this class, as the same object's
    // address as iAncestor; null when iAncestor is no ancestor.
    const void* AddressAs(const void* iAddress, TClass iAncestor) const;

private:
    template <class T>
    friend class TClassInfoBuilder;
    friend struct TClassConfigCache;

    template <class T, class R, class... A>
    static std::any ConstructorOf(R (*)(A...));
    void CompleteStorageFields();
    [[noreturn]] void RaiseNotCreatable() const;

    QString fName;
    TClass fParent = nullptr;
    // Converts an address as this class into one as the parent.
    const void* (*fToParent)(const void* iAddress) = nullptr;
    TAttributeList fAttributes;
    QList<QUuid> fInterfaces;
    std::vector<TClassField> fFields;
    TFieldOrder fFieldOrder = foOwnFirst;
    QList<const TClassField*> fStorageFields;
    // A function pointer of the root's TVirtualConstructor type, or empty.
    std::any fConstructor;
    // The class's configuration class and configuration (Foundation/ClassConfig.h),
    // each published once, complete, and read without a lock afterwards.
    mutable std::atomic<const TClassInfo*> fConfigClass{nullptr};
    mutable std::atomic<const TClassConfig*> fClassConfig{nullptr};
};

// Handed to the builder function of KV_DEFINE_CLASS; lists the class's
// attributes and fields in declaration order.
template <class T>
class TClassInfoBuilder
{
public:
    template <class A>
    TClassInfoBuilder& Attribute(A iAttribute)
    {
        fInfo.fAttributes.Add(std::move(iAttribute));
        return *this;
    }

    // The interfaces the class adds to those of its ancestors; the factory
    // finds the class under each (ProvidesClassAttribute).
    template <class... I>
    TClassInfoBuilder& Implements()
    {
        static_assert((std::is_base_of_v<I, T> && ...), "the class implements the interface");
        (fInfo.fInterfaces.append(I::InterfaceID()), ...);
        return *this;
    }

    TClassInfoBuilder& FieldOrder(TFieldOrder iOrder)
    {
        fInfo.fFieldOrder = iOrder;
        return *this;
    }

    // A field of a value type (see TFieldType) or a control pointer. A
    // persistence attribute must fit the field's type (checked when compiling).
    template <class V, class... A>
    TClassInfoBuilder& Field(const char* iName, V T::*iMember, A... iAttributes);
    // A nested object.
    template <class I, class... A>
    TClassInfoBuilder& Field(const char* iName, TRef<I> T::*iMember, A... iAttributes);
    template <class C, class... A>
    TClassInfoBuilder& Field(const char* iName, std::unique_ptr<C> T::*iMember, A... iAttributes);

private:
    friend class TClassInfo;

    explicit TClassInfoBuilder(TClassInfo& iInfo) : fInfo(iInfo) {}

    static const T& Owner(const void* iOwner) { return *static_cast<const T*>(iOwner); }
    static T& Owner(void* iOwner) { return *static_cast<T*>(iOwner); }

    // Persistence attributes name the field type they are written for.
    template <TFieldType K, class A>
    static constexpr bool FitsField()
    {
        if constexpr (requires { A::cFieldType; })
            return A::cFieldType == K;
        else
            return true;
    }

    template <TFieldType K, class V, class TStored, class TToStored, class TFromStored, class... A>
    TClassInfoBuilder& AddValueField(const char* iName, V T::*iMember, TToStored iToStored, TFromStored iFromStored,
                                     const TEnumTypeInfo* iEnumType, A&&... iAttributes);
    template <TFieldType K, class... A>
    TClassInfoBuilder& AddField(const char* iName, TClassField::TAccess iAccess, const TEnumTypeInfo* iEnumType,
                                A&&... iAttributes);

    TClassInfo& fInfo;
};

template <class T>
TClass ClassOf()
{
    return &T::StaticClassInfo();
}

// The object as its most derived description sees it.
template <class T>
TObjectAddress AddressOf(T& iObject)
{
    if constexpr (requires { iObject.ObjectAddress(); })
        return iObject.ObjectAddress();
    else
        return {&T::StaticClassInfo(), &iObject};
}

template <class T>
TConstObjectAddress AddressOf(const T& iObject)
{
    if constexpr (requires { iObject.ObjectAddress(); })
        return iObject.ObjectAddress();
    else
        return {&T::StaticClassInfo(), &iObject};
}

// The declarations. Put one first in the class body; KV_ROOT_CLASS and
// KV_CLASS leave the members after them private, KV_RECORD public.
#define KV_ROOT_CLASS(Name)                                                                                     \
public:                                                                                                         \
    using TDescribedClass = Name;                                                                               \
    using TInherited = void;                                                                                    \
    static const TClassInfo& StaticClassInfo();                                                                 \
    const TClassInfo& ClassInfo() const { return *ObjectAddress().Class; }                                      \
    virtual TObjectAddress ObjectAddress() { return {&StaticClassInfo(), this}; }                               \
    virtual TConstObjectAddress ObjectAddress() const { return {&StaticClassInfo(), this}; }                    \
                                                                                                                \
private:

#define KV_CLASS(Name, Parent)                                                                                  \
public:                                                                                                         \
    using TDescribedClass = Name;                                                                               \
    using TInherited = Parent;                                                                                  \
    static const TClassInfo& StaticClassInfo();                                                                 \
    TObjectAddress ObjectAddress() override { return {&StaticClassInfo(), this}; }                              \
    TConstObjectAddress ObjectAddress() const override { return {&StaticClassInfo(), this}; }                   \
                                                                                                                \
private:

#define KV_RECORD(Name)                                                                                         \
public:                                                                                                         \
    using TDescribedClass = Name;                                                                               \
    using TInherited = void;                                                                                    \
    static const TClassInfo& StaticClassInfo();

// The definition, once in the class's .cpp. The builder runs inside a member
// function of the class, so it may name private members.
#define KV_DEFINE_CLASS(Name, ...)                                                                              \
    const TClassInfo& Name::StaticClassInfo()                                                                   \
    {                                                                                                           \
        static const TClassInfo info{std::type_identity<Name>{}, #Name, __VA_ARGS__};                          \
        return info;                                                                                            \
    }

// ---- templates ----

template <class T, class F>
TClassInfo::TClassInfo(std::type_identity<T>, const char* iName, F&& iDescribe)
    : fName(QString::fromLatin1(iName))
{
    static_assert(std::is_same_v<typename T::TDescribedClass, T>, "the class lacks its KV_CLASS declaration");
    using TParent = typename T::TInherited;
    if constexpr (!std::is_void_v<TParent>) {
        // An undescribed parent stands for its nearest described ancestor.
        using TDescribedParent = typename TParent::TDescribedClass;
        static_assert(std::is_base_of_v<TDescribedParent, T>, "KV_CLASS names a parent the class does not derive from");
        fParent = &TDescribedParent::StaticClassInfo();
        fToParent = [](const void* iAddress) -> const void* {
            return static_cast<const TDescribedParent*>(static_cast<const T*>(iAddress));
        };
        fFieldOrder = fParent->fFieldOrder;
    }
    if constexpr (requires { typename T::TVirtualConstructor; })
        fConstructor = ConstructorOf<T>(static_cast<typename T::TVirtualConstructor*>(nullptr));
    TClassInfoBuilder<T> builder(*this);
    iDescribe(builder);
    CompleteStorageFields();
}

template <class T, class R, class... A>
std::any TClassInfo::ConstructorOf(R (*)(A...))
{
    if constexpr (std::is_abstract_v<T> || !requires(A... iArgs) { new T(std::forward<A>(iArgs)...); }) {
        return {};
    } else {
        R (*create)(A...) = [](A... iArgs) -> R { return new T(std::forward<A>(iArgs)...); };
        return create;
    }
}

template <class TRoot, class... Args>
TRoot* TClassInfo::NewInstance(Args&&... iArgs) const
{
    using TConstructor = typename TRoot::TVirtualConstructor*;
    static_assert(std::is_same_v<std::invoke_result_t<TConstructor, Args...>, TRoot*>,
                  "TRoot declares the virtual constructor, which returns TRoot*");
    const TConstructor* create = std::any_cast<TConstructor>(&fConstructor);
    if (!create)
        RaiseNotCreatable();
    return (*create)(std::forward<Args>(iArgs)...);
}

template <class T>
template <class V, class... A>
TClassInfoBuilder<T>& TClassInfoBuilder<T>::Field(const char* iName, V T::*iMember, A... iAttributes)
{
    const auto same = [](const auto& iValue) { return iValue; };
    if constexpr (std::is_same_v<V, QString>) {
        return AddValueField<ftString, V, QString>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_same_v<V, bool>) {
        return AddValueField<ftBoolean, V, bool>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_same_v<V, qint32>) {
        return AddValueField<ftInteger, V, qint32>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_same_v<V, double>) {
        return AddValueField<ftFloat, V, double>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_same_v<V, TDateTime>) {
        return AddValueField<ftDateTime, V, TDateTime>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_same_v<V, QByteArray>) {
        return AddValueField<ftBytes, V, QByteArray>(iName, iMember, same, same, nullptr, std::move(iAttributes)...);
    } else if constexpr (std::is_enum_v<V>) {
        static_assert(requires { EnumTypeInfoOf(V{}); }, "enumeration fields need a KV_ENUM type");
        return AddValueField<ftEnum, V, int>(
            iName, iMember, [](V iValue) { return static_cast<int>(iValue); },
            [](int iOrdinal) { return static_cast<V>(iOrdinal); }, &EnumTypeInfo<V>(), std::move(iAttributes)...);
    } else if constexpr (cIsSet<V>) {
        using E = typename V::TElement;
        static_assert(requires { EnumTypeInfoOf(E{}); }, "set fields need a set over a KV_ENUM type");
        return AddValueField<ftEnumSet, V, quint32>(
            iName, iMember, [](V iValue) { return iValue.Mask(); }, [](quint32 iMask) { return V::FromMask(iMask); },
            &EnumTypeInfo<E>(), std::move(iAttributes)...);
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<QObject, std::remove_pointer_t<V>>) {
        TClassField::TObjectAccess<ftQObject, QObject> access;
        access.Get = [iMember](const void* iOwner) -> QObject* { return Owner(iOwner).*iMember; };
        return AddField<ftQObject>(iName, std::move(access), nullptr, std::move(iAttributes)...);
    } else {
        static_assert(!sizeof(V), "no field type for this member type (see TFieldType)");
    }
}

template <class T>
template <class I, class... A>
TClassInfoBuilder<T>& TClassInfoBuilder<T>::Field(const char* iName, TRef<I> T::*iMember, A... iAttributes)
{
    static_assert(std::is_base_of_v<IInterface, I>);
    TClassField::TObjectAccess<ftInterface, IInterface> access;
    access.Get = [iMember](const void* iOwner) -> IInterface* { return (Owner(iOwner).*iMember).Get(); };
    return AddField<ftInterface>(iName, std::move(access), nullptr, std::move(iAttributes)...);
}

template <class T>
template <class C, class... A>
TClassInfoBuilder<T>& TClassInfoBuilder<T>::Field(const char* iName, std::unique_ptr<C> T::*iMember, A... iAttributes)
{
    static_assert(std::is_base_of_v<IInterface, C>, "nested objects implement IInterface");
    TClassField::TObjectAccess<ftInterface, IInterface> access;
    access.Get = [iMember](const void* iOwner) -> IInterface* { return (Owner(iOwner).*iMember).get(); };
    return AddField<ftInterface>(iName, std::move(access), nullptr, std::move(iAttributes)...);
}

template <class T>
template <TFieldType K, class V, class TStored, class TToStored, class TFromStored, class... A>
TClassInfoBuilder<T>& TClassInfoBuilder<T>::AddValueField(const char* iName, V T::*iMember, TToStored iToStored,
                                                          TFromStored iFromStored, const TEnumTypeInfo* iEnumType,
                                                          A&&... iAttributes)
{
    TClassField::TValueAccess<K, TStored> access;
    access.Get = [iMember, iToStored](const void* iOwner) -> TStored { return iToStored(Owner(iOwner).*iMember); };
    access.Set = [iMember, iFromStored](void* iOwner, const TStored& iValue) {
        Owner(iOwner).*iMember = iFromStored(iValue);
    };
    return AddField<K>(iName, std::move(access), iEnumType, std::forward<A>(iAttributes)...);
}

template <class T>
template <TFieldType K, class... A>
TClassInfoBuilder<T>& TClassInfoBuilder<T>::AddField(const char* iName, TClassField::TAccess iAccess,
                                                     const TEnumTypeInfo* iEnumType, A&&... iAttributes)
{
    static_assert((FitsField<K, std::decay_t<A>>() && ...), "an attribute does not fit the field's type");

    TClassField field(&fInfo, QString::fromLatin1(iName), std::move(iAccess), iEnumType);
    (field.fAttributes.Add(std::forward<A>(iAttributes)), ...);
    fInfo.fFields.push_back(std::move(field));
    return *this;
}
