#include "workarea/LogInDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include "cgi/Sha1.h"
#include "common/WindowMessages.h"
#include "platform/ui/MessageBox.h"
#include "ui/NREdit.h"
#include "ui/SkinButton.h"
#include "ui/SkinResources.h"

using namespace platform;

const QString CLogInDlg::kCheckConnectText = QStringLiteral("Please Check Connect Information.");

namespace {

QFrame* MakeFrame(QWidget* parent, int id) {
    auto* f = new QFrame(parent);
    SetDlgCtrlID(f, id);
    f->setFrameShape(QFrame::Box);
    f->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #5A5853; background: transparent; }"));
    return f;
}

// Keys the form keeps from the platform's dialog handling: Enter and Esc everywhere, Space on the
// button (a space typed into a field stays a character).
bool IsDialogKey(int key, bool onButton) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           (onButton && key == Qt::Key_Space);
}

}  // namespace

CLogInDlg::CLogInDlg(QWidget* parent, MessageTarget* owner) : Dialog(parent), owner_(owner) {
    setWindowFlags(Qt::Widget);  // a child of the control, never a window of its own
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The controls of template 130 (frames first, so that they lie below the fields).
    addressFrame_ = MakeFrame(this, kIdAddressFrame);
    logInFrame_ = MakeFrame(this, kIdLogInFrame);
    address_ = new CNREdit(this, kIdAddress);
    port_ = new CNREdit(this, kIdPort);
    userId_ = new CNREdit(this, kIdUserId);
    password_ = new CNREdit(this, kIdPassword);
    password_->setEchoMode(QLineEdit::Password);
    logIn_ = new CSkinButton(this, kIdLogIn);
    logIn_->setText(QStringLiteral("LogIn"));
    // Key events go to the focused child before the form, so the filter has to sit on each control
    // that can take the focus.
    for (QWidget* w :
         {static_cast<QWidget*>(address_), static_cast<QWidget*>(port_), static_cast<QWidget*>(userId_),
          static_cast<QWidget*>(password_), static_cast<QWidget*>(logIn_)})
        w->installEventFilter(this);
}

CLogInDlg::~CLogInDlg() {
    if (logInTimer_) KillTimer(logInTimer_);
    KillTimer(kFocusTimerId);
    command_.reset();  // the form never logs out: the sign-in code passes to the work area
    // OnLogIn wipes the hash itself; this covers a form destroyed at any other moment.
    WipeText(info_.passwordHash);
}

bool CLogInDlg::OnInitDialog() {
    brush_ = QBrush(ToQColor(kBackColour));
    address_->SetLimitText(kAddressLimit);
    port_->SetLimitText(kPortLimit);
    userId_->SetLimitText(kUserIdLimit);
    password_->SetLimitText(kPasswordLimit);
    port_->setText(QStringLiteral("80"));
    EnableAddressFields();
    address_->filter = true;
    userId_->filter = true;
    password_->filter = true;
    logIn_->LoadSkin();

    command_ = std::make_unique<CCgiCommand>();
    command_->Create(this, 1);
    command_->SetPostCopies(1);
    postCopies_ = 1;

    BuildFocusRing();
    initialised_ = 1;
    userChoseField_ = false;
    focusTimerRunning_ = SetTimer(kFocusTimerId, kFocusTimerMs);
    FocusFirst();
    Layout();
    return false;  // the form sets the focus itself
}

void CLogInDlg::SetAddress(const QString& address, int port) {
    address_->setText(address);
    // Port 0 stands for the default, 80, as in a fresh form.
    port_->setText(QString::number(port == 0 ? 80 : port));
    // A password typed for the previous address must not go to the new one.
    password_->clear();
}

void CLogInDlg::SetUserId(const QString& id) {
    userId_->setText(id);
}

void CLogInDlg::SetAddressInput(int enabled) {
    // ReadFields takes address and port from the fields even while they are hidden, so with input
    // switched off SetAddress has to have filled them.
    addressInput_ = enabled;
    EnableAddressFields();
    BuildFocusRing();
    Layout();
}

void CLogInDlg::EnableAddressFields() {
    address_->setEnabled(addressInput_ != 0);
    port_->setEnabled(addressInput_ != 0);
}

