#pragma once
// The transport base: a hidden window for its owner's messages, a request queue served by one worker
// thread, and the stop that joins the worker and discards what is still queued.
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "net/StreamPacket.h"
#include "platform/Message.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class CNetUtil;
class CHttpCtrl;

// Called on the requester's worker thread with the sender, the response text (owned by the callee from
// then on), what the response is (CHttpCtrl::kHttpReplyWhole, kHttpNoReply, kHttpSignInRefused) and the
// user data given to SetCallback.
using HttpResponseCallback = void (*)(CHttpCtrl* sender, std::unique_ptr<QString> response, int kind,
                                      void* userData);

// One queued request: the request path with its query, for example
// "/Basic.cgi?root.action.list=audiostatus".
struct RequestNode {
    int32_t length = 0;
    QString text;
};

class CNetCtrl : public platform::MessageTarget {
public:
    CNetCtrl();
    ~CNetCtrl() override;

    // Stores the holder, the owner window and the packet callback, and creates the hidden window.
    // Nonzero on success.
    int Init(CNetUtil* holder, platform::MessageTarget* owner, PacketCallback callback);

    virtual int ThreadProc() { return 0; }
    virtual void Stop();
    virtual int Open(const QString& address, uint16_t port, const QString& user, const QString& password);
    // The response callback of a requester; a transport without responses keeps none and returns 1.
    virtual int SetCallback(HttpResponseCallback, void*) { return 1; }

    // Queues a request; starts the worker on first use. 0 before Init.
    int PostRequest(std::unique_ptr<RequestNode> node);

    static int WorkerThreadEntry(CNetCtrl* ctrl);

    bool IsOpened() const { return opened_.load(); }
    platform::MessageTarget* Owner() const { return owner_; }
    platform::HWND OwnerHandle() const { return ownerHandle_; }

protected:
    intptr_t OnMessage(platform::Message&) override { return 0; }

    // Worker side: the head of the queue, or null.
    std::unique_ptr<RequestNode> TakeRequest();

    std::atomic<int> opened_{0};
    std::atomic<int> workerRunning_{0};
    CNetUtil* holder_ = nullptr;
    platform::MessageTarget* owner_ = nullptr;
    platform::HWND ownerHandle_ = 0;
    PacketCallback callback_ = nullptr;
    uint16_t port_ = 80;

    std::unique_ptr<platform::Event> exitEvent_;
    platform::Thread worker_;
    std::unique_ptr<std::mutex> queueMutex_;
    std::unique_ptr<platform::Event> queueEvent_;
    std::deque<std::unique_ptr<RequestNode>> queue_;  // guarded by *queueMutex_
};
