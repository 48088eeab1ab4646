#pragma once
// Windows of the skinned user interface on Qt Widgets.
//
// A window is a QWidget (or a subclass such as QComboBox) that is also a MessageTarget, so that it has a
// handle, receives posted messages and timers by id, and can be told apart from plain widgets. Every
// widget may carry a control id; a parent finds its children by id. Controls tell their parent about
// user actions with WM_COMMAND (wParam = MAKEWPARAM(control id, notification code), lParam = the
// control's handle). Control colours are asked of the control first (its reflected handler) and then of
// the nearest parent window.
#include <QBrush>
#include <QColor>
#include <QWidget>
#include <cstdint>
#include <utility>

#include "platform/Message.h"
#include "platform/ui/Gdi.h"

namespace platform {

// Window messages the user interface layer uses (WM_COMMAND, WM_TIMER and WM_USER are in Message.h).
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;

// Window styles the controls read.
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_TABSTOP = 0x00010000;

// Mouse key flags of the mouse messages.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;

// Notification codes carried in the high word of WM_COMMAND's wParam.
constexpr uint16_t BN_CLICKED = 0;
constexpr uint16_t CBN_SELCHANGE = 1;
constexpr uint16_t EN_SETFOCUS = 0x0100;
constexpr uint16_t EN_KILLFOCUS = 0x0200;
constexpr uint16_t EN_CHANGE = 0x0300;

constexpr uintptr_t MAKEWPARAM(int low, int high) {
    return (static_cast<uintptr_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}
constexpr intptr_t MAKELPARAM(int low, int high) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) |
                                 static_cast<uint16_t>(low));
}
constexpr int LOWORD(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
// Signed coordinates out of a mouse lParam.
constexpr int GET_X_LPARAM(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
constexpr int GET_Y_LPARAM(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// Kinds of control-colour requests.
constexpr int CTLCOLOR_MSGBOX = 0;
constexpr int CTLCOLOR_EDIT = 1;
constexpr int CTLCOLOR_LISTBOX = 2;
constexpr int CTLCOLOR_BTN = 3;
constexpr int CTLCOLOR_DLG = 4;
constexpr int CTLCOLOR_SCROLLBAR = 5;
constexpr int CTLCOLOR_STATIC = 6;

// The "device context" a colour handler sets colours on.
struct CtlColorDC {
    bool textSet = false, backSet = false;
    COLORREF text = 0, back = 0;
    void SetTextColor(COLORREF c) { text = c, textSet = true; }
    void SetBkColor(COLORREF c) { back = c, backSet = true; }
};

// What a colour request resolved to: valid when a handler returned a brush.
struct CtlColorResult {
    bool valid = false;
    CtlColorDC dc;
    QBrush brush;
};

class WindowBase : public MessageTarget {
public:
    virtual QWidget* Widget() = 0;
    const QWidget* Widget() const { return const_cast<WindowBase*>(this)->Widget(); }

    // The control's own (reflected) colour handler: returns the brush to paint with after setting the
    // colours on `dc`, or null to let the parent decide.
    virtual const QBrush* CtlColorReflect(CtlColorDC& dc, int kind) {
        (void)dc, (void)kind;
        return nullptr;
    }
    // The parent's colour handler for one of its children.
    virtual const QBrush* OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
        (void)dc, (void)child, (void)kind;
        return nullptr;
    }

    // The window text, for windows that keep their own (the default reads and writes the Qt widget's
    // text: a button's or label's text, a group box's title, an edit's contents, else the window title).
    virtual void SetWindowText(const QString& text);
    virtual QString GetWindowText() const;

protected:
    intptr_t OnMessage(Message& msg) override {
        (void)msg;
        return 0;
    }
};

// A window on top of a Qt widget class.
template <class Base>
class WindowT : public Base, public WindowBase {
public:
    template <class... A>
    explicit WindowT(A&&... a) : Base(std::forward<A>(a)...) {
        CreateHandle();
    }
    ~WindowT() override { DestroyHandle(); }
    QWidget* Widget() override { return this; }
    HWND GetSafeHwnd() const { return Handle(); }
};

using Window = WindowT<QWidget>;

// Control ids (kept on the widget, so plain Qt widgets can have one too); 0 means none.
void SetDlgCtrlID(QWidget* w, int id);
int GetDlgCtrlID(const QWidget* w);
// The direct child of `parent` with control id `id`, or null.
QWidget* GetDlgItem(const QWidget* parent, int id);

// The window behind a widget, or null for a plain widget.
WindowBase* WindowOf(QWidget* w);
HWND HandleOf(QWidget* w);
// The window registered under `h` that is a WindowBase, or null.
WindowBase* FromHandle(HWND h);
// The nearest ancestor of `w` that is a window, or null.
WindowBase* ParentWindow(QWidget* w);

// WM_COMMAND to the control's parent window, delivered at once (as a control's notification is sent) or
// posted. False when there is no parent window.
bool NotifyParent(QWidget* control, uint16_t code);
bool PostNotifyParent(QWidget* control, uint16_t code);

// The window text of any widget (a window's own when it keeps one).
void SetWindowText(QWidget* w, const QString& text);
QString GetWindowText(const QWidget* w);

// WM_NOTIFY: wParam = control id, lParam = a borrowed pointer to an NMHDR (or a record starting with
// one) that lives for the duration of the handler.
struct NMHDR {
    HWND hwndFrom = 0;
    uintptr_t idFrom = 0;
    int code = 0;
};
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int LVN_ITEMCHANGED = -101;
// Fills hwndFrom and idFrom from `control` and delivers WM_NOTIFY to its parent window at once; returns
// the handler's result (0 without a parent window).
intptr_t SendNotifyToParent(QWidget* control, NMHDR& hdr);

// The mouse key flags of a Qt mouse event's buttons and modifiers.
uintptr_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// Resolves the colours of `control` for a request of `kind`: its own handler, then its parent's.
CtlColorResult QueryCtlColor(QWidget* control, int kind);
// Puts resolved colours into the widget's palette (text roles, background roles); an invalid result
// gives the widget back the application's palette.
void ApplyCtlColor(QWidget* w, const CtlColorResult& colours);

}  // namespace platform
