#pragma once

// What one load of a playlist file may take, shared by every file it
// includes: at most cMaxLoadIncludedFiles included files and
// cMaxLoadItems items, and, for a load a remote asked for, only the files
// its check lets through. The first scope on a thread holds the budget;
// scopes opened inside it (the loads of the included files) join it. A
// stop request (termination) makes every running and later load on every
// thread raise EPlaylistLoadStopped at its next step.
//
// The scope lives on the thread that loads; the stop request may come from
// any thread and from a signal handler.

#include "Foundation/Exceptions.h"

#include <QString>

#include <functional>

KV_DECLARE_EXCEPTION(EPlaylistLoadStopped, Exception)

// Enough for a fortnight of three-minute items.
inline constexpr int cMaxLoadItems = 100000;
inline constexpr int cMaxLoadIncludedFiles = 256;

class TPlaylistLoadScope
{
public:
    // Empty when iFile may be read; otherwise why not.
    using TFileCheck = std::function<QString(const QString& iFile)>;

    TPlaylistLoadScope();
    // Included files must also pass iFileCheck (inside this scope only).
    explicit TPlaylistLoadScope(TFileCheck iFileCheck);
    ~TPlaylistLoadScope();
    TPlaylistLoadScope(const TPlaylistLoadScope&) = delete;
    TPlaylistLoadScope& operator=(const TPlaylistLoadScope&) = delete;

    // Raises EPlaylistLoadStopped once a stop was requested.
    static void CheckStop();
    // Empty when the load may include iFile, which then counts against the
    // budget; otherwise why not. Raises as CheckStop.
    static QString TakeInclude(const QString& iFile);
    // Whether one more item fits into the load. oFirstRefused is set for
    // the first item refused, so the cap is logged once per load.
    static bool TakeItem(bool& oFirstRefused);
    // Whether the load is full: reading on would only refuse items.
    static bool IsFull();

    static void RequestStop() noexcept;
    static void ClearStop() noexcept;

private:
    struct TBudget;
    // The budget of this thread's outermost scope; null outside any.
    static thread_local TBudget* tBudget;

    TBudget* fOwned = nullptr;
    TFileCheck fPreviousCheck;
    bool fHasCheck = false;
};
