/*
 * Paints one text over a title gradient or over field slices, as titleLook says. The setters store
 * the text and ask for a repaint of its rectangle; resizeEvent works out that rectangle, and
 * painting does nothing until a positive width has been stored.
 */
#include "ui/NRStatic.h"

#include <QPainter>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

CNRStatic::CNRStatic(QWidget* parent) : Window(parent) {
    SetDlgCtrlID(this, -2);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (parent) show();
}

void CNRStatic::SetText(const QString& t, bool title) {
    text = t;
    titleLook = title;
    if (ready) update(textRect.ToQRect());
}

void CNRStatic::SetTextID(int id) {
    titleLook = true;
    LoadLangString(text, id);
    if (ready) update(textRect.ToQRect());
}

void CNRStatic::resizeEvent(QResizeEvent* e) {
    Window::resizeEvent(e);
    if (!ready || QWidget::width() <= 0) return;
    // The members width and height hide QWidget's functions of the same names, so the widget's own
    // size needs the qualified call.
    width = QWidget::width();
    height = QWidget::height();
    textRect = Rect(2, 3, width - 2, height - 2);
    update();
}

void CNRStatic::paintEvent(QPaintEvent*) {
    if (!ready || width <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    if (titleLook) {
        dc.FillRect(Rect(0, 0, width, height), g_SkinTitleBrush);
    } else {
        DrawFieldSlices(p, width);
    }
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(textColour);
    dc.DrawText(text, textRect, format);
}
