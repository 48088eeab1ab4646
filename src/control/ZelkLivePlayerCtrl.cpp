/*
 * Runs the player control as a small state machine driven by automation calls, timers and posted
 * messages. The page's setters only store values in members; Open creates the login form and a
 * hidden work area, and FillAndStartWorkArea later hands the stored values over and starts it.
 * Without the login form that happens inside Open. With it, OnLogInResult stores the login data,
 * and the loading animation's last frame opens the work area through OpenFromLogInInfo. m_bOpened
 * tells OnDraw which of the two faces to paint. OnDestroy takes down what OnCreate and Open built,
 * in an order that matters.
 */
#include "control/ZelkLivePlayerCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <map>

extern "C" {
#include <libavformat/avformat.h>
}

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "control/ZelkLivePlayer.h"
#include "control/ZelkLivePlayerIds.h"
#include "media/DispWnd.h"
#include "platform/Settings.h"
#include "platform/ui/MessageBox.h"
#include "ui/LangString.h"
#include "ui/SkinResources.h"
#include "workarea/LogInDlg.h"
#include "workarea/WorkAreaDialog.h"

using namespace platform;

namespace {

// Called as the argument of the base constructor, before any member of the control exists, so it
// is a free function that needs no object.
OleControl::Identity ControlIdentity() {
    OleControl::Identity id;
    id.clsid = CLSID_ZelkLivePlayer;
    id.className = QStringLiteral("ZelkLivePlayer");
    id.dispatchIid = DIID__DZelkLivePlayer;
    id.dispatchName = QStringLiteral("_DZelkLivePlayer");
    id.eventIid = DIID__DZelkLivePlayerEvents;
    id.eventName = QStringLiteral("_DZelkLivePlayerEvents");
    id.miscStatus = kControlMiscStatus;
    return id;
}

// Texts longer than their field are cut to the field's size.
QString Bounded(const QString& text, int chars) {
    // The count is in UTF-16 units, as QString counts: with a limit of 254 a text of 300 units
    // keeps its first 254, and one of exactly 254 is returned unchanged.
    return text.size() > chars ? text.left(chars) : text;
}

// The lowest byte is red, then green, then blue, the reverse of the usual RRGGBB reading.
// kSkinBackground, 0x32302B, thus gives red 0x2B (43), green 0x30 (48) and blue 0x32 (50).
QColor FromColorRef(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr uint32_t kSkinBackground = 0x32302B;

// The integer at the start of `piece`: blanks, an optional sign, decimal digits; 0 when there are none.
long LeadingInteger(const QString& piece) {
    int i = 0;
    while (i < piece.size() && piece[i].isSpace()) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == QLatin1Char('+') || piece[i] == QLatin1Char('-'))) {
        negative = piece[i] == QLatin1Char('-');
        ++i;
    }
    // The value is held at the 32-bit maximum after each digit, so a digit run of any length can't
    // overflow the 64-bit accumulator. "12rc" gives 12, "-5" gives -5 and "rc1" gives 0, because
    // reading stops at the first character that is not a digit.
    long long v = 0;
    for (; i < piece.size() && piece[i] >= QLatin1Char('0') && piece[i] <= QLatin1Char('9'); ++i) {
        v = v * 10 + (piece[i].unicode() - '0');
        if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    }
    return static_cast<long>(negative ? -v : v);
}

// Skin bitmaps the control draws often (the logo, the animation frames), decoded once.
const QImage& CachedBitmap(int id) {
    // Entries are never removed, and a std::map doesn't move its elements when others are added,
    // so a returned reference stays valid while more bitmaps are loaded. A null image is cached
    // like any other, which is why OnDraw tests for isNull and a failed load is not tried again.
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, LoadSkinBitmap(id)).first;
    return it->second;
}

// One module-wide guard against nested in-place activation.
bool g_InActivateInPlace = false;

}  // namespace

const QString CZelkLivePlayerCtrl::kLogInFailText = QStringLiteral("LogIn Fail");

// Sees every key and mouse press of the application first and hands those meant for the control's
// window (or a window inside it) to the control.
class CZelkLivePlayerCtrl::KeyFilter final : public QObject {
  public:
    explicit KeyFilter(CZelkLivePlayerCtrl* owner) : owner_(owner) {}

  protected:
    // Returning true swallows the event before its widget sees it; PreTranslateKey decides that
    // for keys. A mouse press only triggers activation and always goes on, so the first click on
    // an inactive control still reaches the widget under it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            return owner_->PreTranslateKey(watched, type, static_cast<QKeyEvent*>(event)->key());
        if (type == QEvent::MouseButtonPress && owner_->InsideWindow(watched) && !owner_->IsInPlaceActive())
            owner_->OnActivateInPlace(true);  // WM_MOUSEACTIVATE
        return false;
    }

  private:
    // Not owned. The control owns the filter and removes it from the application in OnDestroy, so
    // the pointer can't outlive its target while events still arrive.
    CZelkLivePlayerCtrl* owner_;
};

CZelkLivePlayerCtrl::CZelkLivePlayerCtrl() : OleControl(ControlIdentity()) {
    // Until a login has filled this record, it offers no streams.
    m_LogInInfo.maxStreamCount = 0;
    BuildDispatchTable();
}

CZelkLivePlayerCtrl::~CZelkLivePlayerCtrl() {
    // The window is destroyed here, while this class is still whole. Once the base destructor
    // runs, virtual calls no longer reach the overrides of this class, OnDestroy among them.
    DestroyControlWindow();
    // A logout still on its way to a slow camera gets its bound before the control (and, as a rule,
    // the program) goes: otherwise the camera keeps the session open.
    CCgiCommand::FinishPartedLogouts(CCgiCommand::kLogoutBoundMs);
}

