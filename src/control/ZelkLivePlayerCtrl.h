#pragma once
// The control: its automation interface (_DZelkLivePlayer), its event (ZelkLivePlayerCommand), its
// persistent properties and its IObjectSafety answers, over the platform's control base.
#include <QBrush>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/com/ComModule.h"
#include "platform/com/OleControl.h"
#include "workarea/LogInInfo.h"
#include "workarea/WorkAreaTypes.h"

class CLogInDlg;
class WorkAreaDialog;

class CZelkLivePlayerCtrl final : public platform::OleControl {
  public:
    using CZelkLivePlayerCtrlFactory = platform::ClassFactory<CZelkLivePlayerCtrl>;

    // Text field sizes, without the terminator.
    static constexpr int kAddressChars = 1023;
    static constexpr int kNameChars = 254;
    static constexpr uint32_t kEventTimerId = 1000;
    static constexpr uint32_t kEventTimerMs = 500;
    static constexpr uint32_t kPropVersion = 0x00010000;
    static constexpr uint32_t kAnimationTimerId = 1001;
    static constexpr uint32_t kAnimationTimerMs = 200;
    static constexpr int kFirstAnimationFrame = 141;
    static constexpr int kLastAnimationFrame = 146;
    static constexpr int kLogoBitmap = 131;
    static constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
    // The fixed message of a failed login.
    static const QString kLogInFailText;

    CZelkLivePlayerCtrl();
    ~CZelkLivePlayerCtrl() override;

    // The automation methods; a null string argument is a null pointer.
    void AboutBox();
    long SetHttpAddress(const QString* http_address, long port);
    void SetGroup(long group_number);
    void SetCameraStatus(long camera_status);
    void SetMaxStreamCounts(long max_stream_counts);
    void SetRtspAddress(long index, const QString* stream_name, const QString* rtsp_address);
    void SetRtspMode(long rtspFirst, long rtspSecond);
    long Open();
    long Close();
    using OleControl::Close;
    void SetUserInfo(const QString* user_id, const QString* user_pass);
    QString GetHttpAddress();
    void SetEncrypt(const QString* otp_code, long encrypt_number);
    void SetStreamType(long streamType);
    QString GetStrVersion();
    long NeedUpdate(const QString* webVersion);
    void SetEnableAddressInput(long is_address_input_enabled);
    QString GetUserID();
    void SetUserID(const QString* logInId);
    long GetIntVersion() const { return 14; }
    long GetIntLanguage() const;
    void SetIntLanguage(long value);
    long GetUseLoginDialog() const { return m_nUseLogInDialog; }
    void SetUseLoginDialog(long value);

    // The event, to every advised sink, synchronously.
    void FireZelkLivePlayerCommand(long command);

    // 1 when the module's version is lower than `webVersion` in any of the first four pieces.
    static long CompareVersions(const QString& moduleVersion, const QString& webVersion);

    // The HTTP port the work area is given at Open without the login form: 0 (no port set) means 80.
    int32_t WorkAreaHttpPort() const { return m_nHttpPort == 0 ? 80 : m_nHttpPort; }

    // Read access to the state the page sets.
    int32_t MaxStreamCount() const { return m_nMaxStreamCount; }
    const StreamAddress& Stream(int i) const { return m_StreamAddress[static_cast<size_t>(i)]; }
    const QString& CameraAddress() const { return m_szCameraAddress; }
    int32_t HttpPort() const { return m_nHttpPort; }
    int32_t UserGroup() const { return m_nUserGroup; }
    int32_t CameraStatus() const { return m_nCameraStatus; }
    const QString& UserId() const { return m_szUserId; }
    const QString& Password() const { return m_szPassword; }
    int32_t RtspModeFirst() const { return m_nRtspModeFirst; }
    int32_t RtspModeOther() const { return m_nRtspModeOther; }
    const QString& SignInCode() const { return m_szOtpCode; }
    int32_t EncryptNumber() const { return m_nEncryptNumber; }
    int32_t StreamType() const { return m_nStreamType; }
    int32_t AddressInputEnabled() const { return m_nAddressInputEnabled; }
    bool Created() const { return m_bCreated != 0; }
    bool Opened() const { return m_bOpened != 0; }
    bool LoggedIn() const { return m_bLoggedIn != 0; }
    bool Animating() const { return m_nAnimationTimer != 0; }
    int AnimationFrame() const { return m_nAnimationFrame; }
    const LogInInfo& StoredLogInInfo() const { return m_LogInInfo; }
    CLogInDlg* LogInDlg() const;
    WorkAreaDialog* WorkArea() const;
    QRect LogInRect() const { return m_rcLogIn; }
    QRect AnimationRect() const { return m_rcAnimation; }

