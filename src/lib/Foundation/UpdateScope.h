#pragma once

// Scopes of an object's update and read brackets (BeginUpdate/EndUpdate,
// BeginRead/EndRead: program objects, string lists). The bracket is closed
// however the scope is left, so a setter that raises inside an update never
// leaves a lock level behind. Use these instead of bare pairs.
//
// An EndUpdate that raises (its hooks failed) passes the error on, unless
// the scope is left by another exception, which then wins.

#include <exception>

// Tag of a scope that closes a level its caller already opened (one taken
// without waiting, say).
struct TAdoptUpdate
{
};
inline constexpr TAdoptUpdate cAdoptUpdate{};

template <class T>
class [[nodiscard]] TUpdateScope
{
public:
    explicit TUpdateScope(T& iObject) : fObject(iObject) { fObject.BeginUpdate(); }
    TUpdateScope(T& iObject, TAdoptUpdate) : fObject(iObject) {}
    ~TUpdateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == fUncaught) {
            fObject.EndUpdate();
            return;
        }
        try {
            fObject.EndUpdate();
        } catch (...) {
            // The exception that leaves the scope is the one to report.
        }
    }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    T& fObject;
    const int fUncaught = std::uncaught_exceptions();
};

template <class T>
class [[nodiscard]] TReadScope
{
public:
    explicit TReadScope(T& iObject) : fObject(iObject) { fObject.BeginRead(); }
    ~TReadScope() { fObject.EndRead(); }
    TReadScope(const TReadScope&) = delete;
    TReadScope& operator=(const TReadScope&) = delete;

private:
    T& fObject;
};

// The same for an object that may be missing (null: no bracket).
template <class T>
class [[nodiscard]] TOptionalReadScope
{
public:
    explicit TOptionalReadScope(T* iObject) : fObject(iObject)
    {
        if (fObject)
            fObject->BeginRead();
    }
    ~TOptionalReadScope()
    {
        if (fObject)
            fObject->EndRead();
    }
    TOptionalReadScope(const TOptionalReadScope&) = delete;
    TOptionalReadScope& operator=(const TOptionalReadScope&) = delete;

private:
    T* fObject;
};
