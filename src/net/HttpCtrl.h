#pragma once
// The HTTP requester: a CNetCtrl whose queue holds request paths. One worker takes them in order,
// sends each as an HTTP/1.0 GET to the camera, reads the whole body and hands it to the response
// callback. Stop aborts a read in progress; no callback follows a stop.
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
    int SetCallback(HttpResponseCallback callback, void* userData) override;
    void Stop() override;

    // Waits until every queued request has been sent and answered (or failed), at most `timeoutMs`.
    // True when the queue ran empty in time.
    bool WaitIdle(int timeoutMs);

    // The headers every request carries, in order.
    static const char* const kHeaders[3];

protected:
    int ThreadProc() override;

private:
    // Sends one request; the body (carriage returns dropped) goes to `response`. 0, or -1 without a
    // connection.
    int SendGetRequest(const QString& path, QString* response);

    std::unique_ptr<platform::HttpRequester> session_;
    std::mutex requestMutex_;  // guards the in-flight flag below and session_ against Stop
    bool inFlight_ = false;
    std::condition_variable idle_;
    std::atomic<HttpResponseCallback> callback_{nullptr};
    std::atomic<void*> userData_{nullptr};
    std::atomic<int> stopping_{0};
};
