// The audio output player on the tests' ALSA file device: what is played reaches the file, expanded
// by the packet's law, in order, whole.
#include <fcntl.h>
#include <poll.h>
#include <spandsp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "alsa/AlsaTestDevice.h"
#include "media/AudioPlayer.h"
#include "platform/audio/Wave.h"

namespace {

// Makes G.711 packets, plays them through CWaveOutPlayer into a file or pipe, and compares the
// samples that arrive with an expansion computed separately by spandsp. A player test calls Start,
// then SetEnabled(true), then Play, and waits for idle before Close; the output is judged only
// after that. The output device and the volume are set outside the player, so the fixture sets
// both before each test. CAudioRing is also tested alone, where the exact number of refused
// packets can be checked.
struct Packet {
    std::vector<uint8_t> bytes;
    uint8_t kind;
};

// The gain is a fraction of 0xFFFF, so the default returns the samples unchanged. The division
// truncates toward zero: at 0x8000 a sample of 1000 becomes 500 and -1000 becomes -500.
std::vector<int16_t> Expand(const Packet& p, int64_t gain = 0xFFFF) {
    std::vector<int16_t> v;
    for (uint8_t b : p.bytes) {
        int s = p.kind == MEDIA_G711A ? alaw_to_linear(b) : ulaw_to_linear(b);
        v.push_back(static_cast<int16_t>(s * gain / 0xFFFF));
    }
    return v;
}

// A file that can't be opened gives an empty vector, which then fails the comparison with the
// expected samples. An odd last byte is dropped: 5 bytes make 2 samples.
std::vector<int16_t> ReadSamples(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray raw = f.readAll();
    std::vector<int16_t> v(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(v.data(), raw.constData(), v.size() * 2);
    return v;
}

// The same seed always gives the same bytes, so a failure can be repeated; different seeds make
// swapped packets show up in the comparison.
Packet Noise(size_t n, uint8_t kind, unsigned seed) {
    std::mt19937 rng(seed);
    Packet p{std::vector<uint8_t>(n), kind};
    for (auto& b : p.bytes) b = static_cast<uint8_t>(rng());
    return p;
}

// A packet whose every byte names it, so that a played stream can be cut back into packets.
Packet Marked(int index, size_t n) { return {std::vector<uint8_t>(n, static_cast<uint8_t>(index)), MEDIA_G711A}; }

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        alsatest::UseTestConfig();
        out_ = dir_.filePath("out.raw");
        alsatest::SetOutputDevice(alsatest::FileDevice(out_, "/dev/null"));
        platform::SetWaveOutVolume(0xFFFFFFFFu);
    }
    // The volume test ends at 0, which would otherwise outlast it in this process.
    void TearDown() override { platform::SetWaveOutVolume(0xFFFFFFFFu); }

    // Packets are queued without a pause, so a list should stay within the ring's 16 slots or some
    // may be dropped. A failed assertion here leaves only this helper; the calling test runs on.
    void PlayAll(CWaveOutPlayer& player, const std::vector<Packet>& packets) {
        for (const auto& p : packets) player.Play(p.bytes.data(), static_cast<int>(p.bytes.size()), p.kind);
        ASSERT_TRUE(player.WaitIdle(10000));
    }

    QTemporaryDir dir_;
    QString out_;
};

}  // namespace

