/*
 * Builds the network settings page, whose address, port and DDNS sections each have their own
 * Apply and Cancel, plus a UPnP section that is filled but stays hidden. SetNetworkInfo stores the
 * camera's values in reported_ and fills the fields; Cancel refills a section from that copy.
 * Apply sends a section's values, keeps what it expects back in desired_, and opens a wait dialog
 * while a timer asks the work area for reloads. Each reload comes back through SetNetworkInfo, and
 * the timer compares the two records to end the wait early. A wait can outlive the page, so
 * nothing may touch a member after RunWait has returned false.
 */
#include "pages/NetworkDlg.h"

#include <QPainter>
#include <QRegularExpressionValidator>

#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "pages/RequestNotSent.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NREdit.h"
#include "ui/NRIPAddressCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"
#include "ui/WaitDlg.h"

using namespace platform;

namespace {

constexpr COLORREF kDhcpFailColour = RGB(250, 0, 0);
// Stands in for a reported server port of 0, both in the field and in desired_.
constexpr int kServerPortDefault = 7000;

// One placed item: x relative to the page's centre, then y, width and height.
struct Place {
    // dx is added to half the page width: on a page 800 wide, the label column at -335 starts at
    // 65 and the frame at -350 spans 50 to 750.
    int id, dx, y, w, h;
};

// The four columns of a section row: label, field, label, field.
constexpr int kCol0 = -335, kCol1 = -185, kCol2 = 15, kCol3 = 165;
constexpr int kLabelW = 150, kAddrW = 150, kPortW = 100, kRowH = 23;

// Apply of section n has id kApply0 + n and its Cancel is four higher; OnSectionButton takes the
// ids apart on that basis.
constexpr int kApply0 = CNetworkDlg::kFirstButtonId, kCancel0 = CNetworkDlg::kFirstButtonId + 4;

using N = CNetworkDlg;
const Place kPlaces[] = {
    {N::kIdTitle, -50, 40, 100, 21},
    {N::kIdFrame0, -350, 80, 700, 140},
    {N::kIdDhcp, -340, 80, 130, 15},
    {N::kIdIpLabel, kCol0, 100, kLabelW, kRowH},
    {N::kIdIp, kCol1, 100, kAddrW, kRowH},
    {N::kIdMaskLabel, kCol2, 100, kLabelW, kRowH},
    {N::kIdMask, kCol3, 100, kAddrW, kRowH},
    {N::kIdGatewayLabel, kCol0, 130, kLabelW, kRowH},
    {N::kIdGateway, kCol1, 130, kAddrW, kRowH},
    {N::kIdDns1Label, kCol2, 130, kLabelW, kRowH},
    {N::kIdDns1, kCol3, 130, kAddrW, kRowH},
    {N::kIdDhcpFail, kCol1, 160, kLabelW, kRowH},
    {N::kIdDns2Label, kCol2, 160, kLabelW, kRowH},
    {N::kIdDns2, kCol3, 160, kAddrW, kRowH},
    {kApply0 + 0, -110, 190, 110, 21},
    {kCancel0 + 0, 10, 190, 110, 21},
    {N::kIdFrame1, -350, 230, 700, 130},
    {N::kIdRtspLabel, kCol0, 250, kLabelW, kRowH},
    {N::kIdRtsp, kCol1, 250, kPortW, kRowH},
    {N::kIdHttpLabel, kCol2, 250, kLabelW, kRowH},
    {N::kIdHttp, kCol3, 250, kPortW, kRowH},
    {N::kIdAudioLabel, kCol0, 280, kLabelW, kRowH},
    {N::kIdAudio, kCol1, 280, kPortW, kRowH},
    {N::kIdServerLabel, kCol2, 280, kLabelW, kRowH},
    {N::kIdServer, kCol3, 280, kPortW, kRowH},
    {N::kIdCaution, 15, 306, 250, 21},
    {kApply0 + 1, -110, 333, 110, 21},
    {kCancel0 + 1, 10, 333, 110, 21},
    {N::kIdFrame3, -350, 373, 700, 111},
    {N::kIdDdns, -340, 373, 130, 15},
    {N::kIdDdnsHostLabel, kCol0, 393, kLabelW, kRowH},
    {N::kIdDdnsHost, kCol1, 393, kAddrW, kRowH},
    {N::kIdDdnsIdLabel, kCol2, 393, kLabelW, kRowH},
    {N::kIdDdnsId, kCol3, 393, kAddrW, kRowH},
    {N::kIdDdnsMsg, kCol1, 423, kAddrW, kRowH},
    {N::kIdDdnsPwLabel, kCol2, 423, kLabelW, kRowH},
    {N::kIdDdnsPw, kCol3, 423, kAddrW, kRowH},
    {kApply0 + 3, -110, 453, 110, 21},
    {kCancel0 + 3, 10, 453, 110, 21},
};

// The UPnP section: created and filled, never shown.
const int kUpnpItems[] = {N::kIdFrame2, N::kIdUpnp,   N::kIdUpnpIdLabel, N::kIdUpnpNameLabel,
                          N::kIdUpnpId, N::kIdUpnpName, kApply0 + 2,     kCancel0 + 2};

const DialogTextItem kTexts[] = {
    {N::kIdIpLabel, 2147},   {N::kIdMaskLabel, 2148},  {N::kIdGatewayLabel, 2149}, {N::kIdDns1Label, 2150},
    {N::kIdDns2Label, 2151}, {N::kIdFrame1, 2152},     {N::kIdRtspLabel, 2153},    {N::kIdHttpLabel, 2154},
    {N::kIdAudioLabel, 2155}, {N::kIdServerLabel, 2337}, {N::kIdCaution, 2156},    {N::kIdDdnsHostLabel, 2161},
    {N::kIdDdnsIdLabel, 2162}, {N::kIdDdnsPwLabel, 2163},
};

// A typed port: the decimal value, or 0 for anything that is not a number (out of range then).
int PortValue(const CNREdit* edit) {
    bool ok = false;
    const long long v = edit->text().trimmed().toLongLong(&ok);
    // The range test comes before the cast because a wider value could wrap into a valid port:
    // 4294967297 would become 1. Returning 0 makes PortInRange reject it.
    if (!ok || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int>(v);
}

bool PortInRange(int port) { return port >= 1 && port <= CNetworkDlg::kPortMax; }

}  // namespace

CNetworkDlg::CNetworkDlg(QWidget* parent, INetworkInfoChange* networkChange)
    : Window(parent), networkChange_(networkChange) {
    desiredAudio_.enable = desiredAudio_.inputGain = desiredAudio_.outputGain = desiredAudio_.micVol = 0;
    desiredAudio_.port = desiredAudio_.inputEnable = desiredAudio_.outputEnable = desiredAudio_.support = 0;
    hide();
    InitPage();
}

CNetworkDlg::~CNetworkDlg() {
    // Both timers are stopped whatever their flags say, because a wait that ends with the page
    // going away returns without stopping its timer.
    KillTimer(kVerifyTimerId);
    KillTimer(kCountdownTimerId);
}

// Finds a child by control id. Callers test the result for null, so an id in a table without a
// control is skipped.
QWidget* CNetworkDlg::Item(int id) const { return GetDlgItem(this, id); }

// Creates the controls as children of the page, which owns them; the raw pointers in the class
// only refer to them. The order matters at the end: the Follow methods read check boxes and edits
// that must exist by then.
void CNetworkDlg::InitPage() {
    LoadSkinResources();
    setFont(g_SkinFont);
    auto label = [this](int id, const QString& text = {}) {
        auto* l = new StaticText(this, id, text);
        l->setFont(g_SkinFont);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto edit = [this](int id, bool filter, int limit) {
        auto* e = new CNREdit(this, id);
        e->setFont(g_SkinFont);
        e->filter = filter;
        // A limit of 0 leaves the edit's own limit in place; the read-only DDNS message field uses
        // that.
        if (limit > 0) e->SetLimitText(limit);
        return e;
    };
    auto port = [this](int id) {
        auto* e = new CNREdit(this, id);
        e->setFont(g_SkinFont);
        e->setAlignment(Qt::AlignCenter);
        // The validator lets through digits only, but also an empty field and numbers that are too
        // large, so ApplyPorts still has to check the range. The edit is its parent and deletes
        // it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    };

    title_ = new CNRStatic(this);
    SetDlgCtrlID(title_, kIdTitle);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(2126);

    // Section 0: addresses.
    new GroupBox(this, kIdFrame0);
    QString text;
    LoadLangString(text, 2146);
    dhcp_ = new CNRCheckButton(this, kIdDhcp, BS_AUTOCHECKBOX, text);
    // The order address, mask, gateway, DNS 1, DNS 2 is shared by addresses_ and by the text
    // arrays in SetNetworkInfo, CancelSection and ApplyAddresses. Changing it in one place would
    // put values into the wrong fields.
    const int addressIds[5] = {kIdIp, kIdMask, kIdGateway, kIdDns1, kIdDns2};
    const int addressLabels[5] = {kIdIpLabel, kIdMaskLabel, kIdGatewayLabel, kIdDns1Label, kIdDns2Label};
    for (int i = 0; i < 5; ++i) {
        addresses_[static_cast<size_t>(i)] = new CNRIPAddressCtrl(this, addressIds[i]);
        label(addressLabels[i]);
    }
    dhcpFail_ = label(kIdDhcpFail, QStringLiteral("DHCP Connecting Fail"));
    dhcpFail_->hide();

    // Section 1: ports.
    new GroupBox(this, kIdFrame1);
    rtsp_ = port(kIdRtsp);
    http_ = port(kIdHttp);
    audio_ = port(kIdAudio);
    server_ = port(kIdServer);
    for (int id : {kIdRtspLabel, kIdHttpLabel, kIdAudioLabel, kIdServerLabel, kIdCaution}) label(id);

    // Section 2: UPnP.
    new GroupBox(this, kIdFrame2);
    upnp_ = new CNRCheckButton(this, kIdUpnp, BS_AUTOCHECKBOX, QStringLiteral("Use UPNP Information"));
    label(kIdUpnpIdLabel, QStringLiteral("Device ID"));
    label(kIdUpnpNameLabel, QStringLiteral("Camera Name"));
    upnpId_ = edit(kIdUpnpId, true, 16);
    upnpName_ = edit(kIdUpnpName, true, 63);

    // Section 3: DDNS.
    new GroupBox(this, kIdFrame3);
    LoadLangString(text, 2160);
    ddns_ = new CNRCheckButton(this, kIdDdns, BS_AUTOCHECKBOX, text);
    for (int id : {kIdDdnsHostLabel, kIdDdnsIdLabel, kIdDdnsPwLabel}) label(id);
    ddnsHost_ = edit(kIdDdnsHost, true, 63);
    ddnsId_ = edit(kIdDdnsId, true, 15);
    ddnsPw_ = edit(kIdDdnsPw, true, 15);
    ddnsPw_->setEchoMode(QLineEdit::Password);
    ddnsMsg_ = edit(kIdDdnsMsg, true, 0);
    ddnsMsg_->setEnabled(false);

    QString apply = QStringLiteral("Apply"), cancel = QStringLiteral("Cancel");
    LoadLangString(apply, 2030);
    LoadLangString(cancel, 2036);
    for (int i = 0; i < 8; ++i) {
        auto* b = new CNRBitmapButton2(this, kFirstButtonId + i, i < 4 ? apply : cancel);
        b->iconBase = i < 4 ? 0 : 4;
        b->setFont(g_SkinFont);
        buttons_[static_cast<size_t>(i)] = b;
    }
    // Buttons 2 and 6 are Apply and Cancel of the hidden UPnP section.
    buttons_[2]->setEnabled(false);
    buttons_[6]->setEnabled(false);

    LocalizeDialogItems(this, kTexts, static_cast<int>(std::size(kTexts)));
    FollowDhcp();
    FollowUpnp();
    FollowDdns();
    // Set only after the controls exist: resizeEvent and Layout do nothing before this, so an
    // early resize cannot lay out a half-built page.
    initialised_ = 1;
    for (int id : kUpnpItems)
        if (QWidget* w = Item(id)) w->hide();
}

void CNetworkDlg::Layout() {
    // width_ is still 0 until the first resize after set-up, and a layout around centre 0 would
    // put the left columns off the page.
    if (!initialised_ || width_ <= 0) return;
    const int h = width_ / 2;
    for (const Place& p : kPlaces)
        if (QWidget* w = Item(p.id)) w->setGeometry(h + p.dx, p.y, p.w, p.h);
    // Disabled again at each layout because FollowUpnp, run on every fill, enables the two edits
    // when the camera reports UPnP on.
    for (int id : kUpnpItems) {
        if (QWidget* w = Item(id)) {
            w->setEnabled(false);
            w->hide();
        }
    }
}

void CNetworkDlg::resizeEvent(QResizeEvent*) {
    if (!initialised_) return;
    width_ = width();
    height_ = height();
    if (width_ > 0) Layout();
}

void CNetworkDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width_, height_); }

const QBrush* CNetworkDlg::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    const QBrush* brush = SkinPageCtlColor(dc, kind, initialised_ != 0);
    // The red has to be set after SkinPageCtlColor, which may choose a text colour of its own.
    // Without a skin brush the colour is left alone.
    if (brush && child == dhcpFail_) dc.SetTextColor(kDhcpFailColour);
    return brush;
}

