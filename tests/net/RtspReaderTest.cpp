#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/WindowMessages.h"
#include "net/NetUtil.h"
#include "net/RtspCtrl.h"
#include "platform/Thread.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"

using testsupport::CamSim;
using testsupport::MessageRecorder;

namespace {

struct Received {
    uint8_t kind, key;
    uint16_t width, height;
    int32_t size;
    uint32_t tick;
    // Worked out for H.264 packets only; false for every other kind.
    bool hasSps;
};

// Searches for the start code 00 00 01 followed by a NAL header whose low five bits are 7, a
// sequence parameter set: 0x67 & 0x1F = 7. The four-byte start code 00 00 00 01 matches too, from
// its second byte.
bool HasSps(const uint8_t* p, int n) {
    // The bound keeps the header byte p[i + 3] inside the buffer, so fewer than four bytes give
    // false.
    for (int i = 0; i + 3 < n; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && (p[i + 3] & 0x1F) == 7) return true;
    return false;
}

// An owner window with a packet sink, as a display window would be.
class Owner : public MessageRecorder {
public:
    // The lock lets packets arrive while the test thread counts or copies them.
    static void OnPacket(void* owner, StreamPacket* p) {
        // The sink owns the packet: it is freed on return, so only the copied fields may be kept.
        std::unique_ptr<StreamPacket> own(p);
        auto* self = static_cast<Owner*>(owner);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->packets.push_back({p->kind, p->key, p->width, p->height, p->size, p->tick,
                                 p->kind == MEDIA_H264 && HasSps(p->data.get(), p->size)});
    }
    size_t CountKind(uint8_t kind) {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (auto& r : packets) n += r.kind == kind;
        return n;
    }
    size_t Total() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.size();
    }
    // Returns a copy, so a caller can loop over it without holding the lock while more packets
    // arrive.
    std::vector<Received> Snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }
    std::mutex mutex;
    std::vector<Received> packets;
};

// Init names the owner and sink and useTcp picks the transport before Open starts the session. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value. Resetting or
// dropping the returned holder ends the session.
std::unique_ptr<CNetUtil> OpenReader(Owner& owner, const QString& url, bool tcp, const QString& user = "",
                                     const QString& password = "") {
    auto holder = std::make_unique<CNetUtil>(0);
    EXPECT_NE(holder->Ctrl()->Init(holder.get(), &owner, &Owner::OnPacket), 0);
    holder->Ctrl()->useTcp = tcp ? 1 : 0;
    EXPECT_EQ(holder->Ctrl()->Open(url, 554, user, password), 1);
    return holder;
}

// One simulator serves the whole suite, so its log also holds the lines of earlier tests; a test
// that counts lines must compare with a count taken at its start.
class RtspReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = new CamSim;
        ASSERT_TRUE(sim_->Start()) << sim_->Error().toStdString();
    }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    static CamSim* sim_;
};
CamSim* RtspReader::sim_ = nullptr;

}  // namespace

TEST_F(RtspReader, VideoAndAudioOverTcpAndUdp) {
    struct Case {
        const char* mount;
        bool tcp;
        uint8_t video, audio;
    } cases[] = {
        {"/h264", true, MEDIA_H264, MEDIA_G711A}, {"/h264", false, MEDIA_H264, MEDIA_G711A},
        {"/jpeg", true, MEDIA_MJPEG, MEDIA_G711A}, {"/test/ulaw", false, MEDIA_H264, MEDIA_G711U},
        {"/hsub", true, MEDIA_H264, MEDIA_G711A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mount) + (c.tcp ? " tcp" : " udp"));
        Owner owner;
        auto holder = OpenReader(owner, sim_->RtspUrl(c.mount), c.tcp);
        // Over UDP a loaded machine can lose the first key frame; the next comes within a second.
        auto sawVideoKey = [&] {
            for (const auto& p : owner.Snapshot())
                if (p.kind == c.video && p.key == 1) return true;
            return false;
        };
        // The key frame is part of the condition because ten video packets may pass without one,
        // and the check after the stop needs at least one.
        ASSERT_TRUE(platform::PumpUntil(
            [&] { return owner.CountKind(c.video) >= 10 && owner.CountKind(c.audio) >= 5 && sawVideoKey(); },
            20000));
        holder.reset();  // stops and joins
        auto packets = owner.Snapshot();
        bool sawKey = false;
        for (const auto& p : packets) {
            ASSERT_TRUE(p.kind == c.video || p.kind == c.audio);
            EXPECT_GT(p.size, 0);
            EXPECT_EQ(p.tick, 0u);
            if (p.kind == c.audio) {
                // Audio packets carry fixed values in the picture fields, 8 and 8000, and each one
                // is marked as key.
                EXPECT_EQ(p.width, 8);
                EXPECT_EQ(p.height, 8000);
                EXPECT_EQ(p.key, 1);
            } else {
                sawKey |= p.key == 1;
            }
        }
        EXPECT_TRUE(sawKey);
        // Neither the running stream nor a deliberate stop may post a loss message.
        EXPECT_EQ(owner.Count(WM_STREAM_STATUS), 0u);
    }
}

