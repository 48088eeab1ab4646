// Group requests, the replies and their fan-out to the pages, the busy state, camera-page navigation
// and the connection counter.
#include <algorithm>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "pages/AccountDlg.h"
#include "pages/AdvanceDlg.h"
#include "pages/CameraDlg.h"
#include "pages/DateTimeDlg.h"
#include "pages/EmptyPage.h"
#include "pages/LightDlg.h"
#include "pages/ScheduleDlg.h"
#include "pages/InformationDlg.h"
#include "pages/LogDlg.h"
#include "pages/MotionAreaHandler.h"
#include "pages/MotionDlg.h"
#include "pages/NetworkDlg.h"
#include "pages/OsdDlg.h"
#include "pages/PrivacyAreaHandler.h"
#include "pages/PrivacyDlg.h"
#include "pages/VideoDlg.h"
#include "platform/ui/MessageBox.h"
#include "recordings/PlaybackDlg.h"
#include "recordings/PlaybackListDlg.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/SkinResources.h"
#include "update/UpdateDlg.h"
#include "workarea/WorkAreaDialog.h"

using namespace platform;

namespace {
// Keeps the visible page of the work area filled with fresh camera data. ShowPage swaps the pages
// and asks for the groups the new one needs through RequestGroup, which clears each group's bit in
// arrived_. OnCgiReply stores the record, sets the bit again and, for the page groups other than
// cmd, calls DistributeGroups. That method hands the records to the current page once the bits it
// checks are set, and ends the wait ShowPage began. The page buttons and arrows update the camera
// page indexes and then go through ShowPage too.
constexpr uint32_t Bit(int kind) { return 1u << kind; }
}  // namespace

int PageTitleId(PageSlot slot) {
    switch (slot) {
        case PageSlot::Video: return 2091;
        case PageSlot::Osd: return 2104;
        case PageSlot::Light: return 2112;
        case PageSlot::CameraImage: return 2116;
        case PageSlot::Advance: return 2118;
        case PageSlot::PlaybackList:
        case PageSlot::Playback: return 2017;
        // The set-up slots have the values 0 to 8, so Schedule gives 2125 and Privacy 2125 + 8 =
        // 2133. Reordering those slots in the enum would therefore swap their captions.
        default: return 2125 + static_cast<int>(slot);  // the set-up menu's captions
    }
}

// Each PageSlot enumerator has its own case, so the empty page at the end is reached only by a
// slot value added without one.
QWidget* CreateDefaultPage(PageSlot slot, const PageContext& context) {
    switch (slot) {
        case PageSlot::Motion: return new CMotionDlg(context.displayRequests, context.parent);
        case PageSlot::Privacy: return new CPrivacyDlg(context.displayRequests, context.parent);
        case PageSlot::Schedule: return new CScheduleDlg(context.parent);
        case PageSlot::Network: return new CNetworkDlg(context.parent, context.networkChange);
        case PageSlot::DateTime: return new CDateTimeDlg(context.parent);
        case PageSlot::Light: return new CLightDlg(context.parent);
        case PageSlot::Video: return new CVideoDlg(context.parent);
        case PageSlot::Osd: return new COsdDlg(context.parent);
        case PageSlot::CameraImage: return new CCameraDlg(context.parent);
        case PageSlot::Information: return new CInformationDlg(context.parent);
        case PageSlot::Account: return new CAccountDlg(context.parent);
        case PageSlot::Log: return new CLogDlg(context.parent);
        case PageSlot::Advance: return new CAdvanceDlg(context.parent);
        case PageSlot::PlaybackList: return new PlaybackListDlg(context.parent);
        case PageSlot::Playback: return new PlaybackDlg(context.parent);
        case PageSlot::Update: return new CUpdateDlg(context.parent);
        default: break;
    }
    QString title;
    LoadLangString(title, PageTitleId(slot));
    return new CEmptyPage(context.parent, title);
}

