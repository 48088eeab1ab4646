#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>

#include "platform/Socket.h"
#include "platform/Thread.h"
#include "support/CamSim.h"

using namespace platform;

namespace {

// Binding with port 0 lets the kernel pick a free port, which getsockname then reads back in
// network byte order. The caller owns the returned descriptor and closes it.
int ListenLoopback(uint16_t* port, int type = SOCK_STREAM) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    // Once listening, the kernel completes handshakes by itself, so a test can connect and then
    // accept on the same thread without deadlock.
    if (type == SOCK_STREAM) ::listen(fd, 4);
    return fd;
}

}  // namespace

TEST(Socket, Resolve) {
    sockaddr_in a{};
    ASSERT_EQ(ResolveIPv4("127.0.0.1", 5000, &a, 1000), ResolveResult::Ok);
    EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(a.sin_port), 5000);
    ASSERT_EQ(ResolveIPv4("localhost", 80, &a, 5000), ResolveResult::Ok);
    EXPECT_EQ(ntohl(a.sin_addr.s_addr) >> 24, 127u);
    EXPECT_EQ(ResolveIPv4("", 80, &a, 1000), ResolveResult::NotFound);
    // What the downloader and the uploader write into a request's Host: line must not carry a line end
    // or a space: such a host is not looked up at all.
    for (const char* host : {"127.0.0.1\r\nX-Injected: 1", "127.0.0.1 x", "127.0.0.1\t", "cam/../x", "user@cam",
                             "\x7f", "caf\xc3\xa9"}) {
        EXPECT_FALSE(IsPlainHost(host)) << host;
        EXPECT_EQ(ResolveIPv4(host, 80, &a, 1000), ResolveResult::NotFound) << host;
    }
    // One character more than the 253 a DNS name may have in text form.
    EXPECT_FALSE(IsPlainHost(std::string(254, 'a')));
    for (const char* host : {"127.0.0.1", "cam-1.example_lan", "fe80::1", "LOCALHOST"}) EXPECT_TRUE(IsPlainHost(host)) << host;
    // a name that cannot exist: not found, or given up on at the time-out, never a hang
    QElapsedTimer t;
    t.start();
    ResolveResult r = ResolveIPv4("no-such-camera.invalid", 80, &a, 2000);
    EXPECT_TRUE(r == ResolveResult::NotFound || r == ResolveResult::TimedOut);
    EXPECT_LT(t.elapsed(), 15000);
}

TEST(Socket, TcpConnectSendReceiveAndRefused) {
    uint16_t port = 0;
    int listener = ListenLoopback(&port);
    sockaddr_in a{};
    ASSERT_EQ(ResolveIPv4("127.0.0.1", port, &a, 1000), ResolveResult::Ok);
    int fd = ConnectTcp(a, 3000);
    ASSERT_GE(fd, 0);
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(SendAll(fd, "hello", 5, 3000));
    char buf[16] = {};
    ASSERT_EQ(::recv(peer, buf, sizeof buf, 0), 5);
    EXPECT_EQ(RecvSome(fd, buf, sizeof buf, 50), -2);  // nothing yet: time-out
    ::send(peer, "ok", 2, 0);
    EXPECT_EQ(RecvSome(fd, buf, sizeof buf, 3000), 2);
    ::close(peer);
    EXPECT_EQ(RecvSome(fd, buf, sizeof buf, 3000), 0);  // peer closed
    // A send after the peer has closed can still succeed, because the kernel merely queues the
    // byte; the reset it provokes makes a later one fail. Hence up to three tries, with &&
    // stopping at the first failure.
    EXPECT_FALSE(SendAll(fd, "x", 1, 3000) && SendAll(fd, "x", 1, 3000) && SendAll(fd, "x", 1, 3000));
    CloseSocket(&fd);
    EXPECT_EQ(fd, -1);
    ::close(listener);

    testsupport::RefusingPort refusing;
    ASSERT_EQ(ResolveIPv4("127.0.0.1", refusing.Port(), &a, 1000), ResolveResult::Ok);
    EXPECT_EQ(ConnectTcp(a, 3000), -1);
}

TEST(Socket, ShutdownAbortsABlockedReceive) {
    uint16_t port = 0;
    int listener = ListenLoopback(&port);
    sockaddr_in a{};
    ResolveIPv4("127.0.0.1", port, &a, 1000);
    int fd = ConnectTcp(a, 3000);
    ASSERT_GE(fd, 0);
    // Starts at 1 so that the final check for a value of 0 or less passes only if the reader
    // stored its result.
    std::atomic<long> result{1};
    Thread reader;
    reader.Start([&] {
        char buf[8];
        result = RecvSome(fd, buf, sizeof buf, 60000);
    });
    QElapsedTimer t;
    t.start();
    ::usleep(50 * 1000);
    // The descriptor stays open until the reader has joined, so its number cannot be reused under
    // a running receive. Returning within 10 s, against a 60 s receive time-out, shows that the
    // shutdown ended the wait.
    ShutdownSocket(fd);
    reader.Join();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_LE(result.load(), 0);
    CloseSocket(&fd);
    ::close(listener);
}

TEST(Socket, UdpDatagrams) {
    uint16_t port = 0;
    int listener = ListenLoopback(&port, SOCK_DGRAM);
    sockaddr_in a{};
    ResolveIPv4("127.0.0.1", port, &a, 1000);
    // Preset to true, so the check below also proves that ConnectUdp wrote the flag.
    bool createFailed = true;
    int fd = ConnectUdp(a, &createFailed);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(createFailed);
    EXPECT_EQ(SendDatagram(fd, "abcdef", 6), 6);
    char buf[16];
    EXPECT_EQ(::recv(listener, buf, sizeof buf, 0), 6);
    EXPECT_EQ(SendDatagram(-1, "x", 1), -1);
    CloseSocket(&fd);
    ::close(listener);
}