void CLogInDlg::BuildFocusRing() {
    // Empty places mark the end of the ring. It holds four fields with address input and two
    // without, so the focus does not go to a hidden one.
    focusRing_.fill(nullptr);
    size_t n = 0;
    if (addressInput_) {
        focusRing_[n++] = address_;
        focusRing_[n++] = port_;
    }
    focusRing_[n++] = userId_;
    focusRing_[n++] = password_;
    focusIndex_ = 0;
}

void CLogInDlg::FocusFirst() {
    focusIndex_ = 0;
    if (focusRing_[0]) focusRing_[0]->setFocus(Qt::TabFocusReason);
}

void CLogInDlg::FocusNext() {
    userChoseField_ = true;  // Tab is the user's own move
    ++focusIndex_;
    if (focusIndex_ < 0 || focusIndex_ >= static_cast<int>(focusRing_.size()) || !focusRing_[focusIndex_])
        focusIndex_ = 0;
    if (focusRing_[focusIndex_]) focusRing_[focusIndex_]->setFocus(Qt::TabFocusReason);
}

// Permission 11 gives group 0 and 21 gives 1; any other value, 0 or 12 for instance, falls to 2.
int32_t CLogInDlg::UserGroupFromPermission(int32_t permission) {
    switch (permission) {
        case 11:
            return 0;
        case 21:
            return 1;
        default:
            return 2;
    }
}

// An owner given to the constructor takes precedence over the parent window. The result is posted,
// not sent, so the receiver does not act on it in the middle of the caller: Fail still uses
// command_ after reporting.
void CLogInDlg::PostResult(int result) {
    if (owner_)
        PostMessage(owner_->Handle(), WM_LOGIN_RESULT, result);
    else if (WindowBase* parent = ParentWindow(this))
        PostMessage(parent->Handle(), WM_LOGIN_RESULT, result);
}

bool CLogInDlg::ReadFields() {
    const QString address = address_->text();
    const QString portText = port_->text();
    bool portOk = false;
    // Surrounding blanks are accepted, while "80a" clears portOk. The range test below refuses
    // 70000 and so keeps the cast to uint16_t in OnLogIn exact.
    const int port = portText.trimmed().toInt(&portOk);
    if (address.isEmpty() || address.size() > LogInInfo::kAddressChars || portText.isEmpty() || !portOk ||
        port < 1 || port > 65535 || userId_->text().isEmpty() || password_->text().isEmpty()) {
        ShowMessageBox(this, kCheckConnectText, MB_OK);
        return false;
    }
    info_.cameraAddress = address;
    info_.httpPort = port;
    // An overlong user id is cut, whereas an overlong address is refused above.
    info_.userId = userId_->text().left(LogInInfo::kUserIdChars);
    QString typed = password_->text();
    MakeLogInPasswordHash(typed, &info_.passwordHash);
    WipeText(typed);
    // The field is emptied as well, so each further attempt needs the password typed again.
    password_->clear();
    return true;
}

void CLogInDlg::OnLogIn() {
    // The flag is tested first: a click during an attempt neither shows a message box nor
    // overwrites info_.
    if (logInInProgress_ || !ReadFields()) return;
    // Posted before connecting, so that an immediate failure still reaches the owner as 1 followed
    // by 0.
    PostResult(1);
    logInInProgress_ =
        command_ ? command_->Connect(info_.cameraAddress, static_cast<uint16_t>(info_.httpPort)) : 0;
    if (!logInInProgress_) {
        WipeText(info_.passwordHash);
        PostResult(0);
        return;
    }
    // Bits left from an earlier attempt could let CompleteLogIn finish before this attempt's
    // replies are in.
    arrived_ = 0;
    info_.encryptNumber = 0;
    // A timer still running is replaced, so this attempt gets its full time.
    if (logInTimer_) KillTimer(logInTimer_);
    logInTimer_ = kLogInTimerId;
    SetTimer(logInTimer_, kLogInTimeoutMs);
    command_->LogIn(info_.userId, info_.passwordHash, 0);
    WipeText(info_.passwordHash);  // the request holds it now; nothing else needs it
}

