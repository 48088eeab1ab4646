// The control's own window: the event timer, Open with and without the login form, the road from a
// login through the form (against the camera simulator) to the opened state with its loading
// animation, the player commands, the keyboard rules and tear-down.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <vector>

#include "cgi/CapabilityGlobals.h"
#include "common/WindowMessages.h"
#include "control/ZelkLivePlayer.h"
#include "control/ZelkLivePlayerCtrl.h"
#include "control/ZelkLivePlayerIds.h"
#include "media/DispWnd.h"
#include "net/HttpCtrl.h"
#include "pages/VideoDlg.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBox.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"
#include "support/SuiteCamSim.h"
#include "support/UiInput.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/SkinButton.h"
#include "workarea/LogInDlg.h"
#include "workarea/WorkAreaDialog.h"

using namespace platform;
using testsupport::CamSim;
using testsupport::PressKey;
using testsupport::TypeText;

namespace {

// The page's event handler: records every ZelkLivePlayerCommand.
class EventSink final : public ComObject<IDispatch> {
  public:
    std::vector<int32_t> commands;
    std::function<void(int32_t)> onEvent;
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        return AnswerQuery<IDispatch>(this, iid, {IID_IDispatch, DIID__DZelkLivePlayerEvents}, out);
    }
    HRESULT GetTypeInfoCount(unsigned*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(unsigned, TypeInfo*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, uint16_t, const std::vector<Variant>& args, Variant*, ExcepInfo*,
                   unsigned*) override {
        commands.push_back(args.empty() ? -1 : args[0].LongValue());
        if (onEvent) onEvent(commands.back());
        return S_OK;
    }
    size_t Count(int32_t command) const {
        size_t n = 0;
        for (int32_t c : commands) n += c == command;
        return n;
    }
};

// The key presses that reach a widget past the application's filters.
class KeySpy final : public QObject {
  public:
    explicit KeySpy(QWidget* w) { w->installEventFilter(this); }
    std::vector<int> pressed;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) pressed.push_back(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
};

class ControlLifecycleTest : public ::testing::Test {
  protected:
    using Sim = testsupport::SuiteCamSim<ControlLifecycleTest>;
    static void SetUpTestSuite() { Sim::Start(); }
    static void TearDownTestSuite() { Sim::Stop(); }

    void SetUp() override {
        sim_ = Sim::Get();
        ASSERT_TRUE(sim_);
        SetTimerScale(0.1);  // event every 50 ms, animation frame every 20 ms
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(&CLSID_ZelkLivePlayer, &IID_IClassFactory, factory.Out()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, disp_.Out()), S_OK);
        ctrl = static_cast<CZelkLivePlayerCtrl*>(static_cast<OleControl*>(disp_.Get()));
        ComPtr<IConnectionPointContainer> cpc;
        ASSERT_EQ(ComPtr<IDispatch>(disp_).As(IID_IConnectionPointContainer, &cpc), S_OK);
        IConnectionPoint* cp = nullptr;
        ASSERT_EQ(cpc->FindConnectionPoint(DIID__DZelkLivePlayerEvents, &cp), S_OK);
        cp_ = ComPtr<IConnectionPoint>::Attach(cp);
        sink = new EventSink;
        ASSERT_EQ(cp_->Advise(sink, &cookie_), S_OK);
        ASSERT_EQ(ComPtr<IDispatch>(disp_).As(IID_IOleObject, &ole_), S_OK);
        ComPtr<IPersistPropertyBag> persist;
        ASSERT_EQ(ComPtr<IDispatch>(disp_).As(IID_IPersistPropertyBag, &persist), S_OK);
        persist->InitNew();
        page.resize(800, 600);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_EQ(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, &page, QRect(0, 0, 800, 600)), S_OK);
        ASSERT_TRUE(ctrl->Created());
    }
    void TearDown() override {
        if (ole_) ole_->Close(0);
        if (cp_) cp_->Unadvise(cookie_);
        if (sink) sink->Release();
        cp_ = {};
        ole_ = {};
        disp_ = {};
        SetTimerScale(1.0);
    }

    // The page's usual calls before Open with the login form.
    void OpenWithForm() {
        ctrl->SetUseLoginDialog(1);
        const QString address = QStringLiteral("127.0.0.1");
        ctrl->SetHttpAddress(&address, sim_->HttpPort());
        ctrl->SetEnableAddressInput(1);
        ASSERT_EQ(ctrl->Open(), 0);
        ASSERT_NE(ctrl->LogInDlg(), nullptr);
    }
    // The page's calls before Open without the form: the camera, an administrator, one stream.
    void SetUpWithoutTheForm(const QString& url0) {
        const QString address = QStringLiteral("127.0.0.1"), user = QStringLiteral("admin");
        const QString name0 = QStringLiteral("H.264");
        ctrl->SetHttpAddress(&address, sim_->HttpPort());
        ctrl->SetUserInfo(&user, nullptr);
        ctrl->SetGroup(1);
        ctrl->SetMaxStreamCounts(1);
        ctrl->SetRtspAddress(0, &name0, &url0);
    }
    // Types the credentials and presses Enter in the password field, as a user does.
    void LogIn(const QString& user, const QString& password) {
        CLogInDlg* form = ctrl->LogInDlg();
        form->UserIdEdit()->clear();
        TypeText(form->UserIdEdit(), user);
        TypeText(form->PasswordEdit(), password);
        PressKey(form->PasswordEdit(), Qt::Key_Return);
    }

    CamSim* sim_ = nullptr;
    QWidget page;
    testsupport::MessageBoxRecorder boxes;
    EventSink* sink = nullptr;
    CZelkLivePlayerCtrl* ctrl = nullptr;
    ComPtr<IDispatch> disp_;
    ComPtr<IConnectionPoint> cp_;
    ComPtr<IOleObject> ole_;
    uint32_t cookie_ = 0;
};

}  // namespace

