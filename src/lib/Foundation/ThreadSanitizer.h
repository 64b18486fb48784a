#pragma once

// Hand-offs the thread sanitizer cannot see. Qt's own locks and wait
// conditions (a blocking queued call, a queued signal) are futexes inside
// a library built without the sanitizer: what one thread wrote before such
// a hand-off and another reads after it looks like a race. The two calls
// name the hand-off to the sanitizer; elsewhere they are nothing.

#if defined(__SANITIZE_THREAD__)
#define KV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_THREAD_SANITIZER 1
#endif
#endif

#ifdef KV_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// What this thread did so far happens before what follows a later
// AcquireHandOff(iToken) on another thread.
inline void ReleaseHandOff([[maybe_unused]] const void* iToken) noexcept
{
#ifdef KV_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(iToken));
#endif
}

inline void AcquireHandOff([[maybe_unused]] const void* iToken) noexcept
{
#ifdef KV_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(iToken));
#endif
}