// The common way out for a timeout, a CGI_DUMY reply, a sign reply without a code and an overlong
// stream address. The timer goes first, so it cannot cut the next attempt short.
void CLogInDlg::Fail() {
    if (logInTimer_) {
        KillTimer(logInTimer_);
        logInTimer_ = 0;
    }
    PostResult(0);
    if (command_) command_->Disconnect();
    logInInProgress_ = 0;
}

void CLogInDlg::OnCgiReply(Message& msg) {
    // Replies only matter while a login runs; a late one (after a failure or the result) is dropped
    // with its record.
    if (!logInInProgress_) return;
    const int kind = static_cast<int>(msg.wParam);
    // The range test keeps the shift inside the 32-bit mask, where a larger count would be
    // undefined; kind 3 sets 0x8.
    if (kind >= 0 && kind < 32) arrived_ |= 1u << kind;
    switch (kind) {
        case CGI_DUMY:
            Fail();
            return;
        case CGI_VIDEO:
            // Reset first, here and in the cases below, so that a reply without a payload leaves
            // defaults and not the values of an earlier login.
            video_ = {};
            if (auto* v = msg.PayloadAs<VideoInfo>()) video_ = *v;
            break;
        case CGI_NETWORK:
            network_ = {};
            if (auto* n = msg.PayloadAs<NetworkInfo>()) network_ = *n;
            break;
        case CGI_INFO:
            device_ = {};
            if (auto* d = msg.PayloadAs<DeviceInfo>()) device_ = *d;
            break;
        case CGI_SIGN:
            sign_ = {};
            if (auto* s = msg.PayloadAs<SignInfo>()) sign_ = *s;
            OnSignReply();
            // Does not go on to CompleteLogIn: the lists have only just been requested, or the
            // attempt has failed.
            return;
        default:
            return;
    }
    CompleteLogIn();
}

void CLogInDlg::OnSignReply() {
    // A sign reply is a login only when it carries a sign-in code.
    if (sign_.otpCode.Empty()) {
        Fail();
        return;
    }
    info_.signInCode = sign_.otpCode.Str();
    info_.encryptNumber = sign_.encrypt;
    info_.userGroup = UserGroupFromPermission(sign_.permission);
    info_.cameraStatus = sign_.backupMode;
    // Handed to the command object before the three list requests that follow the login.
    command_->SetSignInfo(info_.signInCode, info_.encryptNumber);
    // Only list replies that come after the sign-in count; the CGI_SIGN bit stays set.
    arrived_ &= ~((1u << CGI_VIDEO) | (1u << CGI_NETWORK) | (1u << CGI_INFO));
    // The device information before the video group: the video reply's second-stream type is read
    // with the second-stream mode that the device information sets. One requester sends them in order.
    command_->GetNetworkList();
    command_->GetInfoList();
    command_->GetVideoList();
}

void CLogInDlg::CompleteLogIn() {
    const uint32_t all = (1u << CGI_VIDEO) | (1u << CGI_NETWORK) | (1u << CGI_INFO);
    // Runs after each list reply and returns until the last is in, so the order of arrival does
    // not matter.
    if ((arrived_ & all) != all || !(arrived_ & (1u << CGI_SIGN))) return;
    info_.secondStreamType = video_.secondStreamType;
    info_.rtspPort = network_.rtspPort;
    info_.rtspModeFirst = video_.transport1;
    info_.rtspModeOther = video_.transport2;
    info_.maxStreamCount = 3;
    const QString base = QStringLiteral("rtsp://%1:%2/").arg(info_.cameraAddress).arg(info_.rtspPort);
    info_.mainStreamAddress = base + QStringLiteral("h264");
    info_.secondStreamAddress = base + QStringLiteral("hsub");
    info_.mjpegStreamAddress = base + QStringLiteral("jpeg");
    // Testing one address covers all three, as "h264", "hsub" and "jpeg" are equally long.
    if (info_.mainStreamAddress.size() > LogInInfo::kAddressChars) {  // cannot be a real camera's address
        Fail();
        return;
    }
    info_.cameraLanguage = device_.language;
    if (logInTimer_) {
        KillTimer(logInTimer_);
        logInTimer_ = 0;
    }
    // The connection is closed and the flag cleared before the result goes out, so the owner finds
    // info_ complete and the form ready for another attempt.
    command_->Disconnect();
    logInInProgress_ = 0;
    PostResult(2);
}