    // Splits "scheme://host:port..." into host and port; false when either is missing.
    static bool ParseHttpAddress(const QString& address, QString* host, int* port);

  protected:
    bool InternalQueryInterface(const platform::Guid& iid, void** out) override;
    void DoPropExchange(platform::PropExchange& px) override;
    int OnCreate() override;
    void OnDestroy() override;
    void OnDraw(QPainter& painter, const QRect& bounds) override;
    void OnSize(int width, int height) override;
    void OnResetState() override;
    platform::HRESULT OnActivateInPlace(bool uiActivate) override;
    QString UserTypeName() override;
    std::vector<platform::Guid> PropertyPageIds() override;
    intptr_t OnMessage(platform::Message& msg) override;

  private:
    // IObjectSafety, answering for the control's own interfaces.
    class XObjSafe final : public platform::IObjectSafety {
      public:
        explicit XObjSafe(CZelkLivePlayerCtrl* outer) : outer_(outer) {}
        platform::HRESULT QueryInterface(const platform::Guid& iid, void** out) override {
            return outer_->QueryInterface(iid, out);
        }
        uint32_t AddRef() override { return outer_->AddRef(); }
        uint32_t Release() override { return outer_->Release(); }
        platform::HRESULT GetInterfaceSafetyOptions(const platform::Guid& iid, uint32_t* supported,
                                                    uint32_t* enabled) override;
        platform::HRESULT SetInterfaceSafetyOptions(const platform::Guid& iid, uint32_t mask,
                                                    uint32_t enabled) override;

      private:
        CZelkLivePlayerCtrl* outer_;
    };

    void BuildDispatchTable();

    // The control's keyboard rules, ahead of the platform's handling (PreTranslateMessage).
    class KeyFilter;
    bool PreTranslateKey(QObject* receiver, int type, int key);
    bool InsideWindow(QObject* object) const;
    // True for a display window of the work area in full screen, or a widget inside one.
    bool InsideFullScreenDisplay(QObject* object) const;
    bool IsLogInDlgVisible() const;

    void ShowLogInDlg();
    void PlaceLogInDlg();
    void CenterLogInRect();
    void StartLoadingAnimation();
    void StopLoadingAnimation();
    void OnAnimationTimer();
    int OpenFromLogInInfo(const LogInInfo& info);
    void HideWorkArea();
    void FillAndStartWorkArea();
    void DisconnectDisplays();
    void MakeRtspUrls(const QString& host, int port);
    void OnLogInResult(uintptr_t result);
    void OnPlayerCommand(long command);

    XObjSafe m_xObjSafe{this};

    int32_t m_nMaxStreamCount = 1;
    std::array<StreamAddress, 3> m_StreamAddress;
    QString m_szCameraAddress;
    int32_t m_nHttpPort = 80;
    int32_t m_nUserGroup = 2;
    int32_t m_nCameraStatus = 0;
    QString m_szUserId;
    QString m_szPassword;
    int32_t m_nRtspModeFirst = 0;
    int32_t m_nRtspModeOther = 0;
    QString m_szOtpCode;
    int32_t m_nEncryptNumber = 0;
    int32_t m_nStreamType = 0;
    int32_t m_nAddressInputEnabled = 0;
    int32_t m_nUseLogInDialog = 0;

    QPointer<WorkAreaDialog> m_pWorkArea;  // owned; a child of the control's window
    QPointer<CLogInDlg> m_pLogInDlg;       // owned; a child of the control's window
    int32_t m_bCreated = 0;
    int32_t m_nClientWidth = 0;
    int32_t m_nClientHeight = 0;
    QBrush m_BlackBrush;
    QRect m_rcLogIn;
    QRect m_rcAnimation;
    int32_t m_bLoggedIn = 0;
    LogInInfo m_LogInInfo;
    int32_t m_bOpened = 0;
    uint32_t m_nAnimationTimer = 0;
    int32_t m_nAnimationFrame = kFirstAnimationFrame;
    int32_t m_nDrawnFrame = 0;  // the frame the animation rectangle shows, 0 for none
    std::unique_ptr<KeyFilter> m_pKeyFilter;
};
