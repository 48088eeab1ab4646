#pragma once
// A FIFO of stream packets between the reader thread and the decode thread. No capacity limit; the
// decode loop bounds the input queue. The queue owns the packets it holds.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "net/StreamPacket.h"

class CStreamQ {
public:
    CStreamQ() = default;
    CStreamQ(const CStreamQ&) = delete;
    CStreamQ& operator=(const CStreamQ&) = delete;
    virtual ~CStreamQ();

    void Push(std::unique_ptr<StreamPacket> packet);
    // The head packet, or null when the queue is empty.
    std::unique_ptr<StreamPacket> Pop();
    // Frees every packet.
    void Clear();
    // Read without the lock by the decode loop.
    int32_t Count() const { return count_.load(std::memory_order_acquire); }

    // Exchanges the contents of two queues; the caller holds both mutexes (work queue first).
    static void SwapLocked(CStreamQ& a, CStreamQ& b);
    std::recursive_mutex& Mutex() { return mutex_; }

private:
    struct Node {
        std::unique_ptr<StreamPacket> packet;
        Node* next = nullptr;
    };
    void ClearLocked();

    std::recursive_mutex mutex_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    std::atomic<int32_t> count_{0};
};