// Event 1 on every tick from window creation until Open; a second Open does nothing more.
TEST_F(ControlLifecycleTest, EventOneUntilOpen) {
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(1) >= 3; }, 10000));
    EXPECT_EQ(sink->Count(1), sink->commands.size());
    EXPECT_EQ(ctrl->Open(), 0);
    const size_t after = sink->commands.size();
    PumpFor(300);
    EXPECT_EQ(sink->commands.size(), after);
    EXPECT_TRUE(ctrl->Opened()) << "without the login form Open opens at once";
    CLogInDlg* form = ctrl->LogInDlg();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible());
    WorkAreaDialog* work = ctrl->WorkArea();
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->isVisible());
    EXPECT_EQ(ctrl->Open(), 0);
    EXPECT_EQ(ctrl->LogInDlg(), form);
    EXPECT_EQ(ctrl->WorkArea(), work);
}

// Open without the form hands the page's values to the work area and starts it; Close stops it.
TEST_F(ControlLifecycleTest, OpenWithoutTheFormFillsTheWorkArea) {
    const QString url0 = QStringLiteral("rtsp://127.0.0.1:1/h264");
    const QString name1 = QStringLiteral("MJPEG"), url1 = QStringLiteral("rtsp://127.0.0.1:1/jpeg");
    SetUpWithoutTheForm(url0);
    ctrl->SetRtspAddress(1, &name1, &url1);
    ctrl->SetRtspMode(1, 0);
    ASSERT_EQ(ctrl->Open(), 0);
    WorkAreaDialog* work = ctrl->WorkArea();
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->isVisible());
    EXPECT_EQ(work->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(work->CameraHost(), "127.0.0.1");
    EXPECT_EQ(work->GetHttpAddress(), QStringLiteral("http://127.0.0.1:%1").arg(sim_->HttpPort()));
    EXPECT_EQ(ctrl->GetHttpAddress(), work->GetHttpAddress());
    EXPECT_EQ(work->Stream(0).address, url0);
    EXPECT_TRUE(work->Stream(1).address.isEmpty()) << "only the first maximum-stream-count addresses";
    EXPECT_TRUE(work->KeepAliveRunning());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(ctrl->Close(), 0);
    EXPECT_FALSE(work->KeepAliveRunning());
    EXPECT_EQ(ctrl->WorkArea(), work) << "the work area stays after Close";
}

// Close before Open stops the event; a later Open still creates the form.
TEST_F(ControlLifecycleTest, CloseBeforeOpenStopsTheEvent) {
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(1) >= 1; }, 10000));
    EXPECT_EQ(ctrl->Close(), 0);
    const size_t after = sink->commands.size();
    PumpFor(300);
    EXPECT_EQ(sink->commands.size(), after);
    EXPECT_EQ(ctrl->LogInDlg(), nullptr);
    OpenWithForm();
    EXPECT_TRUE(ctrl->LogInDlg()->isVisible());
}