// The result is 1 on every path, also for a code out of range, so it does not tell whether a
// request was made.
int WorkAreaDialog::RequestGroup(int code) {
    if (code < 0 || code > 18) return 1;
    // A reply kind is the request code plus one: code 17 (ptz) comes back as kind 18. Clearing the
    // bit before asking keeps DistributeGroups from giving a page the record of an earlier visit.
    // Code 16 has no request that would set its bit again, so its bit is left alone.
    if (code != 16) arrived_ &= ~Bit(code + 1);
    CCgiCommand* c = command_.get();
    switch (code) {
        case 1: c->GetMotionList(); break;
        case 2: c->GetVideoList(); break;
        case 3: c->GetNetworkList(); break;
        case 4: c->GetCameraList(); break;
        case 5: c->GetScheduleList(); break;
        case 6: c->GetAccountList(); break;
        case 7: c->GetAudioList(); break;
        case 8: c->GetOsdList(); break;
        case 9: c->GetSystemTimeList(); break;
        case 10: c->GetPrivacyList(); break;
        case 11: c->GetInfoList(); break;
        case 12: c->GetFileList(); break;
        case 13: c->GetSysLogList(); break;
        case 14: c->GetCmdList(); break;
        case 15: c->GetAccLogList(); break;
        case 17: c->GetPtzList(); break;
        case 18: c->GetAlarmIoList(); break;
        default: break;  // 0 alarm and 16 sign have no list request
    }
    return 1;
}

// ShowPage starts the wait; DistributeGroups ends it, or the cmd reply when playback finds no SD
// card.
void WorkAreaDialog::BeginBusy() { BeginWait(this); }
void WorkAreaDialog::EndBusy() { EndWait(this); }

void WorkAreaDialog::HidePages() {
    // An entry of pages_ may be null, and the empty page is held outside pages_, so it needs its
    // own call.
    for (auto& p : pages_)
        if (p) p->hide();
    emptyPage_->hide();
}

void WorkAreaDialog::ShowCameraPage(int index, bool show) {
    // Camera pages follow the nine set-up slots, so index 3 gives slot 9 + 3 = 12, CameraImage.
    // Index 5 is the empty page, and an index outside 0 to 5 does nothing.
    QWidget* page = index == kCameraEmpty ? emptyPage_.get()
                    : (index >= 0 && index < kCameraPageCount) ? Page(static_cast<PageSlot>(static_cast<int>(PageSlot::Video) + index))
                                                               : nullptr;
    if (page) page->setVisible(show);
}

void WorkAreaDialog::ShowSetupPage(int index, bool show) {
    if (index >= 0 && index < kSetupPageCount)
        if (QWidget* page = Page(static_cast<PageSlot>(index))) page->setVisible(show);
}

// Both playback pages must exist before this is called, since they are used without a null check;
// the camera and set-up pages may be missing.
void WorkAreaDialog::ShowPage(int mode, int prevCamera, int curCamera, int prevSetup, int curSetup) {
    QWidget* list = Page(PageSlot::PlaybackList);
    QWidget* playback = Page(PageSlot::Playback);
    if (mode == kModeLive) {
        // Hide first, then show: the two indexes can be equal, as after an arrow step, and the
        // page must end up visible. The set-up branch relies on the same order.
        ShowCameraPage(prevCamera, false);
        ShowCameraPage(curCamera, true);
        switch (curCamera) {
            case kCameraVideo: RequestGroup(2); break;
            case kCameraOsd: RequestGroup(8); break;
            case kCameraLight: RequestGroup(4); break;
            case kCameraImage:
                RequestGroup(2);
                RequestGroup(4);
                break;
            // The alarm I/O group is asked for last, and DistributeGroups does not wait for it.
            // The page is filled from camera and audio, then again when the alarm I/O reply
            // arrives.
            case kCameraAdvance:
                RequestGroup(4);
                RequestGroup(7);
                RequestGroup(18);
                break;
            default: break;
        }
        ShowSetupPage(curSetup, false);
        list->hide();
        playback->hide();
    } else if (mode == kModeSetup) {
        if (curCamera != kCameraEmpty) ShowCameraPage(curCamera, false);
        ShowSetupPage(prevSetup, false);
        ShowSetupPage(curSetup, true);
        switch (curSetup) {
            case kSetupSchedule:
                // The order matters. A cmd reply is stored but does not call DistributeGroups, so
                // the schedule reply has to come second to find both bits set and fill the page.
                RequestGroup(14);
                RequestGroup(5);
                break;
            case kSetupNetwork:
                RequestGroup(3);
                RequestGroup(7);
                break;
            case kSetupDateTime: RequestGroup(9); break;
            case kSetupInformation: RequestGroup(11); break;
            case kSetupAccount: RequestGroup(6); break;
            case kSetupUpdate:
                RequestGroup(11);
                if (auto* p = PageAs<IUpdatePage>(PageSlot::Update)) p->SetRecoveryMode(cameraStatus_);
                break;
            case kSetupLog:
                RequestGroup(13);
                RequestGroup(15);
                break;
            case kSetupMotion: RequestGroup(1); break;
            case kSetupPrivacy: RequestGroup(10); break;
            default: break;
        }
        // Only the motion and privacy pages draw an area on a live picture, so any other set-up
        // page drops the display connections.
        if (curSetup == kSetupMotion || curSetup == kSetupPrivacy)
            ShowAreaDisplay(curSetup == kSetupMotion ? 1 : 2, &areaRect_);
        else
            DisconnectDisplays();
        list->hide();
        playback->hide();
    } else if (mode == kModePlayback) {
        // Playback can be entered from any page, so all set-up and camera pages are hidden rather
        // than just the current ones.
        for (int i = 0; i < kSetupPageCount; ++i) ShowSetupPage(i, false);
        for (int i = 0; i < kCameraPageCount; ++i) ShowCameraPage(i, false);
        list->show();
        playback->show();
        // The schedule goes first because the file list request follows the play mode of the last
        // schedule reply, and it is the cmd reply that sets off that request in OnCgiReply.
        RequestGroup(5);
        RequestGroup(14);
    }
    // A viewer gets no wait in live or set-up mode. The viewer's empty camera page requests no
    // group, so no reply would come to end one.
    if (!(userGroup_ == kGroupViewer && (mode == kModeLive || mode == kModeSetup))) BeginBusy();
}

