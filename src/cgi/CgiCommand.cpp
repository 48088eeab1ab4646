#include "cgi/CgiCommand.h"

#include <algorithm>
#include <chrono>
#include <utility>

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
    if (!noLogoutOnDestroy_ && transport_) LogOutAndPart();
    DropTransport();
}

namespace {
// The transports that carry a logout to its end. They outlive the command object that handed them
// over (a new sign-in replaces the work area at once), and answer nobody.
struct PartingTransports {
    std::mutex mutex;
    std::vector<std::unique_ptr<CHttpCtrl>> list;
    ~PartingTransports() {
        for (auto& t : list) t->Stop();
    }
};
PartingTransports& Parting() {
    static PartingTransports parting;
    return parting;
}
}  // namespace

void CCgiCommand::LogOutAndPart() {
    FinishPartedLogouts(0);  // those already done
    if (!connected_ || !transport_) return;
    LogOut();
    // From here on the transport answers nobody; it only carries what it holds to the camera.
    transport_->SetCallback(nullptr, nullptr);
    currentTransport_.store(nullptr);
    ++transportSerial_;  // a reply it posted before and not yet delivered is dropped on arrival
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.clear();
    }
    connected_ = 0;
    PartingTransports& parting = Parting();
    std::lock_guard<std::mutex> lock(parting.mutex);
    parting.list.push_back(std::move(transport_));
}

bool CCgiCommand::FinishPartedLogouts(int timeoutMs) {
    PartingTransports& parting = Parting();
    std::lock_guard<std::mutex> lock(parting.mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (auto it = parting.list.begin(); it != parting.list.end();) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if ((*it)->WaitIdle(static_cast<int>(std::max<int64_t>(0, left.count())))) {
            (*it)->Stop();
            it = parting.list.erase(it);
        } else {
            ++it;
        }
    }
    return parting.list.empty();
}

// The handle is also stored in selfHandle_, because the worker reads it from there. With a null
// owner the object still works and fills its records, but Post then drops every message.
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
    ++transportSerial_;  // nor is a reply it posted before delivered
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.clear();  // the requests still queued went with the transport
}

int CCgiCommand::Connect(const QString& host, uint16_t port) {
    DropTransport();
    FinishPartedLogouts(0);  // those whose logout is done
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
    CgiRequestNote note;
    note.wholeGroup = AsksWholeGroup(path);
    // A refusal means something only for a sign-in there is: a page that opened the work area
    // without a sign-in code has none to lose.
    note.signedIn = !signInCode_.empty() && path.contains(u"root.sign.otpcode=");
    note.fileListType = std::exchange(nextFileListType_, -1);
    note.repliesBefore = repliesHandled_;
    // Noted before the request is queued, so that the worker finds it when the answer comes.
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.push_back(note);
    }
    if (transport_->PostRequest(std::move(node)) == 1) return true;
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.pop_back();
    return false;
}

void CCgiCommand::OnHttpReceive(CHttpCtrl* sender, std::unique_ptr<QString> reply, int kind, void* userData) {
    auto* self = static_cast<CCgiCommand*>(userData);
    if (!self || !reply || self->currentTransport_.load() != sender) return;  // a replaced transport
    // The requester answers its requests one at a time and in order: this reply answers the oldest
    // request still pending. (A requester without a session answers none, so nothing goes out of step.)
    CgiRequestNote note;
    {
        std::lock_guard<std::mutex> lock(self->pendingMutex_);
        if (!self->pending_.empty()) {
            note = self->pending_.front();
            self->pending_.pop_front();
        }
    }
    // A transfer that did not complete is no reply: its note is taken above, nothing else happens.
    // A refused sign-in counts whatever the camera wrote with it, even nothing.
    const bool refused = kind == CHttpCtrl::kHttpSignInRefused && note.signedIn;
    if (kind == CHttpCtrl::kHttpNoReply || (reply->isEmpty() && !refused)) return;
    platform::HWND h = self->selfHandle_.load();
    if (!h) return;
    auto payload = std::make_unique<platform::Boxed<CgiReplyText>>();
    payload->value.note = note;
    payload->value.signInRefused = refused;
    payload->value.text = std::move(*reply);
    payload->value.transport = self->transportSerial_.load();
    platform::PostMessage(h, WM_CGI_REPLY, 0, 0, std::move(payload));
}

