/*
 * Measures one line of text off screen, sizes a frameless popup to it and paints the text inside a
 * thin border. Create has to come before Show, which returns early until the created flag is set.
 */
#include "ui/ToolTip.h"

#include <QPainter>

#include "ui/SkinResources.h"

using namespace platform;

CToolTip::CToolTip() {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(ArrowCursor());
}

int CToolTip::Create(QWidget* owner) {
    if (owner) setParent(owner, windowFlags());
    created = true;
    hide();
    return 1;
}

QFont CToolTip::Font() {
    // The platform's default GUI font: 8 points.
    return MakeSkinFont(11);
}

void CToolTip::Show(int x, int y, const QString& t) {
    if (!created || t.isEmpty()) return;
    text = t;
    // A one-pixel image is enough to give the painter a font to measure with; a text of 60 by 13
    // makes a 70 by 23 window.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    DrawContext dc(p);
    dc.SelectFont(Font());
    Rect r;
    dc.DrawText(text, r, DT_CALCRECT | DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    p.end();
    setGeometry(x + 10, y + 10, r.Width() + 10, r.Height() + 10);
    show();
    // Needed when the popup is already visible and a new text leaves its size unchanged.
    update();
}

void CToolTip::paintEvent(QPaintEvent*) {
    if (width() < 1) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    Rect r(0, 0, width(), height());
    dc.FillRect(r, 0xDCFAFA);
    dc.FrameRect(r, 0x050505);
    r = r.Deflated(1, 1);
    dc.SelectFont(Font());
    dc.SetTextColor(0x000000);
    dc.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
