#pragma once
// The video decoder the display windows use: compressed packets in, planar 4:2:0 pictures out.
//
// One object decodes one stream of one codec on the caller's thread (one decoding thread, low delay:
// a picture comes out of the packet that completes it). Every picture is handed out as one tightly
// packed block, Y (width x height bytes), then U, then V (width/2 x height/2 bytes each), in limited
// (studio) range, with an even width and height; full-range and 4:2:2 or 4:4:4 pictures are converted
// on the way. The block stays valid until the next picture replaces it. The object has no lock of its
// own: its owner serialises the calls.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Decoder types as the display window names them.
enum DEC_T : int {
    DEC_NONE = 0,
    DEC_H264 = 3,   // H.264, Annex B byte stream (start codes)
    DEC_MPEG4 = 4,  // MPEG-4 Part 2 (visual), elementary stream
    DEC_MJPEG = 5,  // Motion JPEG, one JPEG picture per packet
};

// Output layouts InitDec accepts as its FourCC argument. Both give the Y, U, V block described above.
constexpr int kDecOutputPlanar = 16;
constexpr int kDecOutputI420 = 32;

// Largest picture a stream may declare; anything bigger is refused as corrupt instead of allocated.
constexpr int kDecMaxWidth = 8192;
constexpr int kDecMaxHeight = 8192;
constexpr int64_t kDecMaxPixels = int64_t(8192) * 4352;

// Spare bytes after the picture block: libswscale's vector code, which stretches the planes for
// drawing, reads a few bytes past the last row of a plane.
constexpr int kDecPictureSpareBytes = 64;

class CDecoder {
public:
    CDecoder();
    CDecoder(const CDecoder&) = delete;
    CDecoder& operator=(const CDecoder&) = delete;
    virtual ~CDecoder();

    // Sets the decoder up for `type`; nonzero when it is ready. A second call starts over.
    int InitDec(DEC_T type, int fourCC);

    // Decodes one packet (the first two arguments are unused and pass 0). Negative: the packet could
    // not be decoded (the stream is damaged or the decoder is not set up); 0: no picture yet;
    // positive: a new picture is ready through GetDecBuf.
    int Decode(int reserved0, int reserved1, int size, const uint8_t* data);

    // The last picture, with its size; null (and 0 x 0) before the first one.
    uint8_t* GetDecBuf(int& width, int& height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
