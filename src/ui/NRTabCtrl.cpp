/*
 * Draws three equally wide tabs and keeps one hovered and one selected index for them. Create
 * loads the pictures, captions and font, and resizeEvent then computes the rectangles that both
 * painting and hit testing use. A press moves the selection and the release posts the command, so
 * the owner finds the new index in place when the command reaches it. Disabled tabs are passed
 * over by HitTest, which keeps the mouse from hovering or selecting them.
 */
#include "ui/NRTabCtrl.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

CNRTabCtrl::CNRTabCtrl() { setMouseTracking(true); }
CNRTabCtrl::~CNRTabCtrl() = default;

int CNRTabCtrl::Create(int, QWidget* ownerWindow, int) {
    owner = ownerWindow;
    commandId = 1003;
    setParent(ownerWindow);
    SetDlgCtrlID(this, 0);
    setCursor(ArrowCursor());
    setGeometry(0, 0, 0, 0);
    hide();
    // The window's creation.
    slices.Create(LoadSkinBitmap(255), 3, 25, 0x000000, false);
    icons.Create(LoadSkinBitmap(256), 24, 25, 0x000000, false);
    for (int i = 0; i < 3; ++i) LoadLangString(captions[i], 2015 + i);
    tabFont = MakeSkinFont(15);
    // Set last: the handlers return early or skip their work while this is false, so events that
    // arrive during the setup find no half-loaded pictures. The bar still has an empty rectangle
    // here and needs a later resize before it paints.
    ready = true;
    return 1;
}

void CNRTabCtrl::resizeEvent(QResizeEvent* e) {
    Window::resizeEvent(e);
    if (!ready || QWidget::width() <= 0) return;
    width = QWidget::width();
    height = QWidget::height();
    // Integer division leaves up to two pixels at the right that belong to no tab: a width of 200
    // gives three tabs of 66 and a rest of 2.
    const int w = width / 3;
    for (int i = 0; i < 3; ++i) tabRects[i] = Rect(i * w, 0, (i + 1) * w, height);
}

void CNRTabCtrl::paintEvent(QPaintEvent*) {
    if (!ready || width <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(SkinColor::Back);
    dc.SelectFont(tabFont);
    for (int i = 0; i < 3; ++i) {
        int base = 0, iconState = kStateNormal;
        COLORREF text = SkinColor::Text;
        // The order sets the priority: disabled wins over selected, and selected wins over
        // hovered.
        if (!tabEnabled[i]) {
            iconState = kStateDisabled;
            text = SkinColor::DisabledText;
        } else if (i == selected) {
            base = 3;
            iconState = kStatePressed;
            text = SkinColor::Highlight;
        } else if (i == hoverTab) {
            iconState = kStateHover;
        }
        const Rect& r = tabRects[i];
        int x = r.left;
        slices.Draw(p, base, x, 0);
        // The icon list holds four state cells for each tab, so the cells of tab 2 start at index
        // 8.
        icons.Draw(p, 4 * i + iconState, x + 3, 0);
        x += 27;
        // The left slice (3) and the icon (24) take 27 pixels and the right slice takes 3. A tab
        // 100 wide gets (100 - 30) / 3 = 23 middle slices from 27 to 96, and the right slice ends
        // at 99.
        const int m = (r.Width() - 30) / 3;
        for (int k = 0; k < m; ++k, x += 3) slices.Draw(p, base + 1, x, 0);
        slices.Draw(p, base + 2, x, 0);
        dc.SetTextColor(text);
        Rect tr = r;
        tr.left += 27;
        dc.DrawText(captions[i], tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

int CNRTabCtrl::HitTest(int x, int y) const {
    for (int i = 0; i < 3; ++i)
        if (tabEnabled[i] && tabRects[i].Contains(x, y)) return i;
    return -1;
}

void CNRTabCtrl::InvalidateSpan(int oldTab, int newTab) {
    // The span covering both tabs; from the left edge when there was none; the old tab alone when the
    // new one is none.
    if (newTab < 0) {
        if (oldTab >= 0) update(tabRects[oldTab].ToQRect());
        return;
    }
    // The span is a single rectangle, so a change from tab 0 to tab 2 repaints tab 1 as well.
    int lo = oldTab < 0 ? 0 : std::min(tabRects[oldTab].left, tabRects[newTab].left);
    int hi = oldTab < 0 ? tabRects[newTab].right : std::max(tabRects[oldTab].right, tabRects[newTab].right);
    update(QRect(lo, 0, hi - lo, height));
}

void CNRTabCtrl::TrackHover(const QPoint& pt) {
    int t = HitTest(pt.x(), pt.y());
    if (t != hoverTab) {
        InvalidateSpan(hoverTab, t);
        hoverTab = t;
    }
}

void CNRTabCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (ready) TrackHover(e->position().toPoint());
    Window::mouseMoveEvent(e);
}

void CNRTabCtrl::leaveEvent(QEvent* e) {
    if (ready && hoverTab != -1) {
        int old = hoverTab;
        hoverTab = -1;
        update(tabRects[old].ToQRect());
    }
    Window::leaveEvent(e);
}

void CNRTabCtrl::mousePressEvent(QMouseEvent* e) {
    if (ready && e->button() == Qt::LeftButton) {
        // X sends no motion when the pointer came to rest over the bar while a modal box blocked
        // input: the press itself tells which tab is under it.
        TrackHover(e->position().toPoint());
        // Only the selection changes here; the owner hears nothing before the release.
        if (hoverTab != -1 && hoverTab != selected) {
            InvalidateSpan(selected, hoverTab);
            selected = hoverTab;
        }
    }
    Window::mousePressEvent(e);
}

void CNRTabCtrl::mouseReleaseEvent(QMouseEvent* e) {
    // There is no test for a changed selection, so a click on the tab already selected posts the
    // command again.
    if (ready && e->button() == Qt::LeftButton && selected != -1) {
        if (WindowBase* w = WindowOf(owner))
            PostMessage(w->Handle(), WM_COMMAND, static_cast<uintptr_t>(commandId), static_cast<intptr_t>(Handle()));
    }
    Window::mouseReleaseEvent(e);
}
