#pragma once
// The work area: the control's main child window once it is opened. It holds the whole user interface
// for one camera (the mode tab bar, the set-up menu, the camera and set-up pages, the recording pages,
// one or two live displays, the digital-zoom and PTZ panels) and its own CGI command object through
// which every page talks to the camera. Pages never ask the camera themselves: when a page is shown
// the work area requests the groups the page shows and fills the page once all of them have arrived.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "cgi/SettingsRecords.h"
#include "platform/ui/Window.h"
#include "recordings/PageInterfaces.h"
#include "update/PageInterfaces.h"
#include "workarea/WorkAreaTypes.h"

class CCgiCommand;
class CSetupMenuDlg;
class CNRTabCtrl;
class CNRBitmapButton;
class CNRBitmapButton2;
class CNRCheckButton;
class CNRStatic;
class CNRSliderCtrl;
class CImgDlg;
class TwoMotorCtrlDlg;
class DispWnd;
class MotionAreaHandler;
class PrivacyAreaHandler;

class WorkAreaDialog : public platform::Window, public IDispWndRequestHandler, public INetworkInfoChange {
public:
    // Control ids.
    static constexpr int kIdFrame = 1002;
    static constexpr int kIdTab = 1003;
    static constexpr int kIdDigitalZoom = 1004;
    static constexpr int kIdLogOut = 1005;
    static constexpr int kIdPrevPage = 1015;
    static constexpr int kIdNextPage = 1016;
    static constexpr int kIdStreamToggle = 1017;
    static constexpr int kIdDual = 1018;
    static constexpr int kIdPageButton0 = 1230;
    static constexpr int kIdPtz = 1292;
    // "Cannot connect to the camera at %s.": Start without a reachable camera address.
    static constexpr int kCannotConnectStringId = 2339;
    static constexpr int kNoAddressStringId = 2381;
    // "The camera has ended the sign-in. Please log in again.": a request refused for want of a sign-in.
    static constexpr int kSignInEndedStringId = 2392;
    static constexpr int kIdSpeaker = 1312;
    static constexpr int kIdMicrophone = 1313;
    static constexpr int kIdVolume = 1314;
    static constexpr int kIdAudioEnable = 1316;
    static constexpr int kIdCounter = 1317;
    static constexpr uint32_t kKeepAlivePeriodMs = 5000;

    // `owner` receives WM_PLAYER_COMMAND. Creates no window.
    explicit WorkAreaDialog(platform::MessageTarget* owner = nullptr);
    ~WorkAreaDialog() override;

    // Creates the whole user interface under `parent` at once (hidden pages, buttons, the command
    // object). False when there is no parent.
    bool Create(QWidget* parent);
    // Replaces how pages are made (before Create; tests and the page classes as they are built).
    void SetPageFactory(PageFactory factory) { pageFactory_ = std::move(factory); }

    // The values the control copies in before Start.
    void SetCameraHost(const QString& host) { cameraHost_ = host.left(1023); }
    void SetHttpPort(int port) { httpPort_ = port; }
    // A value other than 0 or 1 falls back to the viewer group, so 7 ends up as the group for
    // which OnStreamToggle keeps the PTZ button hidden.
    void SetUserGroup(int group) { userGroup_ = (group == 0 || group == 1) ? group : kGroupViewer; }
    void SetCameraStatus(int status) { cameraStatus_ = status; }
    // Both values are cut to 254 characters without any notice to the caller.
    void SetUserCredentials(const QString& id, const QString& password) {
        userId_ = id.left(254);
        password_ = password.left(254);
    }
    void SetSignInCode(const QString& code, int encrypt) {
        signInCode_ = code.left(254);
        encrypt_ = encrypt;
    }
    // The first flag applies to stream 0, the second to the streams after it. ShowDisplay passes 1
    // to Connect only when the flag is exactly 1; other values count as 0.
    void SetTransportFlags(int stream0, int others) {
        transport0_ = stream0;
        transportOthers_ = others;
    }
    // With a value below 2, OnDual returns at once and the two-display view cannot be opened.
    void SetMaxStreamCount(int n) { maxStreamCount_ = n; }
    // The type counts from zero among the streams after stream 0, so the stream index is the type
    // plus one: type 1 stands for stream 2.
    void SetSecondStreamType(int t) { secondStreamType_ = t; }
    // Replaces the pair the constructor read from the settings. ShowDisplay reads it when it
    // connects, so a display that is already open keeps its old pair until it is shown again.
    void SetStreamCredentials(const QString& user, const QString& password) {
        streamUser_ = user;
        streamPassword_ = password;
    }
    void SetStreamAddresses(int count, const StreamAddress* source);
    QString GetHttpAddress() const;

    void Start();
    void Stop();
    void ResetView();
    void ShowLiveControls(int show);
    void RestoreFullScreenWindows();
    static constexpr int kMaxShownConnections = 999;

