/*
 * Writes each picture into one of two memory surfaces and hands the one written last to the
 * window. Draw fills the YUV surface when there is one; otherwise it goes through DrawImage, which
 * fills the RGB surface, converting in software where needed. The flag rgbDrawnLast_ records which
 * surface is current, and Present, GetImage and DrawRect follow it, so code that writes a surface
 * must set it. The surfaces, their formats and the converter belong together and are remade
 * together when the video size changes.
 */
#include "media/DxDraw.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <new>

#include "media/DisplayProbe.h"
#include "media/GdiDraw.h"
#include "platform/render/VideoWindow.h"

namespace {

bool IsPlanar(int format) {
    return format == FMT_YV12 || format == FMT_I420;
}

QImage SurfaceImage(platform::VideoFrame& f, int bytesPerPixel) {
    // The image wraps the frame's bytes without copying them, so painting on it changes the
    // surface itself. The frame must not be released or reallocated while the image is in use.
    return QImage(f.bytes.data(), f.width, f.height, f.pitch, CGdiDraw::ImageFormat(bytesPerPixel));
}

}  // namespace

CDxDraw::~CDxDraw() {
    ReleaseAll();
}

// Forgets what depends on the surfaces but keeps the zoom and the adjustment, so these settings
// survive a new Create.
void CDxDraw::ReleaseAll() {
    yuv_.Release();
    rgb_.Release();
    yuvFormat_ = 0;
    substitutedFormat_ = 0;
    converter_ = nullptr;
    copyRoutine_ = nullptr;
    rgbDrawnLast_ = false;
}

bool CDxDraw::Create(platform::VideoWindow* window, int width, int height, int format) {
    if (!window) return false;
    // CreateSurfaces sets the YUV format, the substituted format and the converter only in the
    // cases that need them, so values from an earlier call have to be cleared first.
    ReleaseAll();
    sourceFormat_ = format;
    window_ = window;
    displayBytes_ = DisplayBitsPerPixel / 8;
    OnSize(0);
    if (!CreateSurfaces(width, height)) {
        ReleaseAll();
        return false;
    }
    // Can only be chosen now, since it depends on the layout the YUV surface was given. Without
    // such a surface the format is 0 and the routine is null.
    copyRoutine_ = adjust_.Routine(yuvFormat_);
    return ClearSurface();
}