QString CNetworkDlg::AddressText(const CNRIPAddressCtrl* field) {
    if (field->IsBlank()) return {};
    int b[4];
    field->GetAddress(b[0], b[1], b[2], b[3]);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

void CNetworkDlg::SetAddressText(CNRIPAddressCtrl* field, const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    int b[4] = {0, 0, 0, 0};
    bool valid = parts.size() == 4;
    // The loop stops at the first part that is not a number. Otherwise a later good part would set
    // valid back to true: in "10.x.0.1" the second part fails, and the third would hide it. A text
    // without exactly four parts clears the field as well.
    for (int i = 0; valid && i < 4; ++i) b[i] = parts[i].toInt(&valid);
    if (valid)
        field->SetAddress(b[0], b[1], b[2], b[3]);
    else
        field->ClearAddress();
}

// With DHCP on, the address fields are only disabled; ApplyAddresses still reads them and sends
// what they show.
void CNetworkDlg::FollowDhcp() {
    const bool manual = !dhcp_->checkState;
    for (CNRIPAddressCtrl* a : addresses_) a->setEnabled(manual);
}

void CNetworkDlg::FollowUpnp() {
    upnpId_->setEnabled(upnp_->checkState);
    upnpName_->setEnabled(upnp_->checkState);
}

void CNetworkDlg::FollowDdns() {
    for (CNREdit* e : {ddnsHost_, ddnsId_, ddnsPw_}) e->setEnabled(ddns_->checkState);
    ddnsMsg_->setEnabled(false);
}

// Also runs while a verify wait is open, when a requested reload arrives; replacing reported_ here
// is what lets SectionConfirmed see the camera's answer. All sections are refilled, so text typed
// but not applied is lost on any reload.
void CNetworkDlg::SetNetworkInfo(NetworkInfo network, AudioInfo audio, CCgiCommand* command) {
    command_ = command;
    reported_ = network;
    reportedAudio_ = audio;
    const NetworkInfo& n = reported_;
    const int serverShown = n.serverPort == 0 ? kServerPortDefault : n.serverPort;
    const FixedText<255>* texts[5] = {&n.ipAddress, &n.netmask, &n.gateway, &n.dns1, &n.dns2};
    for (int i = 0; i < 5; ++i) SetAddressText(addresses_[static_cast<size_t>(i)], texts[i]->Str());
    dhcp_->SetCheck(n.dhcp != 0);
    FollowDhcp();
    rtsp_->setText(QString::number(n.rtspPort));
    http_->setText(QString::number(n.httpPort));
    server_->setText(QString::number(serverShown));
    upnpId_->setText(n.upnpId.Str());
    upnpName_->setText(n.upnpName.Str());
    upnp_->SetCheck(n.upnp != 0);
    FollowUpnp();
    ddnsHost_->setText(n.ddnsHost.Str());
    ddnsMsg_->setText(n.ddnsMsg.Str());
    ddnsId_->setText(n.ddnsId.Str());
    // The password field is for a new password only: the camera's own is kept, never shown.
    ddnsPw_->clear();
    ddns_->SetCheck(n.ddns != 0);
    FollowDdns();
    audio_->setText(QString::number(audio.port));
    // The audio label and field follow the camera's support flag on each fill, and ApplyPorts uses
    // the same flag to leave the port out.
    const bool audioShown = audio.support != 0;
    audio_->setVisible(audioShown);
    if (QWidget* l = Item(kIdAudioLabel)) l->setVisible(audioShown);
    dhcpFail_->setVisible(n.dhcpFail != 0);
}

intptr_t CNetworkDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_TIMER:
            if (msg.wParam == kVerifyTimerId)
                OnVerifyTick();
            else if (msg.wParam == kCountdownTimerId)
                OnCountdownTick();
            return 0;
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            if (id >= kFirstButtonId && id < kFirstButtonId + 8) {
                OnSectionButton(id);
            } else if (id == kIdDhcp) {
                FollowDhcp();
            } else if (id == kIdDdns) {
                FollowDdns();
            } else if (id == kIdUpnp) {
                FollowUpnp();
            }
            return 0;
        }
        default: return 0;
    }
}

