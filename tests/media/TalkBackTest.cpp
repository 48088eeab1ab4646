// Talk-back end to end: capture from the tests' ALSA file device, G.726 encoding, datagrams to a UDP
// listener on 127.0.0.1, and the connect thread's reports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spandsp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <vector>

#include "alsa/AlsaTestDevice.h"
#include "common/WindowMessages.h"
#include "media/AudioCapture.h"
#include "media/AudioSender.h"
#include "platform/Message.h"
#include "support/MessageRecorder.h"

namespace {

// A UDP socket on 127.0.0.1 standing in for the camera's talk-back port.
class UdpListener {
public:
    UdpListener() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Datagrams may arrive faster than the test reads them, and the larger receive buffer
        // holds them in the meantime.
        int size = 1 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        // sin_port stays zero, so the system picks a free port, and getsockname below reads back
        // which one it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~UdpListener() { ::close(fd_); }
    uint16_t Port() const { return port_; }
    // One datagram, or empty after `timeoutMs`.
    std::vector<uint8_t> Receive(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        // A time-out, a poll error and a datagram without payload all come back as an empty
        // vector, which is also what ends the loop in Drain.
        if (::poll(&p, 1, timeoutMs) <= 0) return {};
        std::vector<uint8_t> buf(2048);
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }
    void Drain() {
        while (!Receive(0).empty()) {
        }
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The sequence number is stored low byte first, unlike the payload length in bytes 4 and 5, which
// is high byte first: 512 is 02 00.
uint16_t Sequence(const std::vector<uint8_t>& d) { return static_cast<uint16_t>(d[2] | (d[3] << 8)); }

// Waits for the next WM_TALK_STATUS at the recorder and gives its code (-1 on time-out).
long NextTalkStatus(testsupport::MessageRecorder& rec, size_t* seen, int timeoutMs) {
    // *seen counts the status messages already handed out. Waiting for a larger count also catches
    // a message recorded before this call, and the loop then skips *seen matches: with *seen = 1
    // it returns the second one.
    bool got = platform::PumpUntil([&] { return rec.Count(WM_TALK_STATUS) > *seen; }, timeoutMs);
    if (!got) return -1;
    size_t k = 0;
    for (const auto& e : rec.entries)
        if (e.message == WM_TALK_STATUS && k++ == *seen) {
            ++*seen;
            EXPECT_EQ(e.lParam, 0);
            return static_cast<long>(e.wParam);
        }
    return -1;
}

class TalkBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        alsatest::UseTestConfig();
    }
    // Makes the capture device read `bytes`.
    void SetCaptureInput(const std::vector<uint8_t>& bytes) {
        QString in = dir_.filePath("in.alaw");
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // Closing the file flushes it, so the whole input is on disk before the device is pointed
        // at it.
        f.close();
        alsatest::SetInputDevice(alsatest::FileDevice("/dev/null", in));
    }
    void Connect(CAudioCapture& capture, const QString& host, uint16_t port) {
        // The notify target is set before Connect because the outcome arrives later as a message;
        // a return value of true does not yet mean connected.
        capture.Sender()->SetNotify(rec_.Handle(), WM_TALK_STATUS);
        ASSERT_TRUE(capture.Sender()->Connect(host, port));
    }

    QTemporaryDir dir_;
    testsupport::MessageRecorder rec_;
    size_t seen_ = 0;
};

}  // namespace

