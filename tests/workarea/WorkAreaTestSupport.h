#pragma once
// The work-area fixture: the camera simulator, a signed-in session for a user group, recording page
// fakes in every slot, and the simulator's request log as a list of group names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/CgiTestSupport.h"
#include "cgi/Sha1.h"
#include "common/WindowMessages.h"
#include "net/HttpCtrl.h"
#include "pages/EmptyPage.h"
#include "platform/ui/MessageBox.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"
#include "ui/SkinResources.h"
#include "workarea/WorkAreaDialog.h"

namespace watest {

// What a fake page was filled with: one entry per fill call.
struct FillLog {
    std::vector<QString> calls;  // "SetVideoInfo" ...
    VideoInfo video{};
    CameraInfo camera{};
    AudioInfo audio;
    AlarmIoInfo alarmIo{};
    ScheduleInfo schedule{};
    CmdInfo cmd{};
    NetworkInfo network{};
    DeviceInfo device{};
    QStringList list1, list2;
    int sdCard = -1;
    int recovery = -1;
    CCgiCommand* command = nullptr;
    int Count(const char* call) const {
        int n = 0;
        for (const QString& c : calls) n += c == QLatin1String(call);
        return n;
    }
};

// One fake page class that implements every fill interface; each slot gets its own log.
class FakePage : public CEmptyPage,
                 public IVideoPage, public IOsdPage, public ILightPage, public ICameraImagePage, public IAdvancePage,
                 public ISchedulePage, public INetworkPage, public IDateTimePage, public IInformationPage,
                 public IAccountPage, public IUpdatePage, public ILogPage, public IMotionPage, public IPrivacyPage,
                 public IPlaybackListPage, public IPlaybackPage {
public:
    FakePage(QWidget* parent, FillLog* log) : CEmptyPage(parent, "fake"), log_(log) {}
    int SetVideoInfo(VideoInfo v, CCgiCommand* c) override { return Note("SetVideoInfo", c), log_->video = v, 1; }
    int SetOsdInfo(OsdInfo, CCgiCommand* c) override { return Note("SetOsdInfo", c), 1; }
    int SetLightInfo(CameraInfo v, CCgiCommand* c) override { return Note("SetLightInfo", c), log_->camera = v, 1; }
    int SetCameraInfo(VideoInfo v, CameraInfo k, CCgiCommand* c) override {
        return Note("SetCameraInfo", c), log_->video = v, log_->camera = k, 1;
    }
    void SetAdvanceInfo(const CameraInfo& k, const AudioInfo& a, const AlarmIoInfo& io, CCgiCommand* c) override {
        Note("SetAdvanceInfo", c), log_->camera = k, log_->audio = a, log_->alarmIo = io;
    }
    void SetScheduleInfo(ScheduleInfo s, CmdInfo m, CCgiCommand* c) override {
        Note("SetScheduleInfo", c), log_->schedule = s, log_->cmd = m;
    }
    void EnableSdControls(int sd) override { Note("EnableSdControls", nullptr), log_->sdCard = sd; }
    void SetNetworkInfo(NetworkInfo n, AudioInfo a, CCgiCommand* c) override {
        Note("SetNetworkInfo", c), log_->network = n, log_->audio = a;
    }
    void SetSystemTimeInfo(SystemTimeInfo, CCgiCommand* c) override { Note("SetSystemTimeInfo", c); }
    void SetDeviceInfo(DeviceInfo d) override { Note("SetDeviceInfo", nullptr), log_->device = d; }
    void SetAccountInfo(AccountInfo, CCgiCommand* c) override { Note("SetAccountInfo", c); }
    void SetSystemInfo(const DeviceInfo& d) override { Note("SetSystemInfo", nullptr), log_->device = d; }
    void SetRecoveryMode(int r) override { Note("SetRecoveryMode", nullptr), log_->recovery = r; }
    void BeginSession(CCgiCommand* c) override { Note("BeginSession", c); }
    void SetLogs(QStringList a, QStringList b) override { Note("SetLogs", nullptr), log_->list1 = a, log_->list2 = b; }
    void SetMotionInfo(const MotionInfo&, CCgiCommand* c) override { Note("SetMotionInfo", c); }
    void SetPrivacyInfo(const PrivacyInfo&, CCgiCommand* c) override { Note("SetPrivacyInfo", c); }
    void SetFileList(QStringList f, CCgiCommand* c) override { Note("SetFileList", c), log_->list1 = f; }
    void EnableControls(int sd) override { Note("EnableControls", nullptr), log_->sdCard = sd; }
    void ClearList() override { Note("ClearList", nullptr); }
    void SetCameraAddress(const QString&, int) override { Note("SetCameraAddress", nullptr); }
    void SetPlaybackHandler(IAviPlaybackHandler*) override {}
    IAviPlaybackHandler* PlaybackHandler() override { return nullptr; }

private:
    void Note(const char* call, CCgiCommand* c) {
        log_->calls.push_back(QString::fromLatin1(call));
        if (c) log_->command = c;
    }
    FillLog* log_;
};

// Answers every message box with OK and keeps the texts.
class BoxRecorder : public platform::IMessageBoxHandler {
public:
    BoxRecorder() { platform::SetMessageBoxHandler(this); }
    ~BoxRecorder() override { platform::SetMessageBoxHandler(nullptr); }
    int Show(QWidget*, const QString& text, const QString&, uint32_t) override {
        texts << text;
        return platform::IDOK;
    }
    QStringList texts;
};

// The camera capabilities the camera-page tests assume (a sub stream, 30 fps, the first model, the
// first video defaults) for the life of the object; the former values come back after it.
class VideoCapabilities {
public:
    VideoCapabilities() : saved_{g_SubStreamMode, g_MaxFrameRate, g_ModelType, g_VideoDefaultsVariant} {
        g_SubStreamMode = 1;
        g_MaxFrameRate = 30;
        g_ModelType = 0;
        g_VideoDefaultsVariant = 0;
    }
    ~VideoCapabilities() {
        g_SubStreamMode = saved_[0];
        g_MaxFrameRate = saved_[1];
        g_ModelType = saved_[2];
        g_VideoDefaultsVariant = saved_[3];
    }
    VideoCapabilities(const VideoCapabilities&) = delete;
    VideoCapabilities& operator=(const VideoCapabilities&) = delete;

private:
    std::array<uint8_t, 4> saved_;
};

class WorkAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        host = std::make_unique<platform::Window>();
        host->resize(1000, 700);
        host->show();
    }
    void TearDown() override {
        platform::SetTimerScale(1.0);
        work.reset();
        host.reset();
    }

    // Signs in as the account of `group` through a command object of its own, as the login form does.
    QString SignIn(int group) {
        static const char* ids[] = {"admin", "operator", "viewer"};
        static const char* pws[] = {"admin1234", "oper5678", "view9012"};
        cgitest::Owner owner;
        CCgiCommand login;
        login.Create(&owner, 1);
        if (!login.Connect("127.0.0.1", sim.HttpPort())) return {};
        QString hash;
        MakeLogInPasswordHash(pws[group], &hash);
        login.LogIn(ids[group], hash, 0);
        if (!platform::PumpUntil([&] { return owner.Count(CGI_SIGN) > 0; }, 10000)) return {};
        return owner.Last<SignInfo>(CGI_SIGN)->otpCode.Str();
    }

    // Creates the work area with recording fakes and the copied values; does not start it.
    void Create(int group, int status = 0) {
        // The keep-alive stays out of the request sequences unless a test speeds it up again.
        platform::SetTimerScale(100.0);
        work = std::make_unique<WorkAreaDialog>(&control);
        work->SetPageFactory([this](PageSlot slot, const PageContext& c) -> QWidget* {
            if (realPages.count(slot)) return CreateDefaultPage(slot, c);
            return new FakePage(c.parent, &fills[slot]);
        });
        ASSERT_TRUE(work->Create(host.get()));
        work->setGeometry(0, 0, 1000, 700);
        work->show();
        QString code = SignIn(group);
        ASSERT_FALSE(code.isEmpty());
        work->SetCameraHost("127.0.0.1");
        work->SetHttpPort(sim.HttpPort());
        work->SetUserGroup(group);
        work->SetCameraStatus(status);
        work->SetSignInCode(code, 0);
        StreamAddress streams[3] = {{"H.264", "rtsp://127.0.0.1:1/h264"}, {"JPEG", "rtsp://127.0.0.1:1/jpeg"},
                                    {"H.264 sub", "rtsp://127.0.0.1:1/hsub"}};
        work->SetStreamAddresses(3, streams);
        logMark = sim.LogLines().size();
    }

    // The requests since the last mark: "video" for a list request, "otp" for the keep-alive,
    // "logout", "login"; setters as their first key.
    QStringList Requests() {
        QStringList out;
        const QStringList lines = sim.LogLines();
        for (int i = logMark; i < lines.size(); ++i) {
            const QString& l = lines[i];
            if (!l.startsWith("CGI ")) continue;
            const QString target = l.section(' ', 2, 2);
            if (target.startsWith("/Account.cgi?logout")) out << "logout";
            else if (target.startsWith("/Account.cgi")) out << "login";
            else if (target.contains("root.action.list=")) out << target.section("root.action.list=", 1);
            else if (target == "/Basic.cgi?root.sign.otpcode=***") out << "otp";
            else out << target.section("&", 1, 1).section("=", 0, 0);
        }
        return out;
    }
    void Mark() { logMark = sim.LogLines().size(); }
    bool WaitRequests(int n, int ms = 10000) {
        return platform::PumpUntil([&] { return Requests().size() >= n; }, ms);
    }
    // Waits until the command object's requester has nothing left to send and every reply it brought
    // has been handled (including requests that the handling queued).
    void Drain() {
        CHttpCtrl* t = work && work->Command() ? work->Command()->Transport() : nullptr;
        if (!t) return;
        for (int round = 0; round < 20; ++round) {
            EXPECT_TRUE(platform::PumpUntil([&] { return t->WaitIdle(0); }, 10000));
            // Two hops: the requester's text to the command object, its record to the work area.
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
            }
            if (t->WaitIdle(0)) return;
        }
    }
    // Waits for `n` requests and then for the replies to be handled.
    QStringList Settle(int n) {
        EXPECT_TRUE(WaitRequests(n)) << Requests().join(",").toStdString();
        Drain();
        return Requests();
    }
    void Command(int id) {
        platform::Message m;
        m.message = platform::WM_COMMAND;
        m.wParam = platform::MAKEWPARAM(id, platform::BN_CLICKED);
        work->Deliver(m);
    }
    void Reply(int kind, std::unique_ptr<platform::Payload> p) {
        platform::Message m;
        m.message = WM_CGI_REPLY;
        m.wParam = static_cast<uintptr_t>(kind);
        m.payload = std::move(p);
        work->Deliver(m);
    }
    // The setters (first key and value, whole request for combined ones) since the last mark, without
    // the sign-in part; the replies handled first.
    QStringList Setters() {
        Drain();
        QStringList out;
        const QString prefix = "/Basic.cgi?root.sign.otpcode=***&";
        const QStringList lines = sim.LogLines();
        for (int i = logMark; i < lines.size(); ++i) {
            const QString target = lines[i].section(' ', 2, 2);
            if (lines[i].startsWith("CGI ") && target.startsWith(prefix)) out << target.mid(prefix.size());
        }
        Mark();
        return out;
    }
    template <class P>
    P* PageOf(PageSlot slot) {
        return dynamic_cast<P*>(work->Page(slot));
    }
    QWidget* Item(int id) { return work->Control(id); }
    bool Shown(int id) { return Item(id) && !Item(id)->isHidden(); }
    bool Enabled(int id) { return Item(id) && Item(id)->isEnabled(); }

    testsupport::CamSim sim;
    testsupport::MessageRecorder control;
    std::unique_ptr<platform::Window> host;
    std::unique_ptr<WorkAreaDialog> work;
    std::map<PageSlot, FillLog> fills;
    std::set<PageSlot> realPages;  // slots that get the real page instead of a fake
    int logMark = 0;
};

}  // namespace watest