void CNetworkDlg::OnSectionButton(int id) {
    // There is no command object until SetNetworkInfo has run once. The Apply methods use command_
    // without a test and rely on this one.
    if (!command_) return;
    // The low two bits give the section and the next bit tells Cancel from Apply: offset 5 is
    // section 1 with the Cancel bit set, so it cancels the ports.
    const int section = (id - kFirstButtonId) & 3;
    if ((id - kFirstButtonId) >> 2) {
        CancelSection(section);
        return;
    }
    switch (section) {
        case kAddresses: ApplyAddresses(); break;
        case kPorts: ApplyPorts(); break;
        case kUpnp: ApplyUpnp(); break;
        default: ApplyDdns(); break;
    }
}

// Puts back the values in reported_ for one section and sends nothing. After an Apply has written
// its values there, those are what Cancel restores.
void CNetworkDlg::CancelSection(int section) {
    const NetworkInfo& n = reported_;
    switch (section) {
        case kAddresses: {
            const FixedText<255>* texts[5] = {&n.ipAddress, &n.netmask, &n.gateway, &n.dns1, &n.dns2};
            for (int i = 0; i < 5; ++i) SetAddressText(addresses_[static_cast<size_t>(i)], texts[i]->Str());
            dhcp_->SetCheck(n.dhcp != 0);
            FollowDhcp();
            break;
        }
        case kPorts:
            rtsp_->setText(QString::number(n.rtspPort));
            http_->setText(QString::number(n.httpPort));
            server_->setText(QString::number(n.serverPort));
            audio_->setText(QString::number(reportedAudio_.port));
            break;
        case kUpnp:
            upnp_->SetCheck(n.upnp != 0);
            upnpId_->setText(n.upnpId.Str());
            upnpName_->setText(n.upnpName.Str());
            FollowUpnp();
            break;
        default:
            ddns_->SetCheck(n.ddns != 0);
            ddnsHost_->setText(n.ddnsHost.Str());
            ddnsId_->setText(n.ddnsId.Str());
            ddnsPw_->clear();
            FollowDdns();
            break;
    }
}