TEST_F(TalkBackTest, CapturedAudioArrivesAsG726DatagramsWithHeaderAndSequence) {
    // 16 capture buffers: noise, then a tone sweeping up through the band.
    const int kBuffers = 16;
    std::vector<uint8_t> input(kBuffers * 1024);
    std::mt19937 rng(5);
    for (size_t i = 0; i < input.size(); ++i) {
        double f = 200.0 + 3400.0 * static_cast<double>(i) / static_cast<double>(input.size());
        input[i] = i < 6 * 1024 ? static_cast<uint8_t>(rng())
                                : linear_to_alaw(static_cast<int>(20000 * std::sin(2 * M_PI * f * i / 8000.0)));
    }
    SetCaptureInput(input);
    std::vector<uint8_t> expected(input.size() / 2);
    // One encoder state runs over the whole input, so the payloads match only if the capture side
    // carries its state across buffers. A-law input is one byte per sample despite the int16_t
    // pointer. 32000 bit/s at 8000 samples/s is 4 bits per sample, so 1024 samples become 512
    // bytes, and 518 with the header of 6.
    g726_state_t* sp = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_LEFT);
    ASSERT_EQ(g726_encode(sp, expected.data(), reinterpret_cast<const int16_t*>(input.data()),
                          static_cast<int>(input.size())),
              static_cast<int>(expected.size()));
    g726_free(sp);

    UdpListener camera;
    CAudioCapture capture;
    EXPECT_FALSE(capture.Start());  // nothing to send to yet
    Connect(capture, "127.0.0.1", camera.Port());
    ASSERT_EQ(NextTalkStatus(rec_, &seen_, 10000), static_cast<long>(kTalkConnected));
    ASSERT_TRUE(capture.Sender()->IsConnected());

    // Read before Start, since sending moves the counter. The header holds only its low 16 bits,
    // hence the casts below: 65535 is followed by 0.
    uint32_t base = g_TalkSequence.load();
    ASSERT_TRUE(capture.Start());
    EXPECT_FALSE(capture.Start());
    for (int k = 0; k < kBuffers; ++k) {
        std::vector<uint8_t> d = camera.Receive();
        ASSERT_EQ(d.size(), 518u) << "datagram " << k;
        EXPECT_EQ(d[0], 0);
        EXPECT_EQ(d[1], 0);
        EXPECT_EQ(Sequence(d), static_cast<uint16_t>(base + k));
        EXPECT_EQ(d[4], 0x02);
        EXPECT_EQ(d[5], 0x00);
        ASSERT_TRUE(std::equal(d.begin() + 6, d.end(), expected.begin() + k * 512)) << "payload of datagram " << k;
    }
    ASSERT_TRUE(capture.Stop());
    EXPECT_EQ(capture.OutstandingBuffers(), 0);
    EXPECT_FALSE(capture.Stop());

    // Off and on again: the same capture object connects anew and the sequence runs on.
    capture.Disconnect();
    EXPECT_FALSE(capture.Sender()->IsConnected());
    camera.Drain();
    // Read after Stop and before the next Start, so the first new datagram must carry exactly this
    // number.
    uint32_t next = g_TalkSequence.load();
    Connect(capture, "127.0.0.1", camera.Port());
    ASSERT_EQ(NextTalkStatus(rec_, &seen_, 10000), static_cast<long>(kTalkConnected));
    ASSERT_TRUE(capture.Start());
    std::vector<uint8_t> d = camera.Receive();
    ASSERT_EQ(d.size(), 518u);
    EXPECT_EQ(Sequence(d), static_cast<uint16_t>(next));
    capture.Stop();
    capture.Release();
}

TEST_F(TalkBackTest, HostThatDoesNotResolveOrNoHostReports257) {
    // The .invalid domain is reserved and does not resolve. Connect still returns true for both
    // hosts, and the failure comes as a status message. seen_ carries over, so the second round
    // waits for a message of its own.
    for (const char* host : {"no-such-camera.invalid", ""}) {
        CAudioCapture capture;
        Connect(capture, host, 5000);
        EXPECT_EQ(NextTalkStatus(rec_, &seen_, 15000), static_cast<long>(kTalkConnectFailed)) << host;
        EXPECT_FALSE(capture.Sender()->IsConnected());
        EXPECT_FALSE(capture.Start());
        EXPECT_FALSE(capture.IsCapturing());
    }
}

TEST_F(TalkBackTest, CaptureDeviceThatDoesNotOpenReports512AndIsLeftClosed) {
    UdpListener camera;
    CAudioCapture capture;
    Connect(capture, "127.0.0.1", camera.Port());
    ASSERT_EQ(NextTalkStatus(rec_, &seen_, 10000), static_cast<long>(kTalkConnected));

    alsatest::SetInputDevice("zelk_no_such_device");
    EXPECT_FALSE(capture.Start());
    EXPECT_EQ(NextTalkStatus(rec_, &seen_, 5000), static_cast<long>(kTalkWaveInFailed));
    EXPECT_FALSE(capture.IsCapturing());

    // A working device afterwards: nothing of the failed attempt stays open.
    SetCaptureInput(std::vector<uint8_t>(4096, 0xD5));
    // There is no new Connect here: the failed start must also have left the sender connected.
    ASSERT_TRUE(capture.Start());
    EXPECT_EQ(camera.Receive().size(), 518u);
    EXPECT_TRUE(capture.Stop());
}

TEST_F(TalkBackTest, SenderChecksThePayloadLength) {
    UdpListener camera;
    CAudioSender sender;
    sender.SetNotify(rec_.Handle(), WM_TALK_STATUS);
    ASSERT_TRUE(sender.Connect("127.0.0.1", camera.Port()));
    ASSERT_EQ(NextTalkStatus(rec_, &seen_, 10000), static_cast<long>(kTalkConnected));

    std::vector<uint8_t> big(1001, 0x77);
    uint32_t base = g_TalkSequence.load();
    // 1000 bytes is the largest payload accepted. 1001 and -1 are refused with 0 and must not use
    // up a sequence number, or the receiver would see a gap.
    EXPECT_EQ(sender.Send(big.data(), 1001), 0);
    EXPECT_EQ(sender.Send(big.data(), -1), 0);
    EXPECT_EQ(g_TalkSequence.load(), base);
    const uint8_t small[3] = {1, 2, 3};
    EXPECT_EQ(sender.Send(small, 3), 1);
    EXPECT_EQ(sender.Send(big.data(), 1000), 1);
    std::vector<uint8_t> d = camera.Receive();
    EXPECT_EQ(d, (std::vector<uint8_t>{0, 0, static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8), 0, 3, 1, 2, 3}));
    d = camera.Receive();
    ASSERT_EQ(d.size(), 1006u);
    EXPECT_EQ(d[4], 0x03);
    // 0x03 and 0xE8 together are 1000, the payload length without the 6 header bytes.
    EXPECT_EQ(d[5], 0xE8);
    sender.Release();
}
