#pragma once

// Reference-counted objects shared between the control side and the render
// path. The render path never takes or drops a reference: it reaches
// objects through snapshots that the control side keeps alive.

#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <utility>

class TAlObject {
public:
    TAlObject() = default;
    TAlObject(const TAlObject&) = delete;
    TAlObject& operator=(const TAlObject&) = delete;

    // control side
    void AddRef() noexcept { fRefCount.fetch_add(1, std::memory_order_relaxed); }
    // control side
    void Release() noexcept
    {
        if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // render path
    TAlHandle Handle() const noexcept { return fHandle; }
    // control side
    void SetHandle(TAlHandle iHandle) noexcept { fHandle = iHandle; }

protected:
    virtual ~TAlObject() = default;

private:
    std::atomic<int> fRefCount{1};
    TAlHandle fHandle = 0;
};

// Intrusive owner; constructing from a raw pointer takes a new reference.
template <class T>
class TAlRef {
public:
    TAlRef() noexcept = default;
    // control side
    TAlRef(T* iObject) noexcept : fObject(iObject)
    {
        if (fObject)
            fObject->AddRef();
    }
    // control side
    TAlRef(const TAlRef& iOther) noexcept : TAlRef(iOther.fObject) {}
    // control side
    TAlRef(TAlRef&& iOther) noexcept : fObject(std::exchange(iOther.fObject, nullptr)) {}
    // control side
    template <class U>
    TAlRef(const TAlRef<U>& iOther) noexcept : TAlRef(iOther.Get()) {}
    // control side
    ~TAlRef()
    {
        if (fObject)
            fObject->Release();
    }
    // control side
    TAlRef& operator=(TAlRef iOther) noexcept
    {
        std::swap(fObject, iOther.fObject);
        return *this;
    }

    // Takes over the count a fresh object starts with.
    // control side
    static TAlRef Adopt(T* iObject) noexcept
    {
        TAlRef result;
        result.fObject = iObject;
        return result;
    }

    // render path
    T* Get() const noexcept { return fObject; }
    // render path
    T* operator->() const noexcept { return fObject; }
    // render path
    T& operator*() const noexcept { return *fObject; }
    // render path
    explicit operator bool() const noexcept { return fObject != nullptr; }

private:
    T* fObject = nullptr;
};

// control side
template <class T, class... A>
TAlRef<T> AlMake(A&&... iArgs)
{
    return TAlRef<T>::Adopt(new T(std::forward<A>(iArgs)...));
}
