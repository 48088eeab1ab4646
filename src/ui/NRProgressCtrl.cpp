/*
 * A progress bar that keeps a range, a position and a step and paints them itself. Changes of
 * position go through SetPos, which clamps and repaints; Percent turns the position into the
 * figure that both Text and the bar's width are based on.
 */
#include "ui/NRProgressCtrl.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "ui/SkinResources.h"

using namespace platform;

CNRProgressCtrl::CNRProgressCtrl(QWidget* parent, int id) : Window(parent) { SetDlgCtrlID(this, id); }

void CNRProgressCtrl::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // Pulls the old position into the new range.
    SetPos(pos_);
    update();
}

int CNRProgressCtrl::SetPos(int pos) {
    int old = pos_;
    // The bounds may be given in either order.
    int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    pos_ = std::clamp(pos, lo, hi);
    if (pos_ != old) update();
    return old;
}

int CNRProgressCtrl::SetStep(int step) { return std::exchange(step_, step); }

int CNRProgressCtrl::StepIt() {
    // The platform's step wraps around to the lower bound at the end of the range.
    int old = pos_;
    int next = pos_ + step_;
    // In the range 0 to 100, a step of 10 from 95 gives 105 and wraps to 5.
    if (next > std::max(lower_, upper_)) next = std::min(lower_, upper_) + (next - std::max(lower_, upper_));
    SetPos(next);
    return old;
}

double CNRProgressCtrl::Percent() const {
    const int span = std::abs(upper_ - lower_);
    if (span == 0) return 0.0;  // an empty range shows 0 %
    double percent = static_cast<double>(pos_) / span * 100.0;
    // Progress that has begun does not read as zero: position 1 in a range of 100000 shows 0.01%.
    if (pos_ > 0 && percent < 0.01) percent = 0.01;
    return percent;
}

QString CNRProgressCtrl::Text() const {
    const int span = std::abs(upper_ - lower_);
    const double percent = Percent();
    // With a span of 100 a position is a whole percentage; other spans get two decimals, so 1 of 3
    // reads 33.33%.
    if (span == 100 || span == 0) return QString::asprintf("%d %%", static_cast<int>(percent));
    return QString::asprintf("%3.2f%% ", percent);
}

void CNRProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawContext dc(p);
    const Rect r(0, 0, width(), height());
    auto frame = [&](const Rect& f, COLORREF c) {
        dc.SelectPen(c, 1);
        dc.MoveTo(f.left, f.top);
        dc.LineTo(f.right - 1, f.top);
        dc.LineTo(f.right - 1, f.bottom - 1);
        dc.LineTo(f.left, f.bottom - 1);
        dc.LineTo(f.left, f.top);
    };
    frame(r, outerFrameColour);
    frame(r.Deflated(1, 1), innerFrameColour);
    const Rect in = r.Deflated(2, 2);
    dc.FillRect(in, troughColour);
    double percent = std::clamp(Percent(), 0.0, 100.0);
    Rect bar = in;
    // Truncated, so the bar fills the trough only at 100 %: at 99.9 % of 200 px it is 199 px wide.
    bar.right = in.left + static_cast<int>(std::trunc(in.Width() * percent / 100.0));
    dc.FillRect(bar, barColour);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(textColour);
    Rect tr = in;
    tr.top += 3;
    dc.DrawText(Text(), tr, DT_CENTER | DT_VCENTER);
}
