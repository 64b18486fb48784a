// Linked into every test binary of a ThreadSanitizer build.
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory until it executes the program. The thread
// sanitizer lets such a clone through untouched, so the child's calls go
// through the sanitizer's hooks on the parent thread's state: its closes and
// duplications of descriptors look like the parent's, and the parent's
// clocks and history are overwritten. The result is a stream of races that
// never happened (reads of a descriptor the parent "closed", memory freed on
// one thread after another thread's last use "without ordering").
//
// This definition takes the place of the C library's clone for the whole
// test process and starts such a child with fork(), which the sanitizer
// handles, and the same pidfd; the child then runs the same function. Every
// other clone goes on to the real one.

#if defined(__SANITIZE_THREAD__)
#define KV_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_TEST_THREAD_SANITIZER 1
#endif
#endif

#ifdef KV_TEST_THREAD_SANITIZER

#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

using TCloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

TCloneFunction RealClone()
{
    static const auto real = reinterpret_cast<TCloneFunction>(dlsym(RTLD_NEXT, "clone"));
    return real;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int clone(int (*iFunction)(void*), void* iStack, int iFlags,
                                                            void* iArgument, ...)
{
    va_list rest;
    va_start(rest, iArgument);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);

    constexpr int cVfork = CLONE_VM | CLONE_VFORK;
    if ((iFlags & cVfork) != cVfork || (iFlags & CLONE_THREAD) != 0) {
        const TCloneFunction real = RealClone();
        if (!real) {
            errno = ENOSYS;
            return -1;
        }
        return real(iFunction, iStack, iFlags, iArgument, parentTid, tls, childTid);
    }
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(iFunction(iArgument));
    if ((iFlags & CLONE_PIDFD) != 0 && parentTid) {
        // The same descriptor the clone would have given (close-on-exec).
        const long pidfd = syscall(SYS_pidfd_open, child, 0);
        *reinterpret_cast<int*>(parentTid) = int(pidfd);
    }
    return child;
}

#endif
