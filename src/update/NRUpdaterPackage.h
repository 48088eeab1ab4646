#pragma once
// The firmware package and the upload's wire format: the package's entry headers, the multipart body
// of one entry, the request head and the checksummed frames the body travels in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t kUpdateHeaderSize = 92;       // one UpdatePackageHeader
constexpr int kUpdateSlots = 3;                // headers at offsets 0, 92 and 184
constexpr size_t kUploadPieceSize = 1452;      // body bytes per frame
constexpr size_t kUploadFrameSize = 1460;      // checksum, counter and one piece
constexpr uint32_t kUpdateTagBase = 17;        // the tag sent for slot i is i + 17

// One entry header of the package, as it is stored (little-endian numbers).
struct UpdatePackageHeader {
    char name[60] = {};     // 8-bit text ended by a zero byte (not always)
    uint32_t offset = 0;    // of the entry's data in the package
    uint32_t size = 0;      // of the entry's data
    uint32_t tag = 0;
    uint8_t reserved[20] = {};

    static UpdatePackageHeader FromBytes(const uint8_t* bytes);  // kUpdateHeaderSize bytes
    std::array<uint8_t, kUpdateHeaderSize> ToBytes() const;
    // The name up to its first zero byte, never past the field.
    std::string Name() const;
    // True when the name can stand in the upload's quoted file name: no control character and no '"'.
    bool NameIsSafe() const;
    // An entry is present when both its offset and its size are nonzero.
    bool Present() const { return offset != 0 && size != 0; }
    // The copy that is sent: the data follows the header directly, the tag names the slot.
    UpdatePackageHeader SentCopy(int slot) const;
};

// The frame one body piece travels in.
struct UploadChunk {
    uint32_t checksum = 0;  // 0xFFFFFFFF XOR the piece's little-endian 32-bit words, the last zero-filled
    uint32_t counter = 0;   // 0 for an entry's first frame, then +1 per frame
    uint8_t data[kUploadPieceSize] = {};
};

uint32_t UploadChecksum(const uint8_t* data, size_t size);
// Writes the frame of `piece` (at most kUploadPieceSize bytes) to `frame`; returns its size (size + 8).
size_t BuildUploadFrame(const uint8_t* piece, size_t size, uint32_t counter, uint8_t* frame);

// The multipart text before the entry's header (entryCount present entries, ordinal from 0).
std::string UploadPartA(const std::string& name, int entryCount, int ordinal);
// The closing boundary.
std::string UploadPartC();
// The request head text for a body of `bodySize` bytes.
std::string UploadHeadText(const std::string& host, int64_t bodySize);
// The head text in a zero-filled block of kUploadFrameSize bytes when it is shorter than
// kUploadPieceSize bytes, else the text alone.
std::vector<uint8_t> UploadHeadBlock(const std::string& headText);
// Part A, the sent copy of the header, the entry's data and part C.
std::vector<uint8_t> BuildUploadBody(const UpdatePackageHeader& header, int slot, int ordinal, int entryCount,
                                     const uint8_t* data, size_t size);

// Reads the three headers from the start of a package; false when fewer than 276 bytes are given.
bool ParsePackageHeaders(const uint8_t* bytes, size_t size, UpdatePackageHeader out[kUpdateSlots]);

// The package file: its three headers and each present entry's data, every offset and size checked
// against what the file holds before anything is allocated for it.
class UpdatePackageFile {
public:
    UpdatePackageFile() = default;
    UpdatePackageFile(const UpdatePackageFile&) = delete;
    UpdatePackageFile& operator=(const UpdatePackageFile&) = delete;
    ~UpdatePackageFile() { Close(); }

    // Opens `path` (UTF-8) and reads the headers; false when it cannot be opened or is shorter than
    // the three headers (the file stays open in that case until Close).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const UpdatePackageHeader& Header(int slot) const { return headers_[slot]; }
    int PresentCount() const;
    // Reads `size` bytes at `offset`; false when they are not all in the file.
    bool ReadData(uint32_t offset, uint32_t size, std::vector<uint8_t>* out);

private:
    FILE* file_ = nullptr;
    int64_t size_ = 0;
    UpdatePackageHeader headers_[kUpdateSlots];
};
