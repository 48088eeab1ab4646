// The login form against the camera simulator: typed credentials, the requests it sends, the login
// result, the failures (wrong password, silence, a sign reply without a code) and the field checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <vector>

#include "cgi/CapabilityGlobals.h"
#include "common/WindowMessages.h"
#include "platform/ui/MessageBox.h"
#include "support/CamSim.h"
#include "support/SuiteCamSim.h"
#include "support/UiInput.h"
#include "ui/NREdit.h"
#include "ui/SkinButton.h"
#include "workarea/LogInDlg.h"

using testsupport::CamSim;
using testsupport::PressKey;
using testsupport::TypeText;

namespace {

// The control's stand-in: a window that records the login results it is posted.
class ResultParent : public platform::Window {
  public:
    std::vector<uintptr_t> results;

  protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_LOGIN_RESULT) results.push_back(m.wParam);
        return 0;
    }
};

class LogInDlgTest : public ::testing::Test {
  protected:
    using Sim = testsupport::SuiteCamSim<LogInDlgTest>;
    static void SetUpTestSuite() { Sim::Start(); }
    static void TearDownTestSuite() { Sim::Stop(); }
    void SetUp() override {
        sim_ = Sim::Get();
        ASSERT_TRUE(sim_);
        sim_->ClearScripts();
        parent.resize(600, 400);
        dlg = std::make_unique<CLogInDlg>(&parent);
        dlg->CreateModeless();
        dlg->SetAddressInput(1);
        dlg->setGeometry(0, 0, 250, 185);
        dlg->SetAddress("127.0.0.1", sim_->HttpPort());
        logStart = sim_->LogLines().size();
    }
    void TearDown() override {
        dlg.reset();
        platform::SetTimerScale(1.0);
        sim_->ClearScripts();
    }

    // The CGI requests the simulator logged since the test began, as "GET <target>".
    QStringList Requests() const {
        QStringList out;
        const QStringList lines = sim_->LogLines();
        for (qsizetype i = logStart; i < lines.size(); ++i) {
            if (!lines[i].startsWith("CGI ")) continue;
            QString line = lines[i].mid(4);
            out << line.left(line.indexOf(" HTTP/"));
        }
        return out;
    }
    void Credentials(const QString& user, const QString& password) {
        dlg->UserIdEdit()->clear();
        TypeText(dlg->UserIdEdit(), user);
        TypeText(dlg->PasswordEdit(), password);
    }
    void PressLogIn() { dlg->LogInButton()->click(); }
    bool WaitResults(size_t n, int ms = 15000) {
        return platform::PumpUntil([&] { return parent.results.size() >= n; }, ms);
    }
    void SetStore(const QByteArray& json) { ASSERT_EQ(sim_->Control("/_camsim/cgi/set", json), "ok"); }

    CamSim* sim_ = nullptr;
    ResultParent parent;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CLogInDlg> dlg;
    qsizetype logStart = 0;
};

}  // namespace