void WorkAreaDialog::OnCgiReply(Message& msg) {
    const int kind = static_cast<int>(msg.wParam);
    if (kind < 0 || kind >= kCgiReplyKindCount) return;
    if (kind == CGI_SIGN && msg.lParam == kCgiSignInEnded) {
        OnSignInEnded();
        return;
    }
    // The camera answers a setter with the keys it set. Such an answer is not the group: it never
    // stands in for the reply a page waits for. Only a list reply does. But when a list of the group
    // came in while the setter travelled, the page was filled with the camera as it was before the
    // setter: then the command object's record (that list with the answer's keys over it) is the
    // camera's latest state, and it replaces the older one, provided that the group has arrived.
    if ((msg.lParam == kCgiSetterAnswer || msg.lParam == kCgiSetterAnswerAfterList) && kind != CGI_DUMY) {
        const bool newer = msg.lParam == kCgiSetterAnswerAfterList && (arrived_ & Bit(kind));
        if (!newer) {
            msg.payload.reset();
            return;
        }
    }
    auto take = [&msg](auto& target) {
        using T = std::remove_reference_t<decltype(target)>;
        if (T* v = msg.PayloadAs<T>()) target = *v;
    };
    switch (kind) {
        case CGI_ALARM: take(alarm_); break;
        case CGI_MOTION: take(motion_); break;
        case CGI_VIDEO: take(video_); break;
        case CGI_NETWORK: take(network_); break;
        case CGI_CAMERA: take(camera_); break;
        case CGI_SCHEDULE: take(schedule_); break;
        case CGI_ACCOUNT: take(account_); break;
        case CGI_AUDIO: take(audio_); break;
        case CGI_OSD: take(osd_); break;
        case CGI_SYSTEMTIME: take(systemTime_); break;
        case CGI_PRIVACY: take(privacy_); break;
        case CGI_INFO: take(device_); break;
        case CGI_FILE: take(fileList_); break;
        case CGI_LOG: take(eventLog_); break;
        case CGI_CMD: take(cmd_); break;
        case CGI_ACCLOG: take(connectionLog_); break;
        case CGI_SIGN: take(sign_); break;
        case CGI_PTZ: take(ptz_); break;
        case CGI_ALARMIO: take(alarmIo_); break;
        default: break;
    }
    msg.payload.reset();
    arrived_ |= Bit(kind);

    switch (kind) {
        case CGI_DUMY:
        case CGI_ALARM:
        case CGI_SIGN: break;
        case CGI_VIDEO: {
            DistributeGroups(mode_, curCameraPage_, curSetupPage_);
            digitalZoom_->setVisible(video_.dzSupport == 1);
            secondStreamType_ = video_.secondStreamType;
            const bool disabled = SecondStreamDisabled(secondStreamType_);
            streamToggle_->setEnabled(!disabled);
            dual_->setEnabled(!disabled);
            if (toggleTarget_ != 0) toggleTarget_ = secondStreamType_ + 1;
            break;
        }
        case CGI_CMD:
            UpdateConnectedText(cmd_.streamCount);
            if (mode_ == kModeSetup && curSetupPage_ == kSetupSchedule) {
                if (auto* p = PageAs<ISchedulePage>(PageSlot::Schedule)) p->EnableSdControls(cmd_.sdCard);
            } else if (mode_ == kModePlayback && previousMode_ != kModePlayback) {
                if (auto* p = PageAs<IPlaybackListPage>(PageSlot::PlaybackList)) {
                    p->EnableControls(cmd_.sdCard);
                    p->ClearList();
                }
                previousMode_ = kModePlayback;
                if (cmd_.sdCard) {
                    BeginBusy();
                    RequestGroup(12);
                } else {
                    EndBusy();
                    MessageBoxById(2225, MB_ICONEXCLAMATION, this);
                }
            }
            break;
        case CGI_PTZ:
            if (ptz_.zoom) ptzButton_->show();
            break;
        default: DistributeGroups(mode_, curCameraPage_, curSetupPage_); break;
    }
}

