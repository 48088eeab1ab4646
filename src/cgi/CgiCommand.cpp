#include "cgi/CgiCommand.h"

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiRequest.h"
#include "common/WindowMessages.h"
#include "net/HttpCtrl.h"
#include "platform/Text.h"

CCgiCommand::CCgiCommand() = default;

CCgiCommand::~CCgiCommand() {
    // From here on a reply reaches nobody.
    selfHandle_.store(0);
    DestroyHandle();
    if (!noLogoutOnDestroy_ && transport_) {
        // The logout must really leave: give the worker up to about a second to send it.
        LogOut();
        transport_->WaitIdle(kLogoutWaitMs);
    }
    DropTransport();
}

bool CCgiCommand::Create(platform::MessageTarget* owner, int noLogoutOnDestroy) {
    ownerHandle_ = owner ? owner->Handle() : 0;
    postCopies_ = 1;
    noLogoutOnDestroy_ = noLogoutOnDestroy;
    platform::HWND h = CreateHandle();
    selfHandle_.store(h);
    return h != 0;
}

void CCgiCommand::DropTransport() {
    connected_ = 0;
    if (!transport_) return;
    currentTransport_.store(nullptr);
    transport_->Stop();  // joins the worker: no callback of it follows
    transport_.reset();
}

int CCgiCommand::Connect(const QString& host, uint16_t port) {
    DropTransport();
    host_ = platform::ToAnsi(host);
    port_ = port;
    ++transportSerial_;  // replies of earlier transports still queued are dropped on arrival
    transport_ = std::make_unique<CHttpCtrl>();
    transport_->Init(nullptr, this, nullptr);
    connected_ = transport_->Open(host, port, QString(), QString());
    if (Handle() && connected_) {
        currentTransport_.store(transport_.get());
        transport_->SetCallback(&CCgiCommand::OnHttpReceive, this);
        return 1;
    }
    DropTransport();
    return 0;
}

int CCgiCommand::Disconnect() {
    DropTransport();
    return 1;
}

bool CCgiCommand::SendCgi(const QString& path) {
    if (!connected_ || !transport_ || path.isEmpty()) return false;
    auto node = std::make_unique<RequestNode>();
    node->length = static_cast<int32_t>(path.size());
    node->text = path;
    return transport_->PostRequest(std::move(node)) == 1;
}

void CCgiCommand::OnHttpReceive(CHttpCtrl* sender, std::unique_ptr<QString> reply, int, void* userData) {
    auto* self = static_cast<CCgiCommand*>(userData);
    if (!self || !reply || self->currentTransport_.load() != sender) return;  // a replaced transport
    platform::HWND h = self->selfHandle_.load();
    if (!h) return;
    auto payload = std::make_unique<platform::Boxed<CgiReplyText>>();
    payload->value.text = std::move(*reply);
    payload->value.transport = self->transportSerial_.load();
    platform::PostMessage(h, WM_CGI_REPLY, 0, 0, std::move(payload));
}

intptr_t CCgiCommand::OnMessage(platform::Message& msg) {
    if (msg.message == WM_CGI_REPLY) OnCgiReply(msg);
    return 0;
}

void CCgiCommand::Post(int kind, std::unique_ptr<platform::Payload> payload) {
    if (!ownerHandle_) return;
    // A record posted to an owner that is gone is freed with the message.
    platform::PostMessage(ownerHandle_, WM_CGI_REPLY, static_cast<uintptr_t>(kind), 0, std::move(payload));
}

std::unique_ptr<platform::Payload> CCgiCommand::MakeCopy(int kind) const {
    using platform::MakePayload;
    switch (kind) {
        case CGI_ALARM: return MakePayload<AlarmStatus>(alarm_);
        case CGI_MOTION: return MakePayload<MotionInfo>(motion_);
        case CGI_VIDEO: return MakePayload<VideoInfo>(video_);
        case CGI_NETWORK: return MakePayload<NetworkInfo>(network_);
        case CGI_CAMERA: return MakePayload<CameraInfo>(camera_);
        case CGI_SCHEDULE: return MakePayload<ScheduleInfo>(schedule_);
        case CGI_ACCOUNT: return MakePayload<AccountInfo>(account_);
        case CGI_AUDIO: {
            auto copy = std::make_unique<platform::Boxed<AudioInfo>>();
            copy->value.Copy(audio_);
            return copy;
        }
        case CGI_OSD: return MakePayload<OsdInfo>(osd_);
        case CGI_SYSTEMTIME: return MakePayload<SystemTimeInfo>(systemTime_);
        case CGI_PRIVACY: return MakePayload<PrivacyInfo>(privacy_);
        case CGI_INFO: return MakePayload<DeviceInfo>(device_);
        case CGI_FILE: return MakePayload<CgiTextList>(fileList_);
        case CGI_LOG: return MakePayload<CgiTextList>(sysLogList_);
        case CGI_CMD: return MakePayload<CmdInfo>(cmd_);
        case CGI_ACCLOG: return MakePayload<CgiTextList>(accLogList_);
        case CGI_SIGN: return MakePayload<SignInfo>(sign_);
        case CGI_PTZ: return MakePayload<PtzInfo>(ptz_);
        case CGI_ALARMIO: return MakePayload<AlarmIoInfo>(alarmIo_);
        default: return nullptr;
    }
}

int CCgiCommand::PostRecord(int kind, int copies) {
    if (!ownerHandle_ || !platform::IsWindow(ownerHandle_)) return 0;
    Post(kind, copies ? MakeCopy(kind) : nullptr);
    return 1;
}