// Typed credentials sign in; the form reads the network, device-information and video groups in that
// order and builds the result with the three stream addresses from the camera's RTSP port.
TEST_F(LogInDlgTest, LogsInAndBuildsTheResult) {
    SetStore(R"({"store": {"network": {"rtspport": "8554"}, "video": {"seltcpudp": "1+0"},
                           "info": {"language": "2"}}})");
    Credentials("admin", "admin1234");
    EXPECT_EQ(dlg->PasswordEdit()->echoMode(), QLineEdit::Password);
    PressLogIn();
    EXPECT_TRUE(dlg->PasswordEdit()->text().isEmpty());
    ASSERT_TRUE(WaitResults(2));
    EXPECT_EQ(parent.results, (std::vector<uintptr_t>{1, 2}));

    const LogInInfo& r = dlg->Info();
    EXPECT_EQ(r.cameraAddress, "127.0.0.1");
    EXPECT_EQ(r.httpPort, sim_->HttpPort());
    EXPECT_EQ(r.userId, "admin");
    EXPECT_EQ(r.signInCode.size(), 5);
    EXPECT_EQ(r.userGroup, 0);
    EXPECT_EQ(r.cameraStatus, 0);
    EXPECT_EQ(r.rtspPort, 8554);
    EXPECT_EQ(r.rtspModeFirst, 1);
    EXPECT_EQ(r.rtspModeOther, 0);
    EXPECT_EQ(r.maxStreamCount, 3);
    EXPECT_EQ(r.mainStreamAddress, "rtsp://127.0.0.1:8554/h264");
    EXPECT_EQ(r.secondStreamAddress, "rtsp://127.0.0.1:8554/hsub");
    EXPECT_EQ(r.mjpegStreamAddress, "rtsp://127.0.0.1:8554/jpeg");
    EXPECT_EQ(r.cameraLanguage, 2);
    EXPECT_TRUE(r.passwordHash.isEmpty()) << "the hash is wiped once the request is built";
    EXPECT_FALSE(dlg->LogInInProgress());
    EXPECT_FALSE(dlg->Command()->Connected());

    // The simulator accepts only the right hash, so the sign reply proves the request; its log masks it.
    EXPECT_EQ(
        Requests(),
        (QStringList{"GET /Account.cgi?id=admin&pw=***&encrypt=0", "GET /Basic.cgi?root.action.list=network",
                     "GET /Basic.cgi?root.action.list=info", "GET /Basic.cgi?root.action.list=video"}));
    for (const QString& line : sim_->LogLines())
        EXPECT_FALSE(line.contains(r.signInCode)) << line.toStdString();
    SetStore(R"({"store": {"network": {"rtspport": "554"}, "info": {"language": "0"}}})");
}

// The sign reply's permission gives the user group.
TEST_F(LogInDlgTest, PermissionGivesUserGroup) {
    struct Case {
        const char* user;
        const char* password;
        int group;
    };
    for (const Case& c : {Case{"operator", "oper5678", 1}, Case{"viewer", "view9012", 2}}) {
        parent.results.clear();
        dlg->SetAddress("127.0.0.1", sim_->HttpPort());
        Credentials(c.user, c.password);
        PressLogIn();
        ASSERT_TRUE(WaitResults(2)) << c.user;
        EXPECT_EQ(parent.results.back(), 2u) << c.user;
        EXPECT_EQ(dlg->Info().userGroup, c.group) << c.user;
    }
    EXPECT_EQ(CLogInDlg::UserGroupFromPermission(11), 0);
    EXPECT_EQ(CLogInDlg::UserGroupFromPermission(99), 2);
}

// With an H.264 second stream the video reply's second-stream type is read with that mode, because
// the device information arrives before it.
TEST_F(LogInDlgTest, SecondStreamTypeReadWithTheDeviceMode) {
    g_SubStreamMode = 0;
    SetStore(R"({"store": {"video": {"secondstreamtype": "disable"}}})");
    Credentials("admin", "admin1234");
    PressLogIn();
    ASSERT_TRUE(WaitResults(2));
    ASSERT_EQ(parent.results.back(), 2u);
    ASSERT_NE(g_SubStreamMode, 0) << "the simulator's device information reports a second H.264 stream";
    EXPECT_EQ(dlg->Info().secondStreamType, 2);  // "disable" in the table of that mode (1 in the other)
    SetStore(R"({"store": {"video": {"secondstreamtype": "jpeg"}}})");
}

// A wrong password: the camera's refusal carries no "<br>", so the login fails and the connection goes.
TEST_F(LogInDlgTest, WrongPasswordFails) {
    Credentials("admin", "wrong");
    PressLogIn();
    ASSERT_TRUE(WaitResults(2));
    EXPECT_EQ(parent.results, (std::vector<uintptr_t>{1, 0}));
    EXPECT_FALSE(dlg->LogInInProgress());
    EXPECT_FALSE(dlg->Command()->Connected());
    EXPECT_EQ(Requests(), QStringList{"GET /Account.cgi?id=admin&pw=***&encrypt=0"});
    // A new attempt with the right password works.
    Credentials("admin", "admin1234");
    PressLogIn();
    ASSERT_TRUE(WaitResults(4));
    EXPECT_EQ(parent.results.back(), 2u);
}

