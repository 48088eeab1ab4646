/*
 * Gives objects numeric handles and carries messages to them. PostMessage wraps a message in an
 * event for the single Dispatcher, which looks the handle up on the application's thread and calls
 * the target; SendMessageNow and the timers skip that queue and call Deliver directly. These paths
 * share g_registry, so once DestroyHandle has erased a handle, a late message or timeout finds no
 * target and does nothing. The registry lock covers only the lookup and is free again while a
 * handler runs, so handlers may post messages or create and destroy targets.
 */
#include "platform/Message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

std::mutex g_registryMutex;
std::unordered_map<HWND, MessageTarget*> g_registry;  // guarded by g_registryMutex
// Starts at 1 because 0 stands for no window.
std::atomic<HWND> g_nextHandle{1};
std::atomic<double> g_timerScale{1.0};

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    MessageEvent(HWND target, Message msg) : QEvent(kMessageEventType), target(target), msg(std::move(msg)) {}
    HWND target;
    Message msg;
};

// The lock ends on return, so the pointer is good only on the thread that destroys targets.
MessageTarget* Lookup(HWND h) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(h);
    return it == g_registry.end() ? nullptr : it->second;
}

// Lives on the application's thread and hands each queued message to its target.
class Dispatcher final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kMessageEventType) return QObject::event(e);
        auto* me = static_cast<MessageEvent*>(e);
        // Targets are created and destroyed on this thread, so a target found here stays alive
        // for the duration of its handler.
        if (MessageTarget* t = Lookup(me->target)) t->Deliver(me->msg);
        return true;
    }
};

// Returns null while there is no application object. The lock is needed because the first call may
// come from any posting thread.
Dispatcher* GetDispatcher() {
    static std::mutex m;
    static Dispatcher* d = nullptr;
    std::lock_guard<std::mutex> lock(m);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (!d) {
        d = new Dispatcher;  // lives for the whole process
        // An object can be moved only from the thread it lives in, here the one that has just
        // created it. Without the move, events would wait for the event loop of whichever thread
        // posted first.
        if (d->thread() != app->thread()) d->moveToThread(app->thread());
    }
    return d;
}

}  // namespace

struct MessageTarget::Timers {
    std::map<uint32_t, std::unique_ptr<QTimer>> byId;
};

// Constructor and destructor are defined in this file because timers_ needs the complete Timers
// type, which the header only declares.
MessageTarget::MessageTarget() = default;
MessageTarget::~MessageTarget() { DestroyHandle(); }

HWND MessageTarget::CreateHandle() {
    if (handle_) return handle_;
    HWND h = g_nextHandle.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry[h] = this;
    }
    handle_ = h;
    GetDispatcher();
    return handle_;
}

void MessageTarget::DestroyHandle() {
    timers_.reset();
    if (!handle_) return;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(handle_);
    }
    handle_ = 0;
}

bool MessageTarget::SetTimer(uint32_t id, uint32_t periodMs) {
    if (!handle_ || !QCoreApplication::instance()) return false;
    if (!timers_) timers_ = std::make_unique<Timers>();
    // A new id gets an empty slot. A known id keeps its QTimer and connection and is only started
    // again, so a timeout is never connected twice.
    auto& slot = timers_->byId[id];
    if (!slot) {
        slot = std::make_unique<QTimer>();
        // The lambda holds the handle and not `this`, so each timeout checks that the target is
        // still registered.
        HWND h = handle_;
        QObject::connect(slot.get(), &QTimer::timeout, [h, id] {
            if (MessageTarget* t = Lookup(h)) {
                Message m;
                m.message = WM_TIMER;
                m.wParam = id;
                t->Deliver(m);
            }
        });
    }
    double scaled = static_cast<double>(periodMs) * g_timerScale.load();
    // Periods are cut to whole milliseconds but not below 1: 10 ms at a factor of 0.05 gives 0.5
    // and runs as 1. A zero interval would fire on every pass of the event loop.
    slot->start(static_cast<int>(scaled < 1.0 ? 1.0 : scaled));
    return true;
}

bool MessageTarget::KillTimer(uint32_t id) {
    if (!timers_) return false;
    auto it = timers_->byId.find(id);
    if (it == timers_->byId.end()) return false;
    // The timer may be the one whose timeout is running right now: let Qt delete it later.
    it->second->stop();
    // release() empties the slot first, so that erasing the entry does not delete the timer on the
    // spot.
    it->second.release()->deleteLater();
    timers_->byId.erase(it);
    return true;
}

bool PostMessage(HWND target, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 std::unique_ptr<Payload> payload) {
    if (!target) return false;
    Dispatcher* d = GetDispatcher();
    if (!d) return false;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        // Only an early answer for the caller: the target may still go before delivery, which is
        // why the dispatcher looks it up again.
        if (g_registry.find(target) == g_registry.end()) return false;
    }
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.payload = std::move(payload);
    QCoreApplication::postEvent(d, new MessageEvent(target, std::move(m)));
    return true;
}

bool IsWindow(HWND target) { return target && Lookup(target) != nullptr; }

intptr_t SendMessageNow(HWND target, uint32_t message, uintptr_t wParam, intptr_t lParam,
                        std::unique_ptr<Payload> payload) {
    MessageTarget* t = Lookup(target);
    if (!t) return 0;
    // The message lives on this stack frame, so its payload is freed on return unless the handler
    // moves it out.
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.payload = std::move(payload);
    return t->Deliver(m);
}

// Takes effect at the next SetTimer; running timers keep their period. A factor of zero or less
// counts as 1.0.
void SetTimerScale(double factor) { g_timerScale.store(factor > 0 ? factor : 1.0); }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done()) return true;
        // With a timeout of 0 the condition is tested but no event is processed.
        if (timer.elapsed() >= timeoutMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QThread::msleep(1);
    }
}

void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

}  // namespace platform
