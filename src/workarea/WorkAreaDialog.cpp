// Creation, start, stop, modes, the set-up menu, the lock, Log Out and the keep-alive of the work area.
#include "workarea/WorkAreaDialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "net/HttpCtrl.h"
#include "pages/ImgDlg.h"
#include "pages/TwoMotorCtrlDlg.h"
#include "platform/audio/Wave.h"
#include "platform/ui/MessageBox.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/NRTabCtrl.h"
#include "ui/SkinResources.h"
#include "workarea/SetupMenuDlg.h"

using namespace platform;

namespace {
// The keep-alive timer's id (the busy timer is 1000).
constexpr uint32_t kKeepAliveTimerId = 0x4B41;

// The blank page shown on the left for viewers.
class SetupEmptyDlg : public Window {
public:
    // Starts hidden, because a Qt child would otherwise appear together with its parent.
    explicit SetupEmptyDlg(QWidget* parent) : Window(parent) { hide(); }

protected:
    void paintEvent(QPaintEvent*) override { PaintSkinPage(this, true, width(), height()); }
};

// Hands back a raw pointer that the caller must put in a unique_ptr. The label also has a Qt
// parent, but members of the dialog are destroyed before its QWidget base, so the label is deleted
// once and takes itself off the parent's child list.
CNRStatic* MakeCaption(QWidget* parent) {
    auto* l = new CNRStatic(parent);
    l->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Light text on the dark field slices, readable over the black of a display.
    l->textColour = SkinColor::Text;
    l->hide();
    return l;
}
}  // namespace

// Fails only for a null parent, since OnInitDialog has no failing path. The parent is set first so
// that the controls are built in a dialog that already has its place in the widget tree.
bool WorkAreaDialog::Create(QWidget* parent) {
    if (!parent) return false;
    setParent(parent);
    return OnInitDialog();
}

QWidget* WorkAreaDialog::Control(int id) const { return GetDlgItem(this, id); }

