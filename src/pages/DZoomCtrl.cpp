/*
 * Keeps a small copy of the live picture and lets the user mark a part of it. thumbnail_ holds the
 * bare picture and composite_ the picture with its outline, which is what gets painted. zoom_ is
 * the accepted rectangle, while working_ is the one being dragged. Moving the mouse without a
 * button sets hit_, and the following press, drag and release all act on that value, so a move
 * must come before the press. Accepted changes are redrawn and then posted to the owner.
 */
#include "pages/DZoomCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/WindowMessages.h"

using namespace platform;

namespace {
constexpr double kHeightPerWidth = 0.6818181818181818;  // 120 / 176
constexpr double kWidthPerHeight = 1.4666666666666666;  // 176 / 120

void Normalise(Rect& r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}
// Accepts a square of 9 x 9 pixels around the point.
bool Near(int x, int y, int px, int py) { return std::abs(x - px) <= 4 && std::abs(y - py) <= 4; }
}  // namespace

CDZoomCtrl::CDZoomCtrl(MessageTarget* owner, int) : owner_(owner) {
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is down, and hit_ would not be set
    // before a press.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

bool CDZoomCtrl::Create(QWidget* parent, int x, int y) {
    // A failed call leaves both images null, and DrawFrame then returns false.
    if (!parent) return false;
    setParent(parent);
    setGeometry(x, y, kWidth, kHeight);
    // The images must exist before Reset, which fills them with black.
    thumbnail_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    composite_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    Reset();
    created_ = true;
    show();
    return true;
}

void CDZoomCtrl::Reset() {
    thumbnail_.fill(Qt::black);
    composite_.fill(Qt::black);
    update();
    anchor_ = last_ = QPoint();
    working_ = Rect();
    zoom_ = kWhole;
    focused_ = moved_ = buttonDown_ = false;
}

void CDZoomCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, composite_);
}

void CDZoomCtrl::DrawOutline() {
    if (composite_.isNull()) return;
    // Starting from the bare thumbnail removes the previous outline.
    composite_ = thumbnail_.copy();
    {
        // The inner block ends the painter before the image is used again.
        QPainter p(&composite_);
        DrawContext dc(p);
        dc.SelectPen(focused_ ? 0x1EB1FF : 0x1C1A18, 1);
        // During a drag the outline follows working_; otherwise it shows zoom_.
        const Rect& r = buttonDown_ ? working_ : zoom_;
        // The right and bottom edges may be 176 and 120, one past the last pixel, so they are
        // drawn at 175 and 119 at most.
        const int right = std::min(r.right, kWidth - 1), bottom = std::min(r.bottom, kHeight - 1);
        dc.MoveTo(r.left, r.top);
        dc.LineTo(right, r.top);
        dc.LineTo(right, bottom);
        dc.LineTo(r.left, bottom);
        dc.LineTo(r.left, r.top);
    }
    update();
}

bool CDZoomCtrl::DrawFrame(const uint8_t* bgrx, int width, int height) {
    if (!bgrx || width <= 0 || height <= 0 || thumbnail_.isNull()) return false;
    // The row length of width * 4 means that the rows must follow each other without padding.
    QImage picture(bgrx, width, height, width * 4, QImage::Format_RGB32);
    thumbnail_ = picture.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    DrawOutline();
    return true;
}

void CDZoomCtrl::Notify() {
    if (owner_) PostMessage(owner_->Handle(), WM_ZOOM_RECT_CHANGED, 0, 0, MakePayload<Rect>(zoom_));
}

// Returns 0 outside, 1 inside, 2 near the centre and 3 to 6 for the top left, top right, bottom
// left and bottom right corners. The whole picture gives 1 everywhere, so a drag there draws a new
// rectangle. The centre is tested before the corners: in a 20 x 14 rectangle a corner lies 10 and
// 7 pixels from the centre, so it counts as 2 and moves the rectangle.
int CDZoomCtrl::HitTest(int x, int y) const {
    const Rect& z = zoom_;
    if (z == kWhole) return 1;
    const int cx = (z.left + z.right) / 2, cy = (z.top + z.bottom) / 2;
    if (std::abs(x - cx) <= 10 && std::abs(y - cy) <= 10) return 2;
    if (Near(x, y, z.left, z.top)) return 3;
    if (Near(x, y, z.right, z.top)) return 4;
    if (Near(x, y, z.left, z.bottom)) return 5;
    if (Near(x, y, z.right, z.bottom)) return 6;
    if (x >= z.left && x <= z.right && y >= z.top && y <= z.bottom) return 1;
    return 0;
}