// Makes desired_ a copy of the expected state, to be compared with later reports. A caller that
// expects something different from reported_ must write it after this call, as ApplyAddresses does
// with the DHCP switch.
void CNetworkDlg::UpdateDesired(const NetworkInfo& from) {
    auto text = [](Text255& to, const Text255& src) {
        // Equal texts are not rewritten, and a copied text is limited to 254 characters.
        if (to.Str() != src.Str()) to.Set(src.Str(), 254);
    };
    text(desired_.ipAddress, from.ipAddress);
    text(desired_.gateway, from.gateway);
    text(desired_.netmask, from.netmask);
    text(desired_.dns1, from.dns1);
    text(desired_.dns2, from.dns2);
    text(desired_.upnpId, from.upnpId);
    text(desired_.upnpName, from.upnpName);
    text(desired_.smtpServer, from.smtpServer);
    text(desired_.smtpAddr, from.smtpAddr);
    text(desired_.smtpMailId, from.smtpMailId);
    text(desired_.smtpMailPw, from.smtpMailPw);
    text(desired_.ddnsHost, from.ddnsHost);
    text(desired_.ddnsId, from.ddnsId);
    text(desired_.ddnsPw, from.ddnsPw);
    text(desired_.ddnsMsg, from.ddnsMsg);
    desired_.dhcp = from.dhcp;
    desired_.httpPort = from.httpPort;
    desired_.rtspPort = from.rtspPort;
    desired_.upnp = from.upnp;
    desired_.serverPort = from.serverPort == 0 ? kServerPortDefault : from.serverPort;
    desired_.smtp = reported_.smtp;
    desired_.smtpAuthMode = reported_.smtpAuthMode;
    desired_.ddns = reported_.ddns;
    desired_.ddnsStatus = reported_.ddnsStatus;
}