// Builds everything in one pass. The skin resources come first because the font, image lists and
// brushes used further down are taken from them, and initialised_ is set only near the end, once
// each control exists.
bool WorkAreaDialog::OnInitDialog() {
    LoadSkinResources();
    setFont(g_SkinFont);

    // The template's own controls: the left frame, Audio Enable and the connection counter.
    frame_ = std::make_unique<Window>(this);
    SetDlgCtrlID(frame_.get(), kIdFrame);
    frame_->hide();
    QString text;
    LoadLangString(text, 2046);
    audioEnable_ = std::make_unique<CNRCheckButton>(this, kIdAudioEnable, BS_AUTOCHECKBOX, text);
    audioEnable_->hide();
    counter_.reset(new WindowT<QLabel>(this));
    SetDlgCtrlID(counter_.get(), kIdCounter);
    counter_->setTextFormat(Qt::PlainText);
    counter_->setFont(g_SkinFont);
    counter_->setAutoFillBackground(true);
    {
        QPalette pal = counter_->palette();
        pal.setColor(QPalette::Window, ToQColor(SkinColor::Dark));
        pal.setColor(QPalette::WindowText, ToQColor(SkinColor::Text));
        counter_->setPalette(pal);
    }

    setupMenu_ = std::make_unique<CSetupMenuDlg>();
    setupMenu_->Create(this);
    setupMenu_->hide();
    emptyPage_ = std::make_unique<SetupEmptyDlg>(this);

    PageContext context{this, this, this};
    for (int i = 0; i < kPageSlotCount; ++i) {
        // A factory may serve just some of the slots: a null result falls through to the default
        // page. Either way pages_ takes ownership below, so a factory must not keep or delete what
        // it returns.
        QWidget* page = pageFactory_ ? pageFactory_(static_cast<PageSlot>(i), context) : nullptr;
        if (!page) page = CreateDefaultPage(static_cast<PageSlot>(i), context);
        page->setParent(this);
        page->hide();
        pages_[i].reset(page);
    }
    // Links the two recording pages, which is possible only after the loop has made both. The
    // casts give null when a page from the factory lacks the interface, and then the link is left
    // out.
    if (auto* list = PageAs<IPlaybackListPage>(PageSlot::PlaybackList))
        if (auto* playback = PageAs<IPlaybackPage>(PageSlot::Playback)) list->SetPlaybackHandler(playback->PlaybackHandler());

    frame_->show();

    command_ = std::make_unique<CCgiCommand>();
    command_->Create(this, 0);
    command_->SetPostCopies(1);
    postCopies_ = 1;

    const QImage title = LoadSkinBitmap(248);
    titleBrush_ = title.isNull() ? QBrush(ToQColor(SkinColor::Dark)) : QBrush(title);

    // Makes a button whose pictures start at `cell` of the shared tool list. The style bits are
    // built from the two flags: not visible and not enabled gives WS_DISABLED | WS_CHILD.
    auto makeTool = [this](int id, bool visible, bool enabled, int cell) {
        auto b = std::make_unique<CNRBitmapButton>();
        b->Create((visible ? WS_VISIBLE : 0) | (enabled ? 0 : WS_DISABLED) | WS_CHILD, this, id);
        b->imageList = &g_IlToolButtons;
        b->baseIndex = cell;
        return b;
    };
    // A string id of 0 keeps `fixed` as the caption, as the stream button does with "H.264"; any
    // other id loads the caption from the language strings.
    auto makeButton = [this](int id, bool visible, bool enabled, int stringId, const QString& fixed, int cell) {
        QString caption = fixed;
        if (stringId) LoadLangString(caption, stringId);
        auto b = std::make_unique<CNRBitmapButton2>(this, id, caption);
        b->textAlign = 1;
        b->iconList = &g_IlWorkAreaIcons;
        b->iconBase = cell;
        b->sliceList = &g_IlWorkAreaSlices;
        b->sliceWidth = 3;
        b->sliceHeight = 22;
        b->setFont(g_SkinFont);
        b->setVisible(visible);
        b->setEnabled(enabled);
        return b;
    };
    // Previous starts disabled and Next enabled, because the first camera page is the starting
    // point; ResetView restores the same state.
    prevPage_ = makeTool(kIdPrevPage, false, false, 0);
    nextPage_ = makeTool(kIdNextPage, false, true, 4);
    tabBar_ = std::make_unique<CNRTabCtrl>();
    tabBar_->Create(0, this);
    tabBar_->hide();
    streamToggle_ = makeButton(kIdStreamToggle, true, false, 0, QStringLiteral("H.264"), 0);
    dual_ = makeButton(kIdDual, false, false, 2049, {}, 0);
    digitalZoom_ = makeButton(kIdDigitalZoom, true, true, 2079, {}, 4);
    ptzButton_ = makeButton(kIdPtz, false, true, 2050, {}, 4);
    logOut_ = makeButton(kIdLogOut, true, true, 2052, {}, 8);
    microphone_ = makeButton(kIdMicrophone, false, true, 2047, {}, 4);
    speaker_ = makeButton(kIdSpeaker, false, true, 2048, {}, 4);
    volume_ = std::make_unique<CNRSliderCtrl>(this, kIdVolume);
    volume_->SetRange(0, 65535);
    {
        // The slider covers one 16-bit level, so only the low half of the packed volume is used:
        // 0x80004000 gives 0x4000, which is position 16384. When the volume cannot be read the
        // slider stays at 0.
        uint32_t v = 0;
        int pos = 0;
        if (GetWaveOutVolume(&v)) pos = v == 0xFFFFFFFFu ? 65535 : static_cast<int>(v & 0xFFFF);
        volume_->SetPos(pos);
    }
    volume_->hide();
    for (int i = 0; i < 5; ++i) {
        auto b = std::make_unique<CNRBitmapButton>();
        // Created without WS_VISIBLE; ShowLiveControls shows them. The ids run on from
        // kIdPageButton0, which OnCommand relies on to get the index back, and each button's
        // pictures start four cells after the last one's: 0, 4, 8, 12, 16.
        b->Create(WS_CHILD, this, kIdPageButton0 + i);
        b->imageList = &g_IlCameraPageIcons;
        b->baseIndex = 4 * i;
        pageButtons_[i] = std::move(b);
    }

    recoveryCaption_.reset(MakeCaption(this));
    LoadLangString(text, 2090);
    recoveryCaption_->SetText(text, false);
    streamCaptions_[0].reset(MakeCaption(this));
    streamCaptions_[1].reset(MakeCaption(this));

    // Runs after the last child is made, so that no direct child is missed, the pages included.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setFont(g_SkinFont);
    // Until this is set, Start, paintEvent and OnCtlColor return at once, so none of them can
    // touch a control that does not exist yet.
    initialised_ = 1;
    UpdateConnectedText(0);
    if (width() > 0) DoLayout(width(), height());
    return true;
}

