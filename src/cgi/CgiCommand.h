#pragma once
// The client of the camera's HTTP CGI. It turns calls into request paths and queues them on its own
// HTTP requester; every reply comes back to its own window, is cut into key-value lines at "<br>",
// recognised by the group its first line names, parsed into that group's stored record, and a heap
// copy of the record is posted to the owner as WM_CGI_REPLY (wParam the CgiReplyKind). Replies are not
// matched to requests: the group named in the reply decides everything.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cgi/SettingsRecords.h"
#include "platform/Message.h"

class CHttpCtrl;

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

// First hop of WM_CGI_REPLY (requester -> the command object's own window): the reply text and the
// serial of the transport that brought it.
struct CgiReplyText {
    QString text;
    uint64_t transport = 0;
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
    int Disconnect();
    bool Connected() const { return connected_ != 0; }
    // The current HTTP requester (null when not connected).
    CHttpCtrl* Transport() const { return transport_.get(); }
    // Queues one request path; nothing when not connected or the path is empty.
    void SendCgi(const QString& path);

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
    void GetFileList();
    void GetSysLogList();
    void GetAccLogList();
    void GetPtzList();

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
    static int ParseFileList(const QStringList& lines, QStringList* out);
    static int ParseSysLog(const QStringList& lines, QStringList* out);
    static int ParseCmd(const QStringList& lines, CmdInfo* out);
    static int ParseAccLog(const QStringList& lines, QStringList* out);
    static int ParseSign(const QStringList& lines, SignInfo* out);
    static int ParsePtz(const QStringList& lines, PtzInfo* out);
    static int ParseAlarmIo(const QStringList& lines, AlarmIoInfo* out);

    // The requester's response callback (worker thread).
    static void OnHttpReceive(CHttpCtrl* sender, std::unique_ptr<QString> reply, int zero, void* userData);

    // How long the destructor waits for its logout to leave.
    static constexpr int kLogoutWaitMs = 1000;

protected:
    intptr_t OnMessage(platform::Message& msg) override;

private:
    void OnCgiReply(platform::Message& msg);
    std::unique_ptr<platform::Payload> MakeCopy(int kind) const;
    void Post(int kind, std::unique_ptr<platform::Payload> payload);
    void DropTransport();
    QString SignPart() const;  // "root.sign.otpcode=<code>&"
    void SendList(const char* group);

    platform::HWND ownerHandle_ = 0;
    int postCopies_ = 0;
    int connected_ = 0;
    std::unique_ptr<CHttpCtrl> transport_;
    std::atomic<CHttpCtrl*> currentTransport_{nullptr};  // read by the requester's worker
    std::atomic<platform::HWND> selfHandle_{0};           // read by the requester's worker
    std::atomic<uint64_t> transportSerial_{0};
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
    QStringList sysLogList_;
    QStringList accLogList_;
};
