#include "platform/Sync.h"

#include <chrono>

namespace platform {

Event::Event(Reset mode, bool initiallySet) : signalled_(initiallySet), manual_(mode == Reset::Manual) {}

void Event::Set() {
    // Signalled under the lock: a waiter that has returned may destroy the event at once, so this
    // call must not touch it after the mutex is released.
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    if (manual_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::ResetEvent() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signalled_; };
    if (timeoutMs == kInfinite) {
        cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    if (!manual_) signalled_ = false;
    return true;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

}  // namespace platform