// The main road through the form: typed credentials, Enter, the animation, the login result stored
// and taken over once frame 146 has been drawn.
TEST_F(ControlLifecycleTest, LogInThroughTheFormOpensAfterTheAnimation) {
    g_SubStreamMode = 0;
    OpenWithForm();
    CLogInDlg* form = ctrl->LogInDlg();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ctrl->LogInRect(), QRect(400 - 125, 300, 250, 185));
    EXPECT_EQ(form->geometry(), ctrl->LogInRect());
    EXPECT_EQ(ctrl->AnimationRect(), QRect(400 - 125 + 20, 300 + 185 + 120, 290, 58));
    EXPECT_EQ(form->AddressEdit()->text(), "127.0.0.1");
    EXPECT_EQ(form->PortEdit()->text(), QString::number(sim_->HttpPort()));

    LogIn("admin", "admin1234");
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Animating(); }, 10000));
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Opened(); }, 15000));
    EXPECT_FALSE(ctrl->Animating());
    EXPECT_TRUE(boxes.texts.isEmpty());

    EXPECT_EQ(ctrl->CameraAddress(), "127.0.0.1");
    EXPECT_EQ(ctrl->HttpPort(), sim_->HttpPort());
    EXPECT_EQ(ctrl->UserId(), "admin");
    EXPECT_EQ(ctrl->UserGroup(), 0);
    EXPECT_EQ(ctrl->SignInCode().size(), 5);
    EXPECT_EQ(ctrl->MaxStreamCount(), 3);
    EXPECT_EQ(ctrl->RtspModeFirst(), 1);
    EXPECT_EQ(ctrl->RtspModeOther(), 0);
    EXPECT_TRUE(ctrl->Password().isEmpty()) << "the password hash does not outlive the login request";
    ASSERT_NE(g_SubStreamMode, 0);  // the simulator's camera has a second H.264 stream
    EXPECT_EQ(ctrl->Stream(0).name, "H.264");
    EXPECT_EQ(ctrl->Stream(0).address, "rtsp://127.0.0.1:554/h264");
    EXPECT_EQ(ctrl->Stream(1).name, "H.264(Sub)");
    EXPECT_EQ(ctrl->Stream(1).address, "rtsp://127.0.0.1:554/hsub");
    EXPECT_EQ(ctrl->Stream(2).name, "MJPEG");
    EXPECT_EQ(ctrl->Stream(2).address, "rtsp://127.0.0.1:554/jpeg");
    EXPECT_EQ(ctrl->GetIntLanguage(), 0);
    // The login form keeps the address; its password field is empty.
    EXPECT_EQ(form->AddressEdit()->text(), "127.0.0.1");
    EXPECT_TRUE(form->PasswordEdit()->text().isEmpty());
    // The work area runs with the login result.
    WorkAreaDialog* work = ctrl->WorkArea();
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->isVisible());
    EXPECT_EQ(work->CameraHost(), "127.0.0.1");
    EXPECT_EQ(work->Stream(1).address, "rtsp://127.0.0.1:554/hsub");
    EXPECT_TRUE(work->KeepAliveRunning());

    // Log Out: the camera is told, the form comes back, the page hears 0; a new login opens again.
    sink->commands.clear();
    auto* logOut = qobject_cast<QAbstractButton*>(work->Control(WorkAreaDialog::kIdLogOut));
    ASSERT_NE(logOut, nullptr);
    logOut->click();
    ASSERT_TRUE(PumpUntil([&] { return !sink->commands.empty(); }, 10000));
    EXPECT_EQ(sink->commands, std::vector<int32_t>{0});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(work->isVisible());
    EXPECT_FALSE(ctrl->Opened());
    bool loggedOut = false;
    for (const QString& l : sim_->LogLines()) loggedOut |= l.contains("/Account.cgi?logout=***");
    EXPECT_TRUE(loggedOut);
    LogIn("admin", "admin1234");
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Opened(); }, 15000));
    EXPECT_TRUE(work->isVisible());
    EXPECT_TRUE(work->KeepAliveRunning());
}

