#pragma once

// Interfaces and reference counting.
//
// Every interface derives virtually from IInterface, so an object that
// implements several interfaces still has exactly one reference count.
// Counted objects start with a count of 1 and are adopted by MakeRef, so an
// object may hand out `this` from its constructor without being freed.
// Interfaces are queried with Supports/Query, never cast.

#include <QUuid>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

// Declares the interface identity beside an interface.
#define KV_INTERFACE_ID(guidText)                                    \
public:                                                              \
    static const QUuid& InterfaceID()                                \
    {                                                                \
        static const QUuid id(QStringLiteral(guidText));             \
        return id;                                                   \
    }

class IInterface
{
public:
    virtual void AddRef() const noexcept = 0;
    virtual void Release() const noexcept = 0;

protected:
    virtual ~IInterface() = default;
};

// Base of every reference-counted object.
class TRefCounted : public virtual IInterface
{
public:
    TRefCounted(const TRefCounted&) = delete;
    TRefCounted& operator=(const TRefCounted&) = delete;

    void AddRef() const noexcept override;
    void Release() const noexcept override;
    int RefCount() const noexcept { return fRefCount.load(std::memory_order_acquire); }

protected:
    TRefCounted() = default;
    ~TRefCounted() override = default;

private:
    mutable std::atomic<int> fRefCount{1};
    static_assert(std::atomic<int>::is_always_lock_free);
};