intptr_t CLogInDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_COMMAND:
            if (LOWORD(msg.wParam) == kIdLogIn) OnLogIn();
            return 0;
        case WM_CGI_REPLY:
            OnCgiReply(msg);
            return 0;
        case WM_TIMER:
            if (msg.wParam == kFocusTimerId) {
                KillTimer(kFocusTimerId);
                focusTimerRunning_ = false;
                // A field the user already clicked or typed into keeps the focus: on a busy machine the
                // timer can come after the first keys, and moving away would send the rest elsewhere.
                if (!userChoseField_) FocusFirst();
            } else if (logInTimer_ && msg.wParam == logInTimer_) {
                KillTimer(logInTimer_);
                logInTimer_ = 0;
                if (logInInProgress_) Fail();
            }
            return 0;
        case WM_EDIT_FOCUSED:
            if (msg.wParam != 0) {
                QWidget* focused = focusWidget();
                for (size_t i = 0; i < focusRing_.size() && focusRing_[i]; ++i)
                    if (focusRing_[i] == focused) focusIndex_ = static_cast<int>(i);
            }
            return 0;
        default:
            return 0;
    }
}

const QBrush* CLogInDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    if (kind != CTLCOLOR_EDIT && kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(kBackColour);
    dc.SetTextColor(0xFFFFFF);
    return &g_SkinBackBrush;
}

void CLogInDlg::resizeEvent(QResizeEvent* e) {
    Dialog::resizeEvent(e);
    clientWidth_ = e->size().width();
    clientHeight_ = e->size().height();
    Layout();
}

void CLogInDlg::Layout() {
    // Fields and button share a right edge 20 pixels from the border. At width 300 the address
    // runs from 107 to 280, the user id from 50 to 223 and the button from 228 to 280. Without
    // address input the login block moves up by 85, into the address frame's place.
    const int w = width();
    if (!initialised_ || w <= 0) return;
    if (addressInput_) {
        addressFrame_->setGeometry(10, 5, w - 20, 85);
        address_->setGeometry(107, 25, w - 127, 25);
        port_->setGeometry(107, 55, (w - 127) / 2, 25);
        logInFrame_->setGeometry(10, 90, w - 20, 85);
        userId_->setGeometry(50, 105, w - 127, 25);
        logIn_->setGeometry(w - 72, 105, 52, 60);
        password_->setGeometry(50, 140, w - 127, 25);
        addressFrame_->show();
        address_->show();
        port_->show();
    } else {
        addressFrame_->hide();
        address_->hide();
        port_->hide();
        logInFrame_->setGeometry(10, 5, w - 20, 85);
        userId_->setGeometry(50, 20, w - 127, 25);
        logIn_->setGeometry(w - 72, 20, 52, 60);
        password_->setGeometry(50, 55, w - 127, 25);
    }
}

void CLogInDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(kBackColour));
    struct Label {
        int id, y;
    };
    // The captions are skin bitmaps, not widgets, so their heights have to be changed together
    // with the field positions in Layout.
    const Label withAddress[] = {{139, 25}, {140, 55}, {137, 105}, {138, 140}};
    const Label without[] = {{137, 25}, {138, 55}};
    const Label* labels = addressInput_ ? withAddress : without;
    const int count = addressInput_ ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        QImage img = LoadSkinBitmap(labels[i].id);
        if (!img.isNull()) p.drawImage(20, labels[i].y, img);
    }
}

bool CLogInDlg::eventFilter(QObject* watched, QEvent* event) {
    // A click or a key in a field is the user's choice of where to type.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        userChoseField_ = true;
    // Enter, Esc and Space neither close the form nor press a button; the control handles Enter and Tab.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (IsDialogKey(static_cast<QKeyEvent*>(event)->key(), watched == logIn_)) return true;
    }
    return Dialog::eventFilter(watched, event);
}