TEST_F(AudioPlayerTest, PlaysBothLawsInOrderIncludingPacketsLongerThanTheBuffers) {
    // Every byte value goes through both laws once, so one wrong entry in either expansion is
    // enough to fail.
    Packet alawAll{{}, MEDIA_G711A}, ulawAll{{}, MEDIA_G711U};
    for (int b = 0; b < 256; ++b) {
        alawAll.bytes.push_back(static_cast<uint8_t>(b));
        ulawAll.bytes.push_back(static_cast<uint8_t>(b));
    }
    // The device buffers are sized from the first packet (3 x 256 samples); the 2000-byte packet
    // spans three of them.
    std::vector<Packet> packets = {alawAll, ulawAll, Noise(160, MEDIA_G711A, 1), Noise(2000, MEDIA_G711U, 2),
                                   Noise(500, MEDIA_G711A, 3)};
    CWaveOutPlayer player;
    ASSERT_TRUE(player.Start());
    player.SetEnabled(true);
    PlayAll(player, packets);
    EXPECT_TRUE(player.IsDeviceOpen());
    player.Close();
    EXPECT_FALSE(player.IsDeviceOpen());

    // One sample per byte makes 256 + 256 + 160 + 2000 + 500 = 3172. The vectors must also match
    // in length, so padding between packets or a cut tail fails too.
    std::vector<int16_t> expected;
    for (const auto& p : packets) {
        auto e = Expand(p);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(ReadSamples(out_), expected);
}

TEST_F(AudioPlayerTest, OffAndOnAgainResumesOnTheOpenDevice) {
    CWaveOutPlayer player;
    ASSERT_TRUE(player.Start());
    // Nothing is accepted before audio is switched on.
    Packet early = Noise(320, MEDIA_G711U, 9);
    player.Play(early.bytes.data(), 320, early.kind);
    // Start alone doesn't open the device, and neither does a refused packet.
    EXPECT_FALSE(player.IsDeviceOpen());

    player.SetEnabled(true);
    std::vector<Packet> first = {Noise(320, MEDIA_G711U, 10), Noise(320, MEDIA_G711U, 11)};
    PlayAll(player, first);
    ASSERT_TRUE(player.IsDeviceOpen());

    player.SetEnabled(false);
    Packet whileOff = Noise(320, MEDIA_G711U, 12);
    player.Play(whileOff.bytes.data(), 320, whileOff.kind);
    EXPECT_TRUE(player.IsDeviceOpen());

    player.SetEnabled(true);
    std::vector<Packet> second = {Noise(320, MEDIA_G711A, 13), Noise(320, MEDIA_G711U, 14)};
    PlayAll(player, second);
    player.Close();

    // A reopened device would have started the file afresh.
    std::vector<int16_t> expected;
    // Only the four packets played while audio was on count, 1280 samples; anything kept from
    // early or whileOff would shift or lengthen the output.
    for (const auto* list : {&first, &second})
        for (const auto& p : *list) {
            auto e = Expand(p);
            expected.insert(expected.end(), e.begin(), e.end());
        }
    EXPECT_EQ(ReadSamples(out_), expected);
}

TEST_F(AudioPlayerTest, VolumeIsThePlayersGain) {
    Packet p = Noise(400, MEDIA_G711A, 20);
    CWaveOutPlayer player;
    ASSERT_TRUE(player.Start());
    player.SetEnabled(true);
    // PlayAll waits for idle, so the volume changes below fall between packets and each of the
    // three is played at a single gain.
    PlayAll(player, {p});
    platform::SetWaveOutVolume(0x00008000u);  // left channel at half; the right word is not used
    PlayAll(player, {p});
    platform::SetWaveOutVolume(0);
    PlayAll(player, {p});
    player.Close();

    std::vector<int16_t> expected = Expand(p);
    auto half = Expand(p, 0x8000);
    expected.insert(expected.end(), half.begin(), half.end());
    // Volume 0 still writes the packet, as 400 zero samples, rather than skipping it.
    expected.insert(expected.end(), p.bytes.size(), 0);
    EXPECT_EQ(ReadSamples(out_), expected);
    // Starts at a value other than the expected 0, so the call must really write it.
    uint32_t v = 1;
    ASSERT_TRUE(platform::GetWaveOutVolume(&v));
    EXPECT_EQ(v, 0u);
}

TEST(AudioRing, FullRingDropsTheNewPacketAndKeepsTheQueuedOnesIntact) {
    CAudioRing ring;
    for (int i = 0; i < 20; ++i) {
        Packet p = Marked(i, 100 + static_cast<size_t>(i));
        // The ring takes 16 packets: 0 to 15 are accepted and 16 to 19 refused, which gives the 4
        // drops below. Each packet has its own length, so a mixed-up size shows as well as
        // mixed-up bytes.
        EXPECT_EQ(ring.PushPacket(p.bytes.data(), static_cast<int>(p.bytes.size()), p.kind), i < 16) << i;
    }
    EXPECT_EQ(ring.Dropped(), 4u);
    // A popped block belongs to the reader: pushing into the freed slot must not touch it.
    std::vector<uint8_t> block;
    uint8_t kind = 0;
    ASSERT_TRUE(ring.PopPacket(&block, &kind));
    // Far longer than the packet that left the slot, so a size remembered from the earlier use
    // would show.
    Packet big = Marked(99, 5000);
    ASSERT_TRUE(ring.PushPacket(big.bytes.data(), 5000, big.kind));
    EXPECT_EQ(block, Marked(0, 100).bytes);
    // The same block is reused for each pop, so its old contents and length must be replaced
    // entirely.
    for (int i = 1; i < 16; ++i) {
        ASSERT_TRUE(ring.PopPacket(&block, &kind));
        EXPECT_EQ(block, Marked(i, 100 + static_cast<size_t>(i)).bytes);
        EXPECT_EQ(kind, MEDIA_G711A);
    }
    ASSERT_TRUE(ring.PopPacket(&block, &kind));
    EXPECT_EQ(block, big.bytes);
    EXPECT_FALSE(ring.PopPacket(&block, &kind));
}

// The player's output is a pipe that nobody reads while a burst arrives, so the player thread stalls
// on the device and the ring overflows. What comes out must still be whole packets in order.
TEST_F(AudioPlayerTest, BurstBiggerThanTheRingLosesPacketsButCorruptsNothing) {
    QString fifo = dir_.filePath("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    // A non-blocking open for reading succeeds with no writer yet, and with a reader present the
    // player's own open of the pipe needn't wait for one.
    int fd = ::open(fifo.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    alsatest::SetOutputDevice(alsatest::FileDevice(fifo, "/dev/null"));

    // 80 packets of 256 samples come to 40960 bytes of output, while the pipe is asked to hold
    // 4096, or 8 packets, and the ring holds 16.
    const int kPackets = 80;
    const size_t kLength = 256;
    CWaveOutPlayer player;
    ASSERT_TRUE(player.Start());
    player.SetEnabled(true);
    for (int i = 0; i < kPackets; ++i) {
        Packet p = Marked(i + 1, kLength);
        player.Play(p.bytes.data(), static_cast<int>(kLength), p.kind);
    }

    // Written by the reader thread without a lock, so the test may look at it only after the join.
    std::vector<uint8_t> raw;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        uint8_t buf[8192];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                // Silence alone doesn't end the loop, since the player may just be between writes;
                // done is set after Close, when nothing more can come.
                if (done.load()) break;
                continue;
            }
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) raw.insert(raw.end(), buf, buf + n);
            else if (n == 0 && done.load()) break;
        }
    });
    // The reader must already be draining the pipe, or the stalled player could never become idle.
    // This is an EXPECT because returning here would destroy a joinable thread, which terminates
    // the process.
    EXPECT_TRUE(player.WaitIdle(15000));
    player.Close();
    done.store(true);
    reader.join();
    ::close(fd);

    // Each packet is 512 bytes of output, so a remainder means one was cut.
    ASSERT_EQ(raw.size() % (kLength * 2), 0u);
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), raw.size());
    size_t packets = samples.size() / kLength;
    EXPECT_LT(packets, static_cast<size_t>(kPackets));
    EXPECT_GE(packets, 16u);
    int last = 0;
    for (size_t k = 0; k < packets; ++k) {
        int16_t first = samples[k * kLength];
        int index = -1;
        for (int i = 1; i <= kPackets; ++i)
            if (alaw_to_linear(static_cast<uint8_t>(i)) == first) index = i;
        // Gaps are allowed but repeats and reversals are not: marks 1, 2, 3, 9 pass, while 1, 3, 2
        // fails at the 2. An unknown sample leaves index at -1 and fails too.
        ASSERT_GT(index, last) << "packet " << k << " out of order or unknown";
        for (size_t j = 0; j < kLength; ++j) ASSERT_EQ(samples[k * kLength + j], first) << "packet " << k << " torn";
        last = index;
    }
    // A full ring refuses new packets, so the first one sent must also be the first one out.
    EXPECT_EQ(alaw_to_linear(1), samples[0]);
}
