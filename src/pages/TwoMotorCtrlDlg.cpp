#include "pages/TwoMotorCtrlDlg.h"

#include <QEvent>
#include <QPainter>

#include "cgi/CgiCommand.h"
#include "ui/NRSliderCtrl.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr int kPtzButtonId = 1292;

// Panel layout (left, top, right, bottom).
void Put(QWidget* w, int l, int t, int r, int b) {
    // The corners become a position and a size: 46, 29, 78, 52 gives a 32 by 23 widget at 46, 29.
    if (w) w->setGeometry(l, t, r - l, b - t);
}

QLabel* MakeLabel(QWidget* parent, int stringId, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new WindowT<QLabel>(parent);
    l->setTextFormat(Qt::PlainText);
    QString text;
    if (stringId) LoadLangString(text, stringId);
    l->setText(text);
    l->setAlignment(align);
    // Clear of the panel's frame at the left edge.
    if (align & Qt::AlignLeft) l->setIndent(4);
    l->setFont(g_SkinFont);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ToQColor(SkinColor::Text));
    l->setPalette(pal);
    return l;
}
}  // namespace

TwoMotorCtrlDlg::TwoMotorCtrlDlg(WindowBase* owner) : Dialog(owner ? owner->Widget() : nullptr), owner_(owner) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// A motor still held gets its stop here, so the object behind command_ must still exist at this
// point, or have been cleared with SetCommand(nullptr).
TwoMotorCtrlDlg::~TwoMotorCtrlDlg() { OnRelease(); }

bool TwoMotorCtrlDlg::OnInitDialog() {
    LoadSkinResources();
    motorImages_.Create(LoadSkinBitmap(260), 33, 23, 0x000000, false);
    focusImages_.Create(LoadSkinBitmap(261), 26, 26, 0x000000, false);
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_unique<CNRBitmapButton>();
        b->Create(WS_CHILD | WS_VISIBLE, this, kMotorFirstId + i);
        b->imageList = &motorImages_;
        // Each motor button has its own run of four images in the shared list: button 2 starts at
        // image 8.
        b->baseIndex = 4 * i;
        // The panel needs the press and the release as separate events to start and stop a motor;
        // one click notification, which is enough for the one-time focus button, would not do.
        b->forwardMouse = true;
        motors_[i] = std::move(b);
    }
    oneTimeFocus_ = std::make_unique<CNRBitmapButton>();
    oneTimeFocus_->Create(WS_CHILD | WS_VISIBLE, this, kOneTimeFocusId);
    oneTimeFocus_->imageList = &focusImages_;
    oneTimeFocus_->baseIndex = 0;

    QString text;
    LoadLangString(text, 2084);
    setWindowTitle(text);
    speedLabel_.reset(MakeLabel(this, 2085));
    zoomLabel_.reset(MakeLabel(this, 2086));
    focusLabel_.reset(MakeLabel(this, 2087));
    autoLabel_.reset(MakeLabel(this, 2088));
    oneTimeLabel_.reset(MakeLabel(this, 2089));
    zoomValue_.reset(MakeLabel(this, 0));
    focusValue_.reset(MakeLabel(this, 0));
    zoomSlider_ = std::make_unique<CNRSliderCtrl>(this, kZoomSliderId);
    focusSlider_ = std::make_unique<CNRSliderCtrl>(this, kFocusSliderId);
    QString on, off;
    LoadLangString(on, 2076);
    LoadLangString(off, 2070);
    autoOn_ = std::make_unique<CNRCheckButton>(this, kAutoOnId, BS_AUTORADIOBUTTON, on);
    autoOff_ = std::make_unique<CNRCheckButton>(this, kAutoOffId, BS_AUTORADIOBUTTON, off);
    setFont(g_SkinFont);

    Put(speedLabel_.get(), 119, 4, 190, 24);
    Put(zoomLabel_.get(), 2, 24, 44, 52);
    Put(zoomSlider_.get(), 114, 24, 190, 52);
    Put(zoomValue_.get(), 192, 24, 218, 52);
    Put(motors_[0].get(), 46, 29, 78, 52);
    Put(motors_[1].get(), 80, 29, 112, 52);
    Put(focusLabel_.get(), 2, 54, 44, 82);
    Put(focusSlider_.get(), 114, 54, 190, 82);
    Put(focusValue_.get(), 192, 54, 218, 82);
    Put(motors_[2].get(), 46, 59, 78, 82);
    Put(motors_[3].get(), 80, 59, 112, 82);
    Put(autoLabel_.get(), 2, 90, 106, 114);
    Put(autoOn_.get(), 120, 95, 166, 119);
    Put(autoOff_.get(), 168, 95, 228, 119);
    Put(oneTimeLabel_.get(), 2, 115, 160, 143);
    Put(oneTimeFocus_.get(), 154, 115, 180, 141);

    for (CNRSliderCtrl* s : {zoomSlider_.get(), focusSlider_.get()}) {
        s->SetRange(0, 255);
        s->SetPos(0);
    }
    zoomValue_->setText(QStringLiteral("0"));
    focusValue_->setText(QStringLiteral("0"));
    autoOn_->SetCheck(true);
    autoOff_->SetCheck(false);
    // Set once the controls are in place: until then OnCtlColor hands out no brush and
    // PaintSkinPage is told the panel is not ready.
    initialised_ = 1;
    // The auto-focus pair is kept but not shown.
    autoLabel_->hide();
    autoOn_->hide();
    autoOff_->hide();
    return true;
}