void CDZoomCtrl::CursorFor(int hit) {
    switch (hit) {
        case 2:
            if (working_.Width() != kWidth && working_.Height() != kHeight) setCursor(Qt::SizeAllCursor);
            break;
        case 3:
        case 6: setCursor(Qt::SizeFDiagCursor); break;
        case 4:
        case 5: setCursor(Qt::SizeBDiagCursor); break;
        default: setCursor(Qt::ArrowCursor); break;
    }
}

void CDZoomCtrl::OnLButtonDown(int x, int y) {
    buttonDown_ = true;
    // SetZoomRect stores what it is given, so the edges are put in order before a drag relies on
    // them.
    Normalise(zoom_);
    working_ = zoom_;
    DrawOutline();
    focused_ = true;
    setFocus(Qt::MouseFocusReason);
    anchor_ = last_ = QPoint(x, y);
    moved_ = false;
    if (hit_ != 0) {
        working_ = zoom_;
        CursorFor(hit_);
    } else {
        // A press outside starts an empty rectangle at that point. zoom_ keeps its old value until
        // the button is released.
        working_ = Rect(x, y, x, y);
    }
}

void CDZoomCtrl::Move(int x, int y) {
    x = std::clamp(x, 0, kWidth);
    y = std::clamp(y, 0, kHeight);
    int dx = x - last_.x(), dy = y - last_.y();
    // The step is shortened at the border, so the rectangle stops there and keeps its size. With
    // right at 170, a step of 10 becomes 6.
    if (working_.left + dx < 0) dx = -working_.left;
    if (working_.right + dx > kWidth) dx = kWidth - working_.right;
    if (working_.top + dy < 0) dy = -working_.top;
    if (working_.bottom + dy > kHeight) dy = kHeight - working_.bottom;
    working_ = working_.Offset(dx, dy);
    zoom_ = working_;
    last_ = QPoint(x, y);  // the clamped point, so that a return from outside starts from the edge
    DrawOutline();
}

// For hits 3 to 6 the opposite corner of zoom_ stays in place; otherwise the press point is the
// fixed corner. The width follows the mouse and the height is computed from it. `left` and `up`
// tell which edges may give way.
void CDZoomCtrl::Resize(int x, int y) {
    x = std::clamp(x, 0, kWidth);
    y = std::clamp(y, 0, kHeight);
    bool left = x < anchor_.x(), up = y < anchor_.y();
    const Rect& z = zoom_;
    Rect w;
    switch (hit_) {
        case 3: w = Rect(x, y, z.right, z.bottom), left = true, up = true; break;
        case 4: w = Rect(z.left, y, x, z.bottom), left = false, up = true; break;
        case 5: w = Rect(x, z.top, z.right, y), left = true, up = false; break;
        case 6: w = Rect(z.left, z.top, x, y), left = false, up = false; break;
        default: w = Rect(anchor_.x(), anchor_.y(), x, y); break;
    }
    Normalise(w);
    // A width of 88 gives a height of 60.
    const int g = static_cast<int>(std::floor((w.right - w.left) * kHeightPerWidth + 0.5));
    auto widthFollows = [&] {
        const int nw = static_cast<int>(std::floor((w.bottom - w.top) * kWidthPerHeight + 0.5));
        if (left)
            w.left = w.right - nw;
        else
            w.right = w.left + nw;
    };
    if (up) {
        w.top = w.bottom - g;
        if (w.top < 0) {
            w.top = 0;
            widthFollows();
        }
    } else {
        w.bottom = w.top + g;
        // If the height does not fit, it is cut at the border and the width is computed back from
        // it. A drag from (10, 90) to (98, 100) first gives a bottom of 150; that becomes 120, the
        // height is then 30 and the width 44, so right ends at 54.
        if (w.bottom > kHeight) {
            w.bottom = kHeight;
            widthFollows();
        }
    }
    Normalise(w);
    working_ = w;
    DrawOutline();
}

void CDZoomCtrl::OnMouseMove(uintptr_t flags, int x, int y) {
    // This tests for equality, so any further flag beside the left button takes the hover path
    // below.
    if (flags == MK_LBUTTON && buttonDown_) {
        moved_ = true;
        if (hit_ == 2) {
            setCursor(Qt::SizeAllCursor);
            Move(x, y);
        } else {
            Resize(x, y);
            // A corner drag is accepted at each move, but a new rectangle stays in working_ until
            // the release.
            if (hit_ >= 3 && hit_ <= 6) zoom_ = working_;
            last_ = QPoint(x, y);
        }
        Notify();
        return;
    }
    hit_ = HitTest(x, y);
    CursorFor(hit_);
}