// Binds each dispatch id to its method. Ids, names and argument types form the interface that
// callers bind to, so changing one breaks existing pages. The handlers index their arguments
// without a size check and rely on the declared type list for count and order. They capture this,
// so the table must not be used after the control is gone.
void CZelkLivePlayerCtrl::BuildDispatchTable() {
    using V = VarType;
    using Args = const std::vector<Variant>&;
    DispatchTable& t = Dispatch();
    t.AddMethod(DISPID_ABOUTBOX, QStringLiteral("AboutBox"), {}, {}, V::Empty, [this](Args, Variant*) {
        AboutBox();
        return S_OK;
    });
    t.AddMethod(1, QStringLiteral("SetHttpAddress"), {V::BStr, V::I4}, {"http_address", "port"}, V::I4,
                [this](Args a, Variant* r) {
                    *r = Variant::Long(SetHttpAddress(a[0].StringValue(), a[1].LongValue()));
                    return S_OK;
                });
    t.AddMethod(2, QStringLiteral("SetGroup"), {V::I4}, {"group_number"}, V::Empty, [this](Args a, Variant*) {
        SetGroup(a[0].LongValue());
        return S_OK;
    });
    t.AddMethod(3, QStringLiteral("SetCameraStatus"), {V::I4}, {"camera_status"}, V::Empty,
                [this](Args a, Variant*) {
                    SetCameraStatus(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(4, QStringLiteral("SetMaxStreamCounts"), {V::I4}, {"max_stream_counts"}, V::Empty,
                [this](Args a, Variant*) {
                    SetMaxStreamCounts(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(5, QStringLiteral("SetRtspAddress"), {V::I4, V::BStr, V::BStr},
                {"index", "stream_name", "rtsp_address"}, V::Empty, [this](Args a, Variant*) {
                    SetRtspAddress(a[0].LongValue(), a[1].StringValue(), a[2].StringValue());
                    return S_OK;
                });
    t.AddMethod(6, QStringLiteral("SetRtspMode"), {V::I4, V::I4}, {"_lRtspFirst", "_lRtspSecond"}, V::Empty,
                [this](Args a, Variant*) {
                    SetRtspMode(a[0].LongValue(), a[1].LongValue());
                    return S_OK;
                });
    t.AddMethod(7, QStringLiteral("Open"), {}, {}, V::I4, [this](Args, Variant* r) {
        *r = Variant::Long(Open());
        return S_OK;
    });
    t.AddMethod(8, QStringLiteral("Close"), {}, {}, V::I4, [this](Args, Variant* r) {
        *r = Variant::Long(Close());
        return S_OK;
    });
    t.AddMethod(9, QStringLiteral("SetUserInfo"), {V::BStr, V::BStr}, {"user_id", "user_pass"}, V::Empty,
                [this](Args a, Variant*) {
                    SetUserInfo(a[0].StringValue(), a[1].StringValue());
                    return S_OK;
                });
    t.AddMethod(10, QStringLiteral("GetHttpAddress"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetHttpAddress());
        return S_OK;
    });
    t.AddMethod(11, QStringLiteral("SetEncrypt"), {V::BStr, V::I4}, {"otp_code", "encrypt_number"}, V::Empty,
                [this](Args a, Variant*) {
                    SetEncrypt(a[0].StringValue(), a[1].LongValue());
                    return S_OK;
                });
    // Read-only: the setter refuses each write with CTL_E_SETNOTSUPPORTED, so a script gets an
    // error, not a silently dropped value.
    t.AddProperty(
        12, QStringLiteral("intversion"), V::I4, [this] { return Variant::Long(GetIntVersion()); },
        [](const Variant&) { return CTL_E_SETNOTSUPPORTED; });
    t.AddProperty(
        13, QStringLiteral("intlanguage"), V::I4, [this] { return Variant::Long(GetIntLanguage()); },
        [this](const Variant& v) {
            SetIntLanguage(v.LongValue());
            return S_OK;
        });
    t.AddMethod(14, QStringLiteral("SetStreamType"), {V::I4}, {"_lStreamType"}, V::Empty,
                [this](Args a, Variant*) {
                    SetStreamType(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(15, QStringLiteral("GetStrVersion"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetStrVersion());
        return S_OK;
    });
    t.AddMethod(16, QStringLiteral("NeedUpdate"), {V::BStr}, {"_WebVersion"}, V::I4,
                [this](Args a, Variant* r) {
                    *r = Variant::Long(NeedUpdate(a[0].StringValue()));
                    return S_OK;
                });
    t.AddMethod(17, QStringLiteral("SetEnableAddressInput"), {V::I4}, {"is_address_input_enabled"}, V::Empty,
                [this](Args a, Variant*) {
                    SetEnableAddressInput(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(18, QStringLiteral("GetUserID"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetUserID());
        return S_OK;
    });
    t.AddMethod(19, QStringLiteral("SetUserID"), {V::BStr}, {"_LogInID"}, V::Empty, [this](Args a, Variant*) {
        SetUserID(a[0].StringValue());
        return S_OK;
    });
    t.AddProperty(
        20, QStringLiteral("use_login_dialog"), V::I4, [this] { return Variant::Long(GetUseLoginDialog()); },
        [this](const Variant& v) {
            SetUseLoginDialog(v.LongValue());
            return S_OK;
        });

    // An event is only declared here, so it has no handler. Its id, 1, must stay the same as the
    // one FireZelkLivePlayerCommand passes to FireEvent.
    Events().AddMethod(1, QStringLiteral("ZelkLivePlayerCommand"), {V::I4}, {"command"}, V::Empty, nullptr);
}

void CZelkLivePlayerCtrl::AboutBox() {
    // The module has no about dialog.
}

// A null address keeps the stored host while the port is still replaced. Before the first Open
// there is no form, and the values wait in the members until ShowLogInDlg or FillAndStartWorkArea
// reads them.
long CZelkLivePlayerCtrl::SetHttpAddress(const QString* http_address, long port) {
    if (http_address) m_szCameraAddress = Bounded(*http_address, kAddressChars);
    m_nHttpPort = static_cast<int32_t>(port);
    if (m_pLogInDlg) m_pLogInDlg->SetAddress(m_szCameraAddress, m_nHttpPort);
    return 0;
}

void CZelkLivePlayerCtrl::SetGroup(long group_number) {
    // Administrator (0) and operator (1) are kept; anything else is a viewer.
    m_nUserGroup = group_number == 0 || group_number == 1 ? static_cast<int32_t>(group_number) : 2;
}

void CZelkLivePlayerCtrl::SetCameraStatus(long camera_status) {
    m_nCameraStatus = static_cast<int32_t>(camera_status);
}

void CZelkLivePlayerCtrl::SetMaxStreamCounts(long max_stream_counts) {
    // There are three stream addresses: a count beyond them would read past the table.
    m_nMaxStreamCount = static_cast<int32_t>(std::clamp<long>(max_stream_counts, 0, 3));
}

void CZelkLivePlayerCtrl::SetRtspAddress(long index, const QString* stream_name,
                                         const QString* rtsp_address) {
    // The unsigned cast lets one comparison reject both ends of the range: -1 turns into a huge
    // number and fails the test just as 3 does. A null text leaves the slot as it was, so name and
    // address are only ever replaced together.
    if (static_cast<unsigned long>(index) > 2 || !stream_name || !rtsp_address) return;
    StreamAddress& s = m_StreamAddress[static_cast<size_t>(index)];
    s.name = Bounded(*stream_name, kNameChars);
    s.address = Bounded(*rtsp_address, kAddressChars);
}

void CZelkLivePlayerCtrl::SetRtspMode(long rtspFirst, long rtspSecond) {
    m_nRtspModeFirst = static_cast<int32_t>(rtspFirst);
    m_nRtspModeOther = static_cast<int32_t>(rtspSecond);
}

// The event timer stops first, so the page gets no more timer-driven command 1 even when the rest
// is skipped. The result is 0 in every case and doesn't tell whether anything was opened.
long CZelkLivePlayerCtrl::Open() {
    KillTimer(kEventTimerId);
    // A second Open (also after Close) does nothing more.
    if (m_pWorkArea || !Window()) return 0;
    // The form is made before the work area. When the login dialog is in use, Open ends with the
    // work area created but hidden and not started; OnAnimationTimer completes the opening after a
    // successful login.
    ShowLogInDlg();
    // Creating the work area builds its whole user interface; it stays hidden until it is filled.
    m_pWorkArea = new WorkAreaDialog(this);
    m_pWorkArea->Create(Window());
    m_pWorkArea->hide();
    if (!m_nUseLogInDialog) FillAndStartWorkArea();
    Window()->update();
    return 0;
}

long CZelkLivePlayerCtrl::Close() {
    KillTimer(kEventTimerId);
    // The work area and its pages stay; only a new login through the form starts it again.
    if (m_pWorkArea) m_pWorkArea->Stop();
    return 0;
}

// Copies the connection values into the work area, shows it over the whole client area and starts it.
void CZelkLivePlayerCtrl::FillAndStartWorkArea() {
    // The values must all be in place before Start, so the setters come first. The stream count is
    // clamped again to 0..3 because it is passed with a raw pointer to an array of three. Setting
    // m_bOpened makes OnDraw paint the plain background from now on, not the login screen.
    WorkAreaDialog* w = m_pWorkArea.data();
    if (!w) return;
    w->SetUserGroup(m_nUserGroup);
    w->SetMaxStreamCount(m_nMaxStreamCount);
    w->SetUserCredentials(m_szUserId, m_szPassword);
    w->SetCameraStatus(m_nCameraStatus);
    w->SetCameraHost(m_szCameraAddress);
    w->SetHttpPort(WorkAreaHttpPort());
    w->SetSecondStreamType(m_nStreamType);
    w->SetStreamAddresses(std::clamp<int32_t>(m_nMaxStreamCount, 0, 3), m_StreamAddress.data());
    w->SetSignInCode(m_szOtpCode, m_nEncryptNumber);
    w->SetTransportFlags(m_nRtspModeFirst, m_nRtspModeOther);
    w->setGeometry(0, 0, m_nClientWidth, m_nClientHeight);
    w->show();
    w->raise();
    w->Start();
    m_bOpened = 1;
}

void CZelkLivePlayerCtrl::DisconnectDisplays() {
    if (!m_pWorkArea) return;
    for (int i = 0; i < 2; ++i) {
        // Either display may be missing, hence the test for each. OnResetState and OnDestroy both
        // come through here, and without a work area the call does nothing.
        if (DispWnd* d = m_pWorkArea->Display(i)) {
            d->Disconnect(1);
            d->hide();
        }
    }
}

WorkAreaDialog* CZelkLivePlayerCtrl::WorkArea() const {
    return m_pWorkArea.data();
}

void CZelkLivePlayerCtrl::ShowLogInDlg() {
    // The form is created once, even when the login dialog is off, and then merely hidden.
    // SetUserID and SetEnableAddressInput can therefore still reach it, and later calls reuse the
    // same object.
    if (!m_pLogInDlg) {
        m_pLogInDlg = new CLogInDlg(Window(), this);
        m_pLogInDlg->CreateModeless();
    }
    if (m_nUseLogInDialog) {
        m_pLogInDlg->SetAddress(m_szCameraAddress, m_nHttpPort);
        m_pLogInDlg->SetAddressInput(m_nAddressInputEnabled);
        PlaceLogInDlg();
    } else {
        m_pLogInDlg->hide();
    }
}

// QRect built from two points includes both corners, hence the -1 terms. For a 1000 x 800 client
// area with the address row, the form spans 375..624 by 400..584, that is 250 x 185. Without the
// row it spans 480..581 vertically and is 102 high. The animation starts 20 right of the form's
// left edge and 120 below its end: at (395, 705) or (395, 702).
void CZelkLivePlayerCtrl::CenterLogInRect() {
    const int w = m_nClientWidth, h = m_nClientHeight;
    if (m_nAddressInputEnabled)
        m_rcLogIn = QRect(QPoint(w / 2 - 125, h / 2), QPoint(w / 2 + 125 - 1, h / 2 + 185 - 1));
    else
        m_rcLogIn = QRect(QPoint(w / 2 - 125, h / 2 + 80), QPoint(w / 2 + 125 - 1, h / 2 + 182 - 1));
    m_rcAnimation = QRect(m_rcLogIn.left() + 20, m_rcLogIn.bottom() + 1 + 120, 290, 58);
}

// The login rectangle for the present size, the form moved there and shown.
void CZelkLivePlayerCtrl::PlaceLogInDlg() {
    // The rectangle is computed anew each time, since the client size or the address row may have
    // changed while the form was hidden.
    if (!m_pLogInDlg) return;
    CenterLogInRect();
    m_pLogInDlg->setGeometry(m_rcLogIn);
    m_pLogInDlg->show();
    m_pLogInDlg->raise();
}

CLogInDlg* CZelkLivePlayerCtrl::LogInDlg() const {
    return m_pLogInDlg.data();
}

bool CZelkLivePlayerCtrl::IsLogInDlgVisible() const {
    return m_pLogInDlg && m_pLogInDlg->isVisible();
}

void CZelkLivePlayerCtrl::StartLoadingAnimation() {
    // Cleared so that the result of an earlier login can't open the work area at the end of the
    // first round of the new animation.
    m_bLoggedIn = 0;
    if (m_nAnimationTimer) {
        KillTimer(m_nAnimationTimer);
        m_nAnimationTimer = 0;
        m_nDrawnFrame = 0;
        if (Window()) Window()->update(m_rcAnimation);
    }
    m_nAnimationFrame = kFirstAnimationFrame;
    // The member is set only when the timer really started. Zero means "not animating" to
    // StopLoadingAnimation, OnDraw and OnMessage alike.
    if (SetTimer(kAnimationTimerId, kAnimationTimerMs)) m_nAnimationTimer = kAnimationTimerId;
}

void CZelkLivePlayerCtrl::StopLoadingAnimation() {
    // Makes the call harmless when nothing is running, so callers needn't check first. Clearing
    // m_nDrawnFrame and then updating the rectangle erases the last frame from the screen.
    if (!m_nAnimationTimer) return;
    KillTimer(m_nAnimationTimer);
    m_nAnimationTimer = 0;
    m_nDrawnFrame = 0;
    if (Window()) Window()->update(m_rcAnimation);
}

void CZelkLivePlayerCtrl::OnAnimationTimer() {
    // Frames are bitmap ids and run from 141 to 146. After 146 the counter stands at 147, and the
    // next tick wraps it to 141, so one round is six ticks of 200 ms, or 1.2 seconds.
    if (m_nAnimationFrame < kFirstAnimationFrame || m_nAnimationFrame > kLastAnimationFrame)
        m_nAnimationFrame = kFirstAnimationFrame;
    const int drawn = m_nAnimationFrame;
    m_nDrawnFrame = drawn;
    if (Window()) Window()->update(m_rcAnimation);
    ++m_nAnimationFrame;
    // A successful login waits for the end of the round. If it arrives after frame 143 was drawn,
    // the ticks for 144, 145 and 146 still run, and the third opens the work area. The timer is
    // stopped before opening so that no further tick can open it again.
    if (drawn == kLastAnimationFrame && m_bLoggedIn) {
        StopLoadingAnimation();
        // A copy, because m_LogInInfo can be rewritten by OnLogInResult or MakeRtspUrls, and the
        // opening must work from one consistent set of values.
        const LogInInfo info = m_LogInInfo;
        OpenFromLogInInfo(info);
    }
}

void CZelkLivePlayerCtrl::HideWorkArea() {
    // The work area is only hidden, not destroyed or stopped here, so a later login reuses it.
    // Clearing m_bOpened brings back the login background on the next paint and makes
    // OpenFromLogInInfo size and show the work area again.
    if (!m_bOpened) return;
    if (m_pWorkArea) {
        m_pWorkArea->setGeometry(0, 0, 0, 0);
        m_pWorkArea->hide();
    }
    m_bOpened = 0;
    if (Window()) Window()->update();
}

// The login data replaces what the page set earlier: address, group, user, modes and streams all
// go into the same members the automation setters use, so FillAndStartWorkArea serves both ways of
// opening. Texts and the stream count pass through the same limits as in the setters.
int CZelkLivePlayerCtrl::OpenFromLogInInfo(const LogInInfo& info) {
    if (!m_bOpened) {
        if (m_pWorkArea) {
            m_pWorkArea->setGeometry(0, 0, m_nClientWidth, m_nClientHeight);
            m_pWorkArea->show();
        }
        m_bOpened = 1;
        if (Window()) Window()->update();
    }
    // This does more than set a member: it switches the interface language, writes it to the
    // settings and marks the control modified. A camera language other than 1 or 2 selects code 0.
    SetIntLanguage(info.cameraLanguage == 1 ? 1 : info.cameraLanguage == 2 ? 2 : 0);
    SetHttpAddress(&info.cameraAddress, info.httpPort);
    SetGroup(info.userGroup);
    m_nCameraStatus = info.cameraStatus;
    m_szUserId = Bounded(info.userId, kNameChars);
    m_szPassword = info.passwordHash;
    m_nMaxStreamCount = std::clamp<int32_t>(info.maxStreamCount, 0, 3);
    m_nStreamType = info.secondStreamType;
    m_nRtspModeFirst = info.rtspModeFirst;
    m_nRtspModeOther = info.rtspModeOther;
    m_szOtpCode = Bounded(info.signInCode, kNameChars);
    m_nEncryptNumber = info.encryptNumber;
    m_StreamAddress[0] = {QStringLiteral("H.264"), Bounded(info.mainStreamAddress, kAddressChars)};
    // The slot order depends on the camera. With a sub stream, slot 1 is H.264(Sub) and slot 2 is
    // MJPEG; with g_SubStreamMode at 0, MJPEG moves up to slot 1.
    if (g_SubStreamMode != 0) {
        m_StreamAddress[1] = {QStringLiteral("H.264(Sub)"), Bounded(info.secondStreamAddress, kAddressChars)};
        m_StreamAddress[2] = {QStringLiteral("MJPEG"), Bounded(info.mjpegStreamAddress, kAddressChars)};
    } else {
        m_StreamAddress[1] = {QStringLiteral("MJPEG"), Bounded(info.mjpegStreamAddress, kAddressChars)};
    }
    FillAndStartWorkArea();
    return 1;
}

// Result 1 starts the wait, 0 reports failure and 2 success; other values are ignored. A 1 has to
// come before a 2, because success only stores the data and sets m_bLoggedIn, and it is the
// running animation timer that acts on them.
void CZelkLivePlayerCtrl::OnLogInResult(uintptr_t result) {
    switch (result) {
        case 0:
            if (!Window()) return;
            StopLoadingAnimation();
            HideWorkArea();
            // The form is back in place with the focus set before the message box appears, so the
            // user can type again as soon as the box is closed.
            PlaceLogInDlg();
            if (m_pLogInDlg) m_pLogInDlg->FocusFirst();
            ShowMessageBox(Window(), kLogInFailText, MB_OK);
            return;
        case 1:
            StartLoadingAnimation();
            if (m_pLogInDlg) m_pLogInDlg->hide();
            return;
        case 2:
            if (!m_pLogInDlg) return;
            m_pLogInDlg->hide();
            m_LogInInfo = m_pLogInDlg->Info();
            m_bLoggedIn = 1;
            return;
        default:
            return;
    }
}

// The colon is searched for after the slashes, so the one in the scheme is not taken for the port
// separator. For "//cam:8080/a" the host starts at 2, the colon is at 5 and the digits run from 6
// to 9, giving "cam" and 8080. A missing port is a failure, not a default, and so is a number too
// large for int. On failure the outputs are untouched.
bool CZelkLivePlayerCtrl::ParseHttpAddress(const QString& address, QString* host, int* port) {
    const qsizetype slashes = address.indexOf(QStringLiteral("//"));
    if (slashes < 0) return false;
    const qsizetype start = slashes + 2;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), start);
    if (colon < 0) return false;
    const QString h = address.mid(start, colon - start);
    qsizetype end = colon + 1;
    while (end < address.size() && address[end].isDigit()) ++end;
    const QString digits = address.mid(colon + 1, end - colon - 1);
    bool ok = false;
    const int p = digits.toInt(&ok);
    if (h.isEmpty() || digits.isEmpty() || !ok) return false;
    *host = h;
    *port = p;
    return true;
}

// The RTSP port is the one held in the stored login data; only host and HTTP port come from the
// caller. The result goes into m_LogInInfo alone, so the stream table of the control changes only
// when the next opening copies it over.
void CZelkLivePlayerCtrl::MakeRtspUrls(const QString& host, int port) {
    m_LogInInfo.cameraAddress = Bounded(host, LogInInfo::kAddressChars);
    m_LogInInfo.httpPort = port;
    const QString base =
        QStringLiteral("rtsp://%1:%2/").arg(m_LogInInfo.cameraAddress).arg(m_LogInInfo.rtspPort);
    m_LogInInfo.mainStreamAddress = Bounded(base + QStringLiteral("h264"), LogInInfo::kAddressChars);
    m_LogInInfo.secondStreamAddress = Bounded(base + QStringLiteral("hsub"), LogInInfo::kAddressChars);
    m_LogInInfo.mjpegStreamAddress = Bounded(base + QStringLiteral("jpeg"), LogInInfo::kAddressChars);
}

void CZelkLivePlayerCtrl::OnPlayerCommand(long command) {
    // Without the login form the page handles each command itself, and the control just passes it
    // on.
    if (!m_nUseLogInDialog) {
        FireZelkLivePlayerCommand(command);
        return;
    }
    switch (command) {
        case 0:  // the user logged out, or a firmware update finished
            StopLoadingAnimation();
            HideWorkArea();
            PlaceLogInDlg();
            if (m_pLogInDlg) m_pLogInDlg->FocusFirst();
            break;
        case 2: {  // the camera's IP address changed
            QString host;
            int port = 0;
            // The new address is read from the work area. If it has no usable host and port, the
            // command ends here: the screen stays as it is and the page gets no event.
            if (!ParseHttpAddress(GetHttpAddress(), &host, &port)) return;
            MakeRtspUrls(host, port);
            if (m_pLogInDlg) m_pLogInDlg->SetAddress(host, port);
            HideWorkArea();
            PlaceLogInDlg();
            if (m_pLogInDlg) m_pLogInDlg->FocusFirst();
            break;
        }
        default:
            break;
    }
    // The event goes out last. It is delivered synchronously, so a page that calls back from its
    // handler finds the form and the address already updated.
    FireZelkLivePlayerCommand(command);
}

bool CZelkLivePlayerCtrl::InsideWindow(QObject* object) const {
    // An application-wide filter also sees objects that are not widgets; the cast turns those into
    // null and they count as outside. The equality test is needed because isAncestorOf doesn't
    // count a widget as its own ancestor.
    auto* w = qobject_cast<QWidget*>(object);
    QWidget* mine = Window();
    return w && mine && (w == mine || mine->isAncestorOf(w));
}

bool CZelkLivePlayerCtrl::InsideFullScreenDisplay(QObject* object) const {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !m_pWorkArea) return false;
    for (int i = 0; i < 2; ++i) {
        DispWnd* d = m_pWorkArea->Display(i);
        // InsideWindow can't find these widgets, since isAncestorOf only holds within one
        // top-level window and a full-screen display is its own.
        if (d && d->IsFullScreen() && (w == d || d->isAncestorOf(w))) return true;
    }
    return false;
}

// True means the key is used up and its widget never sees it. Presses carry out the action, while
// the matching releases of handled keys are mostly just swallowed, so that no widget receives a
// release without its press.
bool CZelkLivePlayerCtrl::PreTranslateKey(QObject* receiver, int type, int key) {
    const bool down = type == QEvent::KeyPress;
    if (!InsideWindow(receiver)) {
        // A display in full screen is a top-level window of its own, active under a window manager:
        // Esc on it gives it back to the work area.
        if (key != Qt::Key_Escape || !InsideFullScreenDisplay(receiver)) return false;
        // m_pWorkArea needs no test here: InsideFullScreenDisplay has just returned true, which it
        // can't do without a work area.
        if (down) m_pWorkArea->RestoreFullScreenWindows();
        return true;
    }
    switch (key) {
        case Qt::Key_Backspace:
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab and Backtab both move forward through the form's own order. Swallowing them
            // keeps Qt's focus chain from moving the focus a second time.
            if (down && IsLogInDlgVisible()) m_pLogInDlg->FocusNext();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With the form shown: the login button's command, and the key goes on without its code,
            // that is nowhere. Without it the key-down goes on unchanged.
            if (!down) return true;
            if (!IsLogInDlgVisible()) return false;
            // Posted rather than called, so the login starts only after this key event has been
            // dealt with and not from inside the event filter.
            PostMessage(m_pLogInDlg->Handle(), WM_COMMAND, static_cast<uintptr_t>(kCmdLoginButton));
            return true;
        case Qt::Key_Escape:
            if (down && m_pWorkArea) m_pWorkArea->RestoreFullScreenWindows();
            return true;
        case Qt::Key_Space: {
            // Never presses a focused button; a field that takes text still gets its space.
            auto* edit = qobject_cast<QLineEdit*>(receiver);
            // Only a press in an editable line edit gets through. The release is swallowed there
            // too, which does no harm to typing, as the text is entered on the press.
            return !(down && edit && !edit->isReadOnly());
        }
        default:
            return false;
    }
}

HRESULT CZelkLivePlayerCtrl::OnActivateInPlace(bool uiActivate) {
    // Activating can lead back here, for example through a mouse press seen by the filter. The
    // nested call reports S_OK and leaves the work to the outer one. The flag is shared by all
    // controls of the module, not kept per control.
    if (g_InActivateInPlace) return S_OK;
    g_InActivateInPlace = true;
    HRESULT hr = OleControl::OnActivateInPlace(uiActivate);
    g_InActivateInPlace = false;
    return hr;
}

void CZelkLivePlayerCtrl::OnResetState() {
    OleControl::OnResetState();
    DisconnectDisplays();
}

void CZelkLivePlayerCtrl::SetUserInfo(const QString* user_id, const QString* user_pass) {
    // Each argument stands alone: a null one keeps the stored value, while an empty one replaces
    // it.
    if (user_id) m_szUserId = Bounded(*user_id, kNameChars);
    if (user_pass) m_szPassword = Bounded(*user_pass, kNameChars);
}

QString CZelkLivePlayerCtrl::GetHttpAddress() {
    // The work area's address; there is none before the work area exists.
    return m_pWorkArea ? m_pWorkArea->GetHttpAddress() : QString();
}

void CZelkLivePlayerCtrl::SetEncrypt(const QString* otp_code, long encrypt_number) {
    if (otp_code) m_szOtpCode = Bounded(*otp_code, kNameChars);
    m_nEncryptNumber = static_cast<int32_t>(encrypt_number);
}

void CZelkLivePlayerCtrl::SetStreamType(long streamType) {
    m_nStreamType = static_cast<int32_t>(streamType);
}

QString CZelkLivePlayerCtrl::GetStrVersion() {
    return ModuleFileVersion();
}

long CZelkLivePlayerCtrl::CompareVersions(const QString& moduleVersion, const QString& webVersion) {
    QStringList mine = moduleVersion.split(QLatin1Char('.'));
    QStringList theirs = webVersion.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        long a = i < mine.size() ? LeadingInteger(mine[i]) : 0;
        long b = i < theirs.size() ? LeadingInteger(theirs[i]) : 0;
        if (a < b) return 1;
    }
    return 0;
}

long CZelkLivePlayerCtrl::NeedUpdate(const QString* webVersion) {
    return CompareVersions(ModuleFileVersion(), webVersion ? *webVersion : QString());
}

void CZelkLivePlayerCtrl::SetEnableAddressInput(long is_address_input_enabled) {
    m_nAddressInputEnabled = static_cast<int32_t>(is_address_input_enabled);
    // Without a form the value just waits in the member, and ShowLogInDlg applies it on Open.
    if (!m_pLogInDlg) return;
    m_pLogInDlg->SetAddressInput(m_nAddressInputEnabled);
    if (m_pLogInDlg->isVisible()) PlaceLogInDlg();  // the form's height follows its rows
}

QString CZelkLivePlayerCtrl::GetUserID() {
    return m_szUserId;
}

void CZelkLivePlayerCtrl::SetUserID(const QString* logInId) {
    // Goes into the login form's user-id field; without the form there is nowhere to put it.
    if (m_pLogInDlg && logInId) m_pLogInDlg->SetUserId(*logInId);
}

// The inverse of SetIntLanguage: 1042 is 1, 1049 is 2, and any other id reads as 0. Setting 7, for
// instance, stores 1033 and reads back as 0.
long CZelkLivePlayerCtrl::GetIntLanguage() const {
    uint16_t id = g_LanguageId;
    return id == 1042 ? 1 : id == 1049 ? 2 : 0;
}

void CZelkLivePlayerCtrl::SetIntLanguage(long value) {
    uint16_t id = value == 1 ? 1042 : value == 2 ? 1049 : 1033;
    SetCurrentLanguage(id);
    // Written at once, so the choice is in the settings store without waiting for the module to
    // exit.
    Settings::WriteInt(QStringLiteral("Options"), QStringLiteral("Language Identify"), id);
    SetModifiedFlag();
}

// Meant to be set before Open, the one place where the form is shown or hidden according to it.
// OnDraw, OnSize and OnPlayerCommand read the value afresh on each call.
void CZelkLivePlayerCtrl::SetUseLoginDialog(long value) {
    m_nUseLogInDialog = static_cast<int32_t>(value);
    SetModifiedFlag();
}

void CZelkLivePlayerCtrl::FireZelkLivePlayerCommand(long command) {
    FireEvent(1, {Variant::Long(static_cast<int32_t>(command))});
}

// The same code loads and saves; px decides the direction. Only the address and the HTTP port are
// kept. A port missing from the stored data loads as 0, which WorkAreaHttpPort turns into 80.
void CZelkLivePlayerCtrl::DoPropExchange(PropExchange& px) {
    px.ExchangeVersion(kPropVersion);
    // Loading (or a reset) starts from the defaults; saving writes the current values.
    QString address = px.IsLoading() ? QString() : m_szCameraAddress;
    int32_t port = px.IsLoading() ? 0 : m_nHttpPort;
    px.ExchangeString(QStringLiteral("http_address"), address, QString());
    px.ExchangeLong(QStringLiteral("http_port"), port, 0);
    // Stored text can be longer than the field, so the limit is applied on loading as well. When
    // saving, this writes back the unchanged value.
    m_szCameraAddress = Bounded(address, kAddressChars);
    m_nHttpPort = port;
}

int CZelkLivePlayerCtrl::OnCreate() {
    LoadSkinResources();
    SetCurrentLanguage(g_LanguageId);  // the module may have started before the application object
    avformat_network_init();  // balanced in OnDestroy
    m_BlackBrush = QBrush(Qt::black);
    // The size is taken here because OnSize ignores calls until m_bCreated is set at the end of
    // this method.
    if (QWidget* w = Window()) {
        m_nClientWidth = w->width();
        m_nClientHeight = w->height();
    }
    m_pKeyFilter = std::make_unique<KeyFilter>(this);
    // Installed on the application, not on the window, because keys are delivered to the focused
    // child widget and a filter on the parent wouldn't see them first.
    qApp->installEventFilter(m_pKeyFilter.get());
    // Fires command 1 every 500 ms from now on, until Open, Close or OnDestroy stops it.
    SetTimer(kEventTimerId, kEventTimerMs);
    m_bCreated = 1;
    return 0;
}

void CZelkLivePlayerCtrl::OnDestroy() {
    KillTimer(kEventTimerId);
    StopLoadingAnimation();
    // The filter goes before the windows, so events raised while they are torn down no longer
    // reach the control.
    if (m_pKeyFilter) {
        qApp->removeEventFilter(m_pKeyFilter.get());
        m_pKeyFilter.reset();
    }
    delete m_pLogInDlg.data();  // its command object goes with it (the form never logs out)
    m_pLogInDlg = nullptr;
    if (m_pWorkArea) {
        // Stop and disconnect come before the delete, so the displays are no longer in use when
        // they are destroyed with the work area.
        m_pWorkArea->Stop();
        DisconnectDisplays();
        delete m_pWorkArea.data();  // its pages, command object and display windows go with it
        m_pWorkArea = nullptr;
    }
    m_bOpened = 0;
    m_bCreated = 0;
    m_BlackBrush = QBrush();
    // Last, after the work area has been stopped and deleted, because streams that are still open
    // need the network layer.
    avformat_network_deinit();
}

void CZelkLivePlayerCtrl::OnSize(int width, int height) {
    if (!m_bCreated) return;
    m_nClientWidth = width;
    m_nClientHeight = height;
    // The form only follows the size in login mode, and is moved without being shown, so a form
    // hidden during a session stays hidden. The work area is resized even while hidden.
    if (m_nUseLogInDialog && m_pLogInDlg) {
        CenterLogInRect();
        m_pLogInDlg->setGeometry(m_rcLogIn);
    }
    if (m_pWorkArea) m_pWorkArea->setGeometry(0, 0, width, height);
}

void CZelkLivePlayerCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
    // With the work area open, or with no login form in use, only the plain background is needed.
    // The rest paints the login screen: black, the logo in the middle and the current animation
    // frame.
    if (!m_nUseLogInDialog || m_bOpened) {
        painter.fillRect(bounds, FromColorRef(kSkinBackground));
        return;
    }
    painter.fillRect(QRect(0, 0, m_nClientWidth, m_nClientHeight), m_BlackBrush);
    const QImage& logo = CachedBitmap(kLogoBitmap);
    if (!logo.isNull())
        painter.drawImage(m_nClientWidth / 2 - logo.width() / 2, m_nClientHeight / 2 - logo.height() / 2,
                          logo);
    // Both conditions matter: after the timer starts there is no frame to draw until the first
    // tick sets m_nDrawnFrame.
    if (m_nAnimationTimer && m_nDrawnFrame) {
        const QImage& frame = CachedBitmap(m_nDrawnFrame);
        if (!frame.isNull()) painter.drawImage(m_rcAnimation.topLeft(), frame);
    }
    if (m_pLogInDlg) m_pLogInDlg->update();
}

QString CZelkLivePlayerCtrl::UserTypeName() {
    return ModuleString(IDS_ZELKLIVEPLAYER);
}

std::vector<Guid> CZelkLivePlayerCtrl::PropertyPageIds() {
    return {CLSID_ZelkLivePlayerPropPage};
}

intptr_t CZelkLivePlayerCtrl::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_TIMER:
            // Both timers arrive as WM_TIMER and are told apart by their id.
            if (msg.wParam == kEventTimerId) {
                FireZelkLivePlayerCommand(1);
                return 0;
            }
            // m_nAnimationTimer is 0 once the animation has stopped, so a tick still in the queue
            // falls through to the base class and can't draw a frame or open the work area.
            if (m_nAnimationTimer && msg.wParam == m_nAnimationTimer) {
                OnAnimationTimer();
                return 0;
            }
            break;
        case WM_LOGIN_RESULT:
            OnLogInResult(msg.wParam);
            return 0;
        case WM_PLAYER_COMMAND:
            OnPlayerCommand(static_cast<long>(msg.wParam));
            return 0;
        default:
            break;
    }
    return OleControl::OnMessage(msg);
}

bool CZelkLivePlayerCtrl::InternalQueryInterface(const Guid& iid, void** out) {
    // The interface lives in a member object whose QueryInterface, AddRef and Release forward to
    // the control. Both therefore share one reference count, and the pointer is valid only as long
    // as the control.
    if (iid != IID_IObjectSafety) return false;
    *out = static_cast<IObjectSafety*>(&m_xObjSafe);
    return true;
}

HRESULT CZelkLivePlayerCtrl::XObjSafe::GetInterfaceSafetyOptions(const Guid& iid, uint32_t* supported,
                                                                 uint32_t* enabled) {
    // Both outputs are filled with the same two flags for any iid. Whether the control has that
    // interface is told only by the returned result, which comes from the query.
    if (!supported || !enabled) return E_POINTER;
    void* p = nullptr;
    HRESULT hr = outer_->QueryInterface(iid, &p);
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // The query was only a test for the interface, so the reference it took is given back at once;
    // otherwise the control would never be freed.
    if (p) static_cast<IUnknown*>(p)->Release();
    return hr;
}

HRESULT CZelkLivePlayerCtrl::XObjSafe::SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask,
                                                                 uint32_t enabled) {
    void* p = nullptr;
    HRESULT hr = outer_->QueryInterface(iid, &p);
    if (p) static_cast<IUnknown*>(p)->Release();
    if (Failed(hr)) return E_NOINTERFACE;
    const uint32_t known = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // A mask bit beyond the two known flags is refused, and so is an attempt to switch a known one
    // off. A mask with both flags but only one enabled gives E_FAIL, while a mask of 0 asks for
    // nothing and gives S_OK. Nothing is stored, so GetInterfaceSafetyOptions answers the same
    // before and after.
    if (mask & ~known) return E_FAIL;
    if ((mask & enabled & known) != mask) return E_FAIL;
    return S_OK;
}
