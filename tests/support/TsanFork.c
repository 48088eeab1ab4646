/* Preloaded into the thread-sanitizer test runs only. Qt starts a child process with
 * clone(CLONE_VM | CLONE_VFORK): the child runs on the parent's memory, sanitizer state included, and
 * leaves the calling thread's state broken (its locks are no longer seen, which shows as races that
 * are not there). Here such a clone becomes a plain fork of the process; the child still runs the
 * same function on its own copy of the stack and then executes the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFn)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list ap;
    va_start(ap, arg);
    pid_t* parentTid = va_arg(ap, pid_t*);
    void* tls = va_arg(ap, void*);
    pid_t* childTid = va_arg(ap, pid_t*);
    va_end(ap);
    static CloneFn next;
    if (!next) next = (CloneFn)dlsym(RTLD_NEXT, "clone");
    if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
