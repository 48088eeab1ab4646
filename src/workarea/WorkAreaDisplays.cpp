// The live displays of the work area, its layout and the live commands.
#include <QResizeEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "net/SplitUrl.h"
#include "pages/ImgDlg.h"
#include "pages/MotionAreaHandler.h"
#include "pages/PrivacyAreaHandler.h"
#include "pages/TwoMotorCtrlDlg.h"
#include "platform/Settings.h"
#include "platform/audio/Wave.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/NRTabCtrl.h"
#include "ui/SkinResources.h"
#include "workarea/SetupMenuDlg.h"
#include "workarea/WorkAreaDialog.h"

using namespace platform;

namespace {
// Ignores a null widget, so the layout can run while pages or buttons do not exist yet.
void Place(QWidget* w, int x, int y, int width, int height) {
    if (w) w->setGeometry(x, y, width, height);
}
void PlaceRect(QWidget* w, const Rect& r) {
    if (w) w->setGeometry(r.left, r.top, r.Width(), r.Height());
}
}  // namespace

// Returns the largest 16:9 rectangle centred in `in`. The unit u is the smaller of the two scales,
// so the picture fits both ways: 640 by 480 at the origin gives u = 40, a picture of 640 by 360
// and a top of 60. Casting to int cuts fractions off, so the result can be a pixel smaller than
// the exact size.
Rect FitRect16x9(const Rect& in) {
    const double w = in.Width(), h = in.Height();
    const double u = std::min(w / 16.0, h / 9.0);
    Rect out;
    out.left = in.left + static_cast<int>((w - 16 * u) / 2);
    out.top = in.top + static_cast<int>((h - 9 * u) / 2);
    out.right = out.left + static_cast<int>(16 * u);
    out.bottom = out.top + static_cast<int>(9 * u);
    return out;
}

WorkAreaDialog::WorkAreaDialog(MessageTarget* owner) : owner_(owner), pageFactory_(CreateDefaultPage) {
    // The credentials every stream is opened with: settings whose defaults are the camera's own.
    streamUser_ = Settings::ReadString(QStringLiteral("Options"), QStringLiteral("Stream User"), QStringLiteral("webmaster"));
    streamPassword_ =
        Settings::ReadString(QStringLiteral("Options"), QStringLiteral("Stream Password"), QStringLiteral("pmtelvoq"));
}

// The explicit resets replace the reverse member order the compiler would use, in which the menu
// would outlive the pages.
WorkAreaDialog::~WorkAreaDialog() {
    // In the order of the window's destruction: the command object (it logs out), the menu, the pages,
    // the panels, then the display windows (they disconnect).
    // A held PTZ motor gets its stop while the command object still exists.
    if (ptzPanel_) {
        ptzPanel_->OnRelease();
        // The panel itself lives until further down, so its pointer is cleared before the command
        // object goes.
        ptzPanel_->SetCommand(nullptr);
    }
    StopKeepAlive();
    EndWait(this);
    command_.reset();
    setupMenu_.reset();
    emptyPage_.reset();
    for (int i = 0; i < kSetupPageCount; ++i) pages_[i].reset();
    for (int i = 0; i < kCameraPageCount; ++i) pages_[static_cast<int>(PageSlot::Video) + i].reset();
    ptzPanel_.reset();
    pages_[static_cast<int>(PageSlot::Playback)].reset();
    pages_[static_cast<int>(PageSlot::PlaybackList)].reset();
    // The zoom panel was built with a pointer to display 0 and therefore goes before it.
    zoomPanel_.reset();
    displays_[0].reset();
    displays_[1].reset();
}

// Tests isHidden rather than isVisible, because isVisible would also turn false while the work
// area itself is hidden and the dual view would seem to have ended.
bool WorkAreaDialog::DualView() const {
    return displays_[0] && displays_[1] && !displays_[1]->isHidden();
}

// Hides the windows as well, so DualView is false afterwards. The windows are kept, and
// ShowDisplay can connect them again.
void WorkAreaDialog::DisconnectDisplays() {
    for (auto& d : displays_) {
        if (!d) continue;
        d->Disconnect(1);
        d->hide();
    }
}

