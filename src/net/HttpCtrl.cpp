/*
 * Runs queued GET requests one at a time on the worker thread that the base class starts with the
 * first PostRequest. ThreadProc takes a path, SendGetRequest fetches it through the shared
 * session, and the result goes to the callback under its own mutex. Open must come before the
 * first request, because without a session nothing is sent and no callback runs. WaitIdle and Stop
 * coordinate with the worker through requestMutex_, which is taken before the queue mutex wherever
 * both are held.
 */
#include "net/HttpCtrl.h"

#include <algorithm>
#include <chrono>

#include "platform/Text.h"
#include "platform/http/HttpRequester.h"

const char* const CHttpCtrl::kHeaders[3] = {"Accept: text/*", "User-Agent: HttpCall", "Accept-Language: UFT-8"};

CHttpCtrl::CHttpCtrl() = default;

CHttpCtrl::~CHttpCtrl() {
    SetCallback(nullptr, nullptr);
    // Must run here: the worker uses members of this class, which are gone by the time the base
    // destructor runs.
    if (opened_.load() || session_) Stop();
}

int CHttpCtrl::Open(const QString& server, uint16_t port, const QString&, const QString&) {
    // Joins the worker first, so the old session is not replaced while a request is using it.
    if (opened_.load()) Stop();
    platform::HttpRequester::Options options;
    options.headers.assign(std::begin(kHeaders), std::end(kHeaders));
    options.totalTimeoutMs = kRequestTimeLimitMs;
    auto session = std::make_unique<platform::HttpRequester>(platform::ToAnsi(server), port, options);
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        session_ = std::move(session);
    }
    port_ = port;
    stopping_.store(0);
    opened_.store(1);
    return 1;
}

int CHttpCtrl::SetCallback(HttpResponseCallback callback, void* userData) {
    // Waits for a callback in progress: once this returns, the old one is never called again.
    std::lock_guard<std::mutex> lock(callbackMutex_);
    userData_ = userData;
    callback_ = callback;
    return 1;
}

int CHttpCtrl::ThreadProc() {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
    uint32_t waitMs = 1000;
    while (workerRunning_.load()) {
        if (waitMs) queueEvent_->Wait(waitMs);
        std::unique_ptr<RequestNode> node;
        {
            // Taking the node and setting the flag under one lock keeps WaitIdle from seeing an
            // empty queue while a request is in hand.
            std::lock_guard<std::mutex> lock(requestMutex_);
            node = TakeRequest();
            inFlight_ = node != nullptr;
        }
        if (!node) {
            idle_.notify_all();
            waitMs = 1000;
            continue;
        }
        QString response;
        int kind = kHttpNoReply;
        int sent = SendGetRequest(node->text, &response, &kind);
        {
            std::lock_guard<std::mutex> lock(callbackMutex_);
            // A failed transfer also gives sent 0 and so reaches the callback; only a missing
            // session gives -1.
            if (sent >= 0 && callback_ && userData_ && !stopping_.load() && platform::IsWindow(OwnerHandle()))
                callback_(this, std::make_unique<QString>(std::move(response)), kind, userData_);
        }
        node.reset();
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            inFlight_ = false;
        }
        idle_.notify_all();
        // The next queued request leaves at once; an empty queue is waited on again.
        waitMs = 0;
    }
    exitEvent_->Wait();
    return 0;
}

// With Result::Ok, a status of 404 still yields kHttpReplyWhole and its body; only 401 gets a kind
// of its own.
int CHttpCtrl::SendGetRequest(const QString& path, QString* response, int* kind) {
    response->clear();
    *kind = kHttpNoReply;
    platform::HttpRequester* session = session_.get();
    if (!session || !session->Valid()) return -1;
    std::string body;
    long status = 0;
    if (session->Get(platform::ToAnsi(path), &body, &status) != platform::HttpRequester::Result::Ok) {
        // What arrived before the failure is part of a reply, never a whole one.
        return 0;
    }
    *kind = status == kHttpSignInRefused ? kHttpSignInRefused : kHttpReplyWhole;
    // Carriage returns go; line feeds stay. The body is converted as a whole, so no character is
    // split between two pieces.
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    *response = platform::FromAnsi(body);
    return 0;
}

bool CHttpCtrl::WaitIdle(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(requestMutex_);
    auto idle = [this] {
        if (inFlight_) return false;
        std::lock_guard<std::mutex> q(*queueMutex_);
        return queue_.empty();
    };
    // The predicate dereferences queueMutex_, which is null until Init.
    if (!queueMutex_) return true;
    return idle_.wait_until(lock, deadline, idle);
}

void CHttpCtrl::Stop() {
    // Set before the cancel, so the request that it aborts does not reach the callback.
    stopping_.store(1);
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        if (session_) session_->Cancel();
    }
    // Joins without requestMutex_ held, since the worker needs it to finish its pass; the session
    // goes only afterwards because the worker uses it through a raw pointer.
    CNetCtrl::Stop();
    std::lock_guard<std::mutex> lock(requestMutex_);
    session_.reset();
}
