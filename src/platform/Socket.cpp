#include "platform/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll() takes a negative time-out as no limit. Parts of a millisecond
    // are dropped, so 0.6 ms left counts as expired.
    return ms < 0 ? 0 : static_cast<int>(ms);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Waits for `events` on fd in slices, so that a cancel flag is seen; 1 ready, 0 time-out, -1 error/cancel.
int WaitFor(int fd, short events, int timeoutMs, const std::atomic<bool>* cancel) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Cancelled(cancel)) return -1;
        // With a flag, a wait of 120 ms is polled as about 50, 50 and 20 ms, so a cancel is seen
        // within some 50 ms. Without one, a single poll covers the whole time.
        int slice = cancel ? std::min(Remaining(deadline), 50) : Remaining(deadline);
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, slice);
        // An error that comes together with the wanted event still counts as ready, and so does a
        // hang-up alone; the caller's next socket call then reports what happened.
        if (rc > 0) return (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events) ? -1 : 1;
        if (rc < 0 && errno != EINTR) return -1;
        // Reached after an empty slice or an interrupted poll. The test comes last, so a time-out
        // of 0 still polls once.
        if (Remaining(deadline) == 0) return 0;
    }
}

}  // namespace

bool IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':';
        if (!ok) return false;
    }
    return true;
}

ResolveResult ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in* out, int timeoutMs,
                          const std::atomic<bool>* cancel) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    if (!IsPlainHost(host)) return ResolveResult::NotFound;
    if (::inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1) return ResolveResult::Ok;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    gaicb request{};
    request.ar_name = host.c_str();
    request.ar_request = &hints;
    gaicb* list[1] = {&request};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) return ResolveResult::NotFound;

    ResolveResult result = ResolveResult::TimedOut;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = ::gai_error(&request);
        if (status != EAI_INPROGRESS) {
            result = status == 0 ? ResolveResult::Ok : ResolveResult::NotFound;
            break;
        }
        if (Cancelled(cancel) || Remaining(deadline) == 0) {
            result = Cancelled(cancel) ? ResolveResult::Cancelled : ResolveResult::TimedOut;
            if (::gai_cancel(&request) == EAI_CANCELED) return result;
            // Not cancellable any more: the request still refers to our memory, so wait for it.
            const gaicb* wait[1] = {&request};
            while (::gai_error(&request) == EAI_INPROGRESS) ::gai_suspend(wait, 1, nullptr);
            break;
        }
        timespec slice{0, 20 * 1000 * 1000};
        const gaicb* wait[1] = {&request};
        ::gai_suspend(wait, 1, &slice);
    }
    if (request.ar_result) {
        if (result == ResolveResult::Ok) {
            for (addrinfo* ai = request.ar_result; ai; ai = ai->ai_next) {
                if (ai->ai_family == AF_INET) {
                    out->sin_addr = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr;
                    break;
                }
            }
        }
        ::freeaddrinfo(request.ar_result);
    } else if (result == ResolveResult::Ok) {
        result = ResolveResult::NotFound;
    }
    return result;
}

int ConnectTcp(const sockaddr_in& address, int timeoutMs, const std::atomic<bool>* cancel) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The socket is non-blocking only during the connect, so that WaitFor can limit the time. It
    // is handed back in blocking mode.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    if (rc != 0) {
        int err = 0;
        socklen_t len = sizeof err;
        // Becoming writable only says that the attempt has ended. SO_ERROR tells how: a refused
        // connection also gives 1 from WaitFor but leaves ECONNREFUSED in err.
        if (WaitFor(fd, POLLOUT, timeoutMs, cancel) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 ||
            err != 0) {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int ConnectUdp(const sockaddr_in& address, bool* createFailed) {
    if (createFailed) *createFailed = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (createFailed) *createFailed = true;
        return -1;
    }
    // Connecting a UDP socket sends nothing. It fixes the peer for later sends and limits
    // receiving to that peer, so success doesn't show that the peer is there.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const void* data, size_t size, int timeoutMs) {
    const char* p = static_cast<const char*>(data);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        // The deadline covers the whole buffer and not each piece. If 600 of 1000 bytes go out,
        // the next round waits only for the time left to send the other 400, and a false result
        // may follow a partial send.
        if (WaitFor(fd, POLLOUT, Remaining(deadline), nullptr) != 1) return false;
        // MSG_DONTWAIT keeps a large send on a blocking socket from waiting past the deadline once
        // poll has reported some room.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long SendDatagram(int fd, const void* data, size_t size) {
    if (fd < 0) return -1;
    return static_cast<long>(::send(fd, data, size, MSG_NOSIGNAL));
}

long RecvSome(int fd, void* buffer, size_t size, int timeoutMs) {
    int ready = WaitFor(fd, POLLIN, timeoutMs, nullptr);
    // WaitFor's 0 is a time-out and becomes -2, because 0 from this function means that the peer
    // has closed.
    if (ready == 0) return -2;
    if (ready < 0) return -1;
    for (;;) {
        ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        // The data may be gone again after poll reported it; this gives -2 even if timeoutMs has
        // not fully passed.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
        return -1;
    }
}

void ShutdownSocket(int fd) {
    // The descriptor stays open, so its number can't be given to another socket while a blocked
    // thread is still using it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void CloseSocket(int* fd) {
    if (fd && *fd >= 0) {
        ::close(*fd);
        *fd = -1;
    }
}

}  // namespace platform
