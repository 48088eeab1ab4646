/*
 * Walks the RIFF chunks of an AVI file once on opening, noting where the movi list starts, the
 * picture size, the frame timing and the idx1 entries, and then delivers one chunk per call as a
 * StreamPacket. The methods share one FILE position: a read starts where the last step left it and
 * ends by moving to the next chunk, through the index when there is one and by a byte scan
 * otherwise. The handle can be closed and reopened at a noted position while the parsed headers
 * and index stay in memory.
 */
#include "recordings/AviFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// Packs the first character into the lowest byte, the order Le32 uses for file bytes, so ids
// compare as plain integers: "RIFF" gives 0x46464952. The array length of 5 counts the terminating
// NUL.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kAvi = FourCC("AVI ");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kMovi = FourCC("movi");
constexpr uint32_t kHdrl = FourCC("hdrl");
constexpr uint32_t kIdx1 = FourCC("idx1");
constexpr uint32_t kAvih = FourCC("avih");
constexpr uint32_t kStrh = FourCC("strh");
constexpr uint32_t kStrf = FourCC("strf");
constexpr uint32_t kVids = FourCC("vids");

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The last two characters of a chunk id such as "00dc" or "01wb".
uint16_t IdSuffix(uint32_t id) { return uint16_t(id >> 16); }
constexpr uint16_t Suffix(char a, char b) { return uint16_t(uint8_t(a) | uint8_t(b) << 8); }

}  // namespace

AviFileReader::~AviFileReader() { Close(); }

void AviFileReader::CloseFile() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

int AviFileReader::Close() {
    CloseFile();
    open_ = 0;
    framesRead_ = 0;
    duration_ = 0;
    index_.clear();
    index_.shrink_to_fit();
    return 1;
}

int64_t AviFileReader::Tell() const { return file_ ? static_cast<int64_t>(::ftello(file_)) : -1; }

