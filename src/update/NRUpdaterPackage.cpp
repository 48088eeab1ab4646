/*
 * Turns the raw bytes of a firmware package into entry headers, and entries into the bytes an
 * upload sends. Open reads the three headers once, and ReadData then serves the data from the same
 * open file. BuildUploadBody joins the multipart opening, a rewritten header, the data and the
 * closing boundary; BuildUploadFrame wraps pieces of such a body. The free functions keep no
 * state, so frame counters, slots and ordinals are the caller's to track.
 */
#include "update/NRUpdaterPackage.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

const char kBoundary[] = "----WebKitFormBoundaryvnNH4vwmzxuEZHIc";

// Works byte by byte, so the host's byte order and alignment do not matter: 11 00 00 00 reads as
// 17.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

// The fields fill the record without gaps: 60 name bytes, three numbers of 4 and 20 reserved bytes
// make 92.
UpdatePackageHeader UpdatePackageHeader::FromBytes(const uint8_t* bytes) {
    UpdatePackageHeader h;
    std::memcpy(h.name, bytes, sizeof h.name);
    h.offset = Le32(bytes + 60);
    h.size = Le32(bytes + 64);
    h.tag = Le32(bytes + 68);
    std::memcpy(h.reserved, bytes + 72, sizeof h.reserved);
    return h;
}

std::array<uint8_t, kUpdateHeaderSize> UpdatePackageHeader::ToBytes() const {
    std::array<uint8_t, kUpdateHeaderSize> b{};
    std::memcpy(b.data(), name, sizeof name);
    PutLe32(b.data() + 60, offset);
    PutLe32(b.data() + 64, size);
    PutLe32(b.data() + 68, tag);
    std::memcpy(b.data() + 72, reserved, sizeof reserved);
    return b;
}

std::string UpdatePackageHeader::Name() const {
    // The search is bounded by the field: a name that fills all 60 bytes yields 60 characters
    // instead of running on into the offset.
    const void* end = std::memchr(name, 0, sizeof name);
    size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : sizeof name;
    return std::string(name, n);
}

bool UpdatePackageHeader::NameIsSafe() const {
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and fail
    // the test against 0x20.
    for (unsigned char c : Name())
        if (c < 0x20 || c == 0x7F || c == '"') return false;
    return true;
}

UpdatePackageHeader UpdatePackageHeader::SentCopy(int slot) const {
    UpdatePackageHeader c = *this;
    // Slot 2 goes out with offset 92 and tag 19; name, size and reserved bytes stay as stored.
    c.offset = kUpdateHeaderSize;
    c.tag = static_cast<uint32_t>(slot) + kUpdateTagBase;
    return c;
}

uint32_t UploadChecksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0xFFFFFFFFu;
    // Byte j lands in lane j % 4, so missing tail bytes act as zeros: the single byte 01 gives
    // 0xFFFFFFFE, an empty piece 0xFFFFFFFF.
    for (size_t j = 0; j < size; ++j) sum ^= uint32_t(data[j]) << (8 * (j % 4));
    return sum;
}

size_t BuildUploadFrame(const uint8_t* piece, size_t size, uint32_t counter, uint8_t* frame) {
    if (size > kUploadPieceSize) size = kUploadPieceSize;
    PutLe32(frame, UploadChecksum(piece, size));
    PutLe32(frame + 4, counter);
    if (size) std::memcpy(frame + 8, piece, size);
    return size + 8;
}

std::string UploadPartA(const std::string& name, int entryCount, int ordinal) {
    char idx[64];
    // The last entry's index, then this one's: the second of three entries gets "0201".
    std::snprintf(idx, sizeof idx, "%02d%02d", entryCount - 1, ordinal);
    std::string a = std::string("--") + kBoundary + "\r\n";
    a += "Content-Disposition: form-data; name=\"upfile\"; filename=\"" + name + "\"; fileidx=\"" + idx + "\"\r\n";
    a += "Content-Type: application/octet-stream" + std::to_string(ordinal) + "\r\n\r\n";
    return a;
}

std::string UploadPartC() { return std::string("\r\n--") + kBoundary + "--\r\n"; }

std::string UploadHeadText(const std::string& host, int64_t bodySize) {
    std::string h = "POST /appupdate.cgi HTTP/1.1\r\n";
    h += "Host: " + host + "\r\n";
    h += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    h += std::string("Content-Type: multipart/form-data; boundary=") + kBoundary + "\r\n\r\n\r\n";
    return h;
}

std::vector<uint8_t> UploadHeadBlock(const std::string& headText) {
    std::vector<uint8_t> block(headText.begin(), headText.end());
    if (headText.size() < kUploadPieceSize) block.resize(kUploadFrameSize, 0);
    return block;
}

std::vector<uint8_t> BuildUploadBody(const UpdatePackageHeader& header, int slot, int ordinal, int entryCount,
                                     const uint8_t* data, size_t size) {
    const std::string a = UploadPartA(header.Name(), entryCount, ordinal);
    const std::string c = UploadPartC();
    const auto sent = header.SentCopy(slot).ToBytes();
    std::vector<uint8_t> body;
    body.reserve(a.size() + sent.size() + size + c.size());
    body.insert(body.end(), a.begin(), a.end());
    body.insert(body.end(), sent.begin(), sent.end());
    if (size) body.insert(body.end(), data, data + size);
    body.insert(body.end(), c.begin(), c.end());
    return body;
}

bool ParsePackageHeaders(const uint8_t* bytes, size_t size, UpdatePackageHeader out[kUpdateSlots]) {
    // Tested before the first header is read, so a short input leaves `out` untouched.
    if (size < kUpdateHeaderSize * kUpdateSlots) return false;
    for (int i = 0; i < kUpdateSlots; ++i) out[i] = UpdatePackageHeader::FromBytes(bytes + i * kUpdateHeaderSize);
    return true;
}

bool UpdatePackageFile::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) return false;
    struct stat st {};
    // If the size cannot be read it counts as 0, and ReadData then refuses every present entry.
    size_ = ::fstat(::fileno(file_), &st) == 0 ? int64_t(st.st_size) : 0;
    uint8_t heads[kUpdateHeaderSize * kUpdateSlots];
    if (std::fread(heads, 1, sizeof heads, file_) != sizeof heads) return false;
    return ParsePackageHeaders(heads, sizeof heads, headers_);
}

void UpdatePackageFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    for (auto& h : headers_) h = UpdatePackageHeader{};
}

int UpdatePackageFile::PresentCount() const {
    int n = 0;
    for (const auto& h : headers_) n += h.Present();
    return n;
}

bool UpdatePackageFile::ReadData(uint32_t offset, uint32_t size, std::vector<uint8_t>* out) {
    out->clear();
    // Added in 64 bits: in 32 bits, offset 0xFFFFFFFF plus size 2 would wrap to 1 and pass.
    if (!file_ || int64_t(offset) + int64_t(size) > size_) return false;
    if (::ftello(file_) != off_t(offset) && ::fseeko(file_, off_t(offset), SEEK_SET) != 0) return false;
    out->resize(size);
    return std::fread(out->data(), 1, size, file_) == size;
}