// Takes one of two paths. A new IP address needs the user's consent, then logs out and reports the
// change without waiting for confirmation. With the address unchanged, the other values are sent
// and verified through reloads.
void CNetworkDlg::ApplyAddresses() {
    QString texts[5];
    for (int i = 0; i < 5; ++i) texts[i] = AddressText(addresses_[static_cast<size_t>(i)]);
    const QString& ip = texts[0];
    const int dhcp = dhcp_->checkState ? 1 : 0;
    const QString oldIp = reported_.ipAddress.Str();
    auto send = [&](uint8_t logout) {
        return command_->SetNetworkAddress(static_cast<int16_t>(dhcp), texts[1], texts[2], texts[3], texts[4], ip,
                                           logout);
    };
    if (ip != oldIp) {
        // Any answer but Yes restores the whole section, so a changed mask or DHCP switch is
        // dropped together with the address.
        if (MessageBoxById(2141, MB_YESNO | MB_ICONWARNING, this) != IDYES) {
            CancelSection(kAddresses);
            return;
        }
        // Logging out only makes sense once the camera has the new address on its way.
        if (!send(1)) {
            ShowRequestNotSent(command_, this);
            return;
        }
        command_->LogOut();
        // -1 stands for the ports, which do not change here; ApplyPorts passes empty addresses in
        // the same way.
        if (networkChange_) networkChange_->OnNetworkInfoChange(oldIp, ip, -1, -1);
        return;
    }
    // Worked out before the wait, because a reload during it replaces reported_, and the old DHCP
    // state would be gone.
    const bool switchesDhcpOn = dhcp == 1 && reported_.dhcp == 0;
    if (!send(0)) {
        ShowRequestNotSent(command_, this);
        return;
    }
    // The sent texts are entered as reported, so they match desired_ until a reload brings the
    // camera's own values. The DHCP switch is not entered, so it matches only after a report.
    Text255* fields[5] = {&reported_.ipAddress, &reported_.netmask, &reported_.gateway, &reported_.dns1,
                          &reported_.dns2};
    for (int i = 0; i < 5; ++i) fields[i]->Set(texts[i]);
    UpdateDesired(reported_);
    desired_.dhcp = dhcp;  // the change is confirmed when the camera reports what was sent
    StartVerify(kAddresses);
    if (!RunVerifyWait()) return;
    if (switchesDhcpOn && reported_.dhcp == 1) {
        QString text;
        LoadLangString(text, 2145);
        int result = IDOK;
        // Without a slot no timer of this page can close this dialog, so it does not depend on the
        // verify ticks.
        if (!RunWait(nullptr, text, true, &result)) return;
        if (result == IDCANCEL) LockPage();
    }
    if (networkChange_) networkChange_->OnNetworkInfoChange(reported_.ipAddress.Str(), ip, -1, -1);
}