intptr_t CCgiCommand::OnMessage(platform::Message& msg) {
    if (msg.message == WM_CGI_REPLY) OnCgiReply(msg);
    return 0;
}

void CCgiCommand::Post(int kind, std::unique_ptr<platform::Payload> payload, intptr_t answer) {
    if (!ownerHandle_) return;
    // A record posted to an owner that is gone is freed with the message.
    platform::PostMessage(ownerHandle_, WM_CGI_REPLY, static_cast<uintptr_t>(kind), answer, std::move(payload));
}

// A copy per message keeps a record that waits in the owner's queue unchanged while later replies
// alter the stored one. Kinds without a record, CGI_DUMY among them, give null, and the message
// then goes out without a payload.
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

// Sends lParam 0, so the owner cannot tell this message from the answer to a list request. The
// result says only that the owner's window exists, not that a record was attached.
int CCgiCommand::PostRecord(int kind, int copies) {
    if (!ownerHandle_ || !platform::IsWindow(ownerHandle_)) return 0;
    Post(kind, copies ? MakeCopy(kind) : nullptr, 0);
    return 1;
}

void CCgiCommand::OnCgiReply(platform::Message& msg) {
    auto* reply = msg.PayloadAs<CgiReplyText>();
    if (!reply || !Handle()) return;
    if (reply->transport != transportSerial_.load()) return;  // brought by a transport since replaced
    if (reply->signInRefused) {
        // The camera no longer knows the sign-in code: nothing of this answer is a value of it.
        msg.payload.reset();
        Post(CGI_SIGN, nullptr, kCgiSignInEnded);
        return;
    }
    if (reply->text.isEmpty()) return;
    ++repliesHandled_;
    const CgiRequestNote note = reply->note;
    const bool whole = note.wholeGroup;
    QStringList lines;
    int kind = CGI_DUMY;
    SplitReply(reply->text, &lines, &kind);
    msg.payload.reset();

    intptr_t answer = whole ? 0 : kCgiSetterAnswer;
    // A list of this group taken while the setter travelled described the camera before the setter.
    if (!whole && kind != CGI_DUMY && listTakenAt_[kind] > note.repliesBefore) answer = kCgiSetterAnswerAfterList;
    auto post = [this, &answer](int k) { Post(k, postCopies_ ? MakeCopy(k) : nullptr, answer); };
    if (kind == CGI_DUMY) {
        Post(CGI_DUMY, nullptr, answer);
        return;
    }
    if (whole && kind == CGI_FILE && note.fileListType >= 0) fileListType_ = note.fileListType;
    const int ok = ParseStored(kind, lines, whole);
    if (!whole) {
        if (ok) post(kind);
        return;
    }
    listTakenAt_[kind] = repliesHandled_;
    switch (kind) {
        case CGI_PTZ:
            if (ok) post(CGI_PTZ);
            post(CGI_SIGN);
            return;
        case CGI_ALARMIO:
            if (ok) post(CGI_ALARMIO);
            PostRecord(CGI_ALARMIO, postCopies_);
            return;
        default:
            if (ok) post(kind);
            return;
    }
}