    // Requests and fan-out.
    int RequestGroup(int code);
    void ShowPage(int mode, int prevCamera, int curCamera, int prevSetup, int curSetup);
    int DistributeGroups(int mode, int cameraPage, int setupPage);
    // The count shown is clamped to 0-kMaxShownConnections: more than a camera can serve, and what the
    // counter's box can show whole.
    void UpdateConnectedText(int count);

    // Live displays and layout.
    void ShowDisplay(int display, int stream, const platform::Rect* rect);
    // Restarts display 0 on stream 0 with the given mouse mode. `rect` may be null, which means
    // the 16:9 band inside the display rectangle.
    void ShowAreaDisplay(int mode, const platform::Rect* rect);
    void LayoutDisplays();
    void SetToggleCaption(int stream);
    void ShowAudioControls(int show);

    // IDispWndRequestHandler.
    int GetMotionArea(int* c1, int* r1, int* c2, int* r2) override;
    int ClearMotionArea() override;
    int GetPrivacyArea(int* a, int* b, int* c, int* d) override;
    int ClearPrivacyArea() override;
    int SetPrivacyColor(const QString& colour) override;
    // INetworkInfoChange.
    void OnNetworkInfoChange(const QString& oldIp, const QString& newIp, int oldPort, int newPort) override;

    // State, for the control and for tests.
    int Mode() const { return mode_; }
    int PreviousMode() const { return previousMode_; }
    int CurrentCameraPage() const { return curCameraPage_; }
    int CurrentSetupPage() const { return curSetupPage_; }
    // The stream the next press of the toggle button asks for, not the one on screen. In dual view
    // the press goes to stream 0 whatever this says.
    int ToggleTarget() const { return toggleTarget_; }
    int SecondStreamType() const { return secondStreamType_; }
    bool DigitalZoomOn() const { return digitalZoomOn_ != 0; }
    bool PtzOn() const { return ptzOn_ != 0; }
    bool KeepAliveRunning() const { return keepAliveTimer_ != 0; }
    uint32_t ArrivedMask() const { return arrived_; }
    QString CameraHost() const { return cameraHost_; }
    // The index is not checked; it must lie between 0 and kStreamCount - 1.
    const StreamAddress& Stream(int i) const { return streams_[i]; }
    CCgiCommand* Command() const { return command_.get(); }
    CSetupMenuDlg* SetupMenu() const { return setupMenu_.get(); }
    CNRTabCtrl* TabBar() const { return tabBar_.get(); }
    QWidget* Page(PageSlot slot) const { return pages_[static_cast<int>(slot)].get(); }
    QWidget* EmptyPage() const { return emptyPage_.get(); }
    QWidget* Control(int id) const;
    // Takes 0 or 1. Null until ShowDisplay has created that window, which then stays for reuse
    // even while hidden.
    DispWnd* Display(int i) const { return displays_[i].get(); }
    // Display 0's area editors (null before display 0 exists).
    MotionAreaHandler* MotionArea() const { return motionArea_; }
    PrivacyAreaHandler* PrivacyArea() const { return privacyArea_; }
    const MotionInfo& Motion() const { return motion_; }
    const PrivacyInfo& Privacy() const { return privacy_; }
    CImgDlg* ZoomPanel() const { return zoomPanel_.get(); }
    TwoMotorCtrlDlg* PtzPanel() const { return ptzPanel_.get(); }
    QString CounterText() const;
    QString StreamCaption(int i) const;
    bool StreamCaptionVisible(int i) const;
    platform::Rect DisplayRect() const { return displayRect_; }
    platform::Rect AreaEditRect() const { return areaRect_; }
    const VideoInfo& Video() const { return video_; }
    const AudioInfo& Audio() const { return audio_; }
    const PtzInfo& Ptz() const { return ptz_; }
    bool AudioEnabled() const { return audioEnabled_ != 0; }

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    bool OnInitDialog();
    void OnCommand(int id, intptr_t lParam);
    void OnTabChange();
    void OnCgiReply(platform::Message& msg);
    void OnTimer(uint32_t id);
    void OnLogOut();
    void OnSignInEnded();
    void OnLock();
    void OnCameraPageButton(int index);
    void OnPrevPage();
    void OnNextPage();
    void StepCameraPage(int step);
    void OnSecondStreamChanged(int type);
    void OnStreamToggle();
    void OnDual();
    void OnDigitalZoom();
    void OnPtz();
    void OnSpeaker();
    void OnMicrophone();
    void OnAudioEnable();
    void OnVolume(int code);
    void DoLayout(int w, int h);
    void StartKeepAlive();
    void StopKeepAlive();
    void BeginBusy();
    void EndBusy();
    void HidePages();
    void ShowCameraPage(int index, bool show);
    void ShowSetupPage(int index, bool show);
    void DisconnectDisplays();
    void SetDisplayMouseMode(int mode);
    bool DigitalZoomSupported() const { return video_.dzSupport == 1; }
    bool PtzSupported() const { return ptz_.pan || ptz_.tilt || ptz_.zoom; }
    bool SecondStreamDisabled(int type) const;
    bool DualView() const;
    void SetButtonLatched(CNRBitmapButton2* b, bool on);
    template <class I>
    I* PageAs(PageSlot slot) const {
        return dynamic_cast<I*>(Page(slot));
    }

