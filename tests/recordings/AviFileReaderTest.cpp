// The AVI reader against files made by the ffmpeg tool (checked packet by packet against libavformat
// reading the same files) and against small files written byte by byte for the edge cases.
extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "recordings/AviFileReader.h"

namespace {

// ---- a small AVI writer for byte-level cases ----------------------------------------------------

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}
void Set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}
std::string Chunk(const char* id, const std::string& data, bool pad = true) {
    std::string c(id, 4);
    Put32(c, uint32_t(data.size()));
    c += data;
    if (pad && (data.size() & 1)) c.push_back('\0');
    return c;
}
std::string List(const char* type, const std::string& body) { return Chunk("LIST", std::string(type, 4) + body); }
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(char(x));
    return s;
}

struct MoviChunk {
    const char* id;
    std::string data;
};

struct AviSpec {
    uint32_t usPerFrame = 40000;
    uint32_t totalFrames = 750;
    uint32_t width = 320, height = 240;
    std::vector<MoviChunk> chunks;
    bool index = true;
    bool absoluteIndex = false;  // idx1 offsets from the file start instead of the movi type
    bool movi = true;
    const char* form = "AVI ";
};

std::string WriteAvi(const AviSpec& spec) {
    std::string avih;
    Put32(avih, spec.usPerFrame);
    for (int i = 0; i < 3; ++i) Put32(avih, 0);
    Put32(avih, spec.totalFrames);
    for (int i = 0; i < 3; ++i) Put32(avih, 0);
    Put32(avih, spec.width);
    Put32(avih, spec.height);
    for (int i = 0; i < 4; ++i) Put32(avih, 0);
    std::string strhV = "vids" + std::string("H264") + std::string(48, '\0');
    std::string bih;
    Put32(bih, 40);
    Put32(bih, spec.width);
    Put32(bih, spec.height);
    bih += std::string(28, '\0');
    std::string strhA = "auds" + std::string(52, '\0');
    std::string wfx(18, '\0');
    std::string hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strhV) + Chunk("strf", bih)) +
                                        List("strl", Chunk("strh", strhA) + Chunk("strf", wfx)));
    std::string file = "RIFF" + std::string(4, '\0') + spec.form + hdrl + Chunk("JUNK", std::string(12, 'j'));
    size_t moviType = file.size() + 8;
    std::string moviBody;
    std::string idx;
    for (const auto& c : spec.chunks) {
        uint32_t rel = uint32_t(4 + moviBody.size());
        uint32_t id;
        std::memcpy(&id, c.id, 4);
        Put32(idx, id);
        Put32(idx, 0x10);
        Put32(idx, spec.absoluteIndex ? uint32_t(moviType + rel) : rel);
        Put32(idx, uint32_t(c.data.size()));
        moviBody += Chunk(c.id, c.data);
    }
    if (spec.movi) file += List("movi", moviBody);
    if (spec.index) file += Chunk("idx1", idx);
    Set32(file, 4, uint32_t(file.size() - 8));
    return file;
}

// ---- files and helpers ----------------------------------------------------------------------------

struct Packet {
    bool video;
    int size;
    bool operator==(const Packet& o) const { return video == o.video && size == o.size; }
};

std::vector<Packet> LibavPackets(const std::string& path) {
    std::vector<Packet> out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0) return out;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        out.push_back({fmt->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO, pkt->size});
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return out;
}

std::vector<std::unique_ptr<StreamPacket>> ReadAll(AviFileReader& r, size_t limit = 100000) {
    std::vector<std::unique_ptr<StreamPacket>> out;
    std::unique_ptr<StreamPacket> p;
    while (out.size() < limit && r.ReadFrame(&p)) out.push_back(std::move(p));
    return out;
}

class AviFileReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        const QStringList common{"-loglevel", "error", "-y", "-f", "lavfi", "-i", "", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=8000", "-t", "2", "-map", "0:v", "-map", "1:a"};
        auto make = [&](const QString& name, const QString& rate, const QStringList& codecs, bool pipe) {
            QStringList args = common;
            args[6] = "testsrc=size=320x240:rate=" + rate;
            args << codecs << "-ar" << "8000" << "-ac" << "1" << "-fflags" << "+bitexact" << "-flags:v" << "+bitexact";
            QProcess p;
            if (pipe) {
                args << "-f" << "avi" << "-";
                p.setStandardOutputFile(Path(name));
            } else {
                args << Path(name);
            }
            p.start("ffmpeg", args);
            ASSERT_TRUE(p.waitForFinished(120000)) << name.toStdString();
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        };
        const QStringList h264{"-c:v", "libx264", "-profile:v", "baseline", "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p",
                               "-c:a", "pcm_mulaw"};
        const QStringList mjpeg{"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p", "-c:a", "pcm_alaw"};
        make("h264.avi", "25", h264, false);
        make("mjpeg.avi", "30000/1001", mjpeg, false);
        make("noidx.avi", "25", h264, true);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString Path(const QString& name) { return dir_->filePath(name); }
    static std::string StdPath(const QString& name) { return Path(name).toStdString(); }
    static std::string Write(const QString& name, const std::string& bytes) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return StdPath(name);
    }
    static QTemporaryDir* dir_;
};
QTemporaryDir* AviFileReaderTest::dir_ = nullptr;

std::vector<Packet> AsPackets(const std::vector<std::unique_ptr<StreamPacket>>& v) {
    std::vector<Packet> out;
    for (const auto& p : v) out.push_back({IsVideoKind(p->kind), p->size});
    return out;
}

// ---- files from the ffmpeg tool ------------------------------------------------------------------