void CNetworkDlg::ApplyPorts() {
    // A camera without audio hides its audio port: it is neither checked nor sent.
    const bool audioShown = reportedAudio_.support != 0;
    const int rtsp = PortValue(rtsp_), http = PortValue(http_), server = PortValue(server_);
    const int audio = audioShown ? PortValue(audio_) : reportedAudio_.port;
    // A hidden audio port is replaced by 1, which passes the test. The check covers all ports
    // before the first setter runs, so a bad one stops the whole section with nothing sent.
    for (int p : {rtsp, http, audioShown ? audio : 1, server}) {
        if (!PortInRange(p)) {
            MessageBoxById(2142, MB_OK | MB_ICONERROR, this);
            return;
        }
    }
    bool httpChanged = http != reported_.httpPort;
    // Declining the warning takes back the HTTP port only; changes to the other ports are still
    // sent.
    if (httpChanged && MessageBoxById(2143, MB_YESNO | MB_ICONWARNING, this) != IDYES) {
        http_->setText(QString::number(reported_.httpPort));
        httpChanged = false;
    }
    bool sent = false;
    desiredAudio_ = reportedAudio_;
    desiredAudio_.port = audio;
    if (audio != reportedAudio_.port) {
        command_->SetAudioPort(audio);
        sent = true;
    }
    UpdateDesired(reported_);
    const int oldRtsp = reported_.rtspPort;
    const bool rtspChanged = rtsp != oldRtsp;
    if (rtspChanged) {
        reported_.rtspPort = desired_.rtspPort = rtsp;
        command_->SetRtspPort(static_cast<uint16_t>(rtsp));
        sent = true;
    }
    // A camera that reported 0 is shown 7000, so applying the section sends 7000 even when the
    // field was not touched.
    if (server != reported_.serverPort) {
        reported_.serverPort = desired_.serverPort = server;
        command_->SetServerPort(static_cast<uint16_t>(server));
        sent = true;
    }
    // The HTTP port goes last and is not verified by reloads: the countdown runs instead and ends
    // with the page locked.
    if (httpChanged) {
        reported_.httpPort = desired_.httpPort = http;
        command_->SetHttpPort(static_cast<uint16_t>(http));
        RunCountdown();
        return;
    }
    // With no port changed there is nothing to confirm, so no timer or wait is started.
    if (!sent) return;
    StartVerify(kPorts);
    if (!RunVerifyWait()) return;
    if (rtspChanged && networkChange_) networkChange_->OnNetworkInfoChange({}, {}, oldRtsp, rtsp);
}

