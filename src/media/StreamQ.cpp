/*
 * Keeps packets in a singly linked list, added at the tail and taken from the head under one
 * mutex, with an atomic count beside it for readers that skip the lock.
 */
#include "media/StreamQ.h"

#include <utility>

CStreamQ::~CStreamQ() { Clear(); }

void CStreamQ::Push(std::unique_ptr<StreamPacket> packet) {
    if (!packet) return;
    auto* node = new Node{std::move(packet), nullptr};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    count_.fetch_add(1, std::memory_order_release);
}

std::unique_ptr<StreamPacket> CStreamQ::Pop() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Node* node = head_;
    if (!node) {
        count_.store(0, std::memory_order_release);
        return nullptr;
    }
    head_ = node->next;
    // Taking the last node must reset the tail too, or the next Push would write through a deleted
    // node.
    if (!head_) tail_ = nullptr;
    count_.fetch_sub(1, std::memory_order_release);  // under the lock the count is the list's length
    std::unique_ptr<StreamPacket> p = std::move(node->packet);
    delete node;
    return p;
}

void CStreamQ::ClearLocked() {
    Node* node = head_;
    while (node) {
        // Read before the delete, which frees the link.
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    count_.store(0, std::memory_order_release);
}

void CStreamQ::Clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ClearLocked();
}

void CStreamQ::SwapLocked(CStreamQ& a, CStreamQ& b) {
    std::swap(a.head_, b.head_);
    std::swap(a.tail_, b.tail_);
    int32_t ca = a.count_.load(), cb = b.count_.load();
    // The two stores are separate: swapping counts 5 and 0, a lock-free reader can briefly see 0
    // in both.
    a.count_.store(cb, std::memory_order_release);
    b.count_.store(ca, std::memory_order_release);
}