TEST_F(AviFileReaderTest, FfmpegFilesMatchLibavformatPacketForPacket) {
    struct Case {
        const char* file;
        uint8_t videoKind;
        uint32_t us;
        int fps, ms;
        bool index;
    } cases[] = {
        {"h264.avi", MEDIA_H264, 40000, 25, 40, true},
        {"mjpeg.avi", MEDIA_MJPEG, 33366, 29, 33, true},
        {"noidx.avi", MEDIA_H264, 40000, 25, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        AviFileReader r;
        ASSERT_EQ(r.Open(StdPath(c.file)), 1);
        EXPECT_EQ(r.LastError(), 0);
        EXPECT_EQ(r.Width(), 320u);
        EXPECT_EQ(r.Height(), 240u);
        EXPECT_EQ(r.MicrosecondsPerFrame(), c.us);
        EXPECT_EQ(r.FramesPerSecond(), c.fps);
        EXPECT_EQ(r.MillisecondsPerFrame(), c.ms);
        EXPECT_EQ(r.Index().empty(), !c.index);
        EXPECT_GT(r.MoviStart(), 0);

        auto ours = ReadAll(r);
        auto theirs = LibavPackets(StdPath(c.file));
        ASSERT_FALSE(theirs.empty());
        auto mine = AsPackets(ours);
        if (c.index) {
            // After the last index entry reading goes on where the last chunk ended: the idx1 chunk
            // follows unless the last chunk had a pad byte, which shifts the header out of place.
            EXPECT_EQ(r.IndexPosition(), r.Index().size() - 1);
            ASSERT_GE(mine.size(), theirs.size());
            ASSERT_LE(mine.size(), theirs.size() + 1);
            if (mine.size() > theirs.size()) {
                EXPECT_EQ(ours.back()->kind, MEDIA_G711U);
                EXPECT_EQ(size_t(ours.back()->size), r.Index().size() * 16);
                mine.pop_back();
            }
        }
        EXPECT_EQ(mine, theirs);  // the same chunks in the same order
        int video = 0;
        for (const auto& p : ours) {
            if (!IsVideoKind(p->kind)) continue;
            ++video;
            EXPECT_EQ(p->kind, c.videoKind);
            EXPECT_EQ(p->width, 320);
            EXPECT_EQ(p->height, 240);
            EXPECT_EQ(p->key, 1);  // x264's P slices (0x41) count as key frames as well
        }
        EXPECT_EQ(r.FramesRead(), video);
        EXPECT_EQ(uint32_t(video), c.index ? r.TotalFrames() : uint32_t(video));
        if (c.index) {
            EXPECT_EQ(r.Duration(), int(r.TotalFrames()) / c.fps);
        }

        // Rewind starts again from the first chunk.
        ASSERT_EQ(r.Rewind(), 1);
        EXPECT_EQ(r.FramesRead(), 0);
        auto again = ReadAll(r);
        EXPECT_EQ(AsPackets(again).size(), ours.size());
        EXPECT_EQ(r.Close(), 1);
        EXPECT_FALSE(r.IsOpen());
        EXPECT_EQ(r.Rewind(), 0);
        std::unique_ptr<StreamPacket> p;
        EXPECT_EQ(r.ReadFrame(&p), 0);
    }
}

TEST_F(AviFileReaderTest, SaveAsReopensAtTheNotedPosition) {
    AviFileReader r, reference;
    ASSERT_EQ(r.Open(StdPath("h264.avi")), 1);
    ASSERT_EQ(reference.Open(StdPath("h264.avi")), 1);
    auto first = ReadAll(r, 7);
    auto expected = ReadAll(reference);
    AviFilePosition at = r.CurrentPosition();
    EXPECT_EQ(at.indexPosition, 7u);
    r.CloseFileHandle();
    EXPECT_FALSE(r.HasFile());
    ASSERT_TRUE(QFile::copy(Path("h264.avi"), Path("saved copy.avi")));
    ASSERT_EQ(r.OpenAt(StdPath("saved copy.avi"), at), 1);
    EXPECT_TRUE(r.IsOpen());
    auto rest = ReadAll(r);
    ASSERT_EQ(first.size() + rest.size(), expected.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        ASSERT_EQ(rest[i]->size, expected[first.size() + i]->size);
        EXPECT_EQ(std::memcmp(rest[i]->data.get(), expected[first.size() + i]->data.get(), size_t(rest[i]->size)), 0);
    }
    // A reopen that fails closes the reader.
    r.CloseFileHandle();
    EXPECT_EQ(r.OpenAt(StdPath("gone.avi"), at), 0);
    EXPECT_FALSE(r.IsOpen());
    EXPECT_TRUE(r.Index().empty());
}

// Every prefix length of a real file (at a stride) and a set of corruptions: never a crash, an
// overread or a hang, and a chunk cut short delivers nothing.
TEST_F(AviFileReaderTest, TruncatedAndCorruptFilesEndCleanly) {
    QFile f(Path("h264.avi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string whole = f.readAll().toStdString();
    AviFileReader full;
    ASSERT_EQ(full.Open(StdPath("h264.avi")), 1);
    const size_t fullCount = ReadAll(full).size();
    // The chunks met walking the file from `at` with the standard's rules (an 8-byte header, odd sizes
    // padded): offset and payload size of each.
    auto walk = [&](size_t at) {
        std::vector<std::pair<size_t, size_t>> out;
        while (at + 8 <= whole.size()) {
            uint32_t size = 0;
            std::memcpy(&size, whole.data() + at + 4, 4);
            out.emplace_back(at, size_t(size));
            at += 8 + size + (size & 1);
        }
        return out;
    };
    const size_t movi = whole.find("movi");
    ASSERT_NE(movi, std::string::npos);
    const auto fromMovi = walk(movi + 4);
    ASSERT_GE(fromMovi.size(), fullCount);
    for (size_t cut = 0; cut < whole.size(); cut += 997) {
        SCOPED_TRACE(cut);
        AviFileReader r;
        std::string path = Write("cut.avi", whole.substr(0, cut));
        if (!r.Open(path)) continue;
        // Without a movi list found, reading walks on chunk by chunk from where the parse ended.
        auto got = ReadAll(r);
        if (r.MoviStart() > 0) {
            EXPECT_LE(got.size(), fullCount + 1);
        }
        // The packets are consecutive chunks, each the payload at its own offset and whole inside what
        // is left of the file: from the movi list's first chunk on when the list was found (and then
        // every whole chunk is delivered), else from the place where the parse of the header ended.
        auto matches = [&](const std::vector<std::pair<size_t, size_t>>& chunks) {
            if (got.size() > chunks.size()) return false;
            for (size_t i = 0; i < got.size(); ++i) {
                const auto [offset, size] = chunks[i];
                if (size_t(got[i]->size) != size || offset + 8 + size > cut) return false;
                if (size && std::memcmp(got[i]->data.get(), whole.data() + offset + 8, size) != 0)
                    return false;
            }
            return true;
        };
        if (r.MoviStart() > 0) {
            EXPECT_EQ(size_t(r.MoviStart()), movi + 4);
            EXPECT_TRUE(matches(fromMovi));
            size_t wholeChunks = 0;
            while (wholeChunks < fromMovi.size() &&
                   fromMovi[wholeChunks].first + 8 + fromMovi[wholeChunks].second <= cut)
                ++wholeChunks;
            // A partial index (the file cut inside idx1) leads the reading as far as its entries go.
            if (r.Index().empty())
                EXPECT_EQ(got.size(), wholeChunks);
            else
                EXPECT_GE(got.size(), std::min(r.Index().size(), wholeChunks));
        } else if (!got.empty()) {
            bool found = false;
            for (size_t at = 0; !found && at + 8 <= cut; ++at) found = matches(walk(at));
            EXPECT_TRUE(found) << got.size() << " packets that are no run of chunks in the file";
        }
    }
    // A chunk whose size field points far past the end of the file.
    AviSpec spec;
    spec.chunks = {{"00dc", Bytes({0, 0, 0, 1, 0x67, 1, 2})}, {"00dc", Bytes({0, 0, 0, 1, 0x41, 3})}};
    std::string bytes = WriteAvi(spec);
    size_t second = bytes.find("00dc", bytes.find("00dc") + 4);
    Set32(bytes, second + 4, 0xFFFFFFF0u);
    AviFileReader r;
    ASSERT_EQ(r.Open(Write("huge.avi", bytes)), 1);
    std::unique_ptr<StreamPacket> p;
    EXPECT_EQ(r.ReadFrame(&p), 1);
    EXPECT_EQ(r.ReadFrame(&p), 0);
    EXPECT_EQ(p, nullptr);
    // An idx1 whose size claims more entries than the file holds keeps the whole entries there are.
    bytes = WriteAvi(spec);
    size_t idx1 = bytes.rfind("idx1");
    Set32(bytes, idx1 + 4, 0x7FFFFFF0u);
    bytes.resize(bytes.size() - 5);
    ASSERT_EQ(r.Open(Write("shortidx.avi", bytes)), 1);
    EXPECT_EQ(r.Index().size(), 1u);
    // List sizes larger than the file.
    bytes = WriteAvi(spec);
    Set32(bytes, bytes.find("hdrl") - 4, 0xFFFFFFFFu);
    EXPECT_EQ(r.Open(Write("hugehdrl.avi", bytes)), 1);
    ReadAll(r);
}

// ---- byte-level cases ----------------------------------------------------------------------------

TEST_F(AviFileReaderTest, FormatChecks) {
    AviFileReader r;
    EXPECT_EQ(r.Open(StdPath("missing.avi")), 0);
    EXPECT_EQ(r.LastError(), 0);
    EXPECT_EQ(r.Open(Write("junk.avi", "RIFX1234AVI ")), 0);
    EXPECT_EQ(r.LastError(), -1);
    EXPECT_FALSE(r.IsOpen());
    AviSpec wave;
    wave.form = "WAVE";
    EXPECT_EQ(r.Open(Write("wave.avi", WriteAvi(wave))), 0);
    EXPECT_EQ(r.LastError(), -2);
    EXPECT_EQ(r.Open(Write("short.avi", "RIFF")), 0);
    EXPECT_EQ(r.LastError(), -2);
    EXPECT_EQ(r.Open(Write("empty.avi", "")), 0);
    EXPECT_EQ(r.LastError(), -1);
}

TEST_F(AviFileReaderTest, FrameTiming) {
    struct Case {
        uint32_t us, total;
        int fps, ms, duration;
    } cases[] = {
        {40000, 750, 25, 40, 30},
        {33333, 900, 30, 33, 30},
        {0, 750, 0, 0, 0},             // no division by zero
        {2000000, 750, 0, 2000, 0},    // over a second per frame: a rate of 0
        {1000000, 10, 1, 1000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us);
        AviSpec spec;
        spec.usPerFrame = c.us;
        spec.totalFrames = c.total;
        AviFileReader r;
        ASSERT_EQ(r.Open(Write("timing.avi", WriteAvi(spec))), 1);
        EXPECT_EQ(r.FramesPerSecond(), c.fps);
        EXPECT_EQ(r.MillisecondsPerFrame(), c.ms);
        EXPECT_EQ(r.Duration(), c.duration);
        EXPECT_EQ(r.TotalFrames(), c.total);
    }
}

TEST_F(AviFileReaderTest, ChunksAreClassifiedByIdThenPayload) {
    struct Expect {
        uint8_t kind, key;
    };
    AviSpec spec;
    spec.chunks = {
        {"00dc", Bytes({0, 0, 0, 1, 0x61, 9})},  // H.264, not a key frame
        {"00dc", Bytes({0, 0, 0, 1, 0x67, 9})},  // H.264 key
        {"00dc", Bytes({0, 0, 0, 1, 0x41})},     // 0x41 counts as key
        {"01wb", Bytes({0, 0, 0, 1, 0x67})},     // audio that looks like H.264: audio
        {"00db", Bytes({0xFF, 0xD8, 0xFF})},     // JPEG
        {"01wb", Bytes({0xFF, 0xD8})},           // audio that looks like JPEG: audio
        {"00dc", Bytes({0, 0, 1, 0x65, 1})},     // three-byte start code: not recognised
        {"00dc", Bytes({0, 0, 0, 1})},           // shorter than the H.264 signature
        {"00dc", Bytes({0xFF})},                 // shorter than the JPEG signature
        {"00dc", ""},                            // empty chunk
        {"01wb", std::string(161, '\x55')},      // odd size, padded
        {"ix00", Bytes({4, 0, 0, 0, 1})},       // a standard index chunk, odd size too
        {"00dc", Bytes({0xFF, 0xD8, 0xFF, 0xE0})},
    };
    const Expect expect[] = {{2, 0}, {2, 1}, {2, 1}, {5, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {1, 1}};
    for (bool index : {true, false}) {
        SCOPED_TRACE(index ? "idx1" : "byte scan");
        spec.index = index;
        AviFileReader r;
        ASSERT_EQ(r.Open(Write("kinds.avi", WriteAvi(spec))), 1);
        auto got = ReadAll(r);
        // With an index, the idx1 chunk follows as one more packet; the scan finds no chunk id in it.
        ASSERT_EQ(got.size(), spec.chunks.size() + (index ? 1 : 0));
        for (size_t i = 0; i < spec.chunks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i]->kind, expect[i].kind);
            EXPECT_EQ(got[i]->key, expect[i].key);
            EXPECT_EQ(size_t(got[i]->size), spec.chunks[i].data.size());
            EXPECT_EQ(std::string(reinterpret_cast<char*>(got[i]->data.get()), size_t(got[i]->size)), spec.chunks[i].data);
            EXPECT_EQ(got[i]->width, 320);
            EXPECT_EQ(got[i]->height, 240);
            EXPECT_EQ(got[i]->tick, 0u);
        }
        EXPECT_EQ(r.FramesRead(), 5);
        std::unique_ptr<StreamPacket> p;
        EXPECT_EQ(r.ReadFrame(&p), 0);
    }
}

TEST_F(AviFileReaderTest, IndexOffsetsCountFromTheMoviType) {
    AviSpec spec;
    spec.chunks = {{"00dc", Bytes({0, 0, 0, 1, 0x67})}, {"01wb", Bytes({1, 2, 3})}, {"00dc", Bytes({0, 0, 0, 1, 0x61})}};
    spec.absoluteIndex = true;
    AviFileReader r;
    ASSERT_EQ(r.Open(Write("absidx.avi", WriteAvi(spec))), 1);
    std::unique_ptr<StreamPacket> p;
    ASSERT_EQ(r.ReadFrame(&p), 1);  // the first chunk is read at movi start
    // The next position is the entry's offset taken as movi-relative.
    EXPECT_EQ(r.CurrentPosition().offset, int64_t(r.Index()[1].offset) + r.MoviStart() - 4);
    ReadAll(r);  // whatever lies there: no crash
}

// Without a movi list the first read starts where the walk over the file ended (its end): nothing is
// delivered, and an index that is there positions nothing.
TEST_F(AviFileReaderTest, FileWithoutMovi) {
    for (bool index : {false, true}) {
        SCOPED_TRACE(index);
        AviSpec spec;
        spec.movi = false;
        spec.index = index;
        spec.chunks = {{"00dc", Bytes({0, 0, 0, 1, 0x67, 1, 2})}, {"01wb", Bytes({7, 7, 7, 7})}};
        AviFileReader r;
        ASSERT_EQ(r.Open(Write("nomovi.avi", WriteAvi(spec))), 1);
        EXPECT_EQ(r.MoviStart(), 0);
        EXPECT_EQ(r.Rewind(), 0);
        EXPECT_TRUE(ReadAll(r).empty());
        EXPECT_EQ(r.FramesRead(), 0);
    }
}

}  // namespace
