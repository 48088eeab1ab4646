/*
 * Supplies the 32-bit tick from the steady clock plus an offset, or from a replaceable source. An
 * atomic flag tells readers whether a source is installed, and a mutex guards the source itself.
 * The manual clock installs a source that reads its own counter and removes it on destruction.
 */
#include "platform/Tick.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex g_sourceMutex;
std::shared_ptr<std::function<uint32_t()>> g_source;  // guarded by g_sourceMutex
std::atomic<bool> g_hasSource{false};
std::atomic<uint32_t> g_offset{0};

uint32_t RealTick() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, and the unsigned addition wraps: 0x200 ms with offset 0xFFFFFF00
    // gives 0x100.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms)) + g_offset.load(std::memory_order_relaxed);
}

}  // namespace

uint32_t TickCount() {
    if (g_hasSource.load(std::memory_order_acquire)) {
        std::shared_ptr<std::function<uint32_t()>> src;
        {
            std::lock_guard<std::mutex> lock(g_sourceMutex);
            // The copied pointer keeps the function alive if it is replaced meanwhile, and lets it
            // run without the lock held.
            src = g_source;
        }
        if (src && *src) return (*src)();
    }
    return RealTick();
}

void SetTickSource(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (source) {
        g_source = std::make_shared<std::function<uint32_t()>>(std::move(source));
        g_hasSource.store(true, std::memory_order_release);
    } else {
        g_source.reset();
        g_hasSource.store(false, std::memory_order_release);
    }
}

void SetTickOffset(uint32_t offset) { g_offset.store(offset, std::memory_order_relaxed); }

struct ManualTickClock::State {
    std::atomic<uint32_t> now;
};

ManualTickClock::ManualTickClock(uint32_t start) : state_(new State{{start}}) {
    State* s = state_;
    SetTickSource([s] { return s->now.load(); });
}

ManualTickClock::~ManualTickClock() {
    // Removed before the delete because the source holds a bare pointer to the state.
    SetTickSource({});
    delete state_;
}

void ManualTickClock::Set(uint32_t value) { state_->now.store(value); }
void ManualTickClock::Advance(uint32_t ms) { state_->now.fetch_add(ms); }
uint32_t ManualTickClock::Now() const { return state_->now.load(); }

}  // namespace platform