bool WorkAreaDialog::SecondStreamDisabled(int type) const {
    // Sub-stream mode 0 disables type 1, and any other mode disables type 2. With mode 1, a camera
    // reporting type 1 keeps the stream toggle and dual view enabled.
    return type == (g_SubStreamMode ? 2 : 1);
}

// Returns 0 only when the live or set-up page index has no case. A page still waiting for a group
// also gives 1, so the result does not mean that a page was filled.
int WorkAreaDialog::DistributeGroups(int mode, int cameraPage, int setupPage) {
    // True when every listed group has arrived since it was last requested. The camera image page,
    // for example, stays unfilled after the video reply until the camera reply is in as well.
    auto has = [this](std::initializer_list<int> kinds) {
        for (int k : kinds)
            if (!(arrived_ & Bit(k))) return false;
        return true;
    };
    CCgiCommand* c = command_.get();
    int result = 1;
    if (mode == kModeLive) {
        // The audio row is refreshed in single view on every live distribution, from the last
        // stored audio record and without checking its arrived bit.
        if (!DualView()) {
            audioRowVisible_ = 1;
            audioEnabled_ = audio_.enable;
            if (audio_.support == 1) {
                audioEnable_->show();
                audioEnable_->setEnabled(true);
                audioEnable_->SetCheck(audio_.enable != 0);
                audioEnable_->update();
                ShowAudioControls(audio_.enable);
            } else {
                audioEnable_->hide();
            }
        }
        switch (cameraPage) {
            case kCameraVideo:
                if (has({CGI_VIDEO}))
                    if (auto* p = PageAs<IVideoPage>(PageSlot::Video)) p->SetVideoInfo(video_, c);
                break;
            case kCameraOsd:
                if (has({CGI_OSD}))
                    if (auto* p = PageAs<IOsdPage>(PageSlot::Osd)) p->SetOsdInfo(osd_, c);
                break;
            case kCameraLight:
                if (has({CGI_CAMERA}))
                    if (auto* p = PageAs<ILightPage>(PageSlot::Light)) p->SetLightInfo(camera_, c);
                break;
            case kCameraImage:
                if (has({CGI_CAMERA, CGI_VIDEO}))
                    if (auto* p = PageAs<ICameraImagePage>(PageSlot::CameraImage)) p->SetCameraInfo(video_, camera_, c);
                break;
            case kCameraAdvance:
                if (has({CGI_CAMERA, CGI_AUDIO}))
                    if (auto* p = PageAs<IAdvancePage>(PageSlot::Advance)) p->SetAdvanceInfo(camera_, audio_, alarmIo_, c);
                break;
            default: result = 0; break;
        }
    } else if (mode == kModeSetup) {
        switch (setupPage) {
            case kSetupSchedule:
                if (has({CGI_SCHEDULE, CGI_CMD}))
                    if (auto* p = PageAs<ISchedulePage>(PageSlot::Schedule)) p->SetScheduleInfo(schedule_, cmd_, c);
                break;
            case kSetupNetwork:
                if (has({CGI_NETWORK, CGI_AUDIO}))
                    if (auto* p = PageAs<INetworkPage>(PageSlot::Network)) p->SetNetworkInfo(network_, audio_, c);
                break;
            case kSetupDateTime:
                if (has({CGI_SYSTEMTIME}))
                    if (auto* p = PageAs<IDateTimePage>(PageSlot::DateTime)) p->SetSystemTimeInfo(systemTime_, c);
                break;
            case kSetupInformation:
                if (has({CGI_INFO}))
                    if (auto* p = PageAs<IInformationPage>(PageSlot::Information)) p->SetDeviceInfo(device_);
                break;
            case kSetupAccount:
                if (has({CGI_ACCOUNT}))
                    if (auto* p = PageAs<IAccountPage>(PageSlot::Account)) p->SetAccountInfo(account_, c);
                break;
            case kSetupUpdate:
                if (has({CGI_INFO}))
                    if (auto* p = PageAs<IUpdatePage>(PageSlot::Update)) p->SetSystemInfo(device_);
                break;
            case kSetupLog:
                if (has({CGI_LOG, CGI_ACCLOG}))
                    if (auto* p = PageAs<ILogPage>(PageSlot::Log)) p->SetLogs(eventLog_, connectionLog_);
                break;
            case kSetupMotion:
                if (has({CGI_MOTION})) {
                    // The area handler is touched only while a display is connected; the page's
                    // own controls are filled either way.
                    if (displays_[0] && motionArea_)
                        motionArea_->SetArea(motion_.block[0], motion_.block[1], motion_.block[2], motion_.block[3]);
                    if (auto* p = PageAs<IMotionPage>(PageSlot::Motion)) p->SetMotionInfo(motion_, c);
                }
                break;
            case kSetupPrivacy:
                if (has({CGI_PRIVACY})) {
                    if (displays_[0] && privacyArea_) {
                        privacyArea_->SetColor(privacy_.color.Str());
                        // The two middle values change places on the way: a stored size of 100,
                        // 200, 300, 400 is passed as 100, 300, 200, 400. The motion block above is
                        // passed in its stored order.
                        privacyArea_->SetArea(privacy_.size[0], privacy_.size[2], privacy_.size[1], privacy_.size[3]);
                    }
                    if (auto* p = PageAs<IPrivacyPage>(PageSlot::Privacy)) p->SetPrivacyInfo(privacy_, c);
                }
                break;
            default: result = 0; break;
        }
    } else if (mode == kModePlayback) {
        if (has({CGI_FILE}))
            if (auto* p = PageAs<IPlaybackListPage>(PageSlot::PlaybackList)) p->SetFileList(fileList_, c);
    }
    // Runs on every call, also for a page that is still waiting or has no groups.
    EndBusy();
    return result;
}

