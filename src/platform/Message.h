#pragma once
// Window handles and posted messages.
//
// Any object that receives messages derives from MessageTarget and gets a handle from a process-wide
// registry guarded by a mutex. PostMessage may be called from any thread: it looks the handle up under
// that mutex and queues the message for the UI thread, where it is delivered, in posting order, to the
// target's OnMessage. A message may own a payload (a heap record); when the target is gone at posting or
// at delivery time the payload is freed with the message. Handles are never reused.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

using HWND = std::uint64_t;  // 0: no window

constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

// Base of every record a message can carry.
struct Payload {
    virtual ~Payload() = default;
};

template <class T>
struct Boxed final : Payload {
    template <class... A>
    explicit Boxed(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
};

template <class T, class... A>
std::unique_ptr<Payload> MakePayload(A&&... a) {
    return std::make_unique<Boxed<T>>(std::forward<A>(a)...);
}

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::unique_ptr<Payload> payload;

    // The carried record when it is a T, else null. The message keeps ownership.
    template <class T>
    T* PayloadAs() const {
        auto* b = dynamic_cast<Boxed<T>*>(payload.get());
        return b ? &b->value : nullptr;
    }
};

class MessageTarget {
public:
    MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;
    virtual ~MessageTarget();

    // Registers the target and gives it a handle (once; later calls return the same handle).
    HWND CreateHandle();
    // Unregisters: messages still queued for this handle are dropped and their payloads freed;
    // timers stop. Safe to call twice.
    void DestroyHandle();
    HWND Handle() const { return handle_; }

    // Per-target timers by id (UI thread only). Setting an id again restarts it with the new period.
    // Each expiry delivers WM_TIMER with wParam = id.
    bool SetTimer(uint32_t id, uint32_t periodMs);
    bool KillTimer(uint32_t id);

    // Runs the handler directly on the calling (UI) thread.
    intptr_t Deliver(Message& msg) { return OnMessage(msg); }

protected:
    virtual intptr_t OnMessage(Message& msg) = 0;

private:
    HWND handle_ = 0;
    struct Timers;
    std::unique_ptr<Timers> timers_;
};

// Queues a message for `target`. False (and the payload freed) when the handle is not a live window or
// no application object exists.
bool PostMessage(HWND target, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0,
                 std::unique_ptr<Payload> payload = {});

// True while `target` is registered.
bool IsWindow(HWND target);

// Delivers a message synchronously on the UI thread; returns the handler's result, or 0 when the
// window is gone.
intptr_t SendMessageNow(HWND target, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0,
                        std::unique_ptr<Payload> payload = {});

// Test clock for timers: every timer period is multiplied by `factor` (1.0 by default).
void SetTimerScale(double factor);

// Processes the UI thread's events until `done` returns true or `timeoutMs` has passed; true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Processes the UI thread's events for `ms` milliseconds.
void PumpFor(int ms);

}  // namespace platform