bool CDxDraw::CreateSurfaces(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return false;
    videoWidth_ = width;
    videoHeight_ = height;
    zoom_.SetScales(width, height);
    try {
        platform::SurfacePixelFormat rgbFormat;
        // The RGB surface is made even when pictures go to a YUV surface, because clearing and
        // outlines need it.
        if (!FillPixelFormat(&rgbFormat, displayBytes_) || !rgb_.Allocate(rgbFormat, width, height))
            return false;
        if (sourceFormat_ != displayBytes_) {
            platform::SurfacePixelFormat sourceFormat;
            if (!FillPixelFormat(&sourceFormat, sourceFormat_)) return false;
            const int caps = DirectDrawCaps;
            int surfaceFormat = 0;
            // The planar and YUY2 codes are single bits and can be tested against the capabilities
            // directly. RGB codes must be kept out: code 3 shares bit 0x01 with DDCAPS_RGB and
            // would wrongly match.
            if (sourceFormat_ > FMT_RGB32 && (sourceFormat_ & caps)) {
                surfaceFormat = sourceFormat_;
            } else if (sourceFormat_ == FMT_I420 && (caps & FMT_YV12)) {
                // The other planar layout serves as well, because the copy routine is chosen by
                // the surface's format: for source 32 with only bit 16 available, the routine that
                // swaps the chroma planes is used.
                surfaceFormat = substitutedFormat_ = FMT_YV12;
            } else if (sourceFormat_ == FMT_YV12 && (caps & FMT_I420)) {
                surfaceFormat = substitutedFormat_ = FMT_I420;
            }
            if (surfaceFormat) {
                platform::SurfacePixelFormat yuvFormat;
                FillPixelFormat(&yuvFormat, surfaceFormat);
                if (!yuv_.Allocate(yuvFormat, width, height)) return false;
                yuvFormat_ = surfaceFormat;
            } else {
                // Converted in software. The pictures' planes always come as Y, U, V, whatever planar code
                // they were announced with.
                converter_ =
                    GetConvertFunc(displayBytes_, IsPlanar(sourceFormat_) ? FMT_I420 : sourceFormat_);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Length of a picture row as callers supply it, without padding; the surface's own pitch may
    // be larger.
    rowBytes_ = width * displayBytes_;
    return true;
}

bool CDxDraw::SetVideoSize(int width, int height) {
    if (width == videoWidth_ && height == videoHeight_) return true;
    yuv_.Release();
    rgb_.Release();
    yuvFormat_ = substitutedFormat_ = 0;
    converter_ = nullptr;
    if (!CreateSurfaces(width, height)) {
        ReleaseAll();
        return false;
    }
    copyRoutine_ = adjust_.Routine(yuvFormat_);
    return true;
}

bool CDxDraw::Draw(const QRect*, const QRect*, const uint8_t* picture, int flip) {
    // RGB pictures and pictures without a YUV surface take the RGB route, with conversion allowed.
    if (sourceFormat_ <= FMT_RGB32 || yuv_.Empty()) return DrawImage(nullptr, nullptr, picture, flip, 1);
    if (!picture || !copyRoutine_) return false;
    copyRoutine_(yuv_.bytes.data(), picture, videoWidth_, videoHeight_, yuv_.pitch, adjust_.brightness,
                 adjust_.contrast, adjust_.saturation, adjust_.hue);
    // The whole picture has been copied; zooming only tells the view which part to show. Since
    // this is set with each picture, a changed zoom shows from the next one on.
    yuv_.source = zoom_.Source(videoWidth_, videoHeight_);
    rgbDrawnLast_ = false;
    return true;
}

bool CDxDraw::DrawImage(const QRect*, const QRect* source, const uint8_t* picture, int flip, int convert) {
    if (!picture || rgb_.Empty()) return false;
    // With a source rectangle, the picture must already be in the display's format; the chosen
    // part is stretched over the whole surface.
    if (source) {
        QImage surface = SurfaceImage(rgb_, displayBytes_);
        const QImage from(picture, videoWidth_, videoHeight_, rowBytes_,
                          CGdiDraw::ImageFormat(displayBytes_));
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (flip) painter.setTransform(QTransform(1, 0, 0, -1, 0, videoHeight_));
        painter.drawImage(surface.rect(), from, *source);
    } else if (converter_ && convert) {
        const uint8_t* from = picture;
        if (adjust_.on && IsPlanar(sourceFormat_)) {
            // The adjustment the YUV surface would have had, applied before the conversion.
            const size_t bytes = size_t(FrameBytes(FMT_I420, videoWidth_, videoHeight_));
            if (adjusted_.size() < bytes) adjusted_.resize(bytes);
            AdjustYuvPlanar(adjusted_.data(), picture, videoWidth_, videoHeight_, videoWidth_,
                            adjust_.brightness, adjust_.contrast, adjust_.saturation, adjust_.hue);
            from = adjusted_.data();
        }
        // The converter writes rows of rowBytes_ and is told how many padding bytes to skip after
        // each.
        converter_(rgb_.bytes.data(), from, videoWidth_, videoHeight_, rgb_.pitch - rowBytes_, flip);
    } else if (rgb_.pitch == rowBytes_ && !flip) {
        FastCopy(rgb_.bytes.data(), picture, size_t(rowBytes_) * videoHeight_);
    } else {
        for (int row = 0; row < videoHeight_; ++row) {
            // With flip and 240 rows, row 0 goes to row 239 and row 239 to row 0.
            const int to = flip ? videoHeight_ - 1 - row : row;
            std::memcpy(rgb_.bytes.data() + size_t(to) * rgb_.pitch, picture + size_t(row) * rowBytes_,
                        rowBytes_);
        }
    }
    rgb_.source = zoom_.Source(videoWidth_, videoHeight_);
    rgbDrawnLast_ = true;
    return true;
}

bool CDxDraw::Present() {
    if (!window_ || (rgb_.Empty() && yuv_.Empty())) return false;
    window_->PresentFrame(rgbDrawnLast_ || yuv_.Empty() ? rgb_ : yuv_);
    return true;
}

bool CDxDraw::OnSize(int flag) {
    // The view always fills the window, so there is no screen rectangle to keep.
    return flag ? ClearSurface() : true;
}

bool CDxDraw::ClearSurface() {
    if (rgb_.Empty()) return false;
    std::fill(rgb_.bytes.begin(), rgb_.bytes.end(), 0);
    // An empty source rectangle stands for the whole picture, which is how DrawRect reads it.
    // Marking RGB as current keeps an older YUV picture from being presented instead of black.
    rgb_.source = QRect();
    rgbDrawnLast_ = true;
    return true;
}

uint8_t* CDxDraw::GetImage(int& width, int& height) {
    if (rgb_.Empty()) return nullptr;
    const size_t bytes = size_t(rowBytes_) * videoHeight_;
    // The buffer only grows and stays owned by this object: the returned pointer must not be
    // freed, and a later call overwrites or moves the data. Rows are packed, and the whole picture
    // is given even when zoomed.
    if (snapshot_.size() < bytes) snapshot_.resize(bytes);
    if (rgbDrawnLast_ || yuv_.Empty()) {
        for (int row = 0; row < videoHeight_; ++row)
            std::memcpy(snapshot_.data() + size_t(row) * rowBytes_,
                        rgb_.bytes.data() + size_t(row) * rgb_.pitch, rowBytes_);
    } else {
        ConvertFunc convert = GetConvertFunc(displayBytes_, yuvFormat_);
        if (!convert) return nullptr;
        // A negative padding value refers to the source rows: with a width of 360 and a pitch of
        // 384 it is -24. The snapshot's own rows have no padding.
        convert(snapshot_.data(), yuv_.bytes.data(), videoWidth_, videoHeight_, -(yuv_.pitch - videoWidth_),
                0);
    }
    width = videoWidth_;
    height = videoHeight_;
    return snapshot_.data();
}

bool CDxDraw::DrawRect(const QRect& rect, ColorRef colour) {
    if (rgb_.Empty() || !window_) return false;
    if (!rgbDrawnLast_ && !yuv_.Empty()) {
        // The outline goes on the RGB picture, so the YUV surface is converted into it first.
        ConvertFunc convert = GetConvertFunc(displayBytes_, yuvFormat_);
        if (!convert) return false;
        convert(rgb_.bytes.data(), yuv_.bytes.data(), videoWidth_, videoHeight_, rgb_.pitch - rowBytes_, 0);
        // Carried over so that the zoomed part stays the same when Present switches to the RGB
        // surface. Further outlines on this picture then find it already converted.
        rgb_.source = yuv_.source;
        rgbDrawnLast_ = true;
    }
    // From window pixels to the pixels of the part of the picture shown.
    const QSize client = window_->ClientSize();
    // A window without an area would lead to a division by zero below.
    if (client.isEmpty()) return false;
    const QRect shown = rgb_.source.isEmpty() ? QRect(0, 0, videoWidth_, videoHeight_) : rgb_.source;
    const double sx = double(shown.width()) / client.width(), sy = double(shown.height()) / client.height();
    // With a 704 x 480 picture shown whole in a 352 x 240 window both factors are 2, so a 50 x 40
    // box at (10, 20) becomes 100 x 80 at (20, 40).
    const QRect mapped(int(shown.left() + rect.left() * sx), int(shown.top() + rect.top() * sy),
                       int(rect.width() * sx), int(rect.height() * sy));
    QImage surface = SurfaceImage(rgb_, displayBytes_);
    QPainter painter(&surface);
    painter.setPen(QPen(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)),
                        OutlineWidth(videoWidth_, videoHeight_)));
    painter.drawRect(mapped);
    return true;
}

int CDxDraw::SetBandMode(int) {
    // 0 tells the caller that no bands are kept here; the software back end returns 1.
    return 0;
}

bool CDxDraw::AdjustColor(uint8_t*, const uint8_t*) {
    // The caller then passes the picture on unadjusted, and Draw applies the adjustment while
    // copying.
    return false;
}

void CDxDraw::SetZoomRect(int x, int y, int width, int height) {
    // Uses the current video size, so it has to follow Create.
    zoom_.Set(x, y, width, height, videoWidth_, videoHeight_);
}

void CDxDraw::SetColorAdjust(int brightness, int contrast, int saturation, int hue) {
    adjust_.Set(brightness, contrast, saturation, hue);
    // Switches between the plain and the adjusting copy at once. In the software fallback the
    // routine is null and DrawImage reads adjust_ itself.
    copyRoutine_ = adjust_.Routine(yuvFormat_);
}
