#pragma once

// A sequence in one array with room kept at its front: inserting or erasing
// near either end moves only the elements between that end and the place,
// as in a deque, while the elements lie in order in memory, so a pass over
// all of them streams. What a list keeps per entry, next to the entries of
// the list itself.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class TContiguousDeque
{
public:
    std::size_t size() const { return fElements.size() - fFront; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t iIndex) { return fElements[fFront + iIndex]; }
    const T& operator[](std::size_t iIndex) const { return fElements[fFront + iIndex]; }

    void clear()
    {
        fElements.clear();
        fFront = 0;
    }
    // New elements at the back are default-made.
    void resize(std::size_t iCount) { fElements.resize(fFront + iCount); }

    void insert(std::size_t iIndex, T iValue)
    {
        if (fFront > 0 && iIndex < size() / 2) {
            // The elements before it move one towards the front.
            --fFront;
            const auto first = fElements.begin() + std::ptrdiff_t(fFront);
            std::move(first + 1, first + 1 + std::ptrdiff_t(iIndex), first);
            first[std::ptrdiff_t(iIndex)] = std::move(iValue);
            return;
        }
        fElements.insert(fElements.begin() + std::ptrdiff_t(fFront + iIndex), std::move(iValue));
    }

    void erase(std::size_t iIndex)
    {
        if (iIndex >= size() / 2) {
            fElements.erase(fElements.begin() + std::ptrdiff_t(fFront + iIndex));
            return;
        }
        // The elements before it move one towards the back; the first slot
        // becomes room, holding nothing.
        const auto first = fElements.begin() + std::ptrdiff_t(fFront);
        std::move_backward(first, first + std::ptrdiff_t(iIndex), first + std::ptrdiff_t(iIndex) + 1);
        *first = T();
        ++fFront;
        // Once the room outgrows the elements: each element moved at most
        // once per erase of another.
        if (fFront > size())
            Compact();
    }

private:
    void Compact()
    {
        fElements.erase(fElements.begin(), fElements.begin() + std::ptrdiff_t(fFront));
        fFront = 0;
    }

    std::vector<T> fElements;
    std::size_t fFront = 0;
};