TEST_F(RtspReader, LastVideoStreamWinsAndUnsupportedAudioIsSkipped) {
    {
        Owner owner;
        auto holder = OpenReader(owner, sim_->RtspUrl("/test/twovideo"), true);
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.CountKind(MEDIA_H264) >= 10; }, 20000));
        holder.reset();
        EXPECT_EQ(owner.CountKind(MEDIA_MJPEG), 0u);
    }
    {
        Owner owner;
        auto holder = OpenReader(owner, sim_->RtspUrl("/test/badaudio"), true);
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.CountKind(MEDIA_H264) >= 20; }, 20000));
        holder.reset();
        // Equal counts mean that no packet of another kind arrived, audio included.
        EXPECT_EQ(owner.Total(), owner.CountKind(MEDIA_H264));
    }
}

TEST_F(RtspReader, ParameterSetsFromTheDescriptionPrecedeKeyFrames) {
    Owner owner;
    auto holder = OpenReader(owner, sim_->RtspUrl("/test/sdponly"), true);
    ASSERT_TRUE(platform::PumpUntil(
        [&] {
            for (auto& p : owner.Snapshot())
                if (p.key) return true;
            return false;
        },
        20000));
    holder.reset();
    // The wait above ended on a key packet, so this loop checks at least one.
    for (const auto& p : owner.Snapshot())
        if (p.key) {
            EXPECT_TRUE(p.hasSps);
        }
}

// The camera is asked to play once per session; a second PLAY restarts its stream and the first key
// frame is then often lost. So every connect starts with a key frame that carries its parameter sets.
TEST_F(RtspReader, OnePlayPerSessionAndTheFirstVideoPacketIsAKeyFrame) {
    auto plays = [] { return sim_->LogLines().filter(QRegularExpression("^RTSP PLAY ")).size(); };
    const auto playsBefore = plays();
    constexpr int kConnects = 6;
    for (int i = 0; i < kConnects; ++i) {
        SCOPED_TRACE(i);
        Owner owner;
        auto holder = OpenReader(owner, sim_->RtspUrl("/h264"), true);
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.CountKind(MEDIA_H264) >= 1; }, 20000));
        holder.reset();
        // Audio may come before the first picture, so the loop below looks for the first H.264
        // packet, not the first packet. If there were none, the zeroed record would fail both
        // checks.
        Received first{};
        for (const auto& p : owner.Snapshot())
            if (p.kind == MEDIA_H264) {
                first = p;
                break;
            }
        EXPECT_EQ(first.key, 1);
        EXPECT_TRUE(first.hasSps);
    }
    // A second PLAY would have been answered before the session's first packet came, so once every
    // session's PLAY is in the log, any second one is too.
    EXPECT_TRUE(platform::PumpUntil([&] { return plays() >= playsBefore + kConnects; }, 20000));
    // The wait accepts a surplus, this check does not: with 4 earlier PLAY lines the wait ends at
    // 10, and an 11th fails here.
    EXPECT_EQ(plays(), playsBefore + kConnects);
}

TEST_F(RtspReader, CredentialsReachTheAuthenticatedMount) {
    {
        Owner owner;
        // The password contains @, / and :, which are separators in a URL, so it also tests that
        // they survive on the way to the server.
        auto holder = OpenReader(owner, sim_->RtspUrl("/test/auth"), true, "webmaster", "p@ss/w:rd");
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.CountKind(MEDIA_H264) >= 5; }, 20000));
    }
    {
        Owner owner;
        auto holder = OpenReader(owner, sim_->RtspUrl("/test/auth"), true, "webmaster", "wrong");
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) == 1; }, 20000));
        EXPECT_EQ(owner.Total(), 0u);
        EXPECT_EQ(owner.entries[0].wParam, kStreamLost);
        // The message carries the address of the control that lost its stream. The holder is still
        // alive here, so the two can be compared.
        EXPECT_EQ(owner.entries[0].lParam, reinterpret_cast<intptr_t>(holder->Ctrl()));
    }
    // the log never shows the password
    for (const auto& line : sim_->LogLines()) EXPECT_FALSE(line.contains("p@ss")) << line.toStdString();
}