void WorkAreaDialog::SetDisplayMouseMode(int mode) {
    DispWnd* d = displays_[0].get();
    if (!d) return;
    // The mode is switched under the display's area lock, so that it cannot change while other
    // code holding that lock works on an area.
    std::lock_guard<std::recursive_mutex> lock(d->AreaMutex());
    d->SetMouseActionMode(mode);
}

// Opens a stream in display 0 or 1, creating the window on first use. The order is create or
// disconnect, place, show, reset the renderer, connect. An index or stream out of range is
// ignored. Callers that want the live arrangement run LayoutDisplays afterwards, which overrides
// the rectangle chosen here.
void WorkAreaDialog::ShowDisplay(int index, int stream, const Rect* rect) {
    if (index < 0 || index > 1 || stream < 0 || stream >= kStreamCount) return;
    std::unique_ptr<DispWnd>& d = displays_[index];
    if (!d) {
        // Held in a local until Create succeeds. After a failure the slot is still null, so a
        // later call tries again.
        auto w = std::make_unique<DispWnd>();
        if (!w->Create(this, this)) return;  // the slot stays empty
        if (index == 0) {
            // Display 0 carries the motion-area and privacy-area editors of the two set-up pages.
            auto motion = std::make_unique<MotionAreaHandler>(w.get());
            auto privacy = std::make_unique<PrivacyAreaHandler>(w.get());
            // The plain pointers are taken before ownership moves into the display, since the
            // unique_ptrs are empty after the move. They stay valid only as long as display 0
            // does.
            motionArea_ = motion.get();
            privacyArea_ = privacy.get();
            // The numbers 1 and 2 are the mouse modes under which the motion and the privacy
            // editor are registered; ShowAreaDisplay hands such a mode on to the display.
            w->SetMouseActionHandler(1, std::move(motion));
            w->SetMouseActionHandler(2, std::move(privacy));
        }
        d = std::move(w);
    } else if (d->IsConnected() && d->StreamIndex() != stream) {
        // Only a change of stream disconnects here. A display already on the wanted stream goes
        // straight on to Connect.
        d->Disconnect(1);
    }
    Rect target;
    if (rect) {
        target = *rect;
    } else {
        // Without a rectangle the picture takes the full width at 16:9 and is centred vertically:
        // an area of 800 by 600 gives a height of 450 and moves the top down by 75.
        target = displayRect_;
        const int h = target.Width() * 9 / 16;
        target.top += (target.Height() - h) / 2;
        target.bottom = target.top + h;
    }
    PlaceRect(d.get(), target);
    d->show();
    {
        // The renderer is reset under the decoder lock, so no frame is being handled by a holder
        // of that lock meanwhile. The lock is released before Connect.
        std::lock_guard<std::recursive_mutex> lock(d->DecoderMutex());
        d->ResetRenderer();
    }
    const int transport = stream == 0 ? transport0_ : transportOthers_;
    d->Connect(stream, streams_[stream].address, streamUser_, streamPassword_, transport == 1 ? 1 : 0);

    if (index == 0) {
        // The zoom panel needs display 0, so it is created the first time that display opens. This
        // position is provisional; OnDigitalZoom moves the panel under its button.
        if (!zoomPanel_) {
            zoomPanel_ = std::make_unique<CImgDlg>(d.get(), this);
            zoomPanel_->CreateModeless();
            const QPoint at = mapToGlobal(QPoint(displayRect_.left, displayRect_.top));
            zoomPanel_->setGeometry(at.x(), at.y(), 353, 153);
        } else if (digitalZoomOn_) {
            // Display 0 has just been connected again, so the preview is switched on anew if zoom
            // is in use.
            zoomPanel_->EnablePreview(1);
        }
    }
}

