#pragma once
// Millisecond tick counter: 32 bits, wraps after about 49.7 days, like the system tick it stands for.
#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start; wraps modulo 2^32.
uint32_t TickCount();

// Test clock: while set, TickCount() returns what the source returns. Pass an empty function to go back
// to the real clock. The source may be called from any thread.
void SetTickSource(std::function<uint32_t()> source);

// Adds a fixed offset to the real clock (tests use it to stand near the wrap).
void SetTickOffset(uint32_t offset);

// Elapsed milliseconds from `since` to `now` on wrapping 32-bit ticks.
inline uint32_t TickElapsed(uint32_t now, uint32_t since) { return now - since; }

// A manual clock for tests: Now() is what was last set or advanced to.
class ManualTickClock {
public:
    explicit ManualTickClock(uint32_t start = 0);
    ~ManualTickClock();  // restores the real clock
    void Set(uint32_t value);
    void Advance(uint32_t ms);
    uint32_t Now() const;

private:
    struct State;
    State* state_;
};

}  // namespace platform
