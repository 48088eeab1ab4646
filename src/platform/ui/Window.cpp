/*
 * Gives Qt widgets the Win32 notions of control id, parent notification, control colours and
 * window text. Ids are kept as a dynamic property, so plain Qt widgets can carry them too, while a
 * dynamic_cast tells which widgets are also WindowBase. Notifications go to the nearest WindowBase
 * ancestor, either delivered directly or posted. Colour queries ask the control first and that
 * ancestor second, and ApplyCtlColor turns the answer into a palette.
 */
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace platform {
namespace {
const char* const kCtrlIdProperty = "zelkCtrlId";
}

void SetDlgCtrlID(QWidget* w, int id) {
    if (w) w->setProperty(kCtrlIdProperty, id);
}

// Returns 0 both for a widget without an id and for one whose id is 0.
int GetDlgCtrlID(const QWidget* w) {
    if (!w) return 0;
    QVariant v = w->property(kCtrlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id) {
    if (!parent) return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // The validity test keeps a search for id 0 from matching children that were never given
        // an id. Only direct children are searched.
        if (w && GetDlgCtrlID(w) == id && w->property(kCtrlIdProperty).isValid()) return w;
    }
    return nullptr;
}

WindowBase* WindowOf(QWidget* w) { return dynamic_cast<WindowBase*>(w); }

HWND HandleOf(QWidget* w) {
    WindowBase* b = WindowOf(w);
    return b ? b->Handle() : 0;
}

WindowBase* ParentWindow(QWidget* w) {
    // The walk starts above the widget itself and passes over plain Qt containers, so a control
    // nested in a layout widget still reaches its window.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (WindowBase* b = WindowOf(p)) return b;
    return nullptr;
}

namespace {
bool Notify(QWidget* control, uint16_t code, bool post) {
    WindowBase* parent = ParentWindow(control);
    if (!parent) return false;
    // The id goes in the low word and the code in the high word. A plain Qt control has handle 0,
    // so the receiver must tell it by its id.
    uintptr_t wp = MAKEWPARAM(GetDlgCtrlID(control), code);
    auto lp = static_cast<intptr_t>(HandleOf(control));
    if (post) return PostMessage(parent->Handle(), WM_COMMAND, wp, lp);
    Message m;
    m.message = WM_COMMAND;
    m.wParam = wp;
    m.lParam = lp;
    parent->Deliver(m);
    // True means that a parent was found and given the message, not that it acted on it.
    return true;
}
}  // namespace

// Fills in the sender's handle and id; the caller sets the code beforehand. The message carries
// the address of the caller's header, which must stay valid throughout the delivery. A result of 0
// can also mean there was no parent.
intptr_t SendNotifyToParent(QWidget* control, NMHDR& hdr) {
    WindowBase* parent = ParentWindow(control);
    if (!parent) return 0;
    hdr.hwndFrom = HandleOf(control);
    hdr.idFrom = static_cast<uintptr_t>(GetDlgCtrlID(control));
    Message m;
    m.message = WM_NOTIFY;
    m.wParam = hdr.idFrom;
    m.lParam = reinterpret_cast<intptr_t>(&hdr);
    return parent->Deliver(m);
}

bool NotifyParent(QWidget* control, uint16_t code) { return Notify(control, code, false); }
bool PostNotifyParent(QWidget* control, uint16_t code) { return Notify(control, code, true); }

CtlColorResult QueryCtlColor(QWidget* control, int kind) {
    CtlColorResult r;
    if (!control) return r;
    if (WindowBase* self = WindowOf(control)) {
        if (const QBrush* b = self->CtlColorReflect(r.dc, kind)) {
            r.valid = true;
            r.brush = *b;
            return r;
        }
    }
    // Drops colours the control may have set before declining, so that they don't mix with the
    // parent's answer.
    r.dc = CtlColorDC{};
    if (WindowBase* parent = ParentWindow(control)) {
        if (const QBrush* b = parent->OnCtlColor(r.dc, control, kind)) {
            r.valid = true;
            // The brush is copied, so the result does not depend on the lifetime of the parent's
            // brush.
            r.brush = *b;
            return r;
        }
    }
    r.dc = CtlColorDC{};
    return r;
}

void ApplyCtlColor(QWidget* w, const CtlColorResult& c) {
    if (!w) return;
    // Starting from the application's palette rather than the widget's own lets an invalid result
    // remove colours applied earlier.
    QPalette pal = QApplication::palette(w);
    if (c.valid) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // Without a text colour in the answer, the default one stays while the brush still
            // applies.
            if (c.dc.textSet) {
                QColor t = ToQColor(c.dc.text);
                pal.setColor(g, QPalette::Text, t);
                pal.setColor(g, QPalette::WindowText, t);
                pal.setColor(g, QPalette::ButtonText, t);
            }
            pal.setBrush(g, QPalette::Base, c.brush);
            pal.setBrush(g, QPalette::Window, c.brush);
            pal.setBrush(g, QPalette::Button, c.brush);
        }
    }
    // Setting a palette makes Qt send a change event, so an equal one is not set again.
    if (pal != w->palette()) w->setPalette(pal);
}

namespace {
// Qt has no common text setter, so the widget's type picks the call, with the window title as the
// fallback.
void SetQtText(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else
        w->setWindowTitle(text);
}

QString QtText(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return w->windowTitle();
}
}  // namespace

void WindowBase::SetWindowText(const QString& text) { SetQtText(Widget(), text); }
QString WindowBase::GetWindowText() const { return QtText(Widget()); }

void SetWindowText(QWidget* w, const QString& text) {
    if (!w) return;
    // Going through the virtual method lets a window supply its own text handling; GetWindowText
    // does the same, which is how the date picker reports its formatted value.
    if (WindowBase* b = WindowOf(w))
        b->SetWindowText(text);
    else
        SetQtText(w, text);
}

QString GetWindowText(const QWidget* w) {
    if (!w) return {};
    if (const auto* b = dynamic_cast<const WindowBase*>(w)) return b->GetWindowText();
    return QtText(w);
}

// Flags combine, so a left drag with Shift gives MK_LBUTTON | MK_SHIFT. Other buttons and
// modifiers are left out.
uintptr_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uintptr_t f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) f |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

WindowBase* FromHandle(HWND h) {
    // Windows are only looked up on the UI thread, where they are created and destroyed.
    if (!IsWindow(h)) return nullptr;
    WindowBase* found = nullptr;
    // The search visits the application's widgets one by one, so its cost grows with their number;
    // those that are not a WindowBase are skipped.
    for (QWidget* w : QApplication::allWidgets()) {
        WindowBase* b = WindowOf(w);
        if (b && b->Handle() == h) {
            found = b;
            break;
        }
    }
    return found;
}

}  // namespace platform
