#pragma once
// The login form: camera address, HTTP port, user id and password. It signs in to the camera through a
// CGI command object of its own, reads the network, device-information and video groups, and builds the
// login result (LogInInfo) with the three stream addresses. Progress and outcome go to the parent control
// as WM_LOGIN_RESULT: 1 login started, 2 succeeded (the result is then in Info()), 0 failed.
#include <QBrush>
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "cgi/CgiCommand.h"
#include "cgi/SettingsRecords.h"
#include "platform/ui/Dialog.h"
#include "workarea/LogInInfo.h"

class CNREdit;
class CSkinButton;

class CLogInDlg : public platform::Dialog {
  public:
    // Control ids of template 130.
    static constexpr int kIdAddressFrame = 1001;
    static constexpr int kIdAddress = 1002;
    static constexpr int kIdPort = 1003;
    static constexpr int kIdLogInFrame = 1004;
    static constexpr int kIdUserId = 1005;
    static constexpr int kIdPassword = 1006;
    static constexpr int kIdLogIn = 1007;

    // Edit limits (characters).
    static constexpr int kAddressLimit = 1024;
    static constexpr int kPortLimit = 5;
    static constexpr int kUserIdLimit = 15;
    static constexpr int kPasswordLimit = 40;

    static constexpr uint32_t kFocusTimerId = 1000;  // once, 100 ms after initialisation
    static constexpr uint32_t kFocusTimerMs = 100;
    static constexpr uint32_t kLogInTimerId = 1001;  // the whole login must finish within this time
    static constexpr uint32_t kLogInTimeoutMs = 45000;

    static constexpr uint32_t kBackColour = 0x302D2D;  // COLORREF
    // The form's fixed message for empty or invalid fields.
    static const QString kCheckConnectText;

    // `owner` receives WM_LOGIN_RESULT; without one the nearest parent window does.
    explicit CLogInDlg(QWidget* parent = nullptr, platform::MessageTarget* owner = nullptr);
    ~CLogInDlg() override;

    // Address field := address; port field := port, or 80 when port is 0; password field emptied.
    void SetAddress(const QString& address, int port);
    // Address input on: the address and port fields are enabled and part of the focus ring.
    void SetAddressInput(int enabled);
    int AddressInput() const { return addressInput_; }
    void BuildFocusRing();
    void FocusFirst();
    void FocusNext();

    // Puts `id` into the user-id field.
    void SetUserId(const QString& id);

    // The login result, valid when WM_LOGIN_RESULT(2) arrives.
    const LogInInfo& Info() const { return info_; }
    bool LogInInProgress() const { return logInInProgress_ != 0; }
    uint32_t ArrivedFlags() const { return arrived_; }
    int FocusIndex() const { return focusIndex_; }
    // The once-only focus move after initialisation is still to come.
    bool FocusTimerRunning() const { return focusTimerRunning_; }
    CCgiCommand* Command() const { return command_.get(); }

    CNREdit* AddressEdit() const { return address_; }
    CNREdit* PortEdit() const { return port_; }
    CNREdit* UserIdEdit() const { return userId_; }
    CNREdit* PasswordEdit() const { return password_; }
    CSkinButton* LogInButton() const { return logIn_; }

    // Sign-reply permission to UserGroup: 11 -> 0, 21 -> 1, 31 and anything else -> 2.
    static int32_t UserGroupFromPermission(int32_t permission);

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}      // Enter never closes the form
    void OnCancel() override {}  // nor does Esc
    intptr_t OnMessage(platform::Message& msg) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnLogIn();
    bool ReadFields();
    void OnCgiReply(platform::Message& msg);
    void OnSignReply();
    void CompleteLogIn();
    void Fail();
    void PostResult(int result);
    void Layout();
    void EnableAddressFields();

    platform::MessageTarget* owner_ = nullptr;
    int initialised_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    std::unique_ptr<CCgiCommand> command_;
    int postCopies_ = 0;
    int logInInProgress_ = 0;
    SignInfo sign_{};
    NetworkInfo network_{};
    VideoInfo video_{};
    DeviceInfo device_{};
    uint32_t arrived_ = 0;
    LogInInfo info_;
    uint32_t logInTimer_ = 0;
    QBrush brush_;
    int addressInput_ = 0;
    int focusIndex_ = 0;
    std::array<QWidget*, 5> focusRing_{};
    bool focusTimerRunning_ = false;
    bool userChoseField_ = false;  // a click or key in a field since initialisation

    QFrame* addressFrame_ = nullptr;
    CNREdit* address_ = nullptr;
    CNREdit* port_ = nullptr;
    QFrame* logInFrame_ = nullptr;
    CNREdit* userId_ = nullptr;
    CNREdit* password_ = nullptr;
    CSkinButton* logIn_ = nullptr;
};
