/*
 * Keeps the request queue and the life of its single worker. Init creates the events and the queue
 * mutex, PostRequest queues a node and starts the thread if none is joinable, and the derived
 * ThreadProc drains the queue through TakeRequest. Stop ends that loop, joins and empties the
 * queue.
 */
#include "net/NetCtrl.h"

CNetCtrl::CNetCtrl() = default;

CNetCtrl::~CNetCtrl() {
    // A derived class stops itself in its own destructor; this covers the base's worker.
    if (opened_.load()) CNetCtrl::Stop();
    DestroyHandle();
}

int CNetCtrl::Init(CNetUtil* holder, platform::MessageTarget* owner, PacketCallback callback) {
    holder_ = holder;
    owner_ = owner;
    ownerHandle_ = owner ? owner->Handle() : 0;
    callback_ = callback;
    exitEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::Auto);
    queueMutex_ = std::make_unique<std::mutex>();
    queueEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::Auto);
    return CreateHandle() != 0 ? 1 : 0;
}

int CNetCtrl::Open(const QString&, uint16_t, const QString&, const QString&) { return 1; }

int CNetCtrl::WorkerThreadEntry(CNetCtrl* ctrl) {
    if (!ctrl) return 1;
    return ctrl->ThreadProc();
}

int CNetCtrl::PostRequest(std::unique_ptr<RequestNode> node) {
    if (!queueMutex_ || !node) return 0;
    std::lock_guard<std::mutex> lock(*queueMutex_);
    queue_.push_back(std::move(node));
    queueEvent_->Set();
    // Checked under the queue lock, so two concurrent posts cannot both start a worker.
    if (!worker_.Joinable()) {
        opened_.store(1);
        // Set before the start, or the new thread could read 0 and leave its loop at once.
        workerRunning_.store(1);
        if (!worker_.Start([this] { WorkerThreadEntry(this); })) {
            workerRunning_.store(0);
            return 0;
        }
    }
    return 1;
}

std::unique_ptr<RequestNode> CNetCtrl::TakeRequest() {
    if (!queueMutex_) return nullptr;
    std::lock_guard<std::mutex> lock(*queueMutex_);
    if (queue_.empty()) return nullptr;
    auto node = std::move(queue_.front());
    queue_.pop_front();
    return node;
}

void CNetCtrl::Stop() {
    // The exchange lets only one caller do the wake and join.
    if (workerRunning_.exchange(0)) {
        if (queueEvent_) queueEvent_->Set();
        if (worker_.Joinable()) {
            // ThreadProc may wait on this event before returning, so it must be set before the
            // join.
            if (exitEvent_) exitEvent_->Set();
            worker_.Join();
        }
    }
    if (queueMutex_) {
        std::lock_guard<std::mutex> lock(*queueMutex_);
        queue_.clear();
    }
    opened_.store(0);
}
