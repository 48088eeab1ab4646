/*
 * Keeps a back image in the display's RGB format, draws each picture into it and hands it to the
 * window. Create and OnSize fit the image to the client area; Draw takes RGB pictures, while
 * DrawPlanar takes Y, U, V planes, scales them if needed and converts them straight into the
 * image. Text, bitmaps and outlines are painted over the picture, so they belong between a draw
 * and Present. The window may still share the pixels it was given, so a new picture goes into a
 * second image when it does.
 */
#include "media/GdiDraw.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <cstring>

#include "media/PixelConvert.h"
#include "platform/render/VideoWindow.h"

namespace {

// The 24-pixel black bands of the band mode, at the top and at the bottom.
constexpr int kBandHeight = 24;

// Red sits in the low byte: 0x000000FF becomes (255, 0, 0).
QColor FromColorRef(ColorRef c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

QImage::Format CGdiDraw::ImageFormat(int bytesPerPixel) {
    switch (bytesPerPixel) {
        case FMT_RGB555:
            return QImage::Format_RGB555;
        case FMT_RGB24:
            return QImage::Format_BGR888;
        case FMT_RGB32:
            return QImage::Format_RGB32;
        case 1:
            return QImage::Format_Grayscale8;  // an 8-bit display shows the luma plane
        default:
            return QImage::Format_Invalid;
    }
}

bool CGdiDraw::Create(platform::VideoWindow* window, int width, int height, int format) {
    if (!window || width <= 0 || height <= 0 || ImageFormat(format) == QImage::Format_Invalid) return false;
    window_ = window;
    videoWidth_ = width;
    videoHeight_ = height;
    bytesPerPixel_ = format;
    adjustFormat_ = FMT_I420;
    const QSize client = window->ClientSize();
    return RebuildBackBuffer(client.width(), client.height(), true);
}

// Makes the back image anew. With `first` false the old picture is stretched into the new image,
// so a resize shows no black until the next frame; with `first` true it starts black. An empty
// size succeeds but leaves no image, and the drawing calls then return false.
bool CGdiDraw::RebuildBackBuffer(int width, int height, bool first) {
    if (!window_) return false;
    QImage saved;
    if (!first) saved = back_;
    backWidth_ = width;
    backHeight_ = height;
    zoom_.SetScales(videoWidth_, videoHeight_);
    back_ = QImage();
    spare_ = QImage();
    if (width > 0 && height > 0) {
        back_ = QImage(width, height, ImageFormat(bytesPerPixel_));
        if (back_.isNull()) return false;
        back_.fill(Qt::black);
    }
    // Only the widths are compared: 704 video pixels on 700 are drawn with fast scaling, 352 on
    // 704 with smooth.
    smooth_ = std::abs(videoWidth_ - backWidth_) >= 10;
    if (!saved.isNull() && !back_.isNull()) {
        QPainter painter(&back_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
        // The old bands are cut off before stretching, or they would be scaled into the picture
        // area; the new ones are already black from the fill.
        const QRect from = band_ ? saved.rect().adjusted(0, kBandHeight, 0, -kBandHeight) : saved.rect();
        if (!from.isEmpty() && !PictureArea().isEmpty()) painter.drawImage(PictureArea(), saved, from);
    }
    // Draw and DrawPlanar refuse to run without a routine, so a first build installs the plain
    // copy.
    if (first) adjustRoutine_ = CopyYuvPlanar;
    return true;
}

// Writing to a QImage whose pixels are shared makes Qt copy them all first. Swapping in the spare
// avoids that copy for each frame. If the spare is shared too, back_ stays and Qt's copy on write
// still protects the presented pixels. After a swap the image holds older content, so this suits
// only callers that redraw the whole picture area.
void CGdiDraw::UseUnsharedBackImage() {
    if (back_.isDetached()) return;
    if (spare_.size() != back_.size() || spare_.format() != back_.format()) spare_ = back_.copy();
    if (spare_.isDetached()) std::swap(back_, spare_);
}

// With bands on, a 288-row image leaves rows 24 to 263, 240 in all. At 48 rows or fewer the area
// is empty and the draws return false.
QRect CGdiDraw::PictureArea() const {
    QRect area(0, 0, backWidth_, backHeight_);
    return band_ ? area.adjusted(0, kBandHeight, 0, -kBandHeight) : area;
}

bool CGdiDraw::SetVideoSize(int width, int height) {
    if (width == videoWidth_ && height == videoHeight_) return true;
    videoWidth_ = width;
    videoHeight_ = height;
    // The back image takes the video's size here; the next OnSize brings it to the client size if
    // the two differ.
    return RebuildBackBuffer(width, height, true);
}

// A nonzero flag drops the old picture; 0 carries it over, stretched.
bool CGdiDraw::OnSize(int flag) {
    if (!window_) return false;
    const QSize client = window_->ClientSize();
    if (client.width() == backWidth_ && client.height() == backHeight_) return true;
    return RebuildBackBuffer(client.width(), client.height(), flag != 0);
}

bool CGdiDraw::Draw(const QRect*, const QRect*, const uint8_t* picture, int flip) {
    if (back_.isNull() || !picture || !adjustRoutine_) return false;
    // The source rectangle selects part of the whole picture, whose rows keep their full length.
    const QRect source = zoom_.Source(videoWidth_, videoHeight_);
    const QRect target = PictureArea();
    if (source.isEmpty() || target.isEmpty()) return false;
    // The view wraps the caller's memory without copying, so `picture` has to stay valid until
    // drawImage returns. Its rows must be packed, with no padding.
    const QImage view(picture, videoWidth_, videoHeight_, videoWidth_ * bytesPerPixel_,
                      ImageFormat(bytesPerPixel_));
    UseUnsharedBackImage();
    QPainter painter(&back_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    // Mirrors y within the target: with rows 24 to 263 the offset is 288, so edge 24 lands on 264
    // and 264 on 24.
    if (flip) painter.setTransform(QTransform(1, 0, 0, -1, 0, target.top() + target.bottom() + 1));
    painter.drawImage(target, view, source);
    return true;
}

// Places the three scaled planes in one block. The converter expects V right after height / 2 rows
// of U, at `third`, but room is kept for chroma rows rounded up. With an odd height V therefore
// goes to `thirdAside`, clear of U's extra row. For stride 64 and height 5, U starts at 320,
// `third` is 384 and `thirdAside` 512. An empty size returns the default layout.
StretchLayout StretchLayout::For(int width, int height) {
    StretchLayout l;
    if (width <= 0 || height <= 0) return l;
    l.stride = int((size_t(width) + kAlignment - 1) & ~(kAlignment - 1));
    const size_t chromaStride = size_t(l.stride / 2);
    const size_t chromaRowsUp = chromaStride * size_t((height + 1) / 2);
    l.second = size_t(l.stride) * size_t(height);
    l.third = l.second + chromaStride * size_t(height / 2);
    l.thirdAside = (height & 1) ? l.second + 2 * chromaRowsUp : l.third;
    l.bytes = l.thirdAside + chromaRowsUp + kAlignment;
    return l;
}

platform::PlanarTarget StretchLayout::Target(uint8_t* luma) const {
    platform::PlanarTarget to;
    to.plane[0] = luma;
    to.plane[1] = luma + second;
    to.plane[2] = luma + thirdAside;
    to.stride[0] = stride;
    to.stride[1] = to.stride[2] = stride / 2;
    return to;
}

// Draws a Y, U, V picture without an RGB copy in between: converted directly when it is shown
// whole at its own size, otherwise scaled as planes first and then converted.
bool CGdiDraw::DrawPlanar(const uint8_t* picture, ConvertFunc convert, int flip) {
    if (back_.isNull() || !picture || !adjustRoutine_ || !convert) return false;
    const QRect source = zoom_.Source(videoWidth_, videoHeight_);
    const QRect target = PictureArea();
    if (source.isEmpty() || target.isEmpty()) return false;
    UseUnsharedBackImage();
    const int width = target.width(), height = target.height();
    const int rowBytes = width * bytesPerPixel_;
    // Qt pads image rows to 4 bytes: 5 pixels of 3 bytes take 15 of 16, a pad of 1. Rows of 4-byte
    // pixels have none.
    const int destinationPad = int(back_.bytesPerLine()) - rowBytes;
    // Fetched only after UseUnsharedBackImage, which may have swapped the image.
    uint8_t* destination = back_.scanLine(target.top());
    const bool whole = source == QRect(0, 0, videoWidth_, videoHeight_);
    if (whole && source.size() == target.size()) {
        // Shown at its own size: converted straight from the decoder's block.
        convert(destination, picture, width, height, destinationPad, flip);
        return true;
    }
    const StretchLayout layout = StretchLayout::For(width, height);
    // The extra kAlignment - 1 bytes let the luma start be rounded up to the alignment, which the
    // vector's own memory need not have.
    stretched_.resize(layout.bytes + StretchLayout::kAlignment - 1);
    const uintptr_t start = reinterpret_cast<uintptr_t>(stretched_.data());
    uint8_t* luma =
        stretched_.data() +
        (((start + StretchLayout::kAlignment - 1) & ~uintptr_t(StretchLayout::kAlignment - 1)) - start);

    const int chromaStride = videoWidth_ / 2;
    const uint8_t* u = picture + size_t(videoWidth_) * size_t(videoHeight_);
    const uint8_t* v = u + size_t(chromaStride) * size_t(videoHeight_ / 2);
    // Chroma has half the luma's columns and rows, so the zoom's corner is halved, rounding down.
    // In a 704-wide video, corner (50, 100) is luma offset 70450 and chroma offset 50 * 352 + 25 =
    // 17625.
    const size_t chromaOffset = size_t(source.top() / 2) * size_t(chromaStride) + size_t(source.left() / 2);
    platform::PlanarImage from;
    from.plane[0] = picture + size_t(source.top()) * size_t(videoWidth_) + size_t(source.left());
    from.plane[1] = u + chromaOffset;
    from.plane[2] = v + chromaOffset;
    from.stride[0] = videoWidth_;
    from.stride[1] = from.stride[2] = chromaStride;
    const platform::PlanarTarget to = layout.Target(luma);
    if (!scaler_.Scale(from, source.width(), source.height(), to, width, height, smooth_)) return false;
    if (destinationPad != 0) {
        // A converter takes row padding on one side only: for a back image with padded rows the planes
        // lose theirs (the chroma planes keep the width / 2 x height / 2 samples the converters read).
        const int chromaWidth = width / 2, chromaHeight = height / 2;
        packed_.resize(size_t(width) * size_t(height) + 2 * size_t(chromaWidth) * size_t(chromaHeight));
        uint8_t* out = packed_.data();
        auto pack = [&out](const uint8_t* plane, int stride, int columns, int rows) {
            for (int r = 0; r < rows; ++r, out += columns)
                std::memcpy(out, plane + size_t(r) * size_t(stride), size_t(columns));
        };
        // `out` runs on from call to call, so the order of these calls is the plane order the
        // converter reads.
        pack(to.plane[0], to.stride[0], width, height);
        pack(to.plane[1], to.stride[1], chromaWidth, chromaHeight);
        pack(to.plane[2], to.stride[2], chromaWidth, chromaHeight);
        convert(destination, packed_.data(), width, height, destinationPad, flip);
        return true;
    }
    // For an odd height V moves down to where the converter looks for it, over U's extra row,
    // which is not read.
    if (layout.thirdAside != layout.third)
        std::memmove(luma + layout.third, luma + layout.thirdAside,
                     size_t(layout.stride / 2) * size_t(height / 2));
    // The negative pad stands for padding in the source rows: width 700 with stride 704 passes -4.
    convert(destination, luma, width, height, width - layout.stride, flip);
    return true;
}

bool CGdiDraw::DrawImage(const QRect* destination, const QRect* source, const uint8_t* picture, int flip,
                         int) {
    return Draw(destination, source, picture, flip);
}

bool CGdiDraw::Present() {
    if (!window_ || back_.isNull()) return false;
    // Made opaque in place while the window does not share it (once shared, it was presented as it is).
    if (back_.isDetached()) platform::VideoWindow::MakeOpaque(back_);
    window_->PresentImage(back_);
    return true;
}

// Negative positions count from the far edge: x = -10 with cx = 100 on a 704-wide image becomes
// 594, ending 10 pixels short of the right edge.
bool CGdiDraw::DrawBitmap(const QImage* bitmap, int x, int y, int cx, int cy) {
    if (back_.isNull()) return false;
    if (x < 0) x += backWidth_ - cx;
    if (y < 0) y += backHeight_ - cy;
    QPainter painter(&back_);
    if (!bitmap || bitmap->isNull()) {
        painter.fillRect(x, y, cx, cy, Qt::black);
        return true;
    }
    // Under OR the bitmap's black pixels leave the picture as it is and white ones turn it white.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(QRect(x, y, cx, cy), *bitmap);
    return true;
}

bool CGdiDraw::DrawText(const QString& text, int x, int y, const QFont* font, ColorRef colour, bool clear,
                        int rightMargin) {
    if (back_.isNull()) return false;
    QPainter painter(&back_);
    if (font) painter.setFont(*font);
    const QFontMetrics metrics = painter.fontMetrics();
    // Clears the whole line from the left edge, not just the text's width, so a shorter text
    // leaves nothing of a longer one.
    if (clear) painter.fillRect(QRect(0, y, backWidth_ - rightMargin, metrics.height()), Qt::black);
    painter.setPen(FromColorRef(colour));
    // `y` is the top of the line while Qt draws from the baseline, hence the ascent.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    return true;
}

bool CGdiDraw::DrawRect(const QRect& rect, ColorRef colour) {
    if (back_.isNull()) return false;
    QPainter painter(&back_);
    painter.setPen(QPen(FromColorRef(colour), OutlineWidth(backWidth_, backHeight_)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    return true;
}

int CGdiDraw::SetBandMode(int on) {
    band_ = on != 0;
    // Later pictures cover only the area between the bands, so the bands are blacked here once.
    // Switching off paints nothing; the next picture fills the full height.
    if (band_ && !back_.isNull()) {
        QPainter painter(&back_);
        painter.fillRect(0, 0, backWidth_, kBandHeight, Qt::black);
        painter.fillRect(0, backHeight_ - kBandHeight, backWidth_, kBandHeight, Qt::black);
    }
    return 1;
}

void CGdiDraw::SetZoomRect(int x, int y, int width, int height) {
    zoom_.Set(x, y, width, height, videoWidth_, videoHeight_);
}

// All zeros select the plain copy and make AdjustColor return false.
void CGdiDraw::SetColorAdjust(int brightness, int contrast, int saturation, int hue) {
    adjust_.Set(brightness, contrast, saturation, hue);
    adjustRoutine_ = adjust_.Routine(adjustFormat_);
}

// Returns false with `destination` untouched when no adjustment is on, and the caller then uses
// its source. Otherwise `destination` must hold a whole 4:2:0 picture of the video's size.
bool CGdiDraw::AdjustColor(uint8_t* destination, const uint8_t* source) {
    if (!adjust_.on || !adjustRoutine_) return false;
    adjustRoutine_(destination, source, videoWidth_, videoHeight_, videoWidth_, adjust_.brightness,
                   adjust_.contrast, adjust_.saturation, adjust_.hue);
    return true;
}