void WorkAreaDialog::ShowAreaDisplay(int mode, const Rect* rect) {
    // Takes display 1 off the screen too, so a dual view does not linger behind the set-up page.
    DisconnectDisplays();
    ShowDisplay(0, 0, rect);
    SetDisplayMouseMode(mode);
    // Mode 0 has no editor, and the standard layout then replaces `rect`. In the editing modes the
    // caller's rectangle stands.
    if (mode == 0) LayoutDisplays();
}

void WorkAreaDialog::resizeEvent(QResizeEvent* e) {
    // The size is stored even before initialisation is done, so the first layout can use it.
    clientWidth_ = e->size().width();
    clientHeight_ = e->size().height();
    if (initialised_) DoLayout(clientWidth_, clientHeight_);
}

// The left column keeps its width and only grows in height, while the right side takes the rest.
// At 1000 by 700 the display rectangle becomes 335, 70, 990, 690. Pages that share a place are all
// moved, hidden or not, so showing one later needs no new layout.
void WorkAreaDialog::DoLayout(int w, int h) {
    Place(tabBar_.get(), 11, 35, 434, 25);
    Place(recoveryCaption_.get(), 11, 35, 180, 22);
    Place(counter_.get(), w - 250, 35, 100, 22);
    Place(logOut_.get(), w - 120, 35, 115, 22);
    Place(frame_.get(), 10, 65, 320, h - 75);
    Place(prevPage_.get(), 263, 85, 27, 23);
    Place(nextPage_.get(), 293, 85, 27, 23);
    for (int i = 0; i < 5; ++i) Place(pageButtons_[i].get(), 20 + 23 * i, 85, 18, 21);
    for (int i = 0; i < kCameraPageCount; ++i)
        Place(Page(static_cast<PageSlot>(static_cast<int>(PageSlot::Video) + i)), 20, 110, 300, h - 130);
    Place(Page(PageSlot::PlaybackList), 20, 85, 300, h - 110);
    Place(setupMenu_.get(), 20, 90, 300, h - 110);
    Place(emptyPage_.get(), 20, 90, 300, h - 110);
    // The motion page starts 12 pixels further left but has the same width as the others, so it
    // ends at w - 22 instead of w - 10.
    for (int i = 0; i < kSetupPageCount; ++i)
        Place(Page(static_cast<PageSlot>(i)), i == kSetupMotion ? 323 : 335, 70, w - 345, h - 80);
    Place(Page(PageSlot::Playback), 335, 70, w - 345, h - 80);
    displayRect_ = Rect(335, 70, w - 10, h - 10);
    // Centres a block 800 wide. At a width of 1000, x0 is 100 and the editing area runs from 420
    // to 900; the three buttons in the top row hang on the same origin.
    const int x0 = (w - 800) / 2;
    areaRect_ = Rect(x0 + 320, 195, x0 + 800, 507);
    Place(streamToggle_.get(), x0 + 320, 35, 100, 22);
    Place(dual_.get(), x0 + 425, 35, 100, 22);
    Place(ptzButton_.get(), x0 + 530, 35, 100, 22);
    // The frame stays behind the pages and the menu.
    if (frame_) frame_->lower();
    // Must come after both rectangles are set, because it places the displays from them.
    LayoutDisplays();
}

