/*
 * Turns a left-button drag on a display window into one mask rectangle in client pixels, paints it
 * filled, and converts it to and from camera units on request. A press records the start corner,
 * moves update the opposite one, and the release clips the pair to the window and stores it in
 * rect_. SetColor decides whether a mask shows; while it is off, drags leave rect_ as it was and
 * Draw paints nothing. The mouse slots and outside callers share this state, so the methods that
 * touch it hold the lock from Lock().
 */
#include "pages/PrivacyAreaHandler.h"

#include <QPainter>
#include <algorithm>

#include "media/DispWnd.h"

using namespace platform;

namespace {
struct NamedColour {
    const char* name;
    COLORREF colour;
};
constexpr NamedColour kColours[] = {
    {"black", RGB(1, 1, 1)},
    {"gray", RGB(192, 192, 192)},
    {"white", RGB(255, 255, 255)},
};

// Sorts the corners so that a drag up or to the left also gives left <= right and top <= bottom:
// (50, 40) to (10, 90) becomes 10, 40, 50, 90.
Rect Normalised(int x0, int y0, int x1, int y1) {
    return Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}
// Camera units to client pixels and back, in floating point and truncated toward zero.
int Scale(int v, int to, int from) { return static_cast<int>(static_cast<double>(v) * to / from); }
}  // namespace

PrivacyAreaHandler::PrivacyAreaHandler(DispWnd* owner) : owner_(owner) {}

// The mutex has to be recursive because slots that already hold it lock it again here. Without an
// owner the lock is empty and guards nothing.
std::unique_lock<std::recursive_mutex> PrivacyAreaHandler::Lock() const {
    // The mouse slots and Draw already run under the window's area-editor mutex; the work area's and the
    // page's calls take it here.
    return owner_ ? std::unique_lock<std::recursive_mutex>(owner_->AreaMutex()) : std::unique_lock<std::recursive_mutex>();
}

QSize PrivacyAreaHandler::ClientSize() const { return owner_ ? owner_->size() : QSize(); }

bool PrivacyAreaHandler::ColourOf(const QString& name, COLORREF* colour) {
    for (const NamedColour& c : kColours)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            if (colour) *colour = c.colour;
            return true;
        }
    return false;
}

void PrivacyAreaHandler::OnLButtonDown(uint32_t, int x, int y) {
    // The window keeps the mouse while the button is held (the toolkit's implicit grab).
    auto lock = Lock();
    dragging_ = 1;
    downX_ = curX_ = x;
    downY_ = curY_ = y;
}

void PrivacyAreaHandler::OnMouseMove(uint32_t, int x, int y) {
    auto lock = Lock();
    if (!dragging_) return;
    curX_ = x;
    curY_ = y;
}

void PrivacyAreaHandler::OnLButtonUp(uint32_t, int x, int y) {
    auto lock = Lock();
    if (!dragging_) return;  // a release whose press went to another editor
    curX_ = x;
    curY_ = y;
    if (!maskOff_) {
        const QSize s = ClientSize();
        const Rect drag = Normalised(downX_, downY_, curX_, curY_);
        // The drag may end outside the window, so only the part inside is kept. A plain click has
        // no extent and therefore replaces the old rectangle with an empty one.
        Rect r(std::max(drag.left, 0), std::max(drag.top, 0), std::min(drag.right, s.width()),
               std::min(drag.bottom, s.height()));
        rect_ = r.IsEmpty() ? Rect() : r;
    }
    dragging_ = 0;
}

void PrivacyAreaHandler::OnRButtonDown(uint32_t, int, int) { ClearArea(); }

void PrivacyAreaHandler::Draw(QPainter& painter, const QRect&) {
    auto lock = Lock();
    if (maskOff_) return;
    if (!dragging_ && rect_.IsEmpty()) return;
    DrawContext dc(painter);
    // During a drag the raw corners are painted unclipped; rect_ keeps the previous rectangle
    // until the release.
    const Rect r = dragging_ ? Normalised(downX_, downY_, curX_, curY_) : rect_;
    dc.Rectangle(r, QBrush(ToQColor(colour_)));
}

void PrivacyAreaHandler::SetColor(const QString& name) {
    auto lock = Lock();
    if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        maskOff_ = 1;
        rect_ = Rect();
        return;
    }
    maskOff_ = 0;
    // ColourOf leaves its output alone for an unknown name, so colour_ then stays at this value.
    colour_ = RGB(0, 0, 0);
    if (!ColourOf(name, &colour_)) maskOff_ = 1;
}

void PrivacyAreaHandler::SetArea(int a, int b, int c, int d) {
    auto lock = Lock();
    if (!owner_) return;
    const QSize s = ClientSize();
    // The axes scale separately: in a 640 x 360 window, a = 320 gives left 160 and c = 180 gives
    // top 90.
    rect_.left = Scale(a, s.width(), kFrameWidth);
    rect_.right = Scale(b, s.width(), kFrameWidth);
    rect_.top = Scale(c, s.height(), kFrameHeight);
    rect_.bottom = Scale(d, s.height(), kFrameHeight);
}

int PrivacyAreaHandler::GetArea(int* left, int* right, int* top, int* bottom) const {
    auto lock = Lock();
    int v[4] = {0, 0, 0, 0};
    const QSize s = ClientSize();
    // A window without a size has no picture to measure in: the rectangle counts as empty.
    if (owner_ && s.width() > 0 && s.height() > 0) {
        // Truncation in both directions can lose a little: at width 1000, 101 is stored as 78 and
        // read back as 99.
        v[0] = Scale(rect_.left, kFrameWidth, s.width());
        v[1] = Scale(rect_.right, kFrameWidth, s.width());
        v[2] = Scale(rect_.top, kFrameHeight, s.height());
        v[3] = Scale(rect_.bottom, kFrameHeight, s.height());
    }
    if (left) *left = v[0];
    if (right) *right = v[1];
    if (top) *top = v[2];
    if (bottom) *bottom = v[3];
    return 1;
}

void PrivacyAreaHandler::ClearArea() {
    auto lock = Lock();
    rect_ = Rect();
}

bool PrivacyAreaHandler::MaskOff() const {
    auto lock = Lock();
    return maskOff_ != 0;
}

COLORREF PrivacyAreaHandler::Colour() const {
    auto lock = Lock();
    return colour_;
}

Rect PrivacyAreaHandler::MaskRect() const {
    auto lock = Lock();
    return rect_;
}

bool PrivacyAreaHandler::Dragging() const {
    auto lock = Lock();
    return dragging_ != 0;
}
