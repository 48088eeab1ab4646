#pragma once
// Events in the manner of the system's kernel events: auto-reset (one waiter released, the signal
// consumed) or manual reset (stays signalled until reset), with a timed wait. Once a waiter has
// returned from Wait, the event may be destroyed even while the setter is still in Set.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
public:
    enum class Reset { Auto, Manual };
    explicit Event(Reset mode = Reset::Auto, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void ResetEvent();
    // Waits up to `timeoutMs` (kInfinite: no limit). True when the event was signalled.
    bool Wait(uint32_t timeoutMs = kInfinite);
    bool IsSet() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
    bool manual_;
};

}  // namespace platform
