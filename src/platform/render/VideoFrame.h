#pragma once
// Pictures in memory as the renderers hand them to a video window: the pixel layout (described the way
// a surface description does), the size, the row pitch and the bytes.
#include <QRect>
#include <cstdint>
#include <vector>

namespace platform {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourCCYUY2 = MakeFourCC('Y', 'U', 'Y', '2');
constexpr uint32_t kFourCCYV12 = MakeFourCC('Y', 'V', '1', '2');
constexpr uint32_t kFourCCI420 = MakeFourCC('I', '4', '2', '0');

// The pixel format of a surface.
struct SurfacePixelFormat {
    uint32_t size = 0;  // 32 once filled in
    bool fourCC = false;
    uint32_t fourCCCode = 0;  // with fourCC: kFourCCYUY2, kFourCCYV12 or kFourCCI420
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;

    bool IsPlanarYuv() const { return fourCC && (fourCCCode == kFourCCYV12 || fourCCCode == kFourCCI420); }
    bool IsRgb() const { return size != 0 && !fourCC && rgbBitCount != 0; }
};

// One picture. Planar 4:2:0 layouts keep the Y plane (height rows at `pitch`), then the second and the
// third plane (height / 2 rows at pitch / 2 each): U then V for I420, V then U for YV12. RGB layouts
// keep height rows of width pixels at `pitch`, top row first.
struct VideoFrame {
    SurfacePixelFormat format;
    int width = 0, height = 0;
    int pitch = 0;
    QRect source;  // the part of the picture to show; the whole picture when empty
    std::vector<uint8_t> bytes;

    // Sizes the frame for `format` (pitch: the row length rounded up to `align` bytes). False when the
    // layout is not one of the above or the size is not positive.
    bool Allocate(const SurfacePixelFormat& fmt, int w, int h, int align = 1);
    void Release();
    bool Empty() const { return bytes.empty(); }

    // Row length in bytes of one row of the first plane.
    static int RowBytes(const SurfacePixelFormat& fmt, int w);
    // First byte of the second and third plane of a planar layout.
    uint8_t* Plane(int index);
    const uint8_t* Plane(int index) const;
};

}  // namespace platform