// A sign reply without a sign-in code is no login.
TEST_F(LogInDlgTest, SignReplyWithoutCodeFails) {
    ASSERT_TRUE(sim_->Script(R"({"prefix": "/Account.cgi", "action": "reply",
        "body": "<br>root.sign.encrypt=0<br>root.sign.permission=11<br>root.sign.backupmode=0<br>"})"));
    Credentials("admin", "admin1234");
    PressLogIn();
    ASSERT_TRUE(WaitResults(2));
    EXPECT_EQ(parent.results, (std::vector<uintptr_t>{1, 0}));
    platform::PumpFor(200);
    EXPECT_TRUE(Requests().filter("/Basic.cgi").isEmpty()) << "no group is requested";
    EXPECT_FALSE(dlg->Command()->Connected());
}

// Silence: the time-out ends the login, whether the sign reply or a group reply never comes.
TEST_F(LogInDlgTest, TimeOutCoversTheWholeLogin) {
    platform::SetTimerScale(0.01);  // 45 s -> 450 ms
    struct Case {
        const char* prefix;
        size_t requests;
    };
    for (const Case& c : {Case{"/Account.cgi", 1}, Case{"/Basic.cgi", 4}}) {
        parent.results.clear();
        sim_->ClearScripts();
        logStart = sim_->LogLines().size();
        ASSERT_TRUE(
            sim_->Script(QStringLiteral(R"({"prefix": "%1", "action": "silence", "ms": 20000, "count": -1})")
                             .arg(c.prefix)
                             .toUtf8()));
        dlg->SetAddress("127.0.0.1", sim_->HttpPort());
        Credentials("admin", "admin1234");
        PressLogIn();
        ASSERT_TRUE(WaitResults(2)) << c.prefix;
        EXPECT_EQ(parent.results, (std::vector<uintptr_t>{1, 0})) << c.prefix;
        EXPECT_FALSE(dlg->LogInInProgress());
        EXPECT_FALSE(dlg->Command()->Connected());
        // Nothing more arrives after the failure.
        platform::PumpFor(300);
        EXPECT_EQ(parent.results.size(), 2u) << c.prefix;
    }
}