void CDZoomCtrl::OnLButtonUp(int x, int y) {
    if (!buttonDown_) return;
    if (hit_ == 2) {
        Move(x, y);
    } else if (moved_) {
        Resize(x, y);
        // A result 20 pixels wide or less returns to the whole picture; 21 is kept.
        zoom_ = working_.Width() <= 20 ? kWhole : working_;
    } else if (hit_ == 0) {
        // A click outside the rectangle without a drag also ends the zoom, while a click inside
        // changes nothing.
        zoom_ = kWhole;
    }
    // This must be cleared before DrawOutline, which would otherwise draw working_ instead of the
    // accepted rectangle.
    buttonDown_ = false;
    DrawOutline();
    Notify();
    moved_ = false;
}

void CDZoomCtrl::OnKillFocus() {
    focused_ = false;
    DrawOutline();
}

void CDZoomCtrl::OnKeyDown(int key, int repeat) {
    Rect& z = zoom_;
    repeat = std::max(repeat, 1);
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_Plus:
            if (z.Width() <= 20) return;
            // Each step takes about a tenth off the width, half on each side: 176 loses 8 twice
            // and becomes 160. The height is derived from the new width, not from the old height,
            // so rounding errors do not build up.
            for (int i = 0; i < repeat && z.Width() >= 15; ++i) {
                const int w = z.Width(), h = z.Height();
                const double nx = 0.9 * w;
                const int dx = static_cast<int>(std::floor((w - nx) * 0.5));
                z.left += dx, z.right -= dx;
                const int dy = static_cast<int>(std::floor((h - nx * kHeightPerWidth) * 0.5));
                z.top += dy, z.bottom -= dy;
            }
            break;
        case Qt::Key_PageDown:
        case Qt::Key_Minus:
            for (int i = 0; i < repeat; ++i) {
                const int w = z.Width(), h = z.Height();
                const double nx = 1.1 * w;
                // At least one pixel is added on each side. A width of 15 would otherwise give 0
                // and never grow.
                const int dx = std::max(static_cast<int>(std::floor((nx - w) * 0.5)), 1);
                const int dy = static_cast<int>(std::floor((nx * kHeightPerWidth - h) * 0.5));
                z.left = std::max(z.left - dx, 0);
                z.top = std::max(z.top - dy, 0);
                z.bottom = std::min(z.bottom + dy, kHeight);
                z.right = std::min(z.right + dx, kWidth);
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            int steps = 0;
            for (int i = 0; i < repeat; ++i) {
                // The move goes pixel by pixel and stops at the border. If not even one step was
                // possible, the owner is not notified.
                if ((dx < 0 && z.left <= 0) || (dx > 0 && z.right >= kWidth) || (dy < 0 && z.top <= 0) ||
                    (dy > 0 && z.bottom >= kHeight))
                    break;
                z = z.Offset(dx, dy);
                ++steps;
            }
            if (!steps) return;
            break;
        }
        case Qt::Key_Delete: z = kWhole; break;
        default: return;
    }
    Normalise(z);
    DrawOutline();
    Notify();
}

void CDZoomCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The grab keeps moves and the release coming when the mouse leaves the control during a drag.
    grabMouse();
    OnLButtonDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void CDZoomCtrl::mouseMoveEvent(QMouseEvent* e) {
    OnMouseMove(MouseKeyFlags(e->buttons(), e->modifiers()), e->position().toPoint().x(), e->position().toPoint().y());
}

void CDZoomCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    OnLButtonUp(e->position().toPoint().x(), e->position().toPoint().y());
    releaseMouse();
}

void CDZoomCtrl::focusOutEvent(QFocusEvent*) { OnKillFocus(); }

void CDZoomCtrl::keyPressEvent(QKeyEvent* e) {
    // These keys must match the cases in OnKeyDown; any other key goes to the base class.
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ||
        e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Plus ||
        e->key() == Qt::Key_Minus || e->key() == Qt::Key_Delete) {
        OnKeyDown(e->key(), e->isAutoRepeat() ? 1 : std::max(e->count(), 1));
        e->accept();
        return;
    }
    Window::keyPressEvent(e);
}
