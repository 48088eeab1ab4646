/*
 * Draws three equal tabs and turns mouse events into a hovered and a selected index. Painting and
 * HitTest both take their areas from TabRect, so the area that is drawn is the area that reacts. A
 * press only changes the selection; the release after it posts the click, so `selected` is already
 * up to date when the owner reads it.
 */
#include "workarea/ModeTabBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

CModeTabBar::CModeTabBar(QWidget* owner) : Window(owner) {
    SetDlgCtrlID(this, kCommandId);
    setMouseTracking(true);
    for (int i = 0; i < 3; ++i) LoadLangString(captions_[i], 2015 + i);
    QFont f = g_SkinFont;
    f.setPixelSize(15);
    setFont(f);
}

// Integer division drops the remainder: a width of 100 gives tabs of 33 pixels, and column 99
// belongs to no tab.
QRect CModeTabBar::TabRect(int i) const {
    const int w = width() / 3;
    return QRect(i * w, 0, w, height());
}

int CModeTabBar::HitTest(int x, int y) const {
    for (int i = 0; i < 3; ++i)
        if (enabled[i] && TabRect(i).contains(x, y)) return i;
    return -1;
}

void CModeTabBar::paintEvent(QPaintEvent*) {
    if (width() <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.FillRect(Rect::FromQRect(rect()), SkinColor::Dark);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(font());
    for (int i = 0; i < 3; ++i) {
        const Rect r = Rect::FromQRect(TabRect(i));
        COLORREF text = SkinColor::Text;
        if (!enabled[i]) {
            text = SkinColor::DisabledText;
        } else if (i == selected) {
            text = SkinColor::Highlight;
            dc.FillRect(r, SkinColor::Back);
        } else if (i == hover) {
            dc.FillRect(r, 0x24221F);
        }
        dc.SetTextColor(text);
        dc.DrawText(captions_[i], Rect(r.left + 27, r.top, r.right, r.bottom), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

void CModeTabBar::mouseMoveEvent(QMouseEvent* e) {
    const int t = HitTest(e->position().toPoint().x(), e->position().toPoint().y());
    if (t != hover) {
        hover = t;
        update();
    }
}

void CModeTabBar::leaveEvent(QEvent*) {
    if (hover != -1) {
        hover = -1;
        update();
    }
}

void CModeTabBar::mousePressEvent(QMouseEvent* e) {
    const int t = HitTest(e->position().toPoint().x(), e->position().toPoint().y());
    if (t != -1 && t != selected) {
        selected = t;
        update();
    }
}

// The release is not hit-tested and also reports an unchanged selection, so the receiver has to
// compare it with its own state. With no selection (-1) nothing is posted.
void CModeTabBar::mouseReleaseEvent(QMouseEvent*) {
    if (selected == -1) return;
    PostNotifyParent(this, BN_CLICKED);
}
