#pragma once
// The HTTP requester: a CNetCtrl whose queue holds request paths. One worker takes them in order,
// sends each as an HTTP/1.0 GET to the camera, reads the whole body and hands it to the response
// callback. Every request has a total time limit, so one that the camera never finishes cannot hold
// back the ones behind it. A transfer that did not complete (an error, a reset, a body shorter than
// announced, the time limit) is no reply: the callback gets an empty text and kHttpNoReply, so that
// the caller still counts the request as answered. Stop aborts a read in progress; no callback
// follows a stop.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "net/NetCtrl.h"

namespace platform {
class HttpRequester;
}

class CHttpCtrl : public CNetCtrl {
public:
    CHttpCtrl();
    ~CHttpCtrl() override;

    // Prepares the connection to (server, port). Always 1; user and password are not used.
    int Open(const QString& server, uint16_t port, const QString& user, const QString& password) override;
    // Replaces the response callback; a call of the old one in progress ends first.
    int SetCallback(HttpResponseCallback callback, void* userData) override;
    void Stop() override;

    // Waits until every queued request has been sent and answered (or failed), at most `timeoutMs`.
    // True when the queue ran empty in time.
    bool WaitIdle(int timeoutMs);

    // The headers every request carries, in order.
    static const char* const kHeaders[3];

    // The longest one request may take, connect to last byte (a camera answers in well under a second).
    static constexpr long kRequestTimeLimitMs = 15000;

    // The third argument of the response callback: the reply is whole; no reply came (the text is
    // empty); the camera refused the request for want of a valid sign-in (HTTP 401, with its body).
    static constexpr int kHttpReplyWhole = 0;
    static constexpr int kHttpNoReply = -1;
    static constexpr int kHttpSignInRefused = 401;

protected:
    int ThreadProc() override;

private:
    // Sends one request; the body (carriage returns dropped) goes to `response` and what it was
    // (kHttpReplyWhole, kHttpNoReply, kHttpSignInRefused) to `kind`. 0, or -1 without a connection.
    int SendGetRequest(const QString& path, QString* response, int* kind);

    std::unique_ptr<platform::HttpRequester> session_;
    std::mutex requestMutex_;  // guards the in-flight flag below and session_ against Stop
    bool inFlight_ = false;
    std::condition_variable idle_;
    std::mutex callbackMutex_;  // held while the callback runs; guards the two below
    HttpResponseCallback callback_ = nullptr;
    void* userData_ = nullptr;
    std::atomic<int> stopping_{0};
};