// The first page a user sees after a login through the form shows the camera's video settings; the
// main-resolution correction that a camera with an H.264 second stream needs changes that key alone.
TEST_F(ControlLifecycleTest, LogInThroughTheFormShowsTheCamerasVideoSettings) {
    auto storeOf = [&] {
        return QJsonDocument::fromJson(sim_->Control("/_camsim/cgi/store")).object()["store"].toObject()["video"].toObject();
    };
    // A camera whose main stream is not at 1920x1080 yet.
    sim_->Control("/_camsim/cgi/set", R"({"store":{"video":{"streamtype":"t_h264_1280x720+jpeg_640x480+h264_320x240"}}})");
    const QJsonObject before = storeOf();
    const qsizetype mark = sim_->LogLines().size();
    OpenWithForm();
    LogIn("admin", "admin1234");
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Opened(); }, 15000));
    WorkAreaDialog* work = ctrl->WorkArea();
    ASSERT_TRUE(work && work->Command() && work->Command()->Transport());
    auto* video = dynamic_cast<CVideoDlg*>(work->Page(PageSlot::Video));
    ASSERT_NE(video, nullptr);
    // Every reply in and handled, also those of the requests the handling sent.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(PumpUntil([&] { return work->Command()->Transport()->WaitIdle(0); }, 10000));
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
    }
    auto selected = [&](int id) { return video->List(id)->GetLBText(video->List(id)->GetCurSel()); };
    EXPECT_EQ(video->ValueText(CVideoDlg::kMainQualityId), "7");
    EXPECT_EQ(video->ValueText(CVideoDlg::kMainGopId), "30");
    EXPECT_EQ(selected(CVideoDlg::kMainModeId), "vbr");
    EXPECT_EQ(video->ValueText(CVideoDlg::kMainLevelId), "4M");
    EXPECT_EQ(selected(CVideoDlg::kMainFpsId), "10 fps");
    EXPECT_EQ(selected(CVideoDlg::kMainResId), "1920x1080");
    EXPECT_EQ(selected(CVideoDlg::kRtpFirstId), "TCP");
    EXPECT_EQ(selected(CVideoDlg::kRtpSecondId), "UDP");
    EXPECT_EQ(selected(CVideoDlg::kJpegFpsId), "6 fps");
    EXPECT_TRUE(video->isEnabled());
    int lists = 0, corrections = 0;
    for (const QString& l : sim_->LogLines().mid(mark)) {
        lists += l.contains("root.action.list=video");
        corrections += l.contains("root.video.streamtype=");
    }
    // The correction goes out once (the work area's two list replies and the audio group's fan-out
    // hand the page the same record) and changes only its key on the camera.
    EXPECT_EQ(lists, 3);  // the login form's, the work area's reset and its video page
    EXPECT_EQ(corrections, 1);
    const QJsonObject after = storeOf();
    for (auto k = before.begin(); k != before.end(); ++k) {
        if (k.key() == "streamtype") continue;
        EXPECT_EQ(after[k.key()], k.value()) << k.key().toStdString();
    }
    EXPECT_EQ(after["streamtype"].toString(), "t_h264_1920x1080+jpeg_640x480+h264_320x240");
}

// A wrong password: "LogIn Fail", the form back with the focus on its first field.
TEST_F(ControlLifecycleTest, WrongPasswordShowsLogInFail) {
    OpenWithForm();
    LogIn("admin", "nope");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.isEmpty(); }, 15000));
    EXPECT_EQ(boxes.texts, QStringList{"LogIn Fail"});
    CLogInDlg* form = ctrl->LogInDlg();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ctrl->Animating());
    EXPECT_FALSE(ctrl->Opened());
    EXPECT_EQ(form->focusWidget(), form->AddressEdit());
    EXPECT_EQ(form->FocusIndex(), 0);
}

// A success arriving while frame 143 is shown opens only after 144, 145 and 146 have been drawn.
TEST_F(ControlLifecycleTest, SuccessWaitsForTheLastFrame) {
    OpenWithForm();
    ASSERT_TRUE(SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 1) == 0);
    ASSERT_TRUE(ctrl->Animating());
    ASSERT_TRUE(PumpUntil([&] { return ctrl->AnimationFrame() == 144; }, 10000));  // 143 drawn
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 2);
    EXPECT_TRUE(ctrl->LoggedIn());
    std::vector<int> seen;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (seen.empty() || seen.back() != ctrl->AnimationFrame()) seen.push_back(ctrl->AnimationFrame());
            return ctrl->Opened();
        },
        10000));
    EXPECT_EQ(seen.front(), 144);
    EXPECT_EQ(ctrl->AnimationFrame(), 147) << "opened right after frame 146";
    EXPECT_FALSE(ctrl->Animating());
    // A new start shows frame 141 first.
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 1);
    EXPECT_EQ(ctrl->AnimationFrame(), 141);
    EXPECT_FALSE(ctrl->LoggedIn());
}

