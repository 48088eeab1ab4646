/*
 * Exercises events, the tick clock, text encoding, settings, messages, timers and threads through
 * their public calls. In the message tests a Recorder owns a window handle and logs what reaches
 * it, while Counted payloads keep a shared count of live objects that must be back at zero after
 * pumping. Posted messages and timers are handled while the test thread pumps, so the tests pump
 * before they look at the log. Some tests change process-wide state, such as the umask or the
 * timer scale, and therefore set it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Message.h"
#include "platform/Settings.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Tick.h"

using namespace platform;

namespace {

// Counts live payloads so that a test sees every one freed.
std::atomic<int> g_livePayloads{0};
struct Counted {
    int value;
    explicit Counted(int v) : value(v) { ++g_livePayloads; }
    // Copies count too, because each destructor subtracts one; an uncounted copy would pull the
    // total below zero and hide a leak.
    Counted(const Counted& o) : value(o.value) { ++g_livePayloads; }
    ~Counted() { --g_livePayloads; }
};

class Recorder : public MessageTarget {
public:
    Recorder() { CreateHandle(); }
    std::vector<uint32_t> messages;
    std::vector<uintptr_t> wParams;
    std::vector<int> payloadValues;

protected:
    intptr_t OnMessage(Message& m) override {
        messages.push_back(m.message);
        wParams.push_back(m.wParam);
        // A message without a Counted payload adds nothing here, so payloadValues matches the
        // other two vectors by index only while every message carries one.
        if (auto* c = m.PayloadAs<Counted>()) payloadValues.push_back(c->value);
        // Any nonzero value would do: it tells a handled message from the 0 that a send to a gone
        // window returns.
        return 7;
    }
};

}  // namespace

TEST(Event, AutoResetReleasesOneWaitAndConsumesTheSignal) {
    Event e(Event::Reset::Auto);
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(10));
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
    Event e(Event::Reset::Manual);
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.ResetEvent();
    EXPECT_FALSE(e.Wait(0));
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    Event e;
    std::atomic<bool> woke{false};
    Thread t;
    ASSERT_TRUE(t.Start([&] { woke = e.Wait(10000); }));
    // Set may run before the thread has reached Wait; the event keeps the signal, so either order
    // must wake it.
    e.Set();
    t.Join();
    EXPECT_TRUE(woke);
}

// The waiter may destroy the event as soon as its Wait returns, while the setting thread is still
// inside Set (the sanitizer builds see any touch of the freed event).
TEST(Event, MayBeDestroyedOnceAWaiterHasReturned) {
    for (int round = 0; round < 200; ++round) {
        auto e = std::make_unique<Event>(round % 2 ? Event::Reset::Manual : Event::Reset::Auto);
        Thread t;
        ASSERT_TRUE(t.Start([ev = e.get()] { ev->Set(); }));
        ASSERT_TRUE(e->Wait(10000));
        // The event is destroyed before the join on purpose. Joining first would let Set finish
        // and the race would never be tried.
        e.reset();
        t.Join();
    }
}

TEST(Tick, WrapsAndElapsedIsModular) {
    // Unsigned subtraction carries over the wrap: five ticks up to zero and five after it make 10.
    EXPECT_EQ(TickElapsed(5u, 0xFFFFFFFBu), 10u);
    SetTickOffset(0xFFFFFFFFu - 1000u);
    uint32_t a = TickCount();
    SetTickOffset(0);
    EXPECT_NE(a, TickCount());
    ManualTickClock clock(0xFFFFFFF0u);
    EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
    clock.Advance(0x20);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
    EXPECT_EQ(TickCount(), 0x10u);
}

TEST(Text, Utf8RoundTripAndUserinfoEncoding) {
    QString s = QString::fromUtf8("카메라 Камера");
    EXPECT_EQ(FromAnsi(ToAnsi(s)), s);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"webmaster", "webmaster"}, {"p@ss/w:rd", "p%40ss%2Fw%3Ard"}, {"a b#?%", "a%20b%23%3F%25"},
        {"", ""}, {"~-._", "~-._"}, {"\xed\x95\x9c", "%ED%95%9C"},
    };
    // Escaping works on bytes, not characters, so the one three-byte UTF-8 character becomes three
    // escapes.
    for (const auto& c : cases) EXPECT_EQ(PercentEncodeUserinfo(c.in), c.out) << c.in;
}

TEST(Settings, RoundTripAndDefaults) {
    EXPECT_EQ(Settings::ReadInt("Options", "Missing Entry", 1033), 1033);
    ASSERT_TRUE(Settings::WriteInt("Options", "Language Identify", 1042));
    EXPECT_EQ(Settings::ReadInt("Options", "Language Identify", 1033), 1042);
    ASSERT_TRUE(Settings::WriteString("Options", "Device", QString::fromUtf8("default")));
    EXPECT_EQ(Settings::ReadString("Options", "Device", ""), "default");
}

// The file may hold the stream password: made for this user alone whatever the umask, and put right
// when an older one was readable by others.
TEST(Settings, FolderAndFileAreThisUsersAlone) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("ZELK_CONFIG_DIR");
    const QString folder = dir.path() + "/new/ZelkLivePlayer";
    qputenv("ZELK_CONFIG_DIR", folder.toUtf8());
    // With a umask of 0 nothing is masked off, so the modes seen below come from the settings code
    // alone.
    const mode_t oldMask = ::umask(0);
    auto mode = [](const QString& p) {
        struct stat st {};
        // A failed stat gives 0, which matches neither expected mode.
        return ::stat(p.toUtf8().constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_TRUE(Settings::WriteString("Options", "Stream Password", "secret"));
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(Settings::FilePath()), 0600u);
    ::chmod(Settings::FilePath().toUtf8().constData(), 0644);
    // Writing an unrelated entry must tighten the mode again and still keep the string stored
    // earlier.
    EXPECT_TRUE(Settings::WriteInt("Options", "Language Identify", 1049));
    EXPECT_EQ(mode(Settings::FilePath()), 0600u);
    EXPECT_EQ(Settings::ReadString("Options", "Stream Password", ""), "secret");
    ::umask(oldMask);
    qputenv("ZELK_CONFIG_DIR", saved);
}

TEST(Messages, DeliveredInOrderWithPayloads) {
    Recorder r;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PostMessage(r.Handle(), WM_USER + 1, i, 0, MakePayload<Counted>(i)));
    ASSERT_TRUE(PumpUntil([&] { return r.messages.size() == 50; }, 5000));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(r.wParams[i], static_cast<uintptr_t>(i));
        EXPECT_EQ(r.payloadValues[i], i);
    }
    EXPECT_EQ(g_livePayloads.load(), 0);
    EXPECT_EQ(SendMessageNow(r.Handle(), WM_USER + 2), 7);
}

TEST(Messages, PostToAGoneWindowFailsAndFreesThePayload) {
    HWND h;
    {
        Recorder r;
        h = r.Handle();
        EXPECT_TRUE(IsWindow(h));
        // queued while alive, delivered after the window is gone
        ASSERT_TRUE(PostMessage(h, WM_USER + 1, 0, 0, MakePayload<Counted>(1)));
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 0, 0, MakePayload<Counted>(2)));
    EXPECT_FALSE(PostMessage(0, WM_USER + 1));
    // Pumping takes out the message queued before the window went; its payload must be freed
    // although no Recorder is left to receive it.
    PumpFor(50);
    EXPECT_EQ(g_livePayloads.load(), 0);
    EXPECT_EQ(SendMessageNow(h, WM_USER + 1), 0);
}

TEST(Messages, ManyThreadsPostWhileTheTargetIsDestroyed) {
    for (int round = 0; round < 5; ++round) {
        auto r = std::make_unique<Recorder>();
        HWND h = r->Handle();
        std::atomic<bool> go{true};
        std::vector<std::unique_ptr<Thread>> threads;
        for (int t = 0; t < 8; ++t) {
            threads.push_back(std::make_unique<Thread>());
            threads.back()->Start([&, t] {
                for (int i = 0; go && i < 2000; ++i) PostMessage(h, WM_USER + 3, t, i, MakePayload<Counted>(i));
            });
        }
        PumpFor(5);
        r.reset();  // destroyed while posts are still arriving
        go = false;
        // The join comes before the last pump so that no post can arrive after the queue is
        // drained and upset the count.
        for (auto& t : threads) t->Join();
        PumpFor(20);
        EXPECT_EQ(g_livePayloads.load(), 0);
    }
}

TEST(Timers, FireByIdRestartAndKill) {
    Recorder r;
    ASSERT_TRUE(r.SetTimer(3, 10));
    ASSERT_TRUE(PumpUntil([&] { return r.messages.size() >= 3; }, 5000));
    EXPECT_EQ(r.messages[0], WM_TIMER);
    EXPECT_EQ(r.wParams[0], 3u);
    ASSERT_TRUE(r.SetTimer(3, 60000));  // restarted with a long period
    ASSERT_TRUE(r.KillTimer(3));
    // The second SetTimer replaced the first under the same id, so one kill removes it and another
    // finds nothing.
    EXPECT_FALSE(r.KillTimer(3));
    size_t n = r.messages.size();
    PumpFor(50);
    EXPECT_EQ(r.messages.size(), n);
}

TEST(Timers, ScaleSpeedsThemUp) {
    Recorder r;
    SetTimerScale(0.001);
    // At a scale of 0.001 the 60000 ms period becomes 60 ms, well inside the 5000 ms wait.
    ASSERT_TRUE(r.SetTimer(1, 60000));
    bool fired = PumpUntil([&] { return !r.messages.empty(); }, 5000);
    SetTimerScale(1.0);
    EXPECT_TRUE(fired);
}

TEST(Thread, JoinsOnDestruction) {
    std::atomic<bool> ran{false};
    {
        Thread t;
        ASSERT_TRUE(t.Start([&] { ran = true; }));
        // A Thread that has been started refuses a second start, even if the first function has
        // already returned.
        EXPECT_FALSE(t.Start([] {}));
    }
    EXPECT_TRUE(ran);
}
