/*
 * Runs blocking GETs on one libcurl easy handle, which the constructor configures once and each
 * Get reuses with its own request target. During a transfer libcurl calls back into the object:
 * body bytes go to the caller's string through sink_, and the socket is opened and closed here so
 * that its descriptor is known. Cancel, coming from another thread, meets the transfer at two
 * shared points, the atomic flag and the descriptor under socketMutex_.
 */
#include "platform/http/HttpRequester.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Socket.h"

namespace platform {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpRequester::Callbacks {
    // Returning fewer bytes than offered makes libcurl abort the transfer. A chunk that would pass
    // kMaxBody is refused whole: with 8388600 bytes held, 8 more fit, while 9 end the request and
    // leave the 8388600 in place.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpRequester*>(user);
        size_t n = size * count;
        if (self->cancelled_.load() || !self->sink_) return 0;
        if (self->sink_->size() + n > kMaxBody) return 0;
        self->sink_->append(data, n);
        return n;
    }
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<HttpRequester*>(user)->cancelled_.load() ? 1 : 0;
    }
    static curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<HttpRequester*>(user);
        std::lock_guard<std::mutex> lock(self->socketMutex_);
        // Checked under the mutex because Cancel sets the flag before locking: either the flag is
        // seen here, or Cancel finds the descriptor stored below.
        if (self->cancelled_.load()) return CURL_SOCKET_BAD;
        int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        self->socket_ = fd;
        return fd;
    }
    static int CloseSocket(void* user, curl_socket_t fd) {
        auto* self = static_cast<HttpRequester*>(user);
        std::lock_guard<std::mutex> lock(self->socketMutex_);
        // Forgotten and closed under one lock, so Cancel cannot shut down a descriptor number the
        // system has already given to something else. The comparison keeps a newer socket's entry
        // when an older one closes.
        if (self->socket_ == fd) self->socket_ = -1;
        return ::close(fd);
    }
};

HttpRequester::HttpRequester(std::string host, uint16_t port, Options options) {
    GlobalInit();
    if (IsPlainHost(host) && port != 0) {
        bool v6 = host.find(':') != std::string::npos;
        baseUrl_ = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    }
    CURL* h = curl_easy_init();
    if (!h) return;
    handle_ = h;
    curl_slist* list = nullptr;
    for (const auto& line : options.headers) list = curl_slist_append(list, line.c_str());
    headerList_ = list;

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_PROXY, options.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    // A peer that trickles its answer stays above any low-speed limit: the whole transfer is bounded.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Callbacks::Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Callbacks::Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Callbacks::OpenSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Callbacks::CloseSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    if (!baseUrl_.empty()) curl_easy_setopt(h, CURLOPT_URL, baseUrl_.c_str());
}

HttpRequester::~HttpRequester() {
    // The handle goes first: its cleanup may close a kept connection through CloseSocket, and it
    // refers to the header list, which libcurl does not copy.
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

HttpRequester::Result HttpRequester::Get(const std::string& target, std::string* body, long* status) {
    body->clear();
    if (status) *status = 0;
    if (!Valid() || cancelled_.load()) return cancelled_.load() ? Result::Cancelled : Result::Failed;
    CURL* h = static_cast<CURL*>(handle_);
    curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, target.c_str());
    sink_ = body;
    CURLcode rc = curl_easy_perform(h);
    sink_ = nullptr;
    curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, static_cast<const char*>(nullptr));
    if (status) {
        long code = 0;
        if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) *status = code;
    }
    // Tested before rc, so a transfer that finished just as Cancel came still reports Cancelled.
    if (cancelled_.load()) return Result::Cancelled;
    return rc == CURLE_OK ? Result::Ok : Result::Failed;
}

void HttpRequester::Cancel() {
    cancelled_.store(true);
    std::lock_guard<std::mutex> lock(socketMutex_);
    // Wakes a read that is blocked on the connection; the socket itself is closed by its owner.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

}  // namespace platform