// Log Out (command 0) brings the form back and fires 0; without the form a command only fires.
TEST_F(ControlLifecycleTest, PlayerCommands) {
    OpenWithForm();
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 1);
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 2);
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Opened(); }, 10000));
    sink->commands.clear();
    PostMessage(ctrl->Handle(), WM_PLAYER_COMMAND, 0);
    ASSERT_TRUE(PumpUntil([&] { return !sink->commands.empty(); }, 5000));
    EXPECT_EQ(sink->commands, std::vector<int32_t>{0});
    EXPECT_FALSE(ctrl->Opened());
    EXPECT_FALSE(ctrl->WorkArea()->isVisible());
    EXPECT_TRUE(ctrl->LogInDlg()->isVisible());
    EXPECT_EQ(ctrl->LogInDlg()->focusWidget(), ctrl->LogInDlg()->AddressEdit());

    // Command 2: the work area's new address goes into the form and the stored login result.
    sink->commands.clear();
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 1);
    SendMessageNow(ctrl->Handle(), WM_LOGIN_RESULT, 2);
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Opened(); }, 10000));
    ctrl->WorkArea()->SetCameraHost("10.1.2.3");
    ctrl->WorkArea()->SetHttpPort(8080);
    SendMessageNow(ctrl->Handle(), WM_PLAYER_COMMAND, 2);
    EXPECT_EQ(sink->commands, std::vector<int32_t>{2});
    EXPECT_EQ(ctrl->LogInDlg()->AddressEdit()->text(), "10.1.2.3");
    EXPECT_EQ(ctrl->LogInDlg()->PortEdit()->text(), "8080");
    EXPECT_EQ(ctrl->StoredLogInInfo().cameraAddress, "10.1.2.3");
    EXPECT_EQ(ctrl->StoredLogInInfo().httpPort, 8080);
    EXPECT_TRUE(ctrl->StoredLogInInfo().mainStreamAddress.startsWith("rtsp://10.1.2.3:"));
    EXPECT_FALSE(ctrl->Opened());
    EXPECT_TRUE(ctrl->LogInDlg()->isVisible());

    // Command 2 without an address to split fires nothing and changes nothing.
    sink->commands.clear();
    ctrl->WorkArea()->SetCameraHost("");
    SendMessageNow(ctrl->Handle(), WM_PLAYER_COMMAND, 2);
    EXPECT_TRUE(sink->commands.empty());
    // Without the login form every command is fired as it comes and nothing else happens.
    ctrl->SetUseLoginDialog(0);
    for (int c : {0, 2, 7}) SendMessageNow(ctrl->Handle(), WM_PLAYER_COMMAND, static_cast<uintptr_t>(c));
    EXPECT_EQ(sink->commands, (std::vector<int32_t>{0, 2, 7}));
    EXPECT_TRUE(ctrl->LogInDlg()->isVisible());
}