bool AviFileReader::SeekTo(int64_t offset) {
    if (!file_ || offset < 0) return false;
    return ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool AviFileReader::ReadExact(void* buffer, size_t size) { return std::fread(buffer, 1, size, file_) == size; }

// Returns to where it began, so the caller can look at a type and still read the chunk whole.
// *value is written only on success.
bool AviFileReader::Peek4(uint32_t* value) {
    int64_t at = Tell();
    uint8_t b[4];
    bool ok = ReadExact(b, 4);
    SeekTo(at);
    if (ok) *value = Le32(b);
    return ok;
}

bool AviFileReader::OpenFile(const std::string& path) {
    CloseFile();
    file_ = std::fopen(path.c_str(), "rbe");
    struct stat st {};
    // Type and size are taken from the opened handle, so they belong to the very file that is
    // read. The later bounds checks rest on this size, hence regular files only.
    if (!file_ || ::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFile();
        return false;
    }
    fileSize_ = static_cast<int64_t>(st.st_size);
    path_ = path;
    return true;
}

int AviFileReader::Open(const std::string& path) {
    Close();
    if (!OpenFile(path)) {
        Close();
        return 0;
    }
    streamType_ = 0;

    uint32_t first = 0;
    if (!Peek4(&first) || first != kRiff) {
        Close();
        lastError_ = -1;
        return 0;
    }
    uint8_t riff[12];
    if (!ReadExact(riff, sizeof riff) || Le32(riff + 8) != kAvi) {
        Close();
        lastError_ = -2;
        return 0;
    }
    riffId_ = Le32(riff);
    riffSize_ = Le32(riff + 4);
    riffForm_ = Le32(riff + 8);
    lastError_ = 0;

    // Starts after the 12-byte RIFF header; riffSize_ counts the form type, which ParseChunks
    // takes off. The walk can end anywhere in the file, so Rewind has to follow before the first
    // ReadFrame.
    ParseChunks(12, riffSize_, Level::Top);

    Rewind();
    open_ = 1;
    return 1;
}

// Walks the chunks from `start` over `size` - 4 bytes (a list's size counts its four-byte type). No
// pad byte is skipped after an odd size. The walk never runs past the end of the file.
void AviFileReader::ParseChunks(int64_t start, int64_t size, Level level) {
    if (Tell() != start && !SeekTo(start)) return;
    int64_t remaining = std::max<int64_t>(size - 4, 0);
    while (remaining != 0) {
        int64_t at = Tell();
        if (at < 0 || at + 8 > fileSize_) break;
        uint8_t head[8];
        if (!ReadExact(head, sizeof head)) break;
        uint32_t id = Le32(head);
        uint32_t chunkSize = Le32(head + 4);
        int64_t dataOffset = at + 8;
        // Worked out before the switch because the branches below move the file position, and in
        // 64 bits so that a large 32-bit size cannot wrap.
        int64_t next = dataOffset + chunkSize;

        // The level decides which ids mean something: hdrl is entered from the top, and a LIST
        // inside it is read as a stream list. Stream lists are not entered further, so the
        // recursion is at most three deep.
        switch (level) {
            case Level::Top:
                if (id == kList) {
                    uint32_t type = 0;
                    if (Peek4(&type)) {
                        if (type == kMovi) {
                            // Skips the LIST id, its size and the movi type: a LIST at byte 2036
                            // puts the first chunk at 2048.
                            moviStart_ = at + 12;
                            moviEnd_ = moviStart_ + chunkSize;
                        } else if (type == kHdrl) {
                            ParseChunks(at + 12, chunkSize, Level::HeaderList);
                        }
                    }
                } else if (id == kIdx1) {
                    ReadIndex(dataOffset, chunkSize);
                }
                break;
            case Level::HeaderList:
                if (id == kAvih) {
                    ReadMainHeader(dataOffset, chunkSize);
                } else if (id == kList) {
                    ParseChunks(at + 12, chunkSize, Level::StreamList);
                }
                break;
            case Level::StreamList:
                if (id == kStrh) {
                    uint32_t type = 0;
                    // Kept for the strf after it, which is read as a picture format only when this
                    // type is vids.
                    if (chunkSize >= 4 && Peek4(&type)) streamType_ = type;
                } else if (id == kStrf && streamType_ == kVids) {
                    uint8_t bih[40] = {};
                    size_t n = std::min<size_t>(chunkSize, sizeof bih);
                    if (SeekTo(dataOffset) && std::fread(bih, 1, n, file_) == n) {
                        width_ = Le32(bih + 4);
                        height_ = Le32(bih + 8);
                    }
                }
                break;
        }

        if (next > fileSize_ || !SeekTo(next)) break;
        // The clamp to 0 ends the loop when a chunk claims more than its list has left; a negative
        // rest would pass the test for non-zero.
        remaining = std::max<int64_t>(remaining - int64_t(chunkSize) - 8, 0);
    }
}

void AviFileReader::ReadMainHeader(int64_t dataOffset, uint32_t size) {
    uint8_t avih[56] = {};
    size_t n = std::min<size_t>(size, sizeof avih);
    if (!SeekTo(dataOffset) || std::fread(avih, 1, n, file_) != n) return;
    usPerFrame_ = Le32(avih);
    totalFrames_ = Le32(avih + 16);
    // A zero or over-long frame time gives a rate of 0; nothing divides by it.
    framesPerSecond_ = usPerFrame_ ? static_cast<int32_t>(1000000u / usPerFrame_) : 0;
    msPerFrame_ = static_cast<int32_t>(usPerFrame_ / 1000u);
    // Whole seconds from the truncated rate: 40000 us per frame gives 25 frames per second, so 750
    // frames last 30 s.
    duration_ = framesPerSecond_ > 0 ? static_cast<int32_t>(totalFrames_ / uint32_t(framesPerSecond_)) : 0;
}

// Keeps every whole 16-byte entry of the chunk that the file really holds, in file order.
void AviFileReader::ReadIndex(int64_t dataOffset, uint32_t size) {
    int64_t available = std::min<int64_t>(size, std::max<int64_t>(fileSize_ - dataOffset, 0));
    // Counted from the bytes present, so a huge claimed size cannot inflate the reserve below. A
    // chunk of 40 bytes gives two entries, and its last 8 bytes are ignored.
    int64_t count = available / 16;
    if (count <= 0 || !SeekTo(dataOffset)) return;
    index_.clear();
    index_.reserve(static_cast<size_t>(count));
    uint8_t e[16];
    for (int64_t i = 0; i < count && ReadExact(e, sizeof e); ++i)
        index_.push_back({Le32(e), Le32(e + 4), Le32(e + 8), Le32(e + 12)});
}

// Index position 0 stands for the chunk at moviStart_, which is read without consulting entry 0;
// the step after it uses entry 1.
int AviFileReader::Rewind() {
    if (!file_ || moviStart_ == 0) return 0;
    SeekTo(moviStart_);
    indexPosition_ = 0;
    framesRead_ = 0;
    return 1;
}

int AviFileReader::ReadFrame(std::unique_ptr<StreamPacket>* out) {
    if (out) out->reset();
    if (!file_ || !out) return 0;
    int64_t at = Tell();
    uint8_t head[8];
    if (at < 0 || !ReadExact(head, sizeof head)) return 0;
    uint32_t id = Le32(head);
    uint32_t size = Le32(head + 4);
    // A size beyond the end of the file is a chunk cut short (or a corrupt size): nothing to deliver.
    if (int64_t(size) > fileSize_ - (at + 8)) return 0;

    auto packet = StreamPacket::Create(static_cast<int32_t>(size));
    if (!packet) return 0;
    if (size > 0 && !ReadExact(packet->data.get(), size)) return 0;

    // The chunk id says what the chunk is; only video chunks get the payload test.
    const uint8_t* d = packet->data.get();
    uint16_t suffix = IdSuffix(id);
    bool video = suffix == Suffix('d', 'c') || suffix == Suffix('d', 'b');
    packet->kind = MEDIA_G711U;
    packet->key = 1;
    // The size is tested before the bytes so that a short payload is not read past its end. A
    // payload starting 00 00 00 01 61 is H.264 and not a key frame; with 67 as the fifth byte it
    // is marked as key. Whatever matches neither test keeps the defaults set above, video chunks
    // included.
    if (video && size >= 5 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1) {
        packet->kind = MEDIA_H264;
        packet->key = d[4] == 0x61 ? 0 : 1;
    } else if (video && size >= 2 && d[0] == 0xFF && d[1] == 0xD8) {
        packet->kind = MEDIA_MJPEG;
    }
    packet->width = static_cast<uint16_t>(width_);
    packet->height = static_cast<uint16_t>(height_);
    if (packet->kind == MEDIA_H264 || packet->kind == MEDIA_MJPEG) ++framesRead_;
    *out = std::move(packet);
    // The packet counts as delivered even when no next chunk is found; only a later call can
    // report the end.
    SeekNextFrame();
    return 1;
}

void AviFileReader::SeekNextFrame() {
    if (!file_ || moviStart_ == 0 || moviEnd_ == 0) return;
    if (!index_.empty()) {
        uint64_t next = uint64_t(indexPosition_) + 1;
        if (next >= index_.size()) return;
        // Entry offsets, not chunk lengths, give the next position, so padding between chunks
        // needs no handling here. With moviStart_ at 2048, an offset of 1004 leads to byte 3048.
        indexPosition_ = static_cast<uint32_t>(next);
        // idx1 offsets count from the "movi" list type.
        SeekTo(int64_t(index_[next].offset) + moviStart_ - 4);
        return;
    }
    // No index: look for the next chunk id ending in db/dc/wb or beginning with ix.
    int prev = -1;
    // Slides a two-byte window over the file. After matching the end of 00dc the position is just
    // past the c, so 4 bytes back is the start of the id; ix opens its id, so 2 bytes are enough.
    for (;;) {
        int c = std::fgetc(file_);
        if (c == EOF) return;
        if ((prev == 'd' && (c == 'b' || c == 'c')) || (prev == 'w' && c == 'b')) {
            ::fseeko(file_, -4, SEEK_CUR);
            break;
        }
        if (prev == 'i' && c == 'x') {
            ::fseeko(file_, -2, SEEK_CUR);
            break;
        }
        prev = c;
    }
    ++indexPosition_;
}

// Has to be called before CloseFileHandle, since without a handle the offset comes out as 0.
AviFilePosition AviFileReader::CurrentPosition() const {
    AviFilePosition p;
    p.offset = file_ ? Tell() : 0;
    p.indexPosition = indexPosition_;
    return p;
}

void AviFileReader::CloseFileHandle() { CloseFile(); }

// Offset and index position are restored together because SeekNextFrame steps from indexPosition_,
// not from the file offset. Nothing is parsed again, so the path must hold the same recording as
// before. A failure goes through Close, which drops the index too.
int AviFileReader::OpenAt(const std::string& path, const AviFilePosition& position) {
    if (!OpenFile(path)) {
        Close();
        return 0;
    }
    SeekTo(position.offset);
    indexPosition_ = position.indexPosition;
    return 1;
}
