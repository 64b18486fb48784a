#pragma once

// A set over an enumeration declared with KV_ENUM, held as a 32-bit mask:
// bit n stands for the value of ordinal n. Values of ordinal 32 and above
// cannot be members; including them changes nothing.

#include <QtGlobal>

#include <initializer_list>
#include <type_traits>

template <class E>
class TSet
{
    static_assert(std::is_enum_v<E>, "TSet is a set over an enumeration");

public:
    using TElement = E;

    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> iValues) noexcept
    {
        for (E value : iValues)
            Include(value);
    }

    static constexpr TSet FromMask(quint32 iMask) noexcept
    {
        TSet result;
        result.fMask = iMask;
        return result;
    }

    constexpr quint32 Mask() const noexcept { return fMask; }
    constexpr bool IsEmpty() const noexcept { return fMask == 0; }
    constexpr bool Contains(E iValue) const noexcept { return (fMask & Bit(iValue)) != 0; }

    constexpr TSet& Include(E iValue) noexcept
    {
        fMask |= Bit(iValue);
        return *this;
    }
    constexpr TSet& Exclude(E iValue) noexcept
    {
        fMask &= ~Bit(iValue);
        return *this;
    }

    friend constexpr bool operator==(TSet, TSet) noexcept = default;

private:
    static constexpr quint32 Bit(E iValue) noexcept
    {
        const auto ordinal = static_cast<unsigned>(iValue);
        return ordinal < 32 ? quint32(1) << ordinal : 0;
    }

    quint32 fMask = 0;
};

template <class T>
inline constexpr bool cIsSet = false;
template <class E>
inline constexpr bool cIsSet<TSet<E>> = true;
