/*
 * A trackbar that draws its own channel and thumb and reports user input to the parent as scroll
 * messages. GetChannelRect and GetThumbRect give the geometry for both painting and hit testing,
 * and PosFromPoint turns a drag point back into a position. Mouse, timer, keyboard and wheel input
 * change the position through MoveTo and then call Notify, so the parent sees the new position
 * when the message arrives. The dragging_ and tracking_ flags make the later release send the
 * closing TB_ENDTRACK.
 */
#include "ui/NRSliderCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr int kMargin = 4;     // the channel's inset from the control's ends
constexpr int kThumbW = 11;    // along the channel; across it the thumb length (the cell is drawn
                               // 3 px below the thumb's top)
constexpr int kChannelH = 9;

// Rounds up for tile counts: 9 px in tiles of 4 need 3. Zero or negative lengths need none.
int CeilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

CNRSliderCtrl::CNRSliderCtrl(QWidget* parent, int id, uint32_t style) : Window(parent) {
    SetDlgCtrlID(this, id);
    vertical = (style & TBS_VERT) != 0;
    EnsureSliderImages();
    // Without tracking, Qt sends move events only while a button is down, and the hover state
    // would not be set.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// A maximum below the minimum collapses the range to one position. The page size is reset to a
// fifth of the range, 20 for 0 to 100 and at least 1, so a SetPageSize of one's own must come
// after this call.
void CNRSliderCtrl::SetRange(int minimum, int maximum, bool redraw) {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
    page_ = std::max(1, (max_ - min_) / 5);
    pos_ = std::clamp(pos_, min_, max_);
    if (redraw) update();
}

// Sends no message to the parent; only user input does.
void CNRSliderCtrl::SetPos(int pos) {
    int p = std::clamp(pos, min_, max_);
    if (p == pos_) return;
    pos_ = p;
    update();
}

void CNRSliderCtrl::SetTicFreq(int frequency) {
    ticFreq_ = frequency;
    update();
}

bool CNRSliderCtrl::SetTic(int pos) {
    // The two ends are accepted here, but GetTicPositions leaves them out of its list.
    if (pos < min_ || pos > max_) return false;
    tics_.push_back(pos);
    update();
    return true;
}

void CNRSliderCtrl::ClearTics() {
    tics_.clear();
    update();
}

// Merges the regular ticks with those set singly, sorted and without duplicates. For 0 to 10 with
// a frequency of 3 and a single tick at 6 the result is 3, 6, 9. The loop counts in 64 bits so
// that a step past a maximum near the int limit cannot overflow.
std::vector<int> CNRSliderCtrl::GetTicPositions() const {
    std::vector<int> out;
    if (ticFreq_ > 0)
        for (int64_t p = static_cast<int64_t>(min_) + ticFreq_; p < max_; p += ticFreq_) out.push_back(static_cast<int>(p));
    for (int p : tics_)
        if (p > min_ && p < max_) out.push_back(p);  // the ends carry theirs anyway
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void CNRSliderCtrl::SetThumbLength(int length) {
    thumbLength_ = std::max(1, length);
    update();
}

int CNRSliderCtrl::SetPageSize(int size) { return std::exchange(page_, size); }
int CNRSliderCtrl::SetLineSize(int size) { return std::exchange(line_, size); }

Rect CNRSliderCtrl::GetChannelRect() const {
    if (vertical) {
        int left = (width() - kChannelH) / 2;
        return Rect(left, kMargin, left + kChannelH, height() - kMargin);
    }
    // The horizontal channel hangs from the thumb's top, so a new thumb length moves both. In a
    // height of 30 a thumb of 20 starts at 5 and the channel runs from 11 to 15.
    int thumbTop = std::max(0, (height() - thumbLength_) / 2);
    int top = thumbTop + 6;
    return Rect(kMargin, top, width() - kMargin, top + 4);
}

Rect CNRSliderCtrl::GetThumbRect() const {
    Rect ch = GetChannelRect();
    int span = max_ - min_;
    if (vertical) {
        int travel = std::max(0, ch.Height() - kThumbW);
        int top = ch.top + (span > 0 ? static_cast<int>(static_cast<int64_t>(pos_ - min_) * travel / span) : 0);
        // The cell is drawn 3 px below the rectangle's top, as for the horizontal thumb.
        int left = std::max(0, (width() - 15) / 2);
        return Rect(left, top - 3, left + 15, top + kThumbW);
    }
    // The thumb's own width is taken off the channel. A width of 119 gives a channel of 111 and a
    // travel of 100, so position 25 of 0 to 50 puts the thumb at 4 + 50 = 54. The product is taken
    // in 64 bits because a wide range would overflow an int.
    int travel = std::max(0, ch.Width() - kThumbW);
    int left = ch.left + (span > 0 ? static_cast<int>(static_cast<int64_t>(pos_ - min_) * travel / span) : 0);
    int top = std::max(0, (height() - thumbLength_) / 2);
    return Rect(left, top, left + kThumbW, top + thumbLength_);
}

// The inverse of GetThumbRect along the channel, rounded by adding half the travel. With a travel
// of 100 and a range of 0 to 50, an offset of 50 gives 25 and 51 gives 26. The travel is at least
// 1, so a control too small for its thumb does not divide by zero.
int CNRSliderCtrl::PosFromPoint(int c) const {
    Rect ch = GetChannelRect();
    int start = vertical ? ch.top : ch.left;
    int travel = std::max(1, (vertical ? ch.Height() : ch.Width()) - kThumbW);
    int span = max_ - min_;
    int offset = std::clamp(c - start, 0, travel);
    // Nearest position to the thumb's left (top) edge.
    return min_ + static_cast<int>((static_cast<int64_t>(offset) * span + travel / 2) / travel);
}

void CNRSliderCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawContext dc(p);
    const Rect thumb = GetThumbRect();
    const int idx = vertical ? 1 : 0;
    // Only the horizontal channel is drawn here, in two parts: the stretch before the thumb uses
    // cells from n on, the rest cells 1 and 2. Both parts run under the thumb, which is drawn last
    // and covers the join.
    if (!vertical) {
        const ImageList& l = g_IlSliderChannel[0];
        const Rect rc = GetChannelRect();
        const int w = 4;
        const int n = isEnabled() ? 3 : 0;
        l.Draw(p, n, rc.left, rc.top);
        if (rc.left + w < thumb.left) {
            int g = CeilDiv(thumb.left - w, w);
            for (int k = 0; k < g; ++k) {
                int x = rc.left + w + k * w;
                if (x >= thumb.right) break;  // under the thumb at most
                l.Draw(p, n + 1, x, rc.top);
            }
            l.Draw(p, n + 1, thumb.right - w, rc.top);
        }
        if (thumb.right < rc.right) {
            int c = CeilDiv(rc.right - w - thumb.left, w);
            for (int k = 0; k < c; ++k) l.Draw(p, 1, thumb.left + k * w, rc.top);
            l.Draw(p, 2, rc.right - w, rc.top);
        } else {
            // The thumb has reached the end of the channel, so the end piece comes from the same
            // cell group as the stretch before it.
            l.Draw(p, n + 2, rc.right - w, rc.top);
        }
    }
    // The first match wins: disabled, then dragged, then hovered.
    int cell = !isEnabled() ? kStateDisabled : dragging_ ? kStatePressed : hover ? kStateHover : kStateNormal;
    g_IlSliderThumb[idx].Draw(p, cell, thumb.left, thumb.top + 3);
}

void CNRSliderCtrl::Notify(int code) {
    WindowBase* parent = ParentWindow(this);
    if (!parent) return;
    // Only the two thumb codes carry a position. For the others the parent gets 0 and has to ask
    // the control.
    int pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? pos_ : 0;
    Message m;
    m.message = vertical ? WM_VSCROLL : WM_HSCROLL;
    m.wParam = MAKEWPARAM(code, pos);
    m.lParam = static_cast<intptr_t>(Handle());
    parent->Deliver(m);
}

// Tells whether the position really changed and sends nothing itself. Dragging and paging use the
// result to stay silent when nothing moved.
bool CNRSliderCtrl::MoveTo(int pos) {
    int p = std::clamp(pos, min_, max_);
    if (p == pos_) return false;
    pos_ = p;
    update();
    return true;
}

void CNRSliderCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    const Rect thumb = GetThumbRect();
    const int c = vertical ? pt.y() : pt.x();
    const int lo = vertical ? thumb.top : thumb.left;
    if (thumb.Contains(pt.x(), pt.y())) {
        dragging_ = true;
        // Remembers where the thumb was grabbed, so that it does not jump to the pointer on the
        // first move.
        dragOffset_ = c - lo;
        update();
        return;
    }
    // A page click: one page towards the click at once, more while held until the thumb reaches the
    // click point, TB_ENDTRACK at the release.
    pageDir_ = c < lo ? -1 : 1;
    pageTarget_ = c;
    pageRepeats_ = 0;
    PageStep();
    tracking_ = true;
    // A longer first delay, so that a short click moves one page only; OnMessage then shortens it
    // to 100 ms.
    SetTimer(kPageTimer, 500);
}