// Moves the radio marks without sending a request, so it can show a state that came from
// elsewhere. Before OnInitDialog it does nothing, and the state is not kept for later.
void TwoMotorCtrlDlg::SetAutoFocus(int on) {
    if (!autoOn_) return;
    autoOn_->SetCheck(on != 0);
    autoOff_->SetCheck(on == 0);
}

// Updates the display without calling Send. The label shows the number as given, so pass 0 to 255,
// the slider's range.
void TwoMotorCtrlDlg::SetZoomSpeed(int value) {
    if (!zoomSlider_) return;
    zoomSlider_->SetPos(value);
    zoomValue_->setText(QString::number(value));
}

void TwoMotorCtrlDlg::SetFocusSpeed(int value) {
    if (!focusSlider_) return;
    focusSlider_->SetPos(value);
    focusValue_->setText(QString::number(value));
}

int TwoMotorCtrlDlg::Send(int command, int value) {
    return command_ ? command_->SendPtzCommand(command, value) : 0;
}

void TwoMotorCtrlDlg::OnPress(int sx, int sy) {
    // A press that starts while another is still held first stops that motor.
    OnRelease();
    for (int i = 0; i < 4; ++i) {
        CNRBitmapButton* b = motors_[i].get();
        if (!b) continue;
        // The press comes in screen coordinates, so each button's rectangle is moved to the screen
        // before the test.
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (r.contains(sx, sy)) {
            pressed_ = i;
            // Command 1 drives zoom and 2 drives focus; the value is 1 for the first button of a
            // pair and 0 for the second. Button 3, focus out, therefore sends 2 with 0.
            Send(i < 2 ? 1 : 2, (i % 2 == 0) ? 1 : 0);
            return;
        }
    }
    pressed_ = -1;
}

void TwoMotorCtrlDlg::OnRelease() {
    if (pressed_ < 0 || pressed_ > 3) return;
    const int motor = pressed_ < 2 ? 1 : 2;
    // Cleared before the stop is sent, so when several endings follow each other, such as a cancel
    // and then a hide, the later ones find nothing held and one stop goes out.
    pressed_ = -1;
    Send(motor, -1);
}

// The panel does not hide itself: it posts its owner a click of the PTZ button and leaves the
// closing to it. Without an owner only the motor is stopped.
void TwoMotorCtrlDlg::OnCancel() {
    OnRelease();
    if (owner_)
        PostMessage(owner_->Handle(), WM_COMMAND, MAKEWPARAM(kPtzButtonId, BN_CLICKED), static_cast<intptr_t>(Handle()));
}

void TwoMotorCtrlDlg::hideEvent(QHideEvent* e) {
    OnRelease();
    Dialog::hideEvent(e);
}

void TwoMotorCtrlDlg::changeEvent(QEvent* e) {
    // Losing the activation takes the mouse away from a held button: its release never comes.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) OnRelease();
    Dialog::changeEvent(e);
}

intptr_t TwoMotorCtrlDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_LBUTTONDOWN: OnPress(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)); return 0;
        case WM_LBUTTONUP: OnRelease(); return 0;
        case WM_HSCROLL: {
            WindowBase* from = FromHandle(static_cast<HWND>(msg.lParam));
            const int code = LOWORD(msg.wParam);
            const bool zoom = from == zoomSlider_.get();
            if (!zoom && from != focusSlider_.get()) return 0;
            CNRSliderCtrl* s = zoom ? zoomSlider_.get() : focusSlider_.get();
            (zoom ? zoomValue_ : focusValue_)->setText(QString::number(s->GetPos()));
            // The label follows every scroll message, but the speed is sent only when the move
            // ends, so a long drag costs one request.
            if (code == TB_ENDTRACK) Send(zoom ? 11 : 12, s->GetPos());
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(msg.wParam)) {
                case kOneTimeFocusId: Send(15, 0); break;
                case kAutoOnId:
                    SetAutoFocus(1);
                    Send(14, 1);
                    break;
                case kAutoOffId:
                    SetAutoFocus(0);
                    Send(14, 0);
                    break;
                default: break;
            }
            return 0;
        default: return 0;
    }
}

void TwoMotorCtrlDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width(), height()); }

const QBrush* TwoMotorCtrlDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    if (!initialised_ || kind != CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    return &g_SkinDarkBrush;
}
