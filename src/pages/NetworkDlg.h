#pragma once
// Set-up page "Network": the camera's addresses, ports, UPnP (built but never shown) and DDNS, each
// section with its own Apply and Cancel. The page sends setters and never reads their replies: it
// confirms a change by asking the work area to reload it and comparing the records that come back.
// A change of the camera's address or HTTP port ends the session (logout, or the work area locked).
#include <QString>
#include <array>
#include <cstdint>

#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRCheckButton;
class CNREdit;
class CNRIPAddressCtrl;
class CNRStatic;
class CWaitDlg;

class CNetworkDlg : public platform::Window, public INetworkPage {
public:
    // Section indexes and the section buttons' command ids: Apply 1157..1160, Cancel 1161..1164.
    enum Section { kAddresses = 0, kPorts = 1, kUpnp = 2, kDdns = 3 };
    static constexpr int kFirstButtonId = 1157;
    static constexpr uint32_t kVerifyTimerId = 1;  // the page's own verification timer
    static constexpr uint32_t kCountdownTimerId = 100;
    static constexpr uint32_t kVerifyPeriodMs = 3000;
    static constexpr uint32_t kCountdownPeriodMs = 1000;
    static constexpr int kPortMax = 65353;
    // Control ids of the page's fields (the section buttons above).
    enum Id {
        kIdTitle = 1100, kIdFrame0, kIdDhcp, kIdIp, kIdMask, kIdGateway, kIdDns1, kIdDns2, kIdDhcpFail,
        kIdIpLabel, kIdMaskLabel, kIdGatewayLabel, kIdDns1Label, kIdDns2Label,
        kIdFrame1, kIdRtsp, kIdHttp, kIdAudio, kIdServer, kIdRtspLabel, kIdHttpLabel, kIdAudioLabel,
        kIdServerLabel, kIdCaution,
        kIdFrame2, kIdUpnp, kIdUpnpId, kIdUpnpName, kIdUpnpIdLabel, kIdUpnpNameLabel,
        kIdFrame3, kIdDdns, kIdDdnsHost, kIdDdnsId, kIdDdnsPw, kIdDdnsMsg, kIdDdnsHostLabel, kIdDdnsIdLabel,
        kIdDdnsPwLabel,
    };

    CNetworkDlg(QWidget* parent, INetworkInfoChange* networkChange);
    ~CNetworkDlg() override;

    // INetworkPage: keeps the command object, copies both records and fills the controls.
    void SetNetworkInfo(NetworkInfo network, AudioInfo audio, CCgiCommand* command) override;
    void SetNetworkChange(INetworkInfoChange* sink) { networkChange_ = sink; }

    // What the page holds (for the owner's and the tests' eyes).
    const NetworkInfo& Reported() const { return reported_; }
    const NetworkInfo& Desired() const { return desired_; }
    const AudioInfo& DesiredAudio() const { return desiredAudio_; }
    uint8_t PendingSections() const { return pending_; }
    int VerifyTicks() const { return verifyTicks_; }
    CWaitDlg* VerifyWait() const { return verifyWait_; }
    CWaitDlg* CountdownWait() const { return countdownWait_; }

    // Dotted address text of an address field: four decimal numbers, or empty when every part is blank.
    static QString AddressText(const CNRIPAddressCtrl* field);
    static void SetAddressText(CNRIPAddressCtrl* field, const QString& text);

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void InitPage();
    void Layout();
    void OnSectionButton(int id);
    void CancelSection(int section);
    void ApplyAddresses();
    void ApplyPorts();
    void ApplyUpnp();
    void ApplyDdns();
    void UpdateDesired(const NetworkInfo& from);
    void StartVerify(int section);
    // Each wait returns false when the page went during it: the caller returns at once.
    bool RunVerifyWait();
    // Runs a wait dialog in the page's widget tree; `slot` names it to the timers meanwhile. False when
    // the page went during the wait.
    bool RunWait(CWaitDlg** slot, const QString& text, bool stop, int* result);
    void OnVerifyTick();
    bool SectionConfirmed(int section) const;
    bool RunCountdown();
    void OnCountdownTick();
    void LockPage();
    void FollowDhcp();
    void FollowUpnp();
    void FollowDdns();
    void PostToWorkArea(uint32_t message, uintptr_t wParam);
    QWidget* Item(int id) const;

    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    INetworkInfoChange* networkChange_ = nullptr;
    CCgiCommand* command_ = nullptr;
    NetworkInfo reported_{};
    AudioInfo reportedAudio_;
    NetworkInfo desired_{};
    AudioInfo desiredAudio_;
    CWaitDlg* verifyWait_ = nullptr;
    CWaitDlg* countdownWait_ = nullptr;
    uint8_t pending_ = 0;
    int verifyTicks_ = 0;
    bool verifyTimer_ = false;
    bool countdownTimer_ = false;
    int countdownCount_ = 0;

    CNRStatic* title_ = nullptr;
    CNRCheckButton* dhcp_ = nullptr;
    CNRCheckButton* upnp_ = nullptr;
    CNRCheckButton* ddns_ = nullptr;
    std::array<CNRIPAddressCtrl*, 5> addresses_{};  // IP, mask, gateway, DNS 1, DNS 2
    platform::StaticText* dhcpFail_ = nullptr;
    CNREdit* rtsp_ = nullptr;
    CNREdit* http_ = nullptr;
    CNREdit* audio_ = nullptr;
    CNREdit* server_ = nullptr;
    CNREdit* upnpId_ = nullptr;
    CNREdit* upnpName_ = nullptr;
    CNREdit* ddnsHost_ = nullptr;
    CNREdit* ddnsId_ = nullptr;
    CNREdit* ddnsPw_ = nullptr;
    CNREdit* ddnsMsg_ = nullptr;
    std::array<CNRBitmapButton2*, 8> buttons_{};
};
