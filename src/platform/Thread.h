#pragma once
// A worker thread that is always joined: the destructor joins if the owner did not.
#include <functional>
#include <thread>

namespace platform {

enum class ThreadPriority { BelowNormal, Normal, AboveNormal };

// Best effort: an unprivileged process may not raise its priority; that is not an error.
void SetCurrentThreadPriority(ThreadPriority priority);

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { Join(); }

    // Starts the thread; false when one is still attached or the system refuses a new thread.
    bool Start(std::function<void()> body);
    void Join();
    bool Joinable() const { return thread_.joinable(); }
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    std::thread thread_;
};

}  // namespace platform