TEST(ControlAddressTest, ParseHttpAddressSplitsHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    for (const Case& c :
         {Case{"http://10.0.0.5:8080", true, "10.0.0.5", 8080},
          Case{"http://cam.local:80/index", true, "cam.local", 80}, Case{"http://:80", false, "", 0},
          Case{"http://cam:", false, "", 0}, Case{"http://cam", false, "", 0}, Case{"cam:80", false, "", 0},
          Case{"", false, "", 0}}) {
        QString host;
        int port = 0;
        EXPECT_EQ(CZelkLivePlayerCtrl::ParseHttpAddress(c.text, &host, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// Tab walks the form's ring; Enter presses its login button; Space never presses a button but still
// types into a field; Esc is eaten.
TEST_F(ControlLifecycleTest, KeyboardRules) {
    ctrl->SetUseLoginDialog(1);
    ASSERT_EQ(ctrl->Open(), 0);  // without address input: user id and password only
    CLogInDlg* form = ctrl->LogInDlg();
    EXPECT_EQ(ctrl->LogInRect(), QRect(400 - 125, 300 + 80, 250, 102));
    form->FocusFirst();
    ASSERT_EQ(form->focusWidget(), form->UserIdEdit());
    PressKey(form->UserIdEdit(), Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), form->PasswordEdit());
    PressKey(form->PasswordEdit(), Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), form->UserIdEdit());

    TypeText(form->PasswordEdit(), "a b");
    EXPECT_EQ(form->PasswordEdit()->text(), "a b");
    bool clicked = false;
    QObject::connect(form->LogInButton(), &QAbstractButton::clicked, [&] { clicked = true; });
    form->LogInButton()->setFocus();
    PressKey(form->LogInButton(), Qt::Key_Space, " ");
    EXPECT_FALSE(clicked);
    // Esc and Enter never reach the form's widgets; other keys do.
    KeySpy spy(form->LogInButton());
    PressKey(form->LogInButton(), Qt::Key_Escape);
    PressKey(form->LogInButton(), Qt::Key_Return);
    PressKey(form->LogInButton(), Qt::Key_A, "a");
    EXPECT_EQ(spy.pressed, std::vector<int>{Qt::Key_A});
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.isEmpty(); }, 5000));  // the Enter above
    boxes.texts.clear();

    // Enter: the form checks its fields (the address is empty here) and says so.
    PressKey(form->PasswordEdit(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.texts, QStringList{CLogInDlg::kCheckConnectText});

    // With the form hidden Enter goes on unchanged and presses nothing of the form's.
    form->hide();
    boxes.texts.clear();
    KeySpy editSpy(form->PasswordEdit());
    PressKey(form->PasswordEdit(), Qt::Key_Return);
    EXPECT_EQ(editSpy.pressed, std::vector<int>{Qt::Key_Return});
    // Messages are handled in the order they were posted: once one posted after the key has arrived,
    // a command the key had posted would have been handled (and its box shown).
    testsupport::MessageRecorder marker;
    ASSERT_TRUE(PostMessage(marker.Handle(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return marker.Count(WM_USER + 1) == 1; }, 5000));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A display in full screen is a top-level window of its own (the active one under a window manager):
// Esc pressed on it gives it back to the work area. Esc elsewhere outside the control is left alone.
TEST_F(ControlLifecycleTest, EscOnAFullScreenDisplayGivesItBack) {
    SetUpWithoutTheForm(QStringLiteral("rtsp://127.0.0.1:1/h264"));
    ASSERT_EQ(ctrl->Open(), 0);
    WorkAreaDialog* work = ctrl->WorkArea();
    ASSERT_NE(work, nullptr);
    DispWnd* display = work->Display(0);
    ASSERT_NE(display, nullptr);
    QWidget* parent = display->parentWidget();
    const QRect place = display->geometry();
    display->SetFullScreen(true);
    ASSERT_TRUE(display->IsFullScreen());
    ASSERT_TRUE(display->isWindow());

    QWidget elsewhere;
    KeySpy other(&elsewhere);
    PressKey(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(other.pressed, std::vector<int>{Qt::Key_Escape});
    EXPECT_TRUE(display->IsFullScreen());

    KeySpy spy(display);
    PressKey(display, Qt::Key_Escape);
    EXPECT_TRUE(spy.pressed.empty());
    EXPECT_FALSE(display->IsFullScreen());
    EXPECT_EQ(display->parentWidget(), parent);
    EXPECT_EQ(display->geometry(), place);
}

// Closing the control while a login runs tears everything down without a late message reaching it.
TEST_F(ControlLifecycleTest, CloseWhileLoggingIn) {
    ASSERT_TRUE(sim_->Script(R"({"prefix": "/Account.cgi", "action": "delay", "ms": 300})"));
    OpenWithForm();
    LogIn("admin", "admin1234");
    ASSERT_TRUE(PumpUntil([&] { return ctrl->Animating(); }, 10000));
    ole_->Close(0);
    EXPECT_EQ(ctrl->LogInDlg(), nullptr);
    EXPECT_FALSE(ctrl->Created());
    PumpFor(500);
    EXPECT_TRUE(boxes.texts.isEmpty());
    sim_->ClearScripts();
}