// Moves one page and reports it. Returns false, which ends the repeat, once the thumb has reached
// or passed the click point or the range allows no further move.
bool CNRSliderCtrl::PageStep() {
    if (pageDir_ == 0) return false;
    const Rect thumb = GetThumbRect();
    const int lo = vertical ? thumb.top : thumb.left;
    const int hi = vertical ? thumb.bottom : thumb.right;
    if ((pageDir_ < 0 && pageTarget_ >= lo) || (pageDir_ > 0 && pageTarget_ < hi)) return false;
    if (!MoveTo(pos_ + pageDir_ * page_)) return false;
    Notify(pageDir_ < 0 ? TB_PAGEUP : TB_PAGEDOWN);
    return true;
}

intptr_t CNRSliderCtrl::OnMessage(Message& m) {
    if (m.message == WM_TIMER && m.wParam == kPageTimer) {
        // Must come before PageStep: setting the timer again after a failed step would undo the
        // KillTimer below.
        if (pageRepeats_++ == 0) SetTimer(kPageTimer, 100);
        if (!PageStep()) KillTimer(kPageTimer);
    }
    return 0;
}

void CNRSliderCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (!hover) hover = true;
    if (!dragging_) return;
    const QPoint pt = e->position().toPoint();
    // Pointer moves that stay within the same position send no message.
    if (MoveTo(PosFromPoint((vertical ? pt.y() : pt.x()) - dragOffset_))) Notify(TB_THUMBTRACK);
}

void CNRSliderCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (dragging_) {
        dragging_ = false;
        update();
        // The final position goes out before TB_ENDTRACK, even if the thumb was not moved.
        Notify(TB_THUMBPOSITION);
        Notify(TB_ENDTRACK);
    } else if (tracking_) {
        tracking_ = false;
        // With the direction at 0, PageStep does nothing even if a timer message still arrives.
        pageDir_ = 0;
        KillTimer(kPageTimer);
        Notify(TB_ENDTRACK);
    }
}

void CNRSliderCtrl::leaveEvent(QEvent* e) {
    hover = false;
    update();
    Window::leaveEvent(e);
}

void CNRSliderCtrl::keyPressEvent(QKeyEvent* e) {
    int code = -1, target = pos_;
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: code = TB_LINEUP, target = pos_ - line_; break;
        case Qt::Key_Right:
        case Qt::Key_Down: code = TB_LINEDOWN, target = pos_ + line_; break;
        case Qt::Key_PageUp: code = TB_PAGEUP, target = pos_ - page_; break;
        case Qt::Key_PageDown: code = TB_PAGEDOWN, target = pos_ + page_; break;
        case Qt::Key_Home: code = TB_TOP, target = min_; break;
        case Qt::Key_End: code = TB_BOTTOM, target = max_; break;
        default: Window::keyPressEvent(e); return;
    }
    MoveTo(target);
    // Sent even when the position is already at the end of the range, unlike the paging and
    // dragging messages.
    Notify(code);
    tracking_ = true;
}

void CNRSliderCtrl::keyReleaseEvent(QKeyEvent* e) {
    // Held keys produce repeated release events; only the real release ends the tracking. During a
    // drag the mouse release sends TB_ENDTRACK instead.
    if (tracking_ && !e->isAutoRepeat() && !dragging_) {
        tracking_ = false;
        Notify(TB_ENDTRACK);
        return;
    }
    Window::keyReleaseEvent(e);
}

void CNRSliderCtrl::wheelEvent(QWheelEvent* e) {
    if (!isEnabled()) return;
    // Qt reports 120 for one notch, so 240 gives two steps. If the vertical part is less than a
    // notch, the horizontal one is tried.
    int steps = e->angleDelta().y() / 120;
    if (steps == 0) steps = e->angleDelta().x() / 120;
    for (int i = 0; i < std::abs(steps); ++i) {
        // Forward moves towards the minimum, as the platform's trackbar does.
        bool up = steps > 0;
        MoveTo(pos_ + (up ? -line_ : line_));
        Notify(up ? TB_LINEUP : TB_LINEDOWN);
        // The wheel has no release event, so each step closes itself.
        Notify(TB_ENDTRACK);
    }
    e->accept();
}