// Intrusive smart pointer over IInterface-derived types.
template <class T>
class TRef
{
public:
    TRef() noexcept = default;
    TRef(std::nullptr_t) noexcept {}
    // Borrowed pointer: takes a reference of its own. Explicit, since a new
    // object already carries its first reference (`TRef<T> r = new T` would
    // count it twice and leak): new objects go through MakeRef or Adopt.
    explicit TRef(T* iPtr) noexcept : fPtr(iPtr) { if (fPtr) fPtr->AddRef(); }
    TRef(const TRef& iOther) noexcept : TRef(iOther.fPtr) {}
    TRef(TRef&& iOther) noexcept : fPtr(std::exchange(iOther.fPtr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TRef(const TRef<U>& iOther) noexcept : TRef(iOther.Get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TRef(TRef<U>&& iOther) noexcept : fPtr(iOther.Detach()) {}
    ~TRef() { if (fPtr) fPtr->Release(); }

    TRef& operator=(TRef iOther) noexcept
    {
        std::swap(fPtr, iOther.fPtr);
        return *this;
    }

    // Takes over the reference the caller holds (the count of a new object).
    static TRef Adopt(T* iPtr) noexcept
    {
        TRef result;
        result.fPtr = iPtr;
        return result;
    }

    T* Get() const noexcept { return fPtr; }
    T* operator->() const noexcept { return fPtr; }
    T& operator*() const noexcept { return *fPtr; }
    explicit operator bool() const noexcept { return fPtr != nullptr; }
    void Reset() noexcept { TRef().Swap(*this); }
    void Swap(TRef& iOther) noexcept { std::swap(fPtr, iOther.fPtr); }
    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(fPtr, nullptr); }

private:
    T* fPtr = nullptr;
};

template <class T, class U>
bool operator==(const TRef<T>& a, const TRef<U>& b) noexcept
{
    return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
}
template <class T>
bool operator==(const TRef<T>& a, std::nullptr_t) noexcept { return !a; }

template <class T>
struct std::hash<TRef<T>>
{
    size_t operator()(const TRef<T>& iRef) const noexcept { return std::hash<T*>()(iRef.Get()); }
};

// Creates a counted object; the object's initial count is the returned reference.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... iArgs)
{
    return TRef<T>::Adopt(new T(std::forward<Args>(iArgs)...));
}

namespace InterfaceQuery {

// A query is a dynamic_cast, which walks the whole class graph of the
// object (comparing type names) and is slow for classes with many
// interfaces. Its answer depends only on the object's virtual table (the
// class, and the construction or destruction stage of a base) and on the
// static types involved, so each thread remembers, per virtual table and
// query kind, the answer as an offset. The virtual table address is the
// word at the start of every polymorphic object under the Itanium C++ ABI
// (GCC and Clang); elsewhere every query is a dynamic_cast. Virtual tables
// live as long as the program (no plug-in libraries are unloaded).
#if defined(__GXX_ABI_VERSION)
inline constexpr bool cCachesQueries = true;
#else
inline constexpr bool cCachesQueries = false;
#endif

inline constexpr std::ptrdiff_t cNotSupported = PTRDIFF_MIN;

struct TCacheEntry
{
    const void* VTable;
    const void* Kind;
    std::ptrdiff_t Offset;
};

// Direct-mapped: a collision only replaces an entry.
struct TCache
{
    // Indexed by the top byte of a hash.
    static constexpr std::size_t cSize = 256;
    TCacheEntry Entries[cSize];
};

inline TCache& ThreadCache() noexcept
{
    thread_local TCache cache{};
    return cache;
}

// One distinct address per query kind (target interface, source type);
// not constant, so that no linker folds two of them into one.
template <class I, class T>
struct TKind
{
    static inline char Tag = 0;
};

inline TCacheEntry& EntryFor(const void* iVTable, const void* iKind) noexcept
{
    // Multiplicative hashing: the top bits mix every bit of both addresses
    // (kinds may lie one byte apart, virtual tables eight).
    const std::uint64_t hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(iVTable)) * 0x9E3779B97F4A7C15ULL
        + static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(iKind)) * 0xC2B2AE3D27D4EB4FULL;
    return ThreadCache().Entries[hash >> 56];
}

// dynamic_cast<I*>(iObject), remembered per virtual table.
template <class I, class T>
I* Cast(T* iObject) noexcept
{
    if constexpr (std::is_convertible_v<T*, I*> || !cCachesQueries) {
        return dynamic_cast<I*>(iObject);
    } else {
        if (!iObject)
            return nullptr;
        // Keeps the same compile-time checks as the cast itself (constness).
        using TCastCheck [[maybe_unused]] = decltype(dynamic_cast<I*>(iObject));
        const auto bytes = reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(iObject));
        const void* vtable = nullptr;
        std::memcpy(&vtable, bytes, sizeof vtable);
        const void* kind = &TKind<std::remove_cv_t<I>, std::remove_cv_t<T>>::Tag;
        TCacheEntry& entry = EntryFor(vtable, kind);
        if (entry.VTable == vtable && entry.Kind == kind)
            return entry.Offset == cNotSupported ? nullptr : reinterpret_cast<I*>(bytes + entry.Offset);
        I* result = dynamic_cast<I*>(iObject);
        const std::ptrdiff_t offset =
            result ? static_cast<const char*>(static_cast<const void*>(result)) - bytes : cNotSupported;
        entry = TCacheEntry{vtable, kind, offset};
        return result;
    }
}

} // namespace InterfaceQuery

// Queries an object for an interface: empty when it does not implement it.
template <class I, class T>
TRef<I> Query(const TRef<T>& iObject) noexcept
{
    return TRef<I>(InterfaceQuery::Cast<I>(iObject.Get()));
}
template <class I, class T>
TRef<I> Query(T* iObject) noexcept
{
    return TRef<I>(InterfaceQuery::Cast<I>(iObject));
}

// Answers without taking a reference.
template <class I, class T>
bool Supports(const TRef<T>& iObject) noexcept
{
    return InterfaceQuery::Cast<I>(iObject.Get()) != nullptr;
}
template <class I, class T>
bool Supports(T* iObject) noexcept
{
    return InterfaceQuery::Cast<I>(iObject) != nullptr;
}
template <class I, class T>
bool Supports(const T& iObject, TRef<I>& oResult) noexcept
{
    oResult = Query<I>(iObject);
    return static_cast<bool>(oResult);
}

// The forcing form: raises EIntfCastError ("Interface not supported").
[[noreturn]] void RaiseInterfaceNotSupported();

template <class I, class T>
TRef<I> QueryForced(const T& iObject)
{
    TRef<I> result = Query<I>(iObject);
    if (!result)
        RaiseInterfaceNotSupported();
    return result;
}