void WorkAreaDialog::UpdateConnectedText(int n) {
    const int id = g_LanguageIndex == 1 ? 2335 : g_LanguageIndex == 2 ? 2336 : 2334;
    QString format;
    LoadLangString(format, id);
    n = std::clamp(n, 0, kMaxShownConnections);
    if (counter_) counter_->setText(QString(format).replace(QStringLiteral("%d"), QString::number(n)));
}

void WorkAreaDialog::OnCameraPageButton(int i) {
    // i must be 0 to 4. The latched button is the current page, so pressing it again sends no
    // requests.
    if (pageButtons_[i]->latched) return;
    prevCameraPage_ = curCameraPage_;
    curCameraPage_ = i;
    prevPage_->setEnabled(i != 0);
    nextPage_->setEnabled(i != 4);
    for (int k = 0; k < 5; ++k) {
        pageButtons_[k]->latched = k == i;
        pageButtons_[k]->update();
    }
    ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
}

void WorkAreaDialog::OnPrevPage() { StepCameraPage(-1); }
void WorkAreaDialog::OnNextPage() { StepCameraPage(1); }

void WorkAreaDialog::StepCameraPage(int step) {
    CNRBitmapButton* toward = step < 0 ? prevPage_.get() : nextPage_.get();
    CNRBitmapButton* away = step < 0 ? nextPage_.get() : prevPage_.get();
    const int edge = step < 0 ? 0 : 4;  // the last page in the step's direction
    // At the far end the opposite arrow was disabled. Stepping back from page 4 therefore enables
    // the next arrow before moving to page 3.
    if (curCameraPage_ == 4 - edge) away->setEnabled(true);
    if (curCameraPage_ >= 0 && curCameraPage_ <= 4 && curCameraPage_ != edge) {
        prevCameraPage_ = curCameraPage_;
        curCameraPage_ += step;
    }
    if (curCameraPage_ == edge) toward->setEnabled(false);
    ShowPage(mode_, prevCameraPage_, curCameraPage_, prevSetupPage_, curSetupPage_);
    // Moves the latch to the new page. From 4 to 3, button 3 is not latched yet, so ShowPage runs
    // a second time with both indexes 3 and its groups are requested again. At an edge the button
    // is already latched and the call returns at once. The range check keeps the empty page's
    // index 5 away from pageButtons_.
    if (curCameraPage_ >= 0 && curCameraPage_ <= 4) OnCameraPageButton(curCameraPage_);
}