// Stops a running timer first, so calling Start again does not leave two. The stored id doubles as
// the running flag that KeepAliveRunning and OnTimer read.
void WorkAreaDialog::StartKeepAlive() {
    StopKeepAlive();
    SetTimer(kKeepAliveTimerId, kKeepAlivePeriodMs);
    keepAliveTimer_ = kKeepAliveTimerId;
}

void WorkAreaDialog::StopKeepAlive() {
    if (!keepAliveTimer_) return;
    KillTimer(keepAliveTimer_);
    keepAliveTimer_ = 0;
}

// Opens a session with the values set beforehand through the setters. The steps build on each
// other: ResetView puts mode and pages back to 0, so the group and recovery steps that choose
// other pages must come after it, and ShowPage follows once those choices are made.
void WorkAreaDialog::Start() {
    if (!initialised_) return;
    // 1. The command object, the sign-in code and the keep-alive.
    const bool noAddress = cameraHost_.trimmed().isEmpty();
    // The tests short-circuit: with a blank host or a port of 0 or less no connection is
    // attempted.
    const bool connected =
        !noAddress && httpPort_ > 0 && command_->Connect(cameraHost_, static_cast<uint16_t>(httpPort_));
    if (!connected) {
        // The camera cannot be reached through this address: say so instead of showing empty pages,
        // once the caller is done (a page script's Open must not wait on the box). With no address at
        // all there is nothing to name: the box says that none is set.
        QMetaObject::invokeMethod(
            this,
            [this, noAddress] {
                // Runs later from the event loop. `noAddress` is captured by value because Start
                // has returned by then, and with `this` as the context object Qt drops the call if
                // the dialog is destroyed first.
                QString text;
                if (noAddress) {
                    LoadLangString(text, kNoAddressStringId);
                } else {
                    LoadLangString(text, kCannotConnectStringId);
                    text.replace(QLatin1String("%s"), GetHttpAddress());
                }
                ShowMessageBox(this, text, MB_ICONEXCLAMATION);
            },
            Qt::QueuedConnection);
    }
    command_->SetSignInfo(signInCode_, encrypt_);
    StartKeepAlive();

    // 2. and 3. The playback and firmware update pages.
    if (auto* p = PageAs<IPlaybackPage>(PageSlot::Playback)) p->SetCameraAddress(cameraHost_.left(259), httpPort_);
    // The page gets a plain pointer; the dialog keeps ownership of the command object.
    if (auto* p = PageAs<IUpdatePage>(PageSlot::Update)) p->BeginSession(command_.get());

    // 4.
    ResetView();

    // 5. The group's controls.
    if (userGroup_ == kGroupViewer) {
        // Everything live is hidden first, then the few viewer controls are shown again, so the
        // order matters. The empty camera page replaces the page 0 that ResetView has just chosen.
        ShowLiveControls(0);
        streamToggle_->show();
        dual_->show();
        digitalZoom_->setVisible(DigitalZoomSupported());
        ptzButton_->hide();
        curCameraPage_ = kCameraEmpty;
    } else {
        tabBar_->show();
    }

    // 6. Recovery: the Update page alone, through the restricted menu.
    if (cameraStatus_ == kCameraRecovery) {
        ShowLiveControls(0);
        mode_ = kModeSetup;
        // Previous and current are set alike, so the page shown before recovery is not taken for
        // one to return to.
        prevSetupPage_ = curSetupPage_ = kSetupUpdate;
        tabBar_->hide();
        tabBar_->setEnabled(false);
        recoveryCaption_->show();
        digitalZoom_->hide();
        ptzButton_->hide();
        setupMenu_->SetRestricted();
        setupMenu_->show();
    }

    // 7.
    ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);

    // 8. Normal status: the Live view of stream 0.
    if (cameraStatus_ == kCameraNormal) {
        SetToggleCaption(0);
        if (userGroup_ == kGroupAdministrator) {
            tabBar_->tabEnabled[kModeSetup] = true;
        } else if (userGroup_ == kGroupOperator) {
            tabBar_->tabEnabled[kModeSetup] = false;
            // An operator has no Setup tab, so a selection left on it is cleared. OnTabChange
            // ignores the value -1.
            if (tabBar_->selected == kModeSetup) tabBar_->selected = -1;
        } else {
            tabBar_->hide();
            streamToggle_->setEnabled(false);
        }
        tabBar_->update();
        if (userGroup_ != kGroupViewer) {
            streamToggle_->setEnabled(false);
            dual_->setEnabled(false);
            // Any non-zero argument turns the controls on; ShowLiveControls only tests it against
            // 0.
            ShowLiveControls(5);
            RequestGroup(17);
            RequestGroup(7);
        }
        DisconnectDisplays();
        ShowDisplay(0, 0, nullptr);
        SetDisplayMouseMode(0);
        LayoutDisplays();
        // Display 0 now shows stream 0, so the target is set to the second stream's number, one
        // above its type: type 0 gives 1, type 1 gives 2.
        toggleTarget_ = secondStreamType_ + 1;
    }

    // 9.
    RequestGroup(14);
}

