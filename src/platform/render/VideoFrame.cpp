/*
 * Lays out one picture in a single byte buffer: Allocate sets the pitch and total size, and Plane
 * finds each plane again from the same pitch and height, so those fields must not change on their
 * own afterwards.
 */
#include "platform/render/VideoFrame.h"

namespace platform {

int VideoFrame::RowBytes(const SurfacePixelFormat& fmt, int w) {
    if (fmt.IsPlanarYuv()) return w;
    if (fmt.fourCC && fmt.fourCCCode == kFourCCYUY2) return 2 * w;
    if (fmt.IsRgb()) return w * int((fmt.rgbBitCount + 7) / 8);
    return 0;
}

bool VideoFrame::Allocate(const SurfacePixelFormat& fmt, int w, int h, int align) {
    // An unsupported layout gives 0 here and is refused below, before any field of the frame is
    // touched.
    const int row = RowBytes(fmt, w);
    if (w <= 0 || h <= 0 || row <= 0 || align <= 0) return false;
    // A row of 90 bytes aligned to 4 becomes 93 / 4 * 4 = 92.
    const int p = (row + align - 1) / align * align;
    size_t total = size_t(p) * size_t(h);
    if (fmt.IsPlanarYuv()) total += 2 * size_t(p / 2) * size_t(h / 2);
    format = fmt;
    width = w;
    height = h;
    pitch = p;
    source = QRect();
    bytes.assign(total, 0);
    return true;
}

void VideoFrame::Release() {
    *this = VideoFrame();
}

uint8_t* VideoFrame::Plane(int index) {
    return const_cast<uint8_t*>(static_cast<const VideoFrame*>(this)->Plane(index));
}

const uint8_t* VideoFrame::Plane(int index) const {
    if (bytes.empty()) return nullptr;
    if (index == 0) return bytes.data();
    if (!format.IsPlanarYuv() || index > 2) return nullptr;
    return bytes.data() + size_t(pitch) * height + size_t(index - 1) * size_t(pitch / 2) * size_t(height / 2);
}

}  // namespace platform
