/*
 * A check box or radio button that runs its own press and release cycle in place of Qt's click.
 * The press changes checkState and sets clickPending; the release uses up that flag and posts the
 * command. Left-button events do not reach the base class, so Qt's own checked and down states
 * play no part in the drawing. SetCheck changes the state without telling the parent.
 */
#include "ui/NRCheckButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

CNRCheckButton::CNRCheckButton(QWidget* parent, int id, uint32_t style, const QString& text)
    : WindowT<QAbstractButton>(parent), glyphList(&g_IlCheckGlyphs), backColour(SkinColor::Back) {
    SetDlgCtrlID(this, id);
    setText(text);
    controlId = id;
    parentWindow = parent;
    // Only the low four bits name the type: 9 makes a radio button, 3 a check box.
    uint32_t type = style & BS_TYPEMASK;
    radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CNRCheckButton::SetCheck(bool state) {
    checkState = state;
    update(0, 0, 15, 15);
}

void CNRCheckButton::SetTextID(int stringId) {
    QString t = text();
    // A missing string leaves the present text in place.
    if (LoadLangString(t, stringId)) setText(t);
}

void CNRCheckButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(e);
    if (!radio) {
        checkState = !checkState;
        // Pressing a radio button that is already set leaves clickPending false, so its release
        // posts nothing. Other radio buttons are not cleared here.
        clickPending = true;
    } else if (!checkState) {
        checkState = true;
        clickPending = true;
    }
    if (clickPending) update(0, 0, 15, 15);
    setFocus(Qt::MouseFocusReason);
    e->accept();  // the mouse stays with the button until the release
}

void CNRCheckButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(e);
    if (clickPending) {
        clickPending = false;
        // The target is the stored parentWindow, not the widget's current Qt parent.
        WindowBase* target = parentWindow ? WindowOf(parentWindow) : nullptr;
        if (target)
            PostMessage(target->Handle(), WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                        static_cast<intptr_t>(Handle()));
    }
    e->accept();
}

void CNRCheckButton::mouseMoveEvent(QMouseEvent* e) {
    if (!hover) {
        hover = true;
        update();
    }
    e->accept();
}

void CNRCheckButton::leaveEvent(QEvent* e) {
    hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CNRCheckButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(SkinColor::Back);
    Rect client(0, 0, width(), height());
    dc.FillRect(client, backColour);
    dc.SelectFont(g_SkinFont);
    int state = kStateNormal;
    COLORREF text = SkinColor::Text;
    if (!isEnabled()) {
        state = kStateDisabled;
        text = SkinColor::DisabledText;
    } else if (hover) {
        state = kStateHover;
        text = SkinColor::Highlight;
    }
    // These sizes stand in when there is no glyph image, so the text then starts at x 19.
    int gw = 15, gh = 15;
    if (glyphList && !glyphList->IsEmpty()) {
        gw = glyphList->CellWidth();
        gh = glyphList->CellHeight();
        // Cells come in fours: check box clear, check box set, radio clear, radio set. A set radio
        // button under the mouse is 2 + 8 + 4 = 14.
        glyphList->Draw(p, state + (radio ? 8 : 0) + (checkState ? 4 : 0), 0, 0);
    }
    if (isEnabled() && !radio) dc.DrawEdge(Rect(0, 0, gw, gh), EDGE_SUNKEN, BF_RECT);
    dc.SetTextColor(text);
    Rect tr = client;
    tr.left += gw + 4;
    dc.DrawText(this->text(), tr, DT_VCENTER);
}