void CNetworkDlg::ApplyUpnp() {
    const int on = upnp_->checkState ? 1 : 0;
    if (!command_->SetUpnp(static_cast<int16_t>(on), upnpId_->text(), upnpName_->text())) {
        ShowRequestNotSent(command_, this);
        return;
    }
    // Recorded only after the request went out, so a failed send leaves Cancel with the earlier
    // values.
    reported_.upnp = on;
    reported_.upnpId.Set(upnpId_->text());
    reported_.upnpName.Set(upnpName_->text());
    UpdateDesired(reported_);
    StartVerify(kUpnp);
    RunVerifyWait();
}

void CNetworkDlg::ApplyDdns() {
    const int on = ddns_->checkState ? 1 : 0;
    const QString host = ddnsHost_->text(), id = ddnsId_->text();
    // The field is emptied once its password is sent; left empty it sends the camera's own again.
    const QString pw = ddnsPw_->text().isEmpty() ? reported_.ddnsPw.Str() : ddnsPw_->text();
    if (!command_->SetDdns(static_cast<int16_t>(on), host, id, pw)) {
        // Nothing was sent: the fields keep what was typed, the password included.
        ShowRequestNotSent(command_, this);
        return;
    }
    reported_.ddns = on;
    reported_.ddnsHost.Set(host);
    reported_.ddnsId.Set(id);
    // Kept so that a later Apply with an empty field sends this password again, as long as no
    // reload has replaced the record.
    reported_.ddnsPw.Set(pw);
    UpdateDesired(reported_);
    ddnsPw_->clear();
    StartVerify(kDdns);
    RunVerifyWait();
}

// Marks the section as a bit in pending_, for example 8 for section 3, and restarts the tick count
// and the timer. It must come before RunVerifyWait, since the ticks are what close that dialog.
void CNetworkDlg::StartVerify(int section) {
    pending_ |= static_cast<uint8_t>(1u << section);
    verifyTicks_ = 0;
    KillTimer(kVerifyTimerId);
    verifyTimer_ = SetTimer(kVerifyTimerId, kVerifyPeriodMs);
}

bool CNetworkDlg::RunVerifyWait() {
    if (!command_) return true;
    QString text;
    LoadLangString(text, 2144);
    // On false the page no longer exists, so pending_ and the timer must not be touched; the
    // callers return at once for the same reason.
    if (!RunWait(&verifyWait_, text, false, nullptr)) return false;
    pending_ = 0;
    KillTimer(kVerifyTimerId);
    verifyTimer_ = false;
    return true;
}