TEST(RtspReaderMpeg4, PacketsOfAnMpeg4StreamCarryKind3) {
    QTemporaryDir dir;
    QString file = dir.filePath("m4.avi");
    QProcess ffmpeg;
    // Ten seconds at 25 frames per second give 250 frames, with a key frame at least every 25 and
    // no B-frames.
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "10",
                            "-c:v", "mpeg4", "-g", "25", "-bf", "0", file});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    // This test needs its own simulator, since the file is handed over as a start argument. The
    // temporary directory is declared earlier and so is removed only after the simulator is gone.
    CamSim sim;
    CamSim::Options o;
    o.extraArgs = {"--mpeg4-file", file};
    ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
    Owner owner;
    auto holder = OpenReader(owner, sim.RtspUrl("/test/mpeg4"), true);
    auto sawKey = [&] {
        for (const auto& p : owner.Snapshot())
            if (p.key == 1) return true;
        return false;
    };
    // key frames come once every 25 packets
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.CountKind(MEDIA_MPEG4) >= 10 && sawKey(); }, 20000))
        << owner.CountKind(MEDIA_MPEG4) << " packets, key " << sawKey() << ", losses " << owner.Count(WM_STREAM_STATUS);
    holder.reset();
    EXPECT_EQ(owner.Total(), owner.CountKind(MEDIA_MPEG4));
}

// A scripted RTSP peer for what the real server will not do: answer nothing, or answer up to PLAY
// and then fall silent; or, as a hostile camera: announce a description of 2 GB and send filler, send one
// H.264 picture that never ends (a fragment start, then middle fragments for ever), or send one picture of
// 20 MiB between small ones.
class ScriptedRtspServer {
public:
    enum class Mode { NeverAnswer, SilentAfterPlay, HugeDescription, EndlessFragments, OversizedPicture };
    explicit ScriptedRtspServer(Mode mode) : mode_(mode) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one, which getsockname then
        // reads back.
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Listening starts before the thread does, so a client can connect as soon as the
        // constructor returns.
        listen(listen_, 4);
        thread_.Start([this] { Run(); });
    }
    // The flag goes first so that both loops end at their next check, at most about 50 ms away
    // when idle. The descriptor is closed only after the join, because the thread polls it until
    // then.
    ~ScriptedRtspServer() {
        done_ = true;
        shutdown(listen_, SHUT_RDWR);
        thread_.Join();
        close(listen_);
    }
    uint16_t Port() const { return port_; }
    std::atomic<bool> played{false};

