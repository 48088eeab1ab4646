// CDecoder against libavcodec used directly, on streams made by the ffmpeg tool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "DecoderTestFiles.h"
#include "platform/decoder/Decoder.h"
#include "platform/decoder/MediaLog.h"

using platform::CDecoder;
using platform::DEC_T;
using testfiles::Packet;
using testfiles::RefFrame;

namespace {

struct StreamCase {
    const char* name;
    DEC_T type;
    AVCodecID id;
    const char* demuxer;
    QStringList encode;  // ffmpeg options between the test source and the output file
    int sourceWidth, sourceHeight;
};

const StreamCase kStreams[] = {
    {"H264",
     platform::DEC_H264,
     AV_CODEC_ID_H264,
     "h264",
     {"-c:v", "libx264", "-profile:v", "baseline", "-bf", "0", "-g", "10", "-pix_fmt", "yuv420p", "-f",
      "h264"},
     320,
     240},
    {"H264High422",
     platform::DEC_H264,
     AV_CODEC_ID_H264,
     "h264",
     {"-c:v", "libx264", "-profile:v", "high422", "-bf", "0", "-g", "10", "-pix_fmt", "yuv422p", "-f",
      "h264"},
     320,
     240},
    {"H264High444",
     platform::DEC_H264,
     AV_CODEC_ID_H264,
     "h264",
     {"-c:v", "libx264", "-profile:v", "high444", "-bf", "0", "-g", "10", "-pix_fmt", "yuv444p", "-f",
      "h264"},
     320,
     240},
    {"H264High10",
     platform::DEC_H264,
     AV_CODEC_ID_H264,
     "h264",
     {"-c:v", "libx264", "-profile:v", "high10", "-bf", "0", "-g", "10", "-pix_fmt", "yuv420p10le", "-f",
      "h264"},
     320,
     240},
    {"Mpeg4",
     platform::DEC_MPEG4,
     AV_CODEC_ID_MPEG4,
     "m4v",
     {"-c:v", "mpeg4", "-bf", "0", "-g", "10", "-q:v", "4", "-pix_fmt", "yuv420p", "-f", "m4v"},
     352,
     288},
    {"MjpegFullRange420OddSize",
     platform::DEC_MJPEG,
     AV_CODEC_ID_MJPEG,
     "mjpeg",
     {"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p", "-f", "mjpeg"},
     161,
     121},
    {"MjpegFullRange422",
     platform::DEC_MJPEG,
     AV_CODEC_ID_MJPEG,
     "mjpeg",
     {"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj422p", "-f", "mjpeg"},
     320,
     240},
};

// What a decoded frame must look like as a packed, limited-range 4:2:0 block of even size, worked
// out here from the reference frame with the range and chroma formulas (not with libswscale).
struct Expected {
    int width, height;
    std::vector<uint8_t> y, u, v;
};

Expected ExpectedBlock(const RefFrame& r) {
    Expected e;
    e.width = r.width & ~1;
    e.height = r.height & ~1;
    const bool full = r.format == AV_PIX_FMT_YUVJ420P || r.format == AV_PIX_FMT_YUVJ422P ||
                      r.colorRange == AVCOL_RANGE_JPEG;
    auto luma = [&](int v) { return full ? 16.0 + v * 219.0 / 255.0 : double(v); };
    auto chroma = [&](double v) { return full ? 128.0 + (v - 128.0) * 224.0 / 255.0 : v; };
    e.y.resize(size_t(e.width) * e.height);
    for (int row = 0; row < e.height; ++row)
        for (int x = 0; x < e.width; ++x)
            e.y[size_t(row) * e.width + x] = uint8_t(std::lround(luma(r.y[size_t(row) * r.width + x])));
    const int cw = e.width / 2, ch = e.height / 2;
    // Source chroma samples per output sample in each direction: 1 at half resolution, 2 at full.
    const int nx = r.chromaWidth >= r.width ? 2 : 1, ny = r.chromaHeight >= r.height ? 2 : 1;
    e.u.resize(size_t(cw) * ch);
    e.v.resize(size_t(cw) * ch);
    for (int row = 0; row < ch; ++row)
        for (int x = 0; x < cw; ++x) {
            auto sample = [&](const std::vector<uint8_t>& p) {
                int sum = 0;
                for (int j = 0; j < ny; ++j)
                    for (int i = 0; i < nx; ++i) sum += p[size_t(row * ny + j) * r.chromaWidth + x * nx + i];
                return double(sum) / (nx * ny);
            };
            e.u[size_t(row) * cw + x] = uint8_t(std::lround(chroma(sample(r.u))));
            e.v[size_t(row) * cw + x] = uint8_t(std::lround(chroma(sample(r.v))));
        }
    return e;
}

int MaxDifference(const uint8_t* a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class DecoderStreams : public ::testing::TestWithParam<StreamCase> {
protected:
    static void SetUpTestSuite() { dir_ = new QTemporaryDir; }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    std::vector<Packet> MakeStream(const StreamCase& c) {
        const QString path = dir_->filePath(QString(c.name) + ".es");
        QString error;
        const QString source = QString("testsrc2=size=%1x%2:rate=25").arg(c.sourceWidth).arg(c.sourceHeight);
        if (!testfiles::RunFfmpeg(
                QStringList{"-f", "lavfi", "-i", source, "-frames:v", "12"} + c.encode + QStringList{path},
                &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        return testfiles::ReadPackets(path, c.demuxer);
    }

    static QTemporaryDir* dir_;
};
QTemporaryDir* DecoderStreams::dir_ = nullptr;

TEST_P(DecoderStreams, EveryPacketGivesTheReferencePicturePackedAndLimitedRange) {
    const StreamCase& c = GetParam();
    const std::vector<Packet> packets = MakeStream(c);
    ASSERT_EQ(packets.size(), 12u);
    const auto reference = testfiles::ReferenceDecode(c.id, packets);

    CDecoder decoder;
    ASSERT_NE(decoder.InitDec(c.type, platform::kDecOutputPlanar), 0);
    for (size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        // Low delay: the packet that completes a picture gives it.
        ASSERT_EQ(reference[i].size(), 1u);
        ASSERT_GT(decoder.Decode(0, 0, int(packets[i].size()), packets[i].data()), 0);
        int w = -1, h = -1;
        const uint8_t* pic = decoder.GetDecBuf(w, h);
        ASSERT_NE(pic, nullptr);
        const Expected e = ExpectedBlock(reference[i][0]);
        ASSERT_EQ(w, e.width);
        ASSERT_EQ(h, e.height);
        ASSERT_EQ(w % 2, 0);
        ASSERT_EQ(h % 2, 0);
        const RefFrame& r = reference[i][0];
        const bool converted = r.format != AV_PIX_FMT_YUV420P || r.colorRange == AVCOL_RANGE_JPEG;
        // Pictures that need no conversion are the decoder's own bytes; converted ones are within
        // rounding of the formulas.
        const int lumaTolerance = converted ? 1 : 0;
        const int chromaTolerance = converted ? 2 : 0;
        EXPECT_LE(MaxDifference(pic, e.y), lumaTolerance);
        EXPECT_LE(MaxDifference(pic + e.y.size(), e.u), chromaTolerance);
        EXPECT_LE(MaxDifference(pic + e.y.size() + e.u.size(), e.v), chromaTolerance);
    }
}

TEST_P(DecoderStreams, DamagedPacketsGiveANegativeResultOrAWholePictureNeverACrash) {
    const StreamCase& c = GetParam();
    const std::vector<Packet> packets = MakeStream(c);
    ASSERT_FALSE(packets.empty());
    std::mt19937 rng(7);
    auto random = [&](Packet prefix, size_t n) {
        for (size_t i = 0; i < n; ++i) prefix.push_back(uint8_t(rng()));
        return prefix;
    };
    const Packet& key = packets[0];
    Packet half(key.begin(), key.begin() + key.size() / 2);
    Packet scrambled = key;
    for (size_t i = scrambled.size() / 3; i < scrambled.size() * 2 / 3; ++i) scrambled[i] ^= 0x5A;

    struct Bad {
        const char* what;
        Packet bytes;
        bool mustFail;
    };
    const Bad bad[] = {
        {"random bytes", random({}, 5000), true},
        {"start code and random bytes", random({0, 0, 0, 1}, 3000), false},
        {"JPEG marker and random bytes", random({0xFF, 0xD8, 0xFF, 0xC0}, 3000), true},
        {"key frame cut in half", half, false},
        {"key frame scrambled in the middle", scrambled, false},
    };
    for (bool warm : {false, true}) {
        for (const Bad& b : bad) {
            SCOPED_TRACE(std::string(b.what) + (warm ? " after a picture" : " first"));
            CDecoder decoder;
            ASSERT_NE(decoder.InitDec(c.type, platform::kDecOutputPlanar), 0);
            if (warm) {
                ASSERT_GT(decoder.Decode(0, 0, int(key.size()), key.data()), 0);
            }
            const int rc = decoder.Decode(0, 0, int(b.bytes.size()), b.bytes.data());
            if (b.mustFail) {
                EXPECT_LT(rc, 0);
            }
            if (rc > 0) {
                // Concealed: still a whole picture of the stream's size.
                int w = 0, h = 0;
                EXPECT_NE(decoder.GetDecBuf(w, h), nullptr);
                EXPECT_EQ(w, c.sourceWidth & ~1);
                EXPECT_EQ(h, c.sourceHeight & ~1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecoderStreams, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Writes H.264 bit fields (Exp-Golomb included) for a hand-made parameter set.
class BitWriter {
public:
    void Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
    }
    void Ue(uint32_t value) {
        const uint32_t v = value + 1;
        int len = 0;
        while ((v >> len) > 1) ++len;
        Bits(0, len);
        Bits(v, len + 1);
    }
    Packet Finish() {
        Bit(1);  // stop bit
        while (bits_ % 8) Bit(0);
        return bytes_;
    }

private:
    void Bit(uint32_t b) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
        ++bits_;
    }
    Packet bytes_;
    int bits_ = 0;
};

std::vector<Packet> SplitNalUnits(const Packet& p) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= p.size(); ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    std::vector<Packet> out;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : p.size();
        while (end > starts[k] && p[end - 1] == 0) --end;  // the zero before a four-byte start code
        out.emplace_back(p.begin() + starts[k], p.begin() + end);
    }
    return out;
}

Packet AnnexB(const std::vector<Packet>& nals) {
    Packet out;
    for (const Packet& n : nals) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

class DecoderFiles : public ::testing::Test {
protected:
    std::vector<Packet> Make(const QStringList& encode, const char* demuxer, int frames = 3) {
        const QString path = dir_.filePath("s.es");
        QString error;
        if (!testfiles::RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                                              "-frames:v", QString::number(frames)} +
                                      encode + QStringList{path},
                                  &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        return testfiles::ReadPackets(path, demuxer);
    }
    std::vector<Packet> H264() {
        return Make({"-c:v", "libx264", "-profile:v", "baseline", "-bf", "0", "-f", "h264"}, "h264");
    }
    QTemporaryDir dir_;
};

TEST_F(DecoderFiles, DeclaredPictureSizesBeyondTheCapAreRefused) {
    // A JPEG whose frame header claims 12000 x 12000 pixels.
    std::vector<Packet> jpeg = Make({"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-f", "mjpeg"}, "mjpeg", 1);
    ASSERT_EQ(jpeg.size(), 1u);
    Packet bigJpeg = jpeg[0];
    bool patched = false;
    for (size_t i = 2; i + 9 < bigJpeg.size(); ++i)
        if (bigJpeg[i] == 0xFF && bigJpeg[i + 1] == 0xC0) {
            bigJpeg[i + 5] = 12000 >> 8;  // height
            bigJpeg[i + 6] = 12000 & 0xFF;
            bigJpeg[i + 7] = 12000 >> 8;  // width
            bigJpeg[i + 8] = 12000 & 0xFF;
            patched = true;
            break;
        }
    ASSERT_TRUE(patched);

    // An H.264 key frame whose sequence parameter set claims 750 x 750 macroblocks (12000 x 12000).
    std::vector<Packet> h264 = H264();
    ASSERT_FALSE(h264.empty());
    std::vector<Packet> nals = SplitNalUnits(h264[0]);
    BitWriter sps;
    sps.Bits(0x67, 8);  // NAL header: SPS
    sps.Bits(66, 8);    // baseline
    sps.Bits(0, 8);     // constraint flags
    sps.Bits(51, 8);    // level 5.1
    sps.Ue(0);          // sps id
    sps.Ue(0);          // log2_max_frame_num - 4
    sps.Ue(2);          // picture order count type 2
    sps.Ue(1);          // reference frames
    sps.Bits(0, 1);     // no gaps
    sps.Ue(749);        // width in macroblocks - 1
    sps.Ue(749);        // height in map units - 1
    sps.Bits(1, 1);     // frame macroblocks only
    sps.Bits(1, 1);     // direct 8x8 inference
    sps.Bits(0, 1);     // no cropping
    sps.Bits(0, 1);     // no VUI
    bool replaced = false;
    for (Packet& n : nals)
        if (!n.empty() && (n[0] & 0x1F) == 7) {
            n = sps.Finish();
            replaced = true;
        }
    ASSERT_TRUE(replaced);

    struct Case {
        DEC_T type;
        Packet packet;
    };
    for (const Case& c : {Case{platform::DEC_MJPEG, bigJpeg}, Case{platform::DEC_H264, AnnexB(nals)}}) {
        SCOPED_TRACE(int(c.type));
        CDecoder decoder;
        ASSERT_NE(decoder.InitDec(c.type, platform::kDecOutputPlanar), 0);
        EXPECT_LT(decoder.Decode(0, 0, int(c.packet.size()), c.packet.data()), 0);
        int w = -1, h = -1;
        EXPECT_EQ(decoder.GetDecBuf(w, h), nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST_F(DecoderFiles, TheLastPictureStaysReadableUntilTheNextOne) {
    const std::vector<Packet> packets = H264();
    ASSERT_EQ(packets.size(), 3u);
    CDecoder decoder;
    ASSERT_NE(decoder.InitDec(platform::DEC_H264, platform::kDecOutputPlanar), 0);
    int w = -1, h = -1;
    EXPECT_EQ(decoder.GetDecBuf(w, h), nullptr);  // nothing before the first picture
    EXPECT_EQ(w, 0);
    ASSERT_GT(decoder.Decode(0, 0, int(packets[0].size()), packets[0].data()), 0);
    const uint8_t* first = decoder.GetDecBuf(w, h);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> kept(first, first + w * h * 3 / 2);

    // Parameter sets or a delimiter alone complete no picture; garbage is an error; none of them
    // touches the picture.
    std::vector<Packet> parameterSets;
    for (const Packet& n : SplitNalUnits(packets[0]))
        if ((n[0] & 0x1F) == 7 || (n[0] & 0x1F) == 8) parameterSets.push_back(n);
    ASSERT_EQ(parameterSets.size(), 2u);
    const Packet sets = AnnexB(parameterSets);
    EXPECT_EQ(decoder.Decode(0, 0, int(sets.size()), sets.data()), 0);
    const Packet delimiter = {0, 0, 0, 1, 0x09, 0xF0};  // an access unit delimiter on its own
    EXPECT_EQ(decoder.Decode(0, 0, int(delimiter.size()), delimiter.data()), 0);
    const Packet junk(64, 0xEE);
    EXPECT_LT(decoder.Decode(0, 0, int(junk.size()), junk.data()), 0);
    int w2 = 0, h2 = 0;
    const uint8_t* still = decoder.GetDecBuf(w2, h2);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), still));

    EXPECT_GT(decoder.Decode(0, 0, int(packets[1].size()), packets[1].data()), 0);
    const uint8_t* next = decoder.GetDecBuf(w2, h2);
    EXPECT_FALSE(std::equal(kept.begin(), kept.end(), next));
}

TEST_F(DecoderFiles, SetUpAcceptsTheThreeCodecsAndRefusesEverythingElse) {
    CDecoder decoder;
    const uint8_t some[4] = {0, 0, 1, 0xB6};
    EXPECT_LT(decoder.Decode(0, 0, 4, some), 0);  // not set up
    EXPECT_EQ(decoder.InitDec(platform::DEC_NONE, platform::kDecOutputPlanar), 0);
    EXPECT_EQ(decoder.InitDec(static_cast<DEC_T>(7), platform::kDecOutputPlanar), 0);
    EXPECT_EQ(decoder.InitDec(platform::DEC_H264, 8), 0);  // a packed layout is not offered
    EXPECT_LT(decoder.Decode(0, 0, 4, some), 0);
    for (DEC_T t : {platform::DEC_MJPEG, platform::DEC_MPEG4, platform::DEC_H264})
        EXPECT_NE(decoder.InitDec(t, platform::kDecOutputI420), 0);

    // Set up for H.264, an empty or missing packet is an error, not the end of the stream.
    EXPECT_LT(decoder.Decode(0, 0, 0, some), 0);
    EXPECT_LT(decoder.Decode(0, 0, -5, some), 0);
    EXPECT_LT(decoder.Decode(0, 0, 4, nullptr), 0);
    const std::vector<Packet> packets = H264();
    ASSERT_FALSE(packets.empty());
    EXPECT_GT(decoder.Decode(0, 0, int(packets[0].size()), packets[0].data()), 0);

    // Set up again for another codec: the old stream's state is gone.
    ASSERT_NE(decoder.InitDec(platform::DEC_MJPEG, platform::kDecOutputPlanar), 0);
    int w = -1, h = -1;
    EXPECT_EQ(decoder.GetDecBuf(w, h), nullptr);
    const std::vector<Packet> jpeg =
        Make({"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-f", "mjpeg"}, "mjpeg", 1);
    ASSERT_EQ(jpeg.size(), 1u);
    EXPECT_GT(decoder.Decode(0, 0, int(jpeg[0].size()), jpeg[0].data()), 0);
}

// What the media library logs while `body` runs, as standard error receives it.
template <class Body>
std::string CaptureMediaLog(Body body) {
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    EXPECT_GE(saved, 0);
    EXPECT_GE(::dup2(capture.handle(), 2), 0);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    return capture.readAll().toStdString();
}

}  // namespace

// The media library's log is ours from the start, before any decoder or stream reader exists (each
// test runs in a process of its own): errors only, prefixed, and never a line that names an address.
TEST(MediaLog, RoutedFromTheStartErrorsOnlyWithoutAddresses) {
    const std::string out = CaptureMediaLog([] {
        av_log(nullptr, AV_LOG_ERROR, "error y=%d x=%d\n", 0, 2);
        av_log(nullptr, AV_LOG_WARNING, "only a warning\n");
        av_log(nullptr, AV_LOG_ERROR, "cannot open rtsp://webmaster:secret@10.0.0.1/h264\n");
        av_log(nullptr, AV_LOG_ERROR, "refused by webmaster@10.0.0.1");
        av_log(nullptr, AV_LOG_FATAL, "no newline");
    });
    EXPECT_EQ(out, "media: error y=0 x=2\nmedia: no newline\n");
}

// A server's text in a log line reaches the terminal with no control sequence in it.
TEST(MediaLog, ControlCharactersAreShownAsQuestionMarks) {
    const std::string out = CaptureMediaLog([] {
        av_log(nullptr, AV_LOG_ERROR, "method DESCRIBE failed: %s\n", "\x1b[2J\x1b]2;TITLE\x07 x\ty\r\xc2\x9b" "1m");
    });
    EXPECT_EQ(out, "media: method DESCRIBE failed: ?[2J?]2;TITLE? x?y???1m\n");
}

// A message that repeats gets through a few times a second; the rest are counted once their second is
// over, and another message still gets through meanwhile.
TEST(MediaLog, RepeatedMessageIsRateLimitedWithACountOfThoseDropped) {
    QElapsedTimer clock;
    qint64 floodMs = 0;
    const std::string out = CaptureMediaLog([&] {
        clock.start();
        for (int i = 0; i < 1000; ++i) av_log(nullptr, AV_LOG_ERROR, "broken frame %d\n", i);
        floodMs = clock.elapsed();
        av_log(nullptr, AV_LOG_ERROR, "another fault\n");
        // Every window the flood opened is over a second after the flood ended.
        while (clock.elapsed() < floodMs + 1100) QThread::yieldCurrentThread();
        av_log(nullptr, AV_LOG_ERROR, "broken frame %d\n", 1000);
    });
    const QStringList lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    long shown = 0, dropped = 0;
    bool other = false;
    static const QRegularExpression count(R"(^media: (\d+) more like "broken frame \d+" dropped$)");
    for (const QString& line : lines) {
        if (line == "media: broken frame 1000") continue;  // after the flood's windows: shown
        if (line.startsWith("media: broken frame ")) ++shown;
        else if (line == "media: another fault") other = true;
        else if (auto m = count.match(line); m.hasMatch()) dropped += m.captured(1).toLong();
        else ADD_FAILURE() << line.toStdString();
    }
    // Every line of the flood is either shown or counted; at most a burst is shown per second of it.
    EXPECT_EQ(shown + dropped, 1000);
    EXPECT_GE(shown, platform::kMediaLogBurst);
    EXPECT_LE(shown, platform::kMediaLogBurst * (floodMs / 1000 + 1));
    EXPECT_TRUE(other);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "media: broken frame 1000");
    if (floodMs < 900) {  // the usual case: one window, shown exactly
        EXPECT_EQ(lines.mid(0, 5),
                  QStringList({"media: broken frame 0", "media: broken frame 1", "media: broken frame 2",
                               "media: another fault", "media: 997 more like \"broken frame 3\" dropped"}));
    }
}
