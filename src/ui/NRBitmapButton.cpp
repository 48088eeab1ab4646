/*
 * Draws two kinds of skinned push button and reports their clicks to the parent as BN_CLICKED.
 * Both reduce their enabled, down, latched and hover flags to one state through ButtonItemState(),
 * and paintEvent() turns that state into image cell numbers. Mouse moves and leaves keep the hover
 * flag and request the repaint. With forwardMouse set, CNRBitmapButton posts left presses and
 * releases to the parent instead of passing them to Qt.
 */
#include "ui/NRBitmapButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

using namespace platform;

// The order of the tests is the priority: disabled beats everything, and a press or latch beats
// hover, so a latched button under the mouse still gives 3.
int ButtonItemState(bool enabled, bool pressed, bool latched, bool hover) {
    if (!enabled) return kStateDisabled;
    if (pressed || latched) return kStatePressed;
    return hover ? kStateHover : kStateNormal;
}

namespace {
void ConnectClick(QAbstractButton* b) {
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyParent(b, BN_CLICKED); });
}
}  // namespace

CNRBitmapButton::CNRBitmapButton(QWidget* parent) : WindowT<QAbstractButton>(parent) {
    // Without tracking, Qt sends moves only while a mouse button is held, and hover would not
    // show.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    ConnectClick(this);
}

int CNRBitmapButton::Create(uint32_t style, QWidget* parent, int id) {
    if (!parent) return 0;
    setParent(parent);
    SetDlgCtrlID(this, id);
    setText(QString());
    setGeometry(0, 0, 0, 0);
    setEnabled(!(style & WS_DISABLED));
    // Must follow setParent(), which hides the widget even if it was visible before.
    setVisible(style & WS_VISIBLE);
    return 1;
}

int CNRBitmapButton::DrawState() const { return ButtonItemState(isEnabled(), isDown(), latched, hover); }

void CNRBitmapButton::paintEvent(QPaintEvent*) {
    if (!imageList) return;
    QPainter p(this);
    imageList->Draw(p, baseIndex + DrawState(), 0, 0);
}

void CNRBitmapButton::mouseMoveEvent(QMouseEvent* e) {
    if (!hover) {
        hover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CNRBitmapButton::leaveEvent(QEvent* e) {
    hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CNRBitmapButton::Forward(uint32_t message, QMouseEvent* e) {
    WindowBase* parent = ParentWindow(this);
    if (!parent) return;
    // The parent receives screen coordinates, not its own client coordinates.
    QPoint screen = mapToGlobal(e->position().toPoint());
    PostMessage(parent->Handle(), message, MouseKeyFlags(e->buttons(), e->modifiers()),
                MAKELPARAM(screen.x(), screen.y()));
}

void CNRBitmapButton::mousePressEvent(QMouseEvent* e) {
    // The base handler is skipped, so Qt records no press and emits no clicked() for it; the down
    // state is therefore set and cleared by hand to keep the face in step.
    if (forwardMouse && e->button() == Qt::LeftButton) {
        Forward(WM_LBUTTONDOWN, e);
        setDown(true);  // the mouse stays with the button until the release
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void CNRBitmapButton::mouseReleaseEvent(QMouseEvent* e) {
    if (forwardMouse && e->button() == Qt::LeftButton) {
        // The parent acts on the forwarded pair; a forwarding button never clicks.
        Forward(WM_LBUTTONUP, e);
        setDown(false);
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

CNRBitmapButton2::CNRBitmapButton2(QWidget* parent, int id, const QString& text)
    : WindowT<QAbstractButton>(parent), caption(text), iconList(&g_IlButtonIcons), sliceList(&g_IlButtonSlices) {
    SetDlgCtrlID(this, id);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    ConnectClick(this);
}

int CNRBitmapButton2::DrawState() const { return ButtonItemState(isEnabled(), isDown(), latched, hover); }

void CNRBitmapButton2::SetWindowText(const QString& text) {
    // The caption is a member of its own, not QAbstractButton's text, so the repaint has to be
    // requested here.
    caption = text;
    update();
}

void CNRBitmapButton2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawContext dc(p);
    const int s = DrawState();
    const int w = width();
    dc.SetBkMode(TRANSPARENT);
    if (sliceList && sliceWidth > 0) {
        if (sliceWidth <= 2) {
            // One cell per state, repeated. With w = 75 and sliceWidth 2, 37 cells cover pixels 0
            // to 73, and the extra draw at 73 fills the odd last pixel.
            int n = w / sliceWidth;
            for (int k = 0; k < n; ++k) sliceList->Draw(p, s, 2 * k, 0);
            sliceList->Draw(p, s, w - sliceWidth, 0);
        } else {
            // Three cells per state: left end, middle, right end, so state 2 uses cells 6, 7 and
            // 8. With w = 75 and sliceWidth 10 the middles start at 10 to 60, and the right end at
            // 65 overlaps the last of them.
            sliceList->Draw(p, 3 * s, 0, 0);
            for (int k = 1; k <= w / sliceWidth - 1; ++k) sliceList->Draw(p, 3 * s + 1, k * sliceWidth, 0);
            sliceList->Draw(p, 3 * s + 2, w - sliceWidth, 0);
        }
    }
    if (iconList) iconList->Draw(p, s + iconBase, 5, 0);
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(s == kStateNormal ? SkinColor::Text : SkinColor::Back);
    Rect r(0, 0, w, height());
    switch (textAlign) {
        case 0: dc.DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE); break;
        case 1:
            r.left += kCaptionIndent;
            dc.DrawText(caption, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            break;
        case 2: dc.DrawText(caption, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE); break;
        default: dc.DrawText(caption, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE); break;
    }
}

void CNRBitmapButton2::mouseMoveEvent(QMouseEvent* e) {
    if (!hover) {
        hover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CNRBitmapButton2::leaveEvent(QEvent* e) {
    hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}