// The keep-alive ends first so that no tick uses a session being closed, and the logout is handed
// over before Disconnect. Before Create there is no command object, and that part is skipped.
void WorkAreaDialog::Stop() {
    if (command_) {
        StopKeepAlive();
        // The logout must leave, or the sign-in code stays valid on the camera; but a slow or silent
        // camera must not hold the window: it goes out behind the request in flight on its own (each
        // request is bounded by the requester's time limit) while the login form comes back.
        command_->LogOutAndPart();
        command_->Disconnect();
    }
    DisconnectDisplays();
    // No reply of the session comes any more: nothing is awaited.
    EndBusy();
}

void WorkAreaDialog::OnSignInEnded() {
    if (!command_ || !command_->Connected()) return;  // ended already: later refusals say nothing new
    // The camera no longer knows this sign-in (it restarted, or another client ended it): end it here
    // too, as the end of an update does, and say why.
    Stop();
    // Posted, not sent, so this method runs to its end before the owner reacts. The message box is
    // queued after it for the same reason.
    if (owner_ && IsWindow(owner_->Handle())) PostMessage(owner_->Handle(), WM_PLAYER_COMMAND, 0);
    QMetaObject::invokeMethod(
        this,
        [this] {
            QString text;
            LoadLangString(text, kSignInEndedStringId);
            ShowMessageBox(this, text, MB_ICONEXCLAMATION);
        },
        Qt::QueuedConnection);
}

// Returns the dialog to the first camera page and undoes what OnLock disabled, except the
// keep-alive, which Start restarts. Clearing arrived_ keeps groups from an earlier session from
// counting as received.
void WorkAreaDialog::ResetView() {
    arrived_ = 0;
    HidePages();
    logOut_->setEnabled(true);
    tabBar_->setEnabled(true);
    setupMenu_->SetLocked(false);
    setupMenu_->Reset();
    // Setting the field directly does not go through OnTabChange, so the mode and page members are
    // reset by hand below.
    tabBar_->selected = 0;
    tabBar_->update();
    prevPage_->setEnabled(false);
    nextPage_->setEnabled(true);
    for (int i = 0; i < 5; ++i) {
        pageButtons_[i]->latched = i == 0;
        pageButtons_[i]->update();
    }
    mode_ = previousMode_ = 0;
    prevCameraPage_ = curCameraPage_ = 0;
    prevSetupPage_ = curSetupPage_ = 0;
    ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
}

// Switches the live view's controls as one set. The off branch reads mode_ to decide on the set-up
// menu, which is why OnTabChange changes mode_ before calling this.
void WorkAreaDialog::ShowLiveControls(int show) {
    const bool on = show != 0;
    if (on) {
        streamCaptions_[0]->show();
        setupMenu_->hide();
    } else {
        // Zoom and PTZ are left through their buttons' own handlers, and only while they are on.
        if (digitalZoomOn_) OnDigitalZoom();
        if (ptzOn_) OnPtz();
        streamCaptions_[0]->hide();
        streamCaptions_[1]->hide();
        audioEnable_->hide();
        microphone_->hide();
        speaker_->hide();
        volume_->hide();
        // The menu belongs to the Setup mode; left shown it would lie under the recording list.
        setupMenu_->setVisible(mode_ != kModePlayback && userGroup_ != kGroupViewer);
    }
    prevPage_->setVisible(on);
    nextPage_->setVisible(on);
    streamToggle_->setVisible(on);
    dual_->setVisible(on);
    // Zoom and PTZ also depend on what the camera's video and PTZ records report, so turning the
    // live controls on does not by itself show these two buttons.
    digitalZoom_->setVisible(on && DigitalZoomSupported());
    ptzButton_->setVisible(on && PtzSupported());
    for (auto& b : pageButtons_) b->setVisible(on);
}

