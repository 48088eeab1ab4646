/*
 * Cuts a strip into separate images once, in Create, and settles the mask colour there, so drawing
 * needs no colour test. Both drawing calls fetch their image through Cell, whose bounds check
 * turns a bad index into no drawing.
 */
#include "platform/ui/ImageList.h"

namespace platform {

bool ImageList::Create(const QImage& strip, int cx, int cy, COLORREF maskColour, bool withMask) {
    // Clearing first means a failed call leaves an empty list, not the former cells.
    Clear();
    if (strip.isNull() || cx <= 0 || cy <= 0) return false;
    cx_ = cx;
    cy_ = cy;
    QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(GetRValue(maskColour), GetGValue(maskColour), GetBValue(maskColour));
    const QRgb replacement = withMask ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
    // Leftover columns are ignored: a strip 100 wide with cx 16 gives 6 cells.
    int count = src.width() / cx;
    cells_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QImage cell(cx, cy, QImage::Format_ARGB32);
        // Rows below the end of a strip shorter than cy keep this fill.
        cell.fill(withMask ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0));
        for (int y = 0; y < cy && y < src.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y)) + i * cx;
            QRgb* out = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < cx; ++x) {
                // Forcing full alpha makes the mask comparison depend on colour alone.
                QRgb p = in[x] | 0xFF000000u;
                out[x] = p == mask ? replacement : p;
            }
        }
        cells_.push_back(std::move(cell));
    }
    return !cells_.empty();
}

void ImageList::Clear() {
    cells_.clear();
    cx_ = cy_ = 0;
}

// The pointer lasts until the next Create or Clear.
const QImage* ImageList::Cell(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &cells_[static_cast<size_t>(index)];
}

void ImageList::Draw(QPainter& painter, int index, int x, int y) const {
    if (const QImage* c = Cell(index)) painter.drawImage(x, y, *c);
}

void ImageList::DrawScaled(QPainter& painter, int index, const Rect& dst) const {
    const QImage* c = Cell(index);
    if (!c || dst.IsEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(dst.ToQRect(), *c);
    painter.restore();
}

}  // namespace platform