// Pressing the button again while a login runs does nothing.
TEST_F(LogInDlgTest, SecondPressWhileWaitingDoesNothing) {
    ASSERT_TRUE(sim_->Script(R"({"prefix": "/Account.cgi", "action": "delay", "ms": 500})"));
    Credentials("admin", "admin1234");
    PressLogIn();
    TypeText(dlg->PasswordEdit(), "admin1234");
    PressLogIn();
    ASSERT_TRUE(WaitResults(2));
    platform::PumpFor(200);
    EXPECT_EQ(parent.results, (std::vector<uintptr_t>{1, 2}));
    EXPECT_EQ(Requests().filter("/Account.cgi").size(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Empty fields and a port outside 1..65535 give the fixed message; nothing is sent.
TEST_F(LogInDlgTest, FieldChecks) {
    struct Case {
        const char* address;
        const char* port;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"", "80", "admin", "pw"},          {"127.0.0.1", "", "admin", "pw"},
        {"127.0.0.1", "0", "admin", "pw"},  {"127.0.0.1", "65536", "admin", "pw"},
        {"127.0.0.1", "-1", "admin", "pw"}, {"127.0.0.1", "8x", "admin", "pw"},
        {"127.0.0.1", "80", "", "pw"},      {"127.0.0.1", "80", "admin", ""},
    };
    for (const Case& c : cases) {
        boxes.texts.clear();
        dlg->AddressEdit()->setText(c.address);
        dlg->PortEdit()->setText(c.port);
        dlg->UserIdEdit()->setText(c.user);
        dlg->PasswordEdit()->setText(c.password);
        PressLogIn();
        EXPECT_EQ(boxes.texts, QStringList{"Please Check Connect Information."})
            << c.address << " " << c.port;
        EXPECT_EQ(dlg->PasswordEdit()->text(), c.password) << "a refused form keeps its fields";
    }
    platform::PumpFor(100);
    EXPECT_TRUE(parent.results.empty());
    EXPECT_TRUE(Requests().isEmpty());
}

// The fields: port 0 shows 80, the filter refuses '&', the focus ring with and without address input.
TEST_F(LogInDlgTest, FieldsAndFocusRing) {
    dlg->SetAddress("cam.local", 0);
    EXPECT_EQ(dlg->AddressEdit()->text(), "cam.local");
    EXPECT_EQ(dlg->PortEdit()->text(), "80");
    TypeText(dlg->UserIdEdit(), "ad&min");
    EXPECT_EQ(dlg->UserIdEdit()->text(), "admin");
    TypeText(dlg->PasswordEdit(), "a b");
    EXPECT_EQ(dlg->PasswordEdit()->text(), "a b");
    dlg->SetAddress("cam.local", 8080);
    EXPECT_EQ(dlg->PortEdit()->text(), "8080");
    EXPECT_TRUE(dlg->PasswordEdit()->text().isEmpty());

    parent.show();
    dlg->show();
    QApplication::setActiveWindow(&parent);
    dlg->FocusFirst();
    EXPECT_EQ(dlg->focusWidget(), dlg->AddressEdit());
    std::vector<QWidget*> order;
    for (int i = 0; i < 4; ++i) {
        dlg->FocusNext();
        order.push_back(dlg->focusWidget());
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{dlg->PortEdit(), dlg->UserIdEdit(), dlg->PasswordEdit(),
                                            dlg->AddressEdit()}));

    dlg->SetAddressInput(0);
    EXPECT_FALSE(dlg->AddressEdit()->isEnabled());
    EXPECT_FALSE(dlg->AddressEdit()->isVisible());
    EXPECT_FALSE(dlg->PortEdit()->isVisible());
    dlg->FocusFirst();
    EXPECT_EQ(dlg->focusWidget(), dlg->UserIdEdit());
    dlg->FocusNext();
    EXPECT_EQ(dlg->focusWidget(), dlg->PasswordEdit());
    dlg->FocusNext();
    EXPECT_EQ(dlg->focusWidget(), dlg->UserIdEdit());
    // A click into a field moves the ring's position there.
    dlg->PasswordEdit()->setFocus();
    ASSERT_TRUE(platform::PumpUntil([&] { return dlg->FocusIndex() == 1; }, 5000));
    EXPECT_EQ(dlg->LogInButton()->geometry(), QRect(250 - 72, 20, 52, 60));
}

// The once-only focus move after initialisation goes to the first field only while the user has not
// chosen one: keys typed before it (a busy machine delays the timer) stay where they were typed, and
// the login they make reaches the camera.
TEST_F(LogInDlgTest, FocusTimerLeavesAFieldTheUserAlreadyTypedIn) {
    parent.show();
    dlg->show();
    QApplication::setActiveWindow(&parent);
    ASSERT_TRUE(dlg->FocusTimerRunning());
    TypeText(dlg->UserIdEdit(), "admin");
    TypeText(dlg->PasswordEdit(), "admin1234");
    ASSERT_TRUE(platform::PumpUntil([&] { return !dlg->FocusTimerRunning(); }, 10000));
    EXPECT_EQ(dlg->focusWidget(), dlg->PasswordEdit());
    EXPECT_EQ(dlg->UserIdEdit()->text(), "admin");
    PressLogIn();
    ASSERT_TRUE(WaitResults(2));
    EXPECT_EQ(parent.results.back(), 2u);
    ASSERT_FALSE(Requests().isEmpty());
    EXPECT_TRUE(Requests().first().startsWith("GET /Account.cgi?id=admin&"))
        << Requests().first().toStdString();

    // Untouched, a new form's timer puts the focus on the first field.
    dlg = std::make_unique<CLogInDlg>(&parent);
    dlg->CreateModeless();
    dlg->SetAddressInput(1);
    dlg->show();
    dlg->PasswordEdit()->setFocus();
    ASSERT_TRUE(platform::PumpUntil([&] { return !dlg->FocusTimerRunning(); }, 10000));
    EXPECT_EQ(dlg->focusWidget(), dlg->AddressEdit());
}