// Chooses among three arrangements: outside live mode display 0 fills the editing area, in live
// mode a single display gets the caption and audio row above it, and in dual view two pictures
// stand side by side. Each path resets the renderer after moving a window. Before display 0 exists
// nothing is done.
void WorkAreaDialog::LayoutDisplays() {
    DispWnd* d0 = displays_[0].get();
    if (!d0) return;
    const int L = displayRect_.left, T = displayRect_.top, R = displayRect_.right;
    const int W = R - L;
    auto reset = [](DispWnd* d) {
        std::lock_guard<std::recursive_mutex> lock(d->DecoderMutex());
        d->ResetRenderer();
    };
    if (mode_ != kModeLive) {
        microphone_->hide();
        speaker_->hide();
        volume_->hide();
        PlaceRect(d0, areaRect_);
        reset(d0);
        return;
    }
    if (!DualView()) {
        streamCaptions_[1]->hide();
        int shown = d0->StreamIndex();
        // The display may report no valid stream; the caption then falls back to stream 0 instead
        // of reading outside the table.
        if (shown < 0 || shown >= kStreamCount) shown = 0;
        streamCaptions_[0]->SetText(streams_[shown].name, false);
        Place(streamCaptions_[0].get(), L, T + 5, 100, 22);
        streamCaptions_[0]->show();
        Place(audioEnable_.get(), L + 140, T + 7, 115, 22);
        Place(microphone_.get(), L + 275, T + 5, 115, 22);
        Place(speaker_.get(), L + 395, T + 5, 115, 22);
        Place(volume_.get(), L + 515, T + 5, 115, 22);
        // Both conditions are needed for the row; the microphone, speaker and volume also need
        // audio to be enabled.
        const bool row = audio_.support == 1 && audioRowVisible_;
        audioEnable_->setVisible(row);
        microphone_->setVisible(row && audioEnabled_);
        speaker_->setVisible(row && audioEnabled_);
        volume_->setVisible(row && audioEnabled_);
        Place(digitalZoom_.get(), R - 180, T + 5, 180, 22);
        digitalZoom_->setVisible(DigitalZoomSupported());
        // The picture starts 30 pixels down to leave room for the control row. With W = 655 the
        // 16:9 height is 368, of which 328 remain after taking off 40.
        Place(d0, L, T + 30, W, W * 9 / 16 - 40);
        reset(d0);
        return;
    }
    DispWnd* d1 = displays_[1].get();
    // Two thirds of the reduced 16:9 height is enough for two half-width pictures. With W = 655
    // this is (368 - 20) * 2 / 3 = 232, and the left half of 327 by 232 holds a picture of 327 by
    // 183, placed 24 pixels lower. The absolute value avoids a negative height in a very narrow
    // window.
    const int h2 = (std::abs(W * 9 / 16 - 20) * 2) / 3;
    const int m = L + W / 2;
    const Rect left = FitRect16x9(Rect(L, T + 30, m, T + 30 + h2));
    const Rect right = FitRect16x9(Rect(m + 10, T + 30, R, T + 30 + h2));
    PlaceRect(d0, left);
    Place(d1, right.left, right.top - 3, right.Width(), right.Height() + 5);
    reset(d0);
    reset(d1);
    audioEnable_->hide();
    microphone_->hide();
    speaker_->hide();
    volume_->hide();
    // The dual view has no audio controls, so listening and talking are switched off as well;
    // otherwise they would go on with no button to stop them.
    SetButtonLatched(microphone_.get(), false);
    SetButtonLatched(speaker_.get(), false);
    d0->EnableAudio(false);
    d0->EnableTalk(false);
    streamCaptions_[0]->SetText(streams_[0].name, false);
    Place(streamCaptions_[0].get(), left.left + (left.Width() - 100) / 2, left.top - 25, 100, 21);
    streamCaptions_[0]->show();
    // Turns the type into a stream index and keeps it inside the table, as a type of -1 or a too
    // large one would otherwise index outside it.
    const int second = std::clamp(secondStreamType_ + 1, 0, kStreamCount - 1);
    streamCaptions_[1]->SetText(streams_[second].name, false);
    // The window of display 1 was placed 3 pixels above the fitted rectangle, so 28 here leaves
    // the same gap of 25 as on the left. Both captions are centred on their picture.
    Place(streamCaptions_[1].get(), right.left + (right.Width() - 100) / 2, right.top - 28, 100, 21);
    streamCaptions_[1]->show();
}

// A stream out of range leaves the old caption in place.
void WorkAreaDialog::SetToggleCaption(int stream) {
    if (stream < 0 || stream >= kStreamCount) return;
    streamToggle_->SetWindowText(streams_[stream].name);
    streamToggle_->update();
}

void WorkAreaDialog::ShowAudioControls(int show) {
    microphone_->setVisible(show != 0);
    speaker_->setVisible(show != 0);
    volume_->setVisible(show != 0);
}