void WorkAreaDialog::OnTabChange() {
    const int tab = tabBar_->selected;
    // Drops a click on the current tab, which would otherwise overwrite previousMode_ with the
    // current mode, as well as the "no selection" value -1 and anything above 2.
    if (tab == mode_ || tab < 0 || tab > 2) return;
    previousMode_ = mode_;
    mode_ = tab;
    ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
    if (mode_ == kModeLive) {
        ShowLiveControls(5);
        ShowDisplay(0, 0, nullptr);
        SetDisplayMouseMode(0);
        LayoutDisplays();
        SetToggleCaption(0);
        toggleTarget_ = secondStreamType_ + 1;
    } else if (mode_ == kModeSetup) {
        ShowLiveControls(0);
        // The set-up page is remembered while another mode is shown. Coming back to Motion or
        // Privacy must therefore bring its picture back with the area editor, mode 1 for motion
        // and 2 for privacy; the other set-up pages have no display.
        if (curSetupPage_ == kSetupMotion || curSetupPage_ == kSetupPrivacy)
            ShowAreaDisplay(curSetupPage_ == kSetupMotion ? 1 : 2, &areaRect_);
        else
            DisconnectDisplays();
    } else {
        ShowLiveControls(0);
        DisconnectDisplays();
    }
}

// The session is ended before the owner is told, so the logout is already under way when the owner
// acts on the posted message.
void WorkAreaDialog::OnLogOut() {
    Stop();
    if (owner_) PostMessage(owner_->Handle(), WM_PLAYER_COMMAND, 0);
}

// Leaves no way out of the current page and sends no more keep-alives. ResetView enables the
// controls again and Start brings the timer back.
void WorkAreaDialog::OnLock() {
    logOut_->setEnabled(false);
    tabBar_->setEnabled(false);
    setupMenu_->SetLocked(true);
    StopKeepAlive();
}

void WorkAreaDialog::OnTimer(uint32_t id) {
    // Testing keepAliveTimer_ as well makes a tick that arrives after StopKeepAlive do nothing.
    if (id == kKeepAliveTimerId && keepAliveTimer_) {
        command_->SendOtpCode();
        RequestGroup(14);
    } else if (id == kWaitTimerId) {
        EndWait(this);
    }
}

intptr_t WorkAreaDialog::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_TIMER: OnTimer(static_cast<uint32_t>(msg.wParam)); return 0;
        case WM_COMMAND: OnCommand(LOWORD(msg.wParam), msg.lParam); return 0;
        case WM_HSCROLL:
            // lParam carries the handle of the control that scrolled, so scrolling from anything
            // but the volume slider is ignored.
            if (FromHandle(static_cast<HWND>(msg.lParam)) == volume_.get()) OnVolume(LOWORD(msg.wParam));
            return 0;
        case WM_CGI_REPLY: OnCgiReply(msg); return 0;
        case WM_SETUP_MENU_SELECT:
            // The payload is {previous, current}, so `second` is the page to show. A message
            // without a payload of this type changes nothing.
            if (auto* pair = msg.PayloadAs<std::pair<int, int>>()) {
                curSetupPage_ = pair->second;
                prevSetupPage_ = pair->first;
                ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
            }
            return 0;
        case WM_WORKAREA_LOCK:
            if (msg.wParam == kWorkAreaLock) {
                OnLock();
            } else if (msg.wParam == kWorkAreaLockLeaveOnly) {
                // The camera session is gone: the user may leave, nothing else.
                OnLock();
                // Must follow OnLock, which has just disabled this button.
                logOut_->setEnabled(true);
            }
            return 0;
        case WM_UPDATE_FINISHED:
            if (owner_ && IsWindow(owner_->Handle())) PostMessage(owner_->Handle(), WM_PLAYER_COMMAND, 0);
            return 0;
        case WM_PAGE_RELOAD:
            ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
            return 0;
        case WM_PLAYBACK_LIST_REFRESH:
            // The list can be refreshed only in Playback mode; -1 tells a sender that waits for
            // the result that nothing was requested. The busy state begins before the request, so
            // the reply cannot come ahead of it.
            if (mode_ != kModePlayback) return -1;
            BeginBusy();
            RequestGroup(12);
            return 0;
        case WM_SECOND_STREAM_CHANGED: OnSecondStreamChanged(static_cast<int>(msg.wParam)); return 0;
        // The button follows the reported microphone state rather than the click.
        case WM_MIC_STATE: SetButtonLatched(microphone_.get(), msg.wParam != 0); return 0;
        default: return 0;
    }
}

