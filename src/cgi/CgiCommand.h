#pragma once
// The client of the camera's HTTP CGI. It turns calls into request paths and queues them on its own
// HTTP requester; every reply comes back to its own window, is cut into key-value lines at "<br>",
// recognised by the group its first line names, parsed into that group's stored record, and a heap
// copy of the record is posted to the owner as WM_CGI_REPLY (wParam the CgiReplyKind). The group named
// in the reply decides which record it is; the request it answers decides what it may do to it: only the
// answer to a list request ("root.action.list=...") or to the login resets and refills the record. The
// camera answers a setter with the keys it set, and such an answer only updates those keys; it reaches
// the owner with lParam kCgiSetterAnswer. Requests leave one after another on the one requester, so the
// n-th reply answers the n-th request.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cgi/SettingsRecords.h"
#include "net/HttpCtrl.h"
#include "platform/Message.h"

// The index of a reply's group in the command object's table of group names.
enum CgiReplyKind : int {
    CGI_DUMY = 0,  // not recognised, or no "<br>"
    CGI_ALARM = 1,
    CGI_MOTION = 2,
    CGI_VIDEO = 3,
    CGI_NETWORK = 4,
    CGI_CAMERA = 5,
    CGI_SCHEDULE = 6,
    CGI_ACCOUNT = 7,
    CGI_AUDIO = 8,
    CGI_OSD = 9,
    CGI_SYSTEMTIME = 10,
    CGI_PRIVACY = 11,
    CGI_INFO = 12,
    CGI_FILE = 13,
    CGI_LOG = 14,
    CGI_CMD = 15,
    CGI_ACCLOG = 16,
    CGI_SIGN = 17,
    CGI_PTZ = 18,
    CGI_ALARMIO = 19,
};
constexpr int kCgiReplyKindCount = 20;

// The group names of the table, by kind.
extern const char* const kCgiGroupNames[kCgiReplyKindCount];

// lParam of WM_CGI_REPLY to the owner when the reply answers a setter (or the keep-alive, the logout):
// the record carried is the stored one with the answer's keys updated, and it is not a fresh list of
// the group. 0 for the answer to a list request or to the login.
constexpr intptr_t kCgiSetterAnswer = 1;
// lParam for a setter's answer that arrives after a list reply of its group which was taken while the
// setter travelled: that list described the camera before the setter, so whoever was filled from it
// shows an older state than the record carried now (the list with this answer's keys over it).
constexpr intptr_t kCgiSetterAnswerAfterList = 2;
// lParam with wParam CGI_SIGN and no record: the camera refused a request that carried the sign-in
// code (HTTP 401), so it no longer knows the sign-in: the sign-in has ended.
constexpr intptr_t kCgiSignInEnded = 3;

// What the command object notes about each request when it queues it, to know what its reply may do.
struct CgiRequestNote {
    bool wholeGroup = false;  // a list request or the login: its answer is the whole group
    bool signedIn = false;    // carries a sign-in code (the keep-alive, a setter)
    int fileListType = -1;    // a file list request: the recording type it asks for (1 event, 0 continuous)
    uint64_t repliesBefore = 0;  // replies handled on the command object's window when it was queued
};

// First hop of WM_CGI_REPLY (requester -> the command object's own window): the reply text, the
// serial of the transport that brought it, the note of the request it answers and whether the camera
// refused that request for want of a valid sign-in.
struct CgiReplyText {
    QString text;
    uint64_t transport = 0;
    CgiRequestNote note;
    bool signInRefused = false;
};

class CCgiCommand : public platform::MessageTarget {
public:
    CCgiCommand();
    ~CCgiCommand() override;

    // Sets the owner (its handle receives the records) and creates this object's window.
    // `noLogoutOnDestroy`: 1 for the login form, 0 for the work area (the destructor then logs out).
    bool Create(platform::MessageTarget* owner, int noLogoutOnDestroy);
    void SetPostCopies(int copies) { postCopies_ = copies; }

    // Replaces any earlier transport and prepares a new one for (host, port). 1 on success.
    int Connect(const QString& host, uint16_t port);
    // Drops the transport with the requests it still holds; no reply of it reaches the owner any more.
    int Disconnect();
    bool Connected() const { return connected_ != 0; }
    // The current HTTP requester (null when not connected).
    CHttpCtrl* Transport() const { return transport_.get(); }
    // Queues one request path; nothing when not connected or the path is empty. True when queued.
    virtual bool SendCgi(const QString& path);