private:
    void Run() {
        pollfd p{listen_, POLLIN, 0};
        while (!done_) {
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            Serve(c);
            close(c);
        }
    }
    void Serve(int c) {
        std::string in;
        char buf[2048];
        pollfd p{c, POLLIN, 0};
        while (!done_) {
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, n);
            size_t end;
            while ((end = in.find("\r\n\r\n")) != std::string::npos) {
                std::string req = in.substr(0, end);
                in.erase(0, end + 4);
                if (mode_ == Mode::NeverAnswer) continue;
                if (mode_ == Mode::HugeDescription && req.rfind("DESCRIBE", 0) == 0) {
                    SendDescriptionFiller(c, req);
                    return;
                }
                Answer(c, req);
                if (played && (mode_ == Mode::EndlessFragments || mode_ == Mode::OversizedPicture)) {
                    SendPictures(c);
                    return;
                }
            }
        }
    }
    // Waits until the socket takes more, or the server ends; false when the peer is gone.
    bool SendAll(int c, const char* p, size_t n) {
        pollfd w{c, POLLOUT, 0};
        while (n > 0 && !done_) {
            if (poll(&w, 1, 50) <= 0) continue;
            ssize_t k = send(c, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (k < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (k <= 0) return false;
            p += k;
            n -= size_t(k);
        }
        return n == 0;
    }
    void SendDescriptionFiller(int c, const std::string& req) {
        std::string cseq = req.substr(req.find("CSeq:") + 5);
        cseq = cseq.substr(0, cseq.find("\r\n"));
        std::string head = "RTSP/1.0 200 OK\r\nCSeq:" + cseq +
                           "\r\nContent-Type: application/sdp\r\nContent-Length: 2147483000\r\n\r\n";
        if (!SendAll(c, head.data(), head.size())) return;
        const std::string filler(1 << 16, 'a');
        for (long sent = 0; sent < 2147483000L && SendAll(c, filler.data(), filler.size());) sent += long(filler.size());
    }
    // One RTP packet on interleaved channel 0.
    bool SendRtp(int c, const uint8_t* payload, size_t n, bool marker, uint32_t timestamp) {
        std::vector<uint8_t> f(4 + 12 + n);
        const size_t rtp = 12 + n;
        f[0] = '$';
        f[1] = 0;
        f[2] = uint8_t(rtp >> 8);
        f[3] = uint8_t(rtp);
        f[4] = 0x80;
        f[5] = uint8_t((marker ? 0x80 : 0) | 96);
        f[6] = uint8_t(seq_ >> 8);
        f[7] = uint8_t(seq_);
        ++seq_;
        for (int i = 0; i < 4; ++i) f[8 + i] = uint8_t(timestamp >> (24 - 8 * i));
        f[12] = 0x12;
        f[13] = 0x34;
        f[14] = 0x56;
        f[15] = 0x78;
        std::memcpy(f.data() + 16, payload, n);
        return SendAll(c, reinterpret_cast<const char*>(f.data()), f.size());
    }
    // An IDR slice split into FU-A fragments of 64 KB; `bytes` of slice data in all, or without end.
    bool SendFragmentedPicture(int c, uint32_t timestamp, size_t bytes, bool endless) {
        std::vector<uint8_t> frag(2 + 65000, 0xFF);  // 0xFF: first_mb_in_slice 0, no start code inside
        frag[0] = 0x7C;                               // FU indicator: nri 3, type 28
        frag[1] = 0x80 | 5;                           // start, IDR slice
        size_t sent = 0;
        while (!done_ && (endless || sent < bytes)) {
            size_t n = std::min<size_t>(65000, endless ? 65000 : bytes - sent);
            sent += n;
            const bool last = !endless && sent >= bytes;
            if (last) frag[1] = 0x40 | 5;
            if (!SendRtp(c, frag.data(), 2 + n, last, timestamp)) return false;
            frag[1] = 5;  // middle fragments
        }
        return !done_;
    }
    void SendPictures(int c) {
        if (mode_ == Mode::EndlessFragments) {
            SendFragmentedPicture(c, 0, 0, true);
            return;
        }
        uint32_t ts = 0;
        if (!SendFragmentedPicture(c, ts, 20u << 20, false)) return;
        const uint8_t small[] = {0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // a one-packet IDR slice
        while (!done_) {
            ts += 3600;
            if (!SendRtp(c, small, sizeof small, true, ts)) return;
            pollfd r{c, POLLIN, 0};
            poll(&r, 1, 10);  // a picture every 10 ms, as a camera sends them
        }
    }
    void Answer(int c, const std::string& req) {
        std::string cseq = "1";
        size_t at = req.find("CSeq:");
        if (at != std::string::npos) cseq = req.substr(at + 5, req.find("\r\n", at) - at - 5);
        while (!cseq.empty() && cseq[0] == ' ') cseq.erase(0, 1);
        std::string url = req.substr(req.find(' ') + 1);
        url = url.substr(0, url.find(' '));
        std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n";
        std::string body;
        if (req.rfind("OPTIONS", 0) == 0) {
            head += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n";
        } else if (req.rfind("DESCRIBE", 0) == 0) {
            body = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=silent\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                   "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";
            head += "Content-Type: application/sdp\r\nContent-Base: " + url + "/\r\n";
        } else if (req.rfind("SETUP", 0) == 0) {
            head += "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 4711\r\n";
        } else if (req.rfind("PLAY", 0) == 0) {
            head += "Session: 4711\r\n";
            played = true;
        }
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        send(c, head.data(), head.size(), MSG_NOSIGNAL);
    }
    Mode mode_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> done_{false};
    uint16_t seq_ = 0;
    platform::Thread thread_;
};

long PeakResidentMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TEST(RtspReaderFaults, StopDuringAnOpenThatGetsNoAnswerReturnsPromptly) {
    ScriptedRtspServer server(ScriptedRtspServer::Mode::NeverAnswer);
    Owner owner;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(server.Port()), true);
    // Gives the reader time to connect and wait for its first answer, so that Stop has a pending
    // open to interrupt.
    platform::PumpFor(200);
    QElapsedTimer t;
    t.start();
    holder->Ctrl()->Stop();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(owner.Total(), 0u);
}

TEST(RtspReaderFaults, SilenceAfterPlayEndsWithOneLossMessage) {
    // Short enough to keep the test quick, long enough that a stall of a busy machine during the
    // set-up exchange is not taken for the silence after PLAY.
    CRtspCtrl::SetTimeoutForTesting(3000);
    ScriptedRtspServer server(ScriptedRtspServer::Mode::SilentAfterPlay);
    Owner owner;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(server.Port()), true);
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) >= 1; }, 15000));
    // Pumps for longer than the 3000 ms timeout, so a second loss message would have time to show
    // up.
    platform::PumpFor(3500);
    // The timeout is static and would otherwise stay short for later readers in this process.
    CRtspCtrl::SetTimeoutForTesting(10000);
    // Shows that the loss came after PLAY and not from a failed set-up.
    EXPECT_TRUE(server.played.load());
    EXPECT_EQ(owner.Count(WM_STREAM_STATUS), 1u);
    EXPECT_EQ(owner.entries[0].wParam, kStreamLost);
    EXPECT_EQ(owner.Total(), 0u);
}

