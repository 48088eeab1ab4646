#include "pages/EmptyPage.h"

#include <QPainter>

#include "ui/SkinResources.h"

CEmptyPage::CEmptyPage(QWidget* parent, const QString& title) : platform::Window(parent), title_(title) {
    setWindowTitle(title);
    setFont(g_SkinFont);
    hide();
}

void CEmptyPage::paintEvent(QPaintEvent*) {
    PaintSkinPage(this, true, width(), height());
    // The title's rectangle runs from 10 to width - 10, so a 300-wide page gives it 280.
    if (width() <= 0) return;
    QPainter p(this);
    platform::DrawContext dc(p);
    dc.SelectFont(g_SkinFont);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(SkinColor::Text);
    dc.DrawText(title_, platform::Rect(10, 6, width() - 10, 28), platform::DT_LEFT | platform::DT_VCENTER |
                                                                       platform::DT_SINGLELINE);
}

const QBrush* CEmptyPage::OnCtlColor(platform::CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, true);
}