bool CNetworkDlg::RunWait(CWaitDlg** slot, const QString& text, bool stop, int* result) {
    CWaitDlg* unnamed = nullptr;
    // RunFor gets the address of the slot, through which the tick handlers reach the open dialog.
    // A wait that no handler needs to reach uses the local pointer.
    const int r = CWaitDlg::RunFor(this, text, stop, slot ? slot : &unnamed);
    if (r == CWaitDlg::kOwnerGone) return false;  // the page went meanwhile, and the dialog with it
    if (result) *result = r;
    return true;
}

// Compares what was sent with the latest report. DDNS needs more than an equal switch: status 2
// when on, status 0 when off. UPnP counts as confirmed without a comparison.
bool CNetworkDlg::SectionConfirmed(int section) const {
    const NetworkInfo& d = desired_;
    const NetworkInfo& r = reported_;
    switch (section) {
        case kAddresses:
            return d.ipAddress.Str() == r.ipAddress.Str() && d.netmask.Str() == r.netmask.Str() &&
                   d.gateway.Str() == r.gateway.Str() && d.dns1.Str() == r.dns1.Str() && d.dns2.Str() == r.dns2.Str() &&
                   d.dhcp == r.dhcp;
        case kPorts:
            return d.rtspPort == r.rtspPort && d.httpPort == r.httpPort && desiredAudio_.port == reportedAudio_.port;
        case kUpnp: return true;
        default: return d.ddns == r.ddns && ((r.ddns == 1 && r.ddnsStatus == 2) || (r.ddns == 0 && r.ddnsStatus == 0));
    }
}

void CNetworkDlg::OnVerifyTick() {
    // Without a bit set, the search below for the lowest pending section would never end.
    if (!pending_) return;
    int section = 0;
    while (!(pending_ & (1u << section))) ++section;
    // The first tick only asks for a reload: reported_ may still hold the values entered by Apply,
    // which would match without the camera having answered. From the second tick on a match closes
    // the dialog, and the third closes it whatever the result, so a silent camera cannot hold the
    // page.
    if (verifyTicks_ >= 1 && SectionConfirmed(section) && verifyWait_) verifyWait_->EndDialog(IDOK);
    if (++verifyTicks_ >= 3) {
        if (verifyWait_) verifyWait_->EndDialog(IDOK);
        return;
    }
    PostToWorkArea(WM_PAGE_RELOAD, 0);
}

// Shows a closing wait that counts down from 3, then locks the page. The work area is told to lock
// before the dialog opens, so the request is already queued during the countdown.
bool CNetworkDlg::RunCountdown() {
    countdownCount_ = 0;
    PostToWorkArea(WM_WORKAREA_LOCK, kWorkAreaLock);
    KillTimer(kCountdownTimerId);
    countdownTimer_ = SetTimer(kCountdownTimerId, kCountdownPeriodMs);
    QString text;
    LoadLangString(text, 2145);
    if (!RunWait(&countdownWait_, text + QStringLiteral("3"), false, nullptr)) return false;
    LockPage();
    return true;
}

void CNetworkDlg::OnCountdownTick() {
    // Stops the timer when the dialog is gone or the count is complete. After the third tick has
    // ended the dialog, this test catches any further tick.
    if (!countdownWait_ || countdownCount_ >= 3) {
        KillTimer(kCountdownTimerId);
        countdownTimer_ = false;
        return;
    }
    ++countdownCount_;
    QString text;
    LoadLangString(text, 2145);
    // The three ticks show 2, 1 and 0, following the 3 set by RunCountdown; the last one also ends
    // the dialog.
    countdownWait_->SetMessage(text + QString::number(3 - countdownCount_), false);
    if (countdownCount_ == 3) countdownWait_->EndDialog(IDOK);
}

// Disables all eight buttons, and nothing in this file enables them again, so the page accepts no
// further Apply or Cancel.
void CNetworkDlg::LockPage() {
    for (CNRBitmapButton2* b : buttons_) b->setEnabled(false);
    PostToWorkArea(WM_WORKAREA_LOCK, kWorkAreaLock);
}

void CNetworkDlg::PostToWorkArea(uint32_t message, uintptr_t wParam) {
    // Posted rather than sent, so the work area handles it after the current handler has returned,
    // not inside a timer tick. Without a parent window the message is dropped.
    if (WindowBase* parent = ParentWindow(this)) PostMessage(parent->Handle(), message, wParam, 0);
}
