#include "pages/MotionAreaHandler.h"

#include <QPainter>
#include <QString>
#include <algorithm>

#include "media/DispWnd.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
Rect Normalised(int x0, int y0, int x1, int y1) {
    return Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}
}  // namespace

MotionAreaHandler::MotionAreaHandler(DispWnd* owner) : owner_(owner) {}

std::unique_lock<std::recursive_mutex> MotionAreaHandler::Lock() const {
    // The mouse slots and Draw already run under the window's area-editor mutex; the other callers
    // (the work area, the page) take it here so that a frame never draws a half-changed selection.
    return owner_ ? std::unique_lock<std::recursive_mutex>(owner_->AreaMutex()) : std::unique_lock<std::recursive_mutex>();
}

Rect MotionAreaHandler::ClientRect() const {
    if (!owner_) return Rect();
    const QSize s = owner_->size();
    return Rect(0, 0, s.width(), s.height());
}

Rect MotionAreaHandler::CellRect(const Rect& client, int c, int r) {
    const int e = client.Width() / kColumns, f = client.Height() / kRows;
    return Rect(client.left + c * e, client.top + r * f, client.left + (c + 1) * e, client.top + (r + 1) * f);
}

bool MotionAreaHandler::CellAt(const Rect& client, int x, int y, int* c, int* r) {
    const int e = client.Width() / kColumns, f = client.Height() / kRows;
    if (e <= 0 || f <= 0 || x < client.left || y < client.top) return false;
    // A point in the strip that remains at the right or bottom edge (a client size that is not a
    // multiple of the grid) belongs to the last column or row.
    *c = std::min((x - client.left) / e, kColumns - 1);
    *r = std::min((y - client.top) / f, kRows - 1);
    return true;
}

void MotionAreaHandler::OnLButtonDown(uint32_t, int x, int y) {
    // The window keeps the mouse while the button is held (the toolkit's implicit grab), so the release
    // of a drag that leaves the window still arrives here.
    auto lock = Lock();
    downX_ = x;
    downY_ = y;
    dragging_ = 1;
}

void MotionAreaHandler::OnMouseMove(uint32_t, int x, int y) {
    auto lock = Lock();
    moveX_ = x;
    moveY_ = y;
}

void MotionAreaHandler::OnLButtonUp(uint32_t, int x, int y) {
    auto lock = Lock();
    upX_ = x;
    upY_ = y;
    const bool wasDragging = dragging_ != 0;
    dragging_ = 0;
    if (!wasDragging) return;  // a release whose press went to another editor
    const Rect client = ClientRect();
    if (client.IsEmpty()) return;
    Rect r = Normalised(downX_, downY_, upX_, upY_);
    // Clipped to the last pixel inside the window on every side.
    r.left = std::clamp(r.left, client.left, client.right - 1);
    r.top = std::clamp(r.top, client.top, client.bottom - 1);
    r.right = std::clamp(r.right, client.left, client.right - 1);
    r.bottom = std::clamp(r.bottom, client.top, client.bottom - 1);
    int c = 0, row = 0;
    if (CellAt(client, r.left, r.top, &c, &row)) {
        const Rect cell = CellRect(client, c, row);
        cells_[0] = c;
        cells_[1] = row;
        selection_.left = cell.left;
        selection_.top = cell.top;
    }
    if (CellAt(client, r.right, r.bottom, &c, &row)) {
        const Rect cell = CellRect(client, c, row);
        cells_[2] = c;
        cells_[3] = row;
        selection_.right = cell.right;
        selection_.bottom = cell.bottom;
    }
}

void MotionAreaHandler::OnRButtonDown(uint32_t, int, int) {
    auto lock = Lock();
    std::fill(std::begin(cells_), std::end(cells_), -1);
}

void MotionAreaHandler::Draw(QPainter& painter, const QRect& clientRect) {
    auto lock = Lock();
    DrawContext dc(painter);
    const Rect client = Rect::FromQRect(clientRect);
    const int e = client.Width() / kColumns, f = client.Height() / kRows;
    dc.SelectPen(kGridColour, 1);
    for (int k = 0; k < kColumns; ++k) {
        dc.MoveTo(client.left + k * e, client.top);
        dc.LineTo(client.left + k * e, client.bottom);
    }
    for (int k = 0; k < kRows; ++k) {
        dc.MoveTo(client.left, client.top + k * f);
        dc.LineTo(client.right, client.top + k * f);
    }
    // The window's outline: a wide pen on the client's right and bottom edges shows its inner pixel only.
    DrawRectOutline(&dc, Rect(client.left, client.top, client.right - 1, client.bottom - 1), 2, kGridColour);
    if (cells_[0] != -1) {
        // The cells' edges in the client the picture is drawn in now (the window may have been resized
        // since the selection was made); a camera value beyond the grid is drawn at the grid's edge.
        auto cell = [&client](int c, int r) {
            return CellRect(client, std::clamp(c, 0, kColumns - 1), std::clamp(r, 0, kRows - 1));
        };
        const Rect first = cell(cells_[0], cells_[1]);
        const Rect last = cell(cells_[2], cells_[3]);
        DrawRectOutline(&dc, Rect(first.left, first.top, last.right, last.bottom), 5, kSelectionColour);
    }
    if (dragging_) DrawRectOutline(&dc, Normalised(downX_, downY_, moveX_, moveY_), 5, kSelectionColour);
}

void MotionAreaHandler::SetArea(int c1, int r1, int c2, int r2) {
    auto lock = Lock();
    const Rect client = ClientRect();
    auto inGrid = [](int c, int r) { return c >= 0 && c < kColumns && r >= 0 && r < kRows; };
    const Rect first = inGrid(c1, r1) ? CellRect(client, c1, r1) : Rect();
    const Rect last = inGrid(c2, r2) ? CellRect(client, c2, r2) : Rect();
    selection_ = Rect(first.left, first.top, last.right, last.bottom);
    cells_[0] = c1;
    cells_[1] = r1;
    cells_[2] = c2;
    cells_[3] = r2;
}

void MotionAreaHandler::SetAreaFromString(const QString& text) {
    if (text.isEmpty() || text.at(0) == QLatin1Char('a')) {
        auto lock = Lock();
        std::fill(std::begin(cells_), std::end(cells_), -1);
        selection_ = Rect();
        return;
    }
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < text.size(); ++i) {
        const QChar ch = text.at(i);
        v[i] = ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - '0' : 0;
    }
    SetArea(v[0], v[1], v[2], v[3]);
}

void MotionAreaHandler::GetCells(int* c1, int* r1, int* c2, int* r2) const {
    auto lock = Lock();
    if (c1) *c1 = cells_[0];
    if (r1) *r1 = cells_[1];
    if (c2) *c2 = cells_[2];
    if (r2) *r2 = cells_[3];
}

Rect MotionAreaHandler::SelectionRect() const {
    auto lock = Lock();
    return selection_;
}

bool MotionAreaHandler::Dragging() const {
    auto lock = Lock();
    return dragging_ != 0;
}