// Shows the stream held in toggleTarget_ in display 0 and then sets the target for the next press.
// It is also the way out of the dual view. With type 1, repeated presses from target 0 show
// streams 0, 2, 0, 2.
void WorkAreaDialog::OnStreamToggle() {
    streamCaptions_[1]->hide();
    if (DigitalZoomSupported()) {
        digitalZoom_->show();
    } else {
        digitalZoom_->hide();
        digitalZoomOn_ = 0;
    }
    dual_->show();
    ptzButton_->setVisible(userGroup_ != kGroupViewer && PtzSupported());
    // Has to be asked before the loop below hides the displays, since DualView depends on display
    // 1 being shown. Leaving the dual view leads to stream 0.
    if (DualView()) toggleTarget_ = 0;
    for (auto& d : displays_)
        if (d) d->hide();
    if (displays_[1]) displays_[1]->Disconnect(1);
    const int target = std::clamp(toggleTarget_, 0, kStreamCount - 1);
    ShowDisplay(0, target, nullptr);
    SetToggleCaption(target);
    // Reads the old target and not the clamped one, so the alternation goes on even if the index
    // had to be limited.
    toggleTarget_ = toggleTarget_ == 0 ? secondStreamType_ + 1 : 0;
    LayoutDisplays();
    RequestGroup(14);
}

void WorkAreaDialog::OnDual() {
    if (maxStreamCount_ < 2) return;
    if (digitalZoomOn_) OnDigitalZoom();
    dual_->hide();
    digitalZoom_->hide();
    ptzButton_->hide();
    for (auto& d : displays_)
        if (d) d->hide();
    toggleTarget_ = 0;
    SetToggleCaption(0);
    ShowDisplay(0, 0, nullptr);
    ShowDisplay(1, std::clamp(secondStreamType_ + 1, 0, kStreamCount - 1), nullptr);
    LayoutDisplays();
    // The camera's count plus this second view, clamped first so that it cannot overflow.
    UpdateConnectedText(std::clamp(cmd_.streamCount, 0, INT32_MAX - 1) + 1);
}

// Follows a new second stream type. Nothing is reopened when the type is unchanged; only the zoom
// button's visibility is refreshed. The type is stored first because OnStreamToggle works out the
// next target from it.
void WorkAreaDialog::OnSecondStreamChanged(int t) {
    if (t != secondStreamType_) {
        secondStreamType_ = t;
        const bool disabled = SecondStreamDisabled(t);
        if (DualView()) {
            if (!disabled) {
                streamToggle_->setEnabled(true);
                dual_->setEnabled(true);
                toggleTarget_ = t + 1;
                DisconnectDisplays();
                ShowDisplay(0, 0, nullptr);
                ShowDisplay(1, std::clamp(t + 1, 0, kStreamCount - 1), nullptr);
            } else {
                streamToggle_->setEnabled(false);
                dual_->setEnabled(false);
                toggleTarget_ = 0;
                // With the target at 0 this closes display 1 and leaves stream 0 alone on screen.
                OnStreamToggle();
            }
            LayoutDisplays();
        } else {
            if (!disabled) {
                streamToggle_->setEnabled(true);
                dual_->setEnabled(true);
                // The target names the next stream, so a value other than 0 means stream 0 is on
                // screen and 0 opens it again. A target of 0 means the second stream is showing:
                // going from type 0 to type 1 then sets 2, and the toggle below replaces stream 1
                // with stream 2.
                toggleTarget_ = toggleTarget_ != 0 ? 0 : t + 1;
            } else {
                streamToggle_->setEnabled(false);
                dual_->setEnabled(false);
                toggleTarget_ = 0;
            }
            OnStreamToggle();
        }
    }
    digitalZoom_->setVisible(DigitalZoomSupported());
}

