/*
 * Turns presses on the two halves of the widget into steps of a position that stops or wraps at
 * its range. A press records which half was hit, steps once and starts a timer; OnMessage repeats
 * the step while the pointer stays on that half, and the release kills the timer. Step asks the
 * parent before it changes the position, so a parent can refuse and keep the value itself.
 * Painting picks its cells from the same pointer position and flags that the mouse handlers keep.
 */
#include "ui/NRSpinCtrl.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

using namespace platform;

CNRSpinCtrl::CNRSpinCtrl(QWidget* parent, int id) : Window(parent) {
    SetDlgCtrlID(this, id);
    EnsureSpinImages();
    setMouseTracking(true);
}

void CNRSpinCtrl::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // The lower bound may be greater than the upper one, and std::clamp needs its bounds in
    // ascending order.
    pos_ = std::clamp(pos_, std::min(lower, upper), std::max(lower, upper));
}

int CNRSpinCtrl::SetPos(int pos) {
    int old = pos_;
    pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
    return old;
}

int CNRSpinCtrl::Zone(const QPoint& p) const {
    const int half = height() / 2;
    if (p.x() < 0 || p.x() >= width() || p.y() < 0 || p.y() >= height()) return 0;
    return p.y() < half ? 1 : 2;
}

std::pair<int, int> CNRSpinCtrl::Cells() const {
    if (!isEnabled()) return {0, 4};
    switch (Zone(cursor_)) {
        case 1: return {pressed ? 3 : hover ? 2 : 1, 5};
        case 2: return {1, pressed ? 7 : hover ? 6 : 5};
        default: return {1, 5};
    }
}

void CNRSpinCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int half = height() / 2;
    auto [up, down] = Cells();
    // Both arrows share one row: at height 21, half is 10, the upper arrow covers rows 0 to 10 and
    // the lower one, drawn second, covers 10 to 20, so each is 11 high.
    g_IlSpinArrows.DrawScaled(p, up, Rect::XYWH(0, 0, width(), half + 1));
    g_IlSpinArrows.DrawScaled(p, down, Rect::XYWH(0, half, width(), height() - half));
}

void CNRSpinCtrl::Step() {
    // The upper arrow always heads for upper_: in 0..100 it gives +1, in the reversed range 100..0
    // it gives -1.
    const int dir = (pressZone_ == 1) == (upper_ >= lower_) ? 1 : -1;
    const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    int target = pos_ + dir;
    // At 100 in 0..100 the target 101 becomes 0 with wrap; without it the target is 100 again, and
    // the step ends with no notification.
    if (target > hi) target = wrap ? lo : hi;
    if (target < lo) target = wrap ? hi : lo;
    if (target == pos_) return;
    NMUPDOWN nm;
    nm.code = UDN_DELTAPOS;
    nm.iPos = pos_;
    nm.iDelta = target - pos_;
    if (SendNotifyToParent(this, nm) != 0) return;  // the parent refused the step
    pos_ = target;
    if (WindowBase* parent = ParentWindow(this)) {
        Message m;
        m.message = WM_VSCROLL;
        m.wParam = MAKEWPARAM(SB_THUMBPOSITION, pos_);
        m.lParam = static_cast<intptr_t>(Handle());
        parent->Deliver(m);
    }
}

void CNRSpinCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    cursor_ = e->position().toPoint();
    pressed = true;
    pressZone_ = Zone(cursor_);
    update();
    if (notifyOwner) {
        if (WindowBase* parent = ParentWindow(this))
            PostMessage(parent->Handle(), WM_COMMAND, 1, static_cast<intptr_t>(Handle()));
    }
    if (pressZone_ == 0) return;
    Step();
    repeats_ = 0;
    SetTimer(kRepeatTimer, 400);  // then every 100 ms while held
}

void CNRSpinCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    KillTimer(kRepeatTimer);
    pressed = false;
    pressZone_ = 0;
    update();
}

void CNRSpinCtrl::mouseMoveEvent(QMouseEvent* e) {
    cursor_ = e->position().toPoint();
    if (!hover) hover = true;
    update();
}

void CNRSpinCtrl::leaveEvent(QEvent* e) {
    hover = false;
    // A point outside the widget makes Zone return 0, so no arrow is drawn as hovered.
    cursor_ = QPoint(-1, -1);
    update();
    Window::leaveEvent(e);
}

intptr_t CNRSpinCtrl::OnMessage(Message& m) {
    if (m.message == WM_TIMER && m.wParam == kRepeatTimer) {
        // Repeat only while the press stays on the arrow it started on.
        if (!pressed || Zone(cursor_) != pressZone_) return 0;
        if (repeats_++ == 0) SetTimer(kRepeatTimer, 100);
        Step();
    }
    return 0;
}
