/*
 * Keeps the two counts in separate atomics, so threads can raise and lower them without a lock;
 * each increment needs its matching decrement before CanUnloadNow can return S_OK.
 */
#include "platform/com/ComModule.h"

#include <atomic>

namespace platform {
namespace ComModule {
namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
}  // namespace

void ObjectCreated() {
    ++g_objects;
}
void ObjectDestroyed() {
    --g_objects;
}
void LockServer(bool lock) {
    lock ? ++g_locks : --g_locks;
}
long LiveObjects() {
    return g_objects.load();
}
HRESULT CanUnloadNow() {
    return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

}  // namespace ComModule
}  // namespace platform