    // Sign-in and list requests.
    void LogIn(const QString& userId, const QString& password, int encrypt);
    void LogOut();
    void SendOtpCode();
    int SetSignInfo(const QString& code, int encrypt);
    void GetMotionList();
    void GetVideoList();
    void GetNetworkList();
    void GetCameraList();
    void GetAccountList();
    void GetScheduleList();
    void GetAudioList();
    void GetAlarmIoList();
    void GetOsdList();
    void GetSystemTimeList();
    void GetPrivacyList();
    void GetInfoList();
    void GetCmdList();
    // The list of the recording type g_PlayMode names now (its reply's FileListType() says which).
    void GetFileList();
    void GetSysLogList();
    void GetAccLogList();
    void GetPtzList();

    // Setters: each queues one "/Basic.cgi" request that carries the sign-in code, always whole (each
    // request has room for the code beyond its own buffer). Switch arguments index a table of texts; an
    // index outside the table sends the key with an empty value. A request whose values would not fit
    // is not sent: the setters that carry text then return false (true when the request was queued).
    void SetVideoMirrorMode(int16_t mode);
    void SetCameraFlicker(int16_t flicker);
    void SetCameraSenseUp(int16_t value);
    void SetCameraColorGain(int16_t value);
    void SetCameraContrast(int16_t value);
    void SetCameraBrightness(int16_t value);
    void SetCameraDoorMode(int16_t mode);
    void SetCameraColCorrection(int16_t on);
    void SetCameraRgbGamma(int16_t on);
    void SetCameraYGamma(int16_t on);
    void SetCameraBlc(int16_t on);
    void SetCameraEdgeGain(int16_t value);
    void SetCameraEdgeSupress(int16_t value);
    void SetCameraColorSupress(int16_t value);
    void SetCameraAwb(int16_t on);
    void SetCameraWbr(int16_t value);
    void SetCameraWbg(int16_t value);
    void SetCameraWbb(int16_t value);
    void SetCameraExposureMode(int16_t mode);
    void SetCameraShutterSpeed(int16_t value);
    void SetCameraCdsMode(int16_t mode);
    void SetCameraCdsValue(int16_t value);
    void SetCameraYRangeMode(int16_t on);
    void SetMotionBlocks(int firstColumn, int firstRow, int secondColumn, int secondRow);
    void ClearMotionBlocks();
    void SetMotionSensitivity(int16_t value);
    void SetMotionAlarmOnScreen(int on);
    void SetPrivacySize(int16_t left, int16_t top, int16_t right, int16_t bottom);
    bool SetPrivacyColor(const QString& color);
    void SetOsdTitle(int16_t on);
    void SetOsdTitlePos(int16_t position);
    bool SetOsdTitleText(const QString& text);
    void SetOsdDateTime(int16_t on);
    void SetOsdDateTimePos(int16_t position);
    void SetAudioEnable(int16_t on);
    void SetAudioPort(int port);
    void SetAudioInOutEnable(int input, int output);
    void SetAlarmInputEnable(int on);
    void SetAlarmOutputEnable(int on);
    void SetAlarmInputMode(int mode);
    void SetAlarmOutputMode(int mode);
    void SetAlarmOutputDuration(int duration);
    void StartAlarmTest();
    void StopAlarmTest();
    void SetInfoLanguage(int language);
    bool SetSntpServer(const QString& server);
    void SetGetTimeMode(int16_t mode);
    bool SetCurTime(const QString& time);
    void SetDateFormat(int16_t format);
    void SetTimeFormat(int16_t format);
    void SetTimeZone(int16_t hours);
    void SetVideoSecondStreamType(int type);  // a type outside the table sends nothing
    void SetVideoJpegQuality(int value);
    void SetVideoJpegBitrateMode(int mode);
    void SetVideoJpegBps(int value);
    void SetVideoH264Quality(int value, int second);
    void SetVideoH264Gop(int value, int second);
    void SetVideoH264BitrateMode(int mode, int second);
    void SetVideoH264Bps(int value, int second);
    void SetVideoFps(int main, int jpeg, int second);
    void SetVideoStreamType(int mainSize, int jpegSize, int secondSize);
    void SetVideoTcpUdp(int16_t stream1, int16_t stream2);
    // Passwords arrive Base64-encoded twice; ids as typed.
    bool SetAdminAccount(const QString& id, const QString& password);
    bool SetOperatorAccount(const QString& id, const QString& password);
    bool SetViewerAccount(const QString& id, const QString& password);
    void SetScheduleRecord(int16_t on);
    void SetScheduleType(int type);
    void SetScheduleMax(int value);
    void SetScheduleOverwriteMode(int mode);
    void SetScheduleH264Sub(int value);
    void SetSchedulePlayMode(int unused);  // sends g_PlayMode
    void FormatSdCard();
    void FactoryDefault();
    void SetRtspPort(uint16_t port);
    void SetServerPort(uint16_t port);
    void SetHttpPort(uint16_t port);

