#pragma once
// Image lists cut from a bitmap strip: equal cells side by side, indexed from the left.
//
// Without a mask (the skin's lists are 24-bit colour without one) the pixels of the mask colour are
// stored as black and every cell is drawn opaque. With a mask they become transparent instead.
#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/ui/Gdi.h"

namespace platform {

class ImageList {
public:
    ImageList() = default;
    // Cuts `strip` into cells of cx x cy: count = strip width / cx. An empty strip gives an empty list.
    bool Create(const QImage& strip, int cx, int cy, COLORREF maskColour, bool withMask);
    void Clear();

    bool IsEmpty() const { return cells_.empty(); }
    int Count() const { return static_cast<int>(cells_.size()); }
    int CellWidth() const { return cx_; }
    int CellHeight() const { return cy_; }
    const QImage* Cell(int index) const;

    // Draws cell `index` at (x, y) at its own size; an index outside the list draws nothing.
    void Draw(QPainter& painter, int index, int x, int y) const;
    void Draw(DrawContext& dc, int index, int x, int y) const { Draw(dc.Painter(), index, x, y); }
    // Draws cell `index` stretched over `dst` (ILD_SCALE).
    void DrawScaled(QPainter& painter, int index, const Rect& dst) const;
    void DrawScaled(DrawContext& dc, int index, const Rect& dst) const { DrawScaled(dc.Painter(), index, dst); }

private:
    int cx_ = 0, cy_ = 0;
    std::vector<QImage> cells_;
};

}  // namespace platform
