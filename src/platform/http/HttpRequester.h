#pragma once
// One HTTP client connection to one server, on libcurl: GET requests whose request target is sent
// exactly as given, HTTP/1.0, a fixed header set, no redirects, no proxy unless one is configured,
// connect and low-speed time-outs and a limit on the whole transfer. Cancel() may be called from any thread; it makes a transfer that is
// blocked in a read end at once, and every later Get fail straight away.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class HttpRequester {
public:
    struct Options {
        std::vector<std::string> headers;  // "Name: value", sent in this order after Host
        std::string proxy;                 // empty: no proxy, whatever the environment says
        long connectTimeoutMs = 10000;
        long lowSpeedSeconds = 30;         // give up when less than 1 byte/s arrives for this long
        long totalTimeoutMs = 15000;       // the whole request, connect to last byte; 0: no limit
    };

    HttpRequester(std::string host, uint16_t port, Options options);
    ~HttpRequester();
    HttpRequester(const HttpRequester&) = delete;
    HttpRequester& operator=(const HttpRequester&) = delete;

    // True when the client could be set up (the handle exists and the host gives a valid URL).
    bool Valid() const { return handle_ != nullptr && !baseUrl_.empty(); }

    enum class Result { Ok, Failed, Cancelled };
    // Sends "GET <target> HTTP/1.0" and collects the body (as received, whatever the status) into
    // `body`. On failure (an error, a reset, a body shorter than announced, the time limit) `body`
    // keeps what arrived before it. `status`, when given, gets the answer's HTTP status (0 when none
    // arrived). Blocking; one at a time.
    Result Get(const std::string& target, std::string* body, long* status = nullptr);

    // Thread-safe and sticky: aborts the transfer in progress and refuses later ones.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

    // Largest body kept; a longer one fails the request.
    static constexpr size_t kMaxBody = 8u << 20;

private:
    struct Callbacks;
    friend struct Callbacks;

    void* handle_ = nullptr;  // CURL*
    void* headerList_ = nullptr;  // curl_slist*
    std::string baseUrl_;
    std::string* sink_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::mutex socketMutex_;
    int socket_ = -1;  // guarded by socketMutex_
};

}  // namespace platform
