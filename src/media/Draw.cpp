/*
 * Turns zoom and colour settings into video pixels and copy-routine arguments, and answers size
 * questions about pictures for the back ends.
 */
#include "media/Draw.h"

#include <algorithm>

#include "media/PixelConvert.h"

void DrawZoom::SetScales(int videoWidth, int videoHeight) {
    scaleX = double(videoWidth) / kZoomReferenceWidth;
    scaleY = double(videoHeight) / kZoomReferenceHeight;
}

void DrawZoom::Set(int x, int y, int width, int height, int videoWidth, int videoHeight) {
    if (x == 0 && y == 0 && width == kZoomReferenceWidth && height == kZoomReferenceHeight) {
        on = false;
        return;
    }
    on = true;
    SetScales(videoWidth, videoHeight);
    // For a 352 x 240 video both scales are 2, so (10, 5, 88, 60) becomes left 20, top 10, right
    // 196 and bottom 130, the last two being exclusive.
    left = int(x * scaleX);
    top = int(y * scaleY);
    right = std::min(videoWidth, int((x + width) * scaleX + 0.5));
    bottom = std::min(videoHeight, int((y + height) * scaleY + 0.5));
}

QRect DrawZoom::Source(int videoWidth, int videoHeight) const {
    if (!on) return QRect(0, 0, videoWidth, videoHeight);
    // This QRect constructor takes inclusive corners, hence the - 1. Clipping matters when the
    // video has become smaller since Set, and it can leave an empty rectangle.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
        .intersected(QRect(0, 0, videoWidth, videoHeight));
}

void DrawAdjust::Set(int b, int c, int s, int h) {
    on = b != 0 || c != 0 || s != 0 || h != 0;
    if (on) {
        // A setting left at 0 still takes part, as the smallest step.
        if (b == 0) b = 1;
        if (c == 0) c = 1;
        if (s == 0) s = 1;
        if (h == 0) h = 1;
    }
    // Settings of 50 become 64, 256 and 512; fractions are dropped.
    brightness = int(b * 1.28);
    contrast = int(c * 5.12);
    saturation = int(s * 10.24);
    hue = h;
}

YuvCopyFunc DrawAdjust::Routine(int format) const {
    switch (format) {
        case FMT_I420:
            return on ? AdjustYuvPlanar : CopyYuvPlanar;
        case FMT_YV12:
            return on ? AdjustYuvPlanarSwapUV : CopyYuvPlanarSwapUV;
        case FMT_YUY2:
            return on ? AdjustYuy2 : CopyYuy2;
        default:
            return nullptr;
    }
}

int FrameBytes(int format, int width, int height) {
    if (format <= 0) return 0;
    if (format <= FMT_RGB32) return format * width * height;
    if (format == FMT_YUY2) return width * height * 2;
    // A 352 x 288 picture takes 352 * (288 + 144) = 152064 bytes.
    if (format == FMT_YV12 || format == FMT_I420) return width * (height + height / 2);
    return 0;
}

int OutlineWidth(int width, int height) {
    if (width > 320) return 5;
    return height <= 192 ? 2 : 5;
}