void WorkAreaDialog::OnDigitalZoom() {
    digitalZoomOn_ = !digitalZoomOn_;
    SetButtonLatched(digitalZoom_.get(), digitalZoomOn_);
    // The flag and the latch have changed already, so ShowDisplay still sees the flag if the panel
    // does not exist yet.
    if (!zoomPanel_) return;
    if (digitalZoomOn_) {
        // Lines up the panel's right edge with the button's. QRect::right() is one less than x
        // plus width, hence the + 1: a button at 810 with width 180 puts the panel from 637 to
        // 990. Screen coordinates are used because the panel is placed outside the work area's own
        // coordinates.
        const QPoint at = mapToGlobal(QPoint(digitalZoom_->geometry().right() + 1 - 353, digitalZoom_->y() + 25));
        zoomPanel_->setGeometry(at.x(), at.y(), 353, 153);
    }
    zoomPanel_->setVisible(digitalZoomOn_ != 0);
    zoomPanel_->EnablePreview(digitalZoomOn_);
}

void WorkAreaDialog::OnPtz() {
    if (!PtzSupported()) return;
    ptzOn_ = !ptzOn_;
    SetButtonLatched(ptzButton_.get(), ptzOn_);
    if (ptzOn_) {
        // The panel is created on first use and gets its speeds and focus setting from the PTZ
        // record at that moment only. Closing just hides it, so reopening does not load them
        // again.
        if (!ptzPanel_) {
            ptzPanel_ = std::make_unique<TwoMotorCtrlDlg>(this);
            ptzPanel_->SetCommand(command_.get());
            ptzPanel_->CreateModeless();
            ptzPanel_->SetZoomSpeed(ptz_.zoomSpeed);
            ptzPanel_->SetFocusSpeed(ptz_.focusSpeed);
            ptzPanel_->SetAutoFocus(ptz_.continuousAfs);
        }
        // Four pixels below the button; bottom() is the last row inside it, hence the extra 1.
        const QPoint at = mapToGlobal(QPoint(ptzButton_->x(), ptzButton_->geometry().bottom() + 1 + 4));
        ptzPanel_->setGeometry(at.x(), at.y(), 234, 180);
        ptzPanel_->show();
    } else if (ptzPanel_) {
        ptzPanel_->hide();
    }
}

void WorkAreaDialog::OnSpeaker() {
    DispWnd* d = displays_[0].get();
    if (!d) return;
    d->EnableAudio(!d->AudioEnabled());
    // The latch takes the state read back from the display, not the one requested, so the button
    // still matches if the display did not switch.
    SetButtonLatched(speaker_.get(), d->AudioEnabled());
}

void WorkAreaDialog::OnMicrophone() {
    DispWnd* d = displays_[0].get();
    if (!d) return;
    d->EnableTalk(!d->TalkOn());
    SetButtonLatched(microphone_.get(), d->TalkOn());
}

// Keeps four things in step: the control visibility, the display's sound, the audio record and the
// camera. Switching on only makes the controls available; listening and talking stay as they are
// until their buttons are pressed.
void WorkAreaDialog::OnAudioEnable() {
    audioEnabled_ = audioEnable_->checkState ? 1 : 0;
    if (audioEnabled_) {
        ShowAudioControls(1);
        if (command_) {
            audio_.enable = 1;
            command_->SetAudioEnable(1);
        }
        return;
    }
    ShowAudioControls(0);
    if (DispWnd* d = displays_[0].get()) {
        {
            // Playback is stopped under the display's audio lock; the lock is released before talk
            // is switched off.
            std::lock_guard<std::recursive_mutex> lock(d->AudioMutex());
            d->EnableAudio(false);
        }
        SetButtonLatched(speaker_.get(), false);
        d->EnableTalk(false);
        SetButtonLatched(microphone_.get(), false);
    }
    if (command_) {
        audio_.enable = 0;
        command_->SetAudioEnable(0);
    }
}

void WorkAreaDialog::OnVolume(int code) {
    // Acts once, when the slider is released, and ignores the positions in between.
    if (code != TB_ENDTRACK) return;  // SB_ENDSCROLL
    // The same level on both channels.
    const uint32_t p = static_cast<uint32_t>(std::clamp(volume_->GetPos(), 0, 65535));
    // The low 16 bits hold the left channel and the high 16 bits the right: position 32768 gives
    // 0x80008000. The unsigned type keeps the shift into the top bit well defined.
    SetWaveOutVolume(p | (p << 16));
    update();
}