    // Combined setters, PTZ and delete commands.
    bool SetScheduleEvents(const QString& sun, const QString& mon, const QString& tue, const QString& wed,
                           const QString& thr, const QString& fri, const QString& sat);
    // True when the request was queued.
    bool SetNetworkAddress(int16_t dhcp, const QString& netmask, const QString& gateway, const QString& dns1,
                           const QString& dns2, const QString& ipAddress, uint8_t logout);
    bool SetUpnp(int16_t on, const QString& id, const QString& name);
    bool SetDdns(int16_t on, const QString& host, const QString& id, const QString& password);
    // A second-stream type beyond its table becomes 0, in the request and in `video`.
    void SetVideoInfo(VideoInfo& video);
    bool SetOsdInfo(const OsdInfo& osd);
    void SetCameraExposure(const CameraInfo& camera);
    void SetCameraImage(const CameraInfo& camera, const VideoInfo& video);
    void SetCameraFunction(const CameraInfo& camera);
    // 1 when a request was queued, 0 otherwise (unknown command, not connected, refused).
    int SendPtzCommand(int command, int value);
    // Names that could reach outside the recording folder are refused.
    bool DeleteEventFile(const QString& name);
    bool DeleteContinueFile(const QString& name);

    // The camera as connected: the host whole, as given to Connect, in 8-bit form, and the port.
    const std::string& CameraHost() const { return host_; }
    uint16_t Port() const { return port_; }
    // The stored sign-in code (whole) and encrypt number.
    QString SignInCode() const;
    int EncryptNumber() const { return encrypt_; }

    // The stored records (the last parsed value of each group).
    AlarmStatus Alarm() const { return alarm_; }
    const MotionInfo& Motion() const { return motion_; }
    const VideoInfo& Video() const { return video_; }
    const NetworkInfo& Network() const { return network_; }
    const CameraInfo& Camera() const { return camera_; }
    const ScheduleInfo& Schedule() const { return schedule_; }
    const AccountInfo& Account() const { return account_; }
    const AudioInfo& Audio() const { return audio_; }
    const OsdInfo& Osd() const { return osd_; }
    const SystemTimeInfo& SystemTime() const { return systemTime_; }
    const PrivacyInfo& Privacy() const { return privacy_; }
    const DeviceInfo& Device() const { return device_; }
    const CmdInfo& Cmd() const { return cmd_; }
    const SignInfo& Sign() const { return sign_; }
    const PtzInfo& Ptz() const { return ptz_; }
    const AlarmIoInfo& AlarmIo() const { return alarmIo_; }
    const QStringList& FileList() const { return fileList_; }
    // The recording type of the stored file list: 1 event, 0 continuous. A file-list reply does not say
    // which type it lists; the request it answers does.
    int FileListType() const { return fileListType_; }
    const QStringList& SysLogList() const { return sysLogList_; }
    const QStringList& AccLogList() const { return accLogList_; }

    // Posts WM_CGI_REPLY (kind, a heap copy of the stored record of that kind, or none when `copies`
    // is 0 or the kind has no record) to the owner. 0 when the owner is gone.
    int PostRecord(int kind, int copies);

    // Reply format. SplitReply: the lines between "<br>" separators and the kind; 0 lines when the
    // text holds no "<br>". SplitKeyValue: 0, or -1 when the line holds no key; the value is
    // everything after the '=' run that follows the key.
    static int SplitReply(const QString& reply, QStringList* lines, int* kind);
    static int SplitKeyValue(const QString& line, QString* key, QString* value);
    // True for a request path whose answer is a whole group: a list request or the login.
    static bool AsksWholeGroup(const QString& path);

    // The parsers: each fills its record from the lines and returns 1, or 0 for no lines.
    static int ParseAlarm(const QStringList& lines, AlarmStatus* out);
    static int ParseMotion(const QStringList& lines, MotionInfo* out);
    static int ParseVideo(const QStringList& lines, VideoInfo* out);
    static int ParseNetwork(const QStringList& lines, NetworkInfo* out);
    static int ParseCamera(const QStringList& lines, CameraInfo* out);
    static int ParseSchedule(const QStringList& lines, ScheduleInfo* out);
    static int ParseAccount(const QStringList& lines, AccountInfo* out);
    static int ParseAudio(const QStringList& lines, AudioInfo* out);
    static int ParseOsd(const QStringList& lines, OsdInfo* out);
    static int ParseSystemTime(const QStringList& lines, SystemTimeInfo* out);
    static int ParsePrivacy(const QStringList& lines, PrivacyInfo* out);
    static int ParseInfo(const QStringList& lines, DeviceInfo* out);
    // The most entries one list reply yields (log, connection log, file list): more than a camera's
    // log or SD card lists. Pieces past it are dropped; the first ones are kept in order.
    static constexpr qsizetype kMaxListEntries = 65536;
    static int ParseFileList(const QStringList& lines, QStringList* out);
    static int ParseSysLog(const QStringList& lines, QStringList* out);
    static int ParseCmd(const QStringList& lines, CmdInfo* out);
    static int ParseAccLog(const QStringList& lines, QStringList* out);
    static int ParseSign(const QStringList& lines, SignInfo* out);
    static int ParsePtz(const QStringList& lines, PtzInfo* out);
    static int ParseAlarmIo(const QStringList& lines, AlarmIoInfo* out);