    // While this is 0, resizeEvent records the size but lays nothing out.
    int initialised_ = 0;
    int digitalZoomOn_ = 0;
    int ptzOn_ = 0;
    // Index 0 is the main display, with the area editors, sound and digital zoom; index 1 is the
    // second picture of the dual view.
    std::unique_ptr<DispWnd> displays_[2];
    // Display 0's editors, owned by the display window.
    MotionAreaHandler* motionArea_ = nullptr;
    PrivacyAreaHandler* privacyArea_ = nullptr;
    std::unique_ptr<CNRStatic> streamCaptions_[2];
    // LayoutDisplays compares this with kModeLive: other modes put display 0 into the area-editing
    // rectangle and hide the sound controls.
    int mode_ = 0;
    int previousMode_ = 0;
    std::unique_ptr<CSetupMenuDlg> setupMenu_;
    std::unique_ptr<QWidget> emptyPage_;
    // Indexed by PageSlot. The set-up pages start at slot 0 and the camera pages run on from
    // PageSlot::Video, and the loops in the layout and the destructor count on both runs being
    // unbroken.
    std::array<std::unique_ptr<QWidget>, kPageSlotCount> pages_;
    int prevSetupPage_ = 0;
    int curSetupPage_ = 0;
    std::unique_ptr<CImgDlg> zoomPanel_;
    std::unique_ptr<TwoMotorCtrlDlg> ptzPanel_;
    int prevCameraPage_ = 0;
    int curCameraPage_ = 0;
    // The PTZ panel holds a plain pointer to this object, so the panel must be detached before the
    // object is destroyed.
    std::unique_ptr<CCgiCommand> command_;
    int postCopies_ = 0;

    // Group records (3.106).
    uint32_t arrived_ = 0;
    AlarmStatus alarm_ = 0;
    // GetMotionArea also writes the editor's current selection into the block fields.
    MotionInfo motion_{};
    VideoInfo video_{};
    NetworkInfo network_{};
    CameraInfo camera_{};
    ScheduleInfo schedule_{};
    AccountInfo account_{};
    AudioInfo audio_;
    OsdInfo osd_{};
    SystemTimeInfo systemTime_{};
    // The size fields are ordered left, top, right, bottom, unlike the editor's own order.
    PrivacyInfo privacy_{};
    DeviceInfo device_{};
    CmdInfo cmd_{};
    SignInfo sign_{};
    PtzInfo ptz_;
    AlarmIoInfo alarmIo_{};
    QStringList fileList_, eventLog_, connectionLog_;

    // Alternates between 0 and secondStreamType_ + 1.
    int toggleTarget_ = 0;
    platform::MessageTarget* owner_ = nullptr;
    int maxStreamCount_ = 3;
    // Each entry pairs the name shown in captions with the address given to Connect.
    // OnNetworkInfoChange rewrites the addresses in place.
    StreamAddress streams_[kStreamCount];
    QString cameraHost_;
    int httpPort_ = 80;
    int userGroup_ = 0;
    int cameraStatus_ = 0;
    QString userId_, password_;
    int transport0_ = 0;
    int transportOthers_ = 0;
    QString signInCode_;
    int encrypt_ = 0;
    // Only one half of the condition: the audio row appears when this is set and the audio record
    // also reports support as 1.
    int audioRowVisible_ = 0;
    // Decides whether microphone, speaker and volume show within the audio row; the enable box
    // itself stays visible without it.
    int audioEnabled_ = 0;
    int secondStreamType_ = 0;
    QString streamUser_;
    QString streamPassword_;
    // The live area in client coordinates, set by DoLayout before it calls LayoutDisplays.
    platform::Rect displayRect_;
    // A fixed 480 by 312 area for drawing motion and privacy areas; only its horizontal position
    // follows the window width.
    platform::Rect areaRect_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    QBrush titleBrush_;

    std::unique_ptr<QWidget> frame_;
    std::unique_ptr<CNRTabCtrl> tabBar_;
    std::unique_ptr<CNRBitmapButton> prevPage_, nextPage_;
    std::unique_ptr<CNRBitmapButton2> digitalZoom_, streamToggle_, dual_, logOut_, ptzButton_, microphone_, speaker_;
    std::unique_ptr<CNRCheckButton> audioEnable_;
    std::unique_ptr<CNRBitmapButton> pageButtons_[5];
    std::unique_ptr<CNRStatic> recoveryCaption_;
    std::unique_ptr<QLabel> counter_;
    std::unique_ptr<CNRSliderCtrl> volume_;
    // Zero means that no timer is running.
    uint32_t keepAliveTimer_ = 0;

    // Starts as CreateDefaultPage.
    PageFactory pageFactory_;
};