void WorkAreaDialog::OnCommand(int id, intptr_t) {
    switch (id) {
        case kIdTab: OnTabChange(); break;
        case kIdLogOut: OnLogOut(); break;
        case kIdPrevPage: OnPrevPage(); break;
        case kIdNextPage: OnNextPage(); break;
        case kIdStreamToggle: OnStreamToggle(); break;
        case kIdDual: OnDual(); break;
        case kIdDigitalZoom: OnDigitalZoom(); break;
        case kIdPtz: OnPtz(); break;
        case kIdSpeaker: OnSpeaker(); break;
        case kIdMicrophone: OnMicrophone(); break;
        case kIdAudioEnable: OnAudioEnable(); break;
        default:
            // Turns the id back into an index: 1230 gives 0 and 1234 gives 4. Ids outside that
            // range are ignored.
            if (id >= kIdPageButton0 && id < kIdPageButton0 + 5) OnCameraPageButton(id - kIdPageButton0);
            break;
    }
}

void WorkAreaDialog::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc do not close the work area.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Accepting the event keeps Qt from passing it on to the parent widget.
        e->accept();
        return;
    }
    Window::keyPressEvent(e);
}

// Paints from back to front: background, title strip (rows 0 to 23), dark band (rows 24 to 59),
// then the page frame over them. At 800 x 600 the frame starts at 3, 27 and measures 794 x 570,
// leaving 3 pixels at the left, right and bottom.
void WorkAreaDialog::paintEvent(QPaintEvent*) {
    if (!initialised_ || width() <= 0) return;
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(0, 0, w, h, ToQColor(SkinColor::Back));
    p.fillRect(0, 0, w, 24, titleBrush_);
    p.fillRect(0, 24, w, 36, ToQColor(SkinColor::Dark));
    DrawSkinFrame(p, g_IlPageFrame, 4, 3, 3, 27, w - 6, h - 30);
}

// Null means no colours of our own. The counter is tested before `kind`, so it gets the dark field
// colours whatever kind is asked for. The brushes returned are shared globals that the caller must
// not delete.
const QBrush* WorkAreaDialog::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    if (!initialised_) return nullptr;
    if (child == counter_.get()) {
        dc.SetBkColor(SkinColor::Dark);
        dc.SetTextColor(SkinColor::Text);
        return &g_SkinDarkBrush;
    }
    if (kind != CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    return &g_SkinBackBrush;
}

QString WorkAreaDialog::GetHttpAddress() const {
    return QStringLiteral("http://%1:%2").arg(cameraHost_).arg(httpPort_);
}

// Copies at most kStreamCount entries, cutting names to 254 and addresses to 1023 characters.
// `source` must hold as many entries as are copied. With a count of 2 the streams from index 2 on
// keep their former values.
void WorkAreaDialog::SetStreamAddresses(int count, const StreamAddress* source) {
    if (!source) return;
    for (int i = 0; i < count && i < kStreamCount; ++i) {
        streams_[i].name = source[i].name.left(254);
        streams_[i].address = source[i].address.left(1023);
    }
}

// Setting the field alone does not repaint the button, hence the update. A null button is allowed.
void WorkAreaDialog::SetButtonLatched(CNRBitmapButton2* b, bool on) {
    if (!b) return;
    b->latched = on;
    b->update();
}

QString WorkAreaDialog::CounterText() const { return counter_ ? counter_->text() : QString(); }
// `i` must be 0 or 1, as it is not checked; before Create the text is empty.
QString WorkAreaDialog::StreamCaption(int i) const { return streamCaptions_[i] ? streamCaptions_[i]->text : QString(); }
bool WorkAreaDialog::StreamCaptionVisible(int i) const {
    // isHidden looks at the label's own state, whereas isVisible would also be false whenever the
    // dialog itself is not on screen.
    return streamCaptions_[i] && !streamCaptions_[i]->isHidden();
}