    // The requester's response callback (worker thread).
    static void OnHttpReceive(CHttpCtrl* sender, std::unique_ptr<QString> reply, int zero, void* userData);

    // Ends the session: queues the logout behind what is already queued and hands the transport over
    // to finish on its own, beyond the life of this object; this object is not connected any more and
    // no reply of it arrives. The logout leaves once the requests ahead of it are answered or reach
    // the requester's time limit, without anyone waiting for it. Nothing when not connected.
    void LogOutAndPart();
    // Waits, at most `timeoutMs`, until every transport handed over by LogOutAndPart (of any command
    // object) has sent and finished its logout, and ends those that did; true when none is left. The
    // program calls it with kLogoutBoundMs before it ends.
    static bool FinishPartedLogouts(int timeoutMs);
    // The longest a parted transport may still need: the logout behind one request in flight, each
    // bounded by the requester's time limit, plus a margin.
    static constexpr int kLogoutBoundMs = 2 * static_cast<int>(CHttpCtrl::kRequestTimeLimitMs) + 2000;

protected:
    intptr_t OnMessage(platform::Message& msg) override;

private:
    void OnCgiReply(platform::Message& msg);
    std::unique_ptr<platform::Payload> MakeCopy(int kind) const;
    void Post(int kind, std::unique_ptr<platform::Payload> payload, intptr_t answer);
    // Parses the lines into the stored record (or list) of `kind`: `whole` resets it first, as for a
    // fresh list of the group; otherwise only the keys the lines name change. 1 when posted on.
    int ParseStored(int kind, const QStringList& lines, bool whole);
    void DropTransport();
    QString SignPart() const;  // "root.sign.otpcode=<code>&"
    void SendList(const char* group);
    // "/Basic.cgi?<sign part><key>=<text of table[index]>" (empty text outside the table).
    void SendSwitch(const char* key, std::initializer_list<const char*> table, int index);
    void SendNumber(const char* key, long long value);
    bool SendText(const char* key, const QString& value, int buffer);
    bool SendDelete(const char* key, const QString& name);
    // The length a request may reach: `buffer` for its fixed text and values, plus the sign part.
    int Room(int buffer) const;

    platform::HWND ownerHandle_ = 0;
    int postCopies_ = 0;
    int connected_ = 0;
    std::unique_ptr<CHttpCtrl> transport_;
    std::atomic<CHttpCtrl*> currentTransport_{nullptr};  // read by the requester's worker
    std::atomic<platform::HWND> selfHandle_{0};           // read by the requester's worker
    std::atomic<uint64_t> transportSerial_{0};
    // For every request queued on the current transport and not yet answered, in order, its note. The
    // worker takes the head with each reply (or failed transfer); emptied with the transport.
    std::mutex pendingMutex_;
    std::deque<CgiRequestNote> pending_;
    // Replies handled on this object's window, and for each kind the count when its last whole group
    // was taken (UI thread only).
    uint64_t repliesHandled_ = 0;
    uint64_t listTakenAt_[kCgiReplyKindCount] = {};

    int noLogoutOnDestroy_ = 0;
    std::string host_;
    uint16_t port_ = 80;
    std::string signInCode_;  // 8-bit, kept whole
    int encrypt_ = 0;

    AlarmStatus alarm_ = 0;
    NetworkInfo network_{};
    VideoInfo video_{};
    MotionInfo motion_{};
    CameraInfo camera_{};
    AccountInfo account_{};
    ScheduleInfo schedule_{};
    AudioInfo audio_;
    OsdInfo osd_{};
    SystemTimeInfo systemTime_{};
    PrivacyInfo privacy_{};
    DeviceInfo device_{};
    CmdInfo cmd_{};
    SignInfo sign_{};
    PtzInfo ptz_;
    AlarmIoInfo alarmIo_{};
    QStringList fileList_;
    int fileListType_ = 1;
    int nextFileListType_ = -1;  // the type the file list request being queued asks for
    QStringList sysLogList_;
    QStringList accLogList_;
};