TEST(RtspReaderFaults, RefusedConnectionAndBadAddress) {
    Owner owner;
    testsupport::RefusingPort refusing;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(refusing.Port()), true);
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) == 1; }, 15000));
    // an address that does not split starts nothing and posts nothing
    CNetUtil bad(0);
    ASSERT_NE(bad.Ctrl()->Init(&bad, &owner, &Owner::OnPacket), 0);
    EXPECT_EQ(bad.Ctrl()->Open("no-scheme//cam/h264", 554, "", ""), 0);
    EXPECT_FALSE(bad.Ctrl()->IsOpened());
    platform::PumpFor(100);
    // Still the one message from the refused connection: the bad address added none.
    EXPECT_EQ(owner.Count(WM_STREAM_STATUS), 1u);
}

// What a hostile stream announces or sends costs a bounded amount of memory and ends in a loss, as a
// lost stream does, so that the owner connects again. The process's peak stays under 640 MiB (about
// 140 MiB in a release build; the address sanitizer keeps freed blocks a while), against over 2 GB
// unbounded. Each test runs in a process of its own, so the peak is this case's.
TEST(RtspReaderHostile, DescriptionOfTwoGigabytesIsALossWithBoundedMemory) {
    CRtspCtrl::SetTimeoutForTesting(3000);
    ScriptedRtspServer server(ScriptedRtspServer::Mode::HugeDescription);
    Owner owner;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(server.Port()), true);
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) >= 1; }, 15000));
    holder.reset();
    CRtspCtrl::SetTimeoutForTesting(10000);
    EXPECT_EQ(owner.entries[0].wParam, kStreamLost);
    EXPECT_EQ(owner.Total(), 0u);
    EXPECT_LT(PeakResidentMiB(), 640);
}

TEST(RtspReaderHostile, PictureThatNeverEndsIsALossWithBoundedMemory) {
    CRtspCtrl::SetTimeoutForTesting(3000);
    ScriptedRtspServer server(ScriptedRtspServer::Mode::EndlessFragments);
    Owner owner;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(server.Port()), true);
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) >= 1; }, 20000));
    holder.reset();
    CRtspCtrl::SetTimeoutForTesting(10000);
    EXPECT_TRUE(server.played.load());
    EXPECT_EQ(owner.entries[0].wParam, kStreamLost);
    for (const auto& p : owner.Snapshot()) EXPECT_LE(size_t(p.size), kMaxVideoPacketCeiling);
    EXPECT_LT(PeakResidentMiB(), 640);
}

// A picture larger than the stream may have ends the stream at once, though pictures keep coming.
TEST(RtspReaderHostile, OversizedPictureIsDroppedAndTheStreamLost) {
    ScriptedRtspServer server(ScriptedRtspServer::Mode::OversizedPicture);
    Owner owner;
    auto holder = OpenReader(owner, QString("rtsp://127.0.0.1:%1/h264").arg(server.Port()), true);
    // well before the 10 s of silence that would end a stream
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(WM_STREAM_STATUS) >= 1; }, 8000));
    holder.reset();
    EXPECT_EQ(owner.entries[0].wParam, kStreamLost);
    for (const auto& p : owner.Snapshot()) EXPECT_LE(size_t(p.size), kMaxVideoPacketCeiling);
}

TEST(RtspReaderHostile, PacketBoundFollowsTheStreamSize) {
    EXPECT_EQ(MaxVideoPacketBytes(0, 0), kMaxVideoPacketCeiling);
    EXPECT_EQ(MaxVideoPacketBytes(1920, 0), kMaxVideoPacketCeiling);
    EXPECT_EQ(MaxVideoPacketBytes(320, 240), size_t(320) * 240 * 3 + (1u << 20));
    EXPECT_EQ(MaxVideoPacketBytes(3840, 2160), kMaxVideoPacketCeiling);
}