void WorkAreaDialog::RestoreFullScreenWindows() {
    for (auto& d : displays_)
        if (d && d->IsFullScreen()) d->SetFullScreen(false);
}

// Address and port are judged separately. A change counts only if both the old and the new value
// are given and they differ. A port change alone rewrites the stream addresses but leaves the
// camera host, the keep-alive timer and the owner alone.
void WorkAreaDialog::OnNetworkInfoChange(const QString& oldIp, const QString& newIp, int oldPort, int newPort) {
    const bool ipChanged = !oldIp.isEmpty() && !newIp.isEmpty() && oldIp != newIp;
    for (int i = 0; i < kStreamCount; ++i) {
        QString& address = streams_[i].address;
        if (address.isEmpty()) continue;
        QString scheme, host, port, path;
        // Only a whole address (scheme and host) is rebuilt; anything else stays as it is.
        if (!SplitUrl(address, &scheme, &host, &port, &path) || scheme.isEmpty() || host.isEmpty()) continue;
        // Keeps the port of this address unless the port really changed, so streams on different
        // ports stay apart when only the IP changes.
        const int p = (oldPort != 0 && newPort != 0 && oldPort != newPort) ? newPort : port.toInt();
        if (ipChanged) host = newIp;
        address = QStringLiteral("%1://%2:%3/%4").arg(scheme, host).arg(p).arg(path);
    }
    // The camera host follows the new address whatever the stream addresses hold.
    if (ipChanged) {
        cameraHost_ = newIp.left(1023);
        // The old connection's keep-alive ends first. The owner is told by a posted message, so it
        // reacts after this call has returned rather than in the middle of it.
        StopKeepAlive();
        if (owner_) PostMessage(owner_->Handle(), WM_PLAYER_COMMAND, 2);
    }
}

// Copies the selected cells to the caller and into motion_.block. Returns 0 with both untouched
// when there is no display or no selection. Null output pointers are skipped, so a caller can
// refresh the record alone.
int WorkAreaDialog::GetMotionArea(int* c1, int* r1, int* c2, int* r2) {
    if (!displays_[0] || !motionArea_) return 0;
    int v[4];
    motionArea_->GetCells(&v[0], &v[1], &v[2], &v[3]);
    if (v[0] == -1) return 0;  // nothing selected
    int* out[4] = {c1, r1, c2, r2};
    for (int i = 0; i < 4; ++i) {
        if (out[i]) *out[i] = v[i];
        motion_.block[i] = v[i];
    }
    return 1;
}

int WorkAreaDialog::ClearMotionArea() {
    if (!displays_[0] || !motionArea_) return 0;
    motionArea_->SetAreaFromString(QStringLiteral("aaaa"));
    return 1;
}

// Works like GetMotionArea but has no check for an empty selection: once the editor exists it
// returns 1 and overwrites privacy_.size.
int WorkAreaDialog::GetPrivacyArea(int* a, int* b, int* c, int* d) {
    if (!displays_[0] || !privacyArea_) return 0;
    // The editor's order is left, right, top, bottom; the record's left, top, right, bottom.
    int left = 0, right = 0, top = 0, bottom = 0;
    privacyArea_->GetArea(&left, &right, &top, &bottom);
    // An editor result of left 10, right 50, top 20, bottom 40 leaves here as 10, 20, 50, 40.
    const int v[4] = {left, top, right, bottom};
    int* out[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        if (out[i]) *out[i] = v[i];
        privacy_.size[i] = v[i];
    }
    return 1;
}

// Clears only the editor on display 0; the stored privacy record keeps its values until
// GetPrivacyArea runs.
int WorkAreaDialog::ClearPrivacyArea() {
    if (!displays_[0] || !privacyArea_) return 0;
    privacyArea_->ClearArea();
    return 1;
}

// Hands the colour to the editor only; neither the privacy record nor the camera is changed here.
int WorkAreaDialog::SetPrivacyColor(const QString& colour) {
    if (!displays_[0] || !privacyArea_) return 0;
    privacyArea_->SetColor(colour);
    return 1;
}