void CCgiCommand::OnCgiReply(platform::Message& msg) {
    auto* reply = msg.PayloadAs<CgiReplyText>();
    if (!reply || !Handle() || reply->text.isEmpty()) return;
    if (reply->transport != transportSerial_.load()) return;  // brought by a transport since replaced
    QStringList lines;
    int kind = CGI_DUMY;
    SplitReply(reply->text, &lines, &kind);
    msg.payload.reset();

    auto post = [this](int k) { Post(k, postCopies_ ? MakeCopy(k) : nullptr); };
    int ok = 0;
    switch (kind) {
        case CGI_DUMY: Post(CGI_DUMY, nullptr); return;
        case CGI_ALARM: alarm_ = 0; ok = ParseAlarm(lines, &alarm_); break;
        case CGI_MOTION: motion_ = {}; ok = ParseMotion(lines, &motion_); break;
        case CGI_VIDEO:
            video_ = {};
            video_.dzSupport = 1;
            ok = ParseVideo(lines, &video_);
            break;
        case CGI_NETWORK: network_ = {}; ok = ParseNetwork(lines, &network_); break;
        case CGI_CAMERA: camera_ = {}; ok = ParseCamera(lines, &camera_); break;
        case CGI_SCHEDULE: schedule_ = {}; ok = ParseSchedule(lines, &schedule_); break;
        case CGI_ACCOUNT: account_ = {}; ok = ParseAccount(lines, &account_); break;
        case CGI_AUDIO: audio_.Reset(); ok = ParseAudio(lines, &audio_); break;
        case CGI_OSD: osd_ = {}; ok = ParseOsd(lines, &osd_); break;
        case CGI_SYSTEMTIME: systemTime_ = {}; ok = ParseSystemTime(lines, &systemTime_); break;
        case CGI_PRIVACY: privacy_ = {}; ok = ParsePrivacy(lines, &privacy_); break;
        case CGI_INFO: device_ = {}; ok = ParseInfo(lines, &device_); break;
        case CGI_FILE:
            fileList_.clear();
            ParseFileList(lines, &fileList_);
            ok = 1;  // posted whatever the parser gave
            break;
        case CGI_LOG: sysLogList_.clear(); ok = ParseSysLog(lines, &sysLogList_); break;
        case CGI_CMD: cmd_ = {}; ok = ParseCmd(lines, &cmd_); break;
        case CGI_ACCLOG: accLogList_.clear(); ok = ParseAccLog(lines, &accLogList_); break;
        case CGI_SIGN: sign_ = {}; ok = ParseSign(lines, &sign_); break;
        case CGI_PTZ:
            if (ParsePtz(lines, &ptz_)) post(CGI_PTZ);
            post(CGI_SIGN);
            return;
        case CGI_ALARMIO:
            if (ParseAlarmIo(lines, &alarmIo_)) post(CGI_ALARMIO);
            PostRecord(CGI_ALARMIO, postCopies_);
            return;
        default: return;
    }
    if (ok) post(kind);
}

// ---- sign-in and list requests ----

QString CCgiCommand::SignInCode() const { return platform::FromAnsi(signInCode_); }

int CCgiCommand::SetSignInfo(const QString& code, int encrypt) {
    signInCode_ = platform::ToAnsi(code);  // kept whole: every request must carry the code as given
    encrypt_ = encrypt;
    return 1;
}

QString CCgiCommand::SignPart() const {
    return FormatCgi("root.sign.otpcode=%s&", {Text(SignInCode())}, 1 << 20);
}

void CCgiCommand::LogIn(const QString& userId, const QString& password, int encrypt) {
    SendCgi(FormatCgi("/Account.cgi?id=%s&pw=%s&encrypt=%d", {Text(userId), Text(password), Num(encrypt)}));
}

void CCgiCommand::LogOut() { SendCgi(FormatCgi("/Account.cgi?logout=%s", {Text(SignInCode())})); }

void CCgiCommand::SendOtpCode() { SendCgi(FormatCgi("/Basic.cgi?root.sign.otpcode=%s", {Text(SignInCode())})); }

void CCgiCommand::SendList(const char* group) {
    SendCgi(FormatCgi("/Basic.cgi?root.action.list=%s", {Raw(QString::fromLatin1(group))}));
}

void CCgiCommand::GetMotionList() { SendList("motion"); }
void CCgiCommand::GetVideoList() { SendList("video"); }
void CCgiCommand::GetNetworkList() { SendList("network"); }
void CCgiCommand::GetCameraList() { SendList("camera"); }
void CCgiCommand::GetAccountList() { SendList("account"); }
void CCgiCommand::GetScheduleList() { SendList("schedulestatus"); }
void CCgiCommand::GetAudioList() { SendList("audiostatus"); }
void CCgiCommand::GetAlarmIoList() { SendList("alarmio"); }
void CCgiCommand::GetOsdList() { SendList("osd"); }
void CCgiCommand::GetSystemTimeList() { SendList("systemtimestatus"); }
void CCgiCommand::GetPrivacyList() { SendList("privacystatus"); }
void CCgiCommand::GetInfoList() { SendList("info"); }
void CCgiCommand::GetCmdList() { SendList("cmd"); }
void CCgiCommand::GetFileList() { SendList(g_PlayMode != 0 ? "file" : "file_continue"); }
void CCgiCommand::GetSysLogList() { SendList("syslog"); }
void CCgiCommand::GetAccLogList() { SendList("acclog"); }
void CCgiCommand::GetPtzList() { SendList("ptz"); }
