#pragma once
// IPv4 sockets for the camera's plain TCP and UDP exchanges. A socket is a file descriptor, -1 for none.
// A call blocked on another thread is aborted with Shutdown(); only the owning thread closes, after the
// join. Sends never raise SIGPIPE.
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class ResolveResult { Ok, NotFound, TimedOut, Cancelled };

// A host name or an address literal: 1 to 253 letters, digits, '.', '-', '_' and ':'. Nothing else may
// reach a request's Host: line or a name lookup (a control character or a space would change the request).
bool IsPlainHost(const std::string& host);

// Resolves `host` (a name or a dotted address) to its first IPv4 address. Gives up after `timeoutMs`,
// or soon after `*cancel` becomes true. A host that is not plain (above) is not found.
ResolveResult ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in* out, int timeoutMs,
                          const std::atomic<bool>* cancel = nullptr);

// A connected TCP socket, or -1. The connect gives up after `timeoutMs` or when `*cancel` turns true.
int ConnectTcp(const sockaddr_in& address, int timeoutMs, const std::atomic<bool>* cancel = nullptr);

// A UDP socket connected to `address`, or -1 (and *createFailed tells whether creating the socket or
// connecting it failed).
int ConnectUdp(const sockaddr_in& address, bool* createFailed = nullptr);

// Sends everything; false on error, time-out or shutdown.
bool SendAll(int fd, const void* data, size_t size, int timeoutMs);
// One send on a connected datagram socket; the number of bytes sent or -1.
long SendDatagram(int fd, const void* data, size_t size);
// Receives up to `size` bytes: > 0 bytes read, 0 peer closed, -1 error or shutdown, -2 time-out.
long RecvSome(int fd, void* buffer, size_t size, int timeoutMs);

// Makes calls blocked on `fd` in other threads return at once.
void ShutdownSocket(int fd);
// Closes and sets *fd to -1 (nothing when it is already -1).
void CloseSocket(int* fd);

}  // namespace platform