int CCgiCommand::ParseStored(int kind, const QStringList& lines, bool whole) {
    // A whole group starts from `fresh`; a setter's answer changes only the keys it names.
    auto into = [&](auto& record, auto parse, const auto& fresh) {
        if (whole) record = fresh;
        return parse(lines, &record);
    };
    VideoInfo freshVideo{};
    freshVideo.dzSupport = 1;  // a camera that does not send the key supports digital zoom
    switch (kind) {
        case CGI_ALARM: return into(alarm_, ParseAlarm, AlarmStatus{0});
        case CGI_MOTION: return into(motion_, ParseMotion, MotionInfo{});
        case CGI_VIDEO: return into(video_, ParseVideo, freshVideo);
        case CGI_NETWORK: return into(network_, ParseNetwork, NetworkInfo{});
        case CGI_CAMERA: return into(camera_, ParseCamera, CameraInfo{});
        case CGI_SCHEDULE: {
            // The parser also takes the camera's play mode as the recording list type. The answer to a
            // setter (the play mode the user chose a moment ago, or an older one) must not set it back.
            const uint32_t playMode = g_PlayMode;
            const uint8_t cameraPlayMode = g_CameraPlayMode;
            const int ok = into(schedule_, ParseSchedule, ScheduleInfo{});
            if (!whole) g_PlayMode = playMode, g_CameraPlayMode = cameraPlayMode;
            return ok;
        }
        case CGI_ACCOUNT: return into(account_, ParseAccount, AccountInfo{});
        case CGI_AUDIO: return into(audio_, ParseAudio, AudioInfo{});
        case CGI_OSD: return into(osd_, ParseOsd, OsdInfo{});
        case CGI_SYSTEMTIME: return into(systemTime_, ParseSystemTime, SystemTimeInfo{});
        case CGI_PRIVACY: return into(privacy_, ParsePrivacy, PrivacyInfo{});
        case CGI_INFO: return into(device_, ParseInfo, DeviceInfo{});
        case CGI_CMD: return into(cmd_, ParseCmd, CmdInfo{});
        case CGI_SIGN: return into(sign_, ParseSign, SignInfo{});
        case CGI_ALARMIO: return ParseAlarmIo(lines, &alarmIo_);  // keeps what earlier replies gave
        // The lists and the PTZ record are only ever whole: a setter's answer leaves them as they are.
        case CGI_PTZ: return whole ? ParsePtz(lines, &ptz_) : 0;
        case CGI_FILE:
            if (!whole) return 0;
            fileList_.clear();
            ParseFileList(lines, &fileList_);
            return 1;  // posted whatever the parser gave
        case CGI_LOG: return whole ? into(sysLogList_, ParseSysLog, QStringList{}) : 0;
        case CGI_ACCLOG: return whole ? into(accLogList_, ParseAccLog, QStringList{}) : 0;
        default: return 0;
    }
}

// These two prefixes must match the paths that SendList and LogIn build. If one side changes
// alone, list replies are taken for setters' answers and old values survive in the records. The
// logout path begins "/Account.cgi?logout=" and so does not match.
bool CCgiCommand::AsksWholeGroup(const QString& path) {
    return path.startsWith(u"/Basic.cgi?root.action.list=") || path.startsWith(u"/Account.cgi?id=");
}

// ---- sign-in and list requests ----

QString CCgiCommand::SignInCode() const { return platform::FromAnsi(signInCode_); }

// Sends nothing; the code goes out with the requests made afterwards.
int CCgiCommand::SetSignInfo(const QString& code, int encrypt) {
    signInCode_ = platform::ToAnsi(code);  // kept whole: every request must carry the code as given
    encrypt_ = encrypt;
    return 1;
}

QString CCgiCommand::SignPart() const {
    return FormatCgi("root.sign.otpcode=%s&", {Text(SignInCode())}, 1 << 20);
}

// The reply fills sign_, but requests take their code from signInCode_, which this leaves alone;
// SetSignInfo has to store it there.
void CCgiCommand::LogIn(const QString& userId, const QString& password, int encrypt) {
    SendCgi(FormatCgi("/Account.cgi?id=%s&pw=%s&encrypt=%d", {Text(userId), Text(password), Num(encrypt)}));
}

// The code goes whole, however long the camera made it.
void CCgiCommand::LogOut() {
    SendCgi(FormatCgi("/Account.cgi?logout=%s", {Text(SignInCode())}, Room(254)));
}

void CCgiCommand::SendOtpCode() {
    SendCgi(FormatCgi("/Basic.cgi?root.sign.otpcode=%s", {Text(SignInCode())}, Room(254)));
}

// The name asked for need not be the group name of the answer: "schedulestatus" is requested,
// while the reply is recognised by "schedule".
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
void CCgiCommand::GetFileList() {
    // The type travels with the request, so that its reply is known for what it lists.
    nextFileListType_ = g_PlayMode != 0 ? 1 : 0;
    SendList(nextFileListType_ ? "file" : "file_continue");
    nextFileListType_ = -1;
}
void CCgiCommand::GetSysLogList() { SendList("syslog"); }
void CCgiCommand::GetAccLogList() { SendList("acclog"); }
void CCgiCommand::GetPtzList() { SendList("ptz"); }
