// The work area against the camera simulator: requests at start per group and in recovery, the
// keep-alive, the fan-out to the pages, Log Out, the lock, tab and menu enabling.
#include <QApplication>

#include "WorkAreaTestSupport.h"
#include "cgi/CapabilityGlobals.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRTabCtrl.h"
#include "workarea/SetupMenuDlg.h"

using namespace watest;

TEST_F(WorkAreaTest, StartRequestsPerGroup) {
    struct Case {
        int group;
        QStringList expected;
    } cases[] = {
        {kGroupAdministrator, {"video", "video", "ptz", "audiostatus", "cmd"}},
        {kGroupOperator, {"video", "video", "ptz", "audiostatus", "cmd"}},
        {kGroupViewer, {"video", "cmd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Create(c.group);
        work->Start();
        EXPECT_EQ(Settle(c.expected.size()), c.expected);
        work.reset();
        fills.clear();
    }
}

TEST_F(WorkAreaTest, StartInRecovery) {
    Create(kGroupAdministrator, kCameraRecovery);
    work->Start();
    // The reset's video request, the Update page's info, cmd, and info again when the restricted
    // menu's selection of Update arrives.
    EXPECT_EQ(Settle(4), QStringList({"video", "info", "cmd", "info"}));
    EXPECT_EQ(work->Mode(), kModeSetup);
    EXPECT_EQ(work->CurrentSetupPage(), kSetupUpdate);
    EXPECT_TRUE(work->TabBar()->isHidden());
    CSetupMenuDlg* menu = work->SetupMenu();
    EXPECT_FALSE(menu->isHidden());
    EXPECT_TRUE(menu->Restricted());
    EXPECT_EQ(menu->Current(), kSetupUpdate);
    for (int k = 0; k < 9; ++k) {
        const bool shown = k == 1 || k == 3 || k == 5;
        EXPECT_EQ(!menu->Button(k)->isHidden(), shown) << k;
        if (shown) {
            EXPECT_EQ(menu->Button(k)->y(), k == 1 ? 10 : k == 3 ? 60 : 110);
        }
    }
    EXPECT_EQ(fills[PageSlot::Update].recovery, 1);
    EXPECT_GE(fills[PageSlot::Update].Count("SetSystemInfo"), 1);
    EXPECT_EQ(fills[PageSlot::Update].device.productName.Str(), "ZLK-IP2000");
    EXPECT_EQ(work->Display(0), nullptr);  // no display window was made
}

TEST_F(WorkAreaTest, KeepAliveEveryFiveSeconds) {
    Create(kGroupAdministrator);
    platform::SetTimerScale(0.01);  // 5 s -> 50 ms
    work->Start();
    ASSERT_TRUE(WaitRequests(5 + 6));
    const QStringList r = Requests().mid(5, 6);
    EXPECT_EQ(r, QStringList({"otp", "cmd", "otp", "cmd", "otp", "cmd"}));
    EXPECT_TRUE(work->KeepAliveRunning());

    // The lock stops it and disables the navigation.
    platform::SendMessageNow(work->Handle(), WM_WORKAREA_LOCK, kWorkAreaLock);
    EXPECT_FALSE(work->KeepAliveRunning());
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdLogOut));
    EXPECT_FALSE(work->TabBar()->isEnabled());
    for (int k = 0; k < 9; ++k) EXPECT_FALSE(work->SetupMenu()->Button(k)->isEnabled());
    Drain();  // keep-alive requests queued before the lock still go out
    Mark();
    platform::PumpFor(300);
    EXPECT_EQ(Requests().count("otp"), 0);
}

TEST_F(WorkAreaTest, LogOut) {
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    Mark();
    Command(WorkAreaDialog::kIdLogOut);
    EXPECT_EQ(Settle(1), QStringList({"logout"}));
    EXPECT_FALSE(work->KeepAliveRunning());
    ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == 1; }, 5000));
    EXPECT_EQ(control.entries.back().wParam, 0u);
    const QJsonObject store = QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object();
    EXPECT_EQ(store["sessions"].toInt(), 0);  // the session really ended on the camera
}

// Log Out while a page waits for its groups: the session is over, none of its replies comes, and the
// work area is no longer busy (no wait cursor over the login form, no mouse held).
TEST_F(WorkAreaTest, LogOutWhileAPageWaitsEndsTheWait) {
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    Command(WorkAreaDialog::kIdPageButton0 + 1);
    ASSERT_TRUE(IsWaiting(work.get()));
    Command(WorkAreaDialog::kIdLogOut);
    EXPECT_FALSE(IsWaiting(work.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(QWidget::mouseGrabber(), work.get());
}

TEST_F(WorkAreaTest, TabAndMenuPerGroup) {
    Create(kGroupOperator);
    work->Start();
    Settle(5);
    CNRTabCtrl* tab = work->TabBar();
    EXPECT_FALSE(tab->isHidden());
    EXPECT_FALSE(tab->tabEnabled[kModeSetup]);
    EXPECT_EQ(tab->HitTest(tab->QWidget::width() / 2, 5), -1);  // the Setup tab cannot be chosen
    EXPECT_TRUE(Shown(WorkAreaDialog::kIdLogOut));
    work.reset();

    Create(kGroupViewer);
    work->Start();
    Settle(2);
    EXPECT_TRUE(work->TabBar()->isHidden());
    EXPECT_EQ(work->CurrentCameraPage(), kCameraEmpty);
    EXPECT_FALSE(work->EmptyPage()->isHidden());
    EXPECT_TRUE(work->SetupMenu()->isHidden());
    // The video reply enables the toggle and Dual by the second-stream type ("jpeg": enabled).
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdStreamToggle));
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdDual));
    work.reset();

    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    EXPECT_TRUE(work->TabBar()->tabEnabled[kModeSetup]);
    work->TabBar()->selected = kModeSetup;
    Mark();
    Command(WorkAreaDialog::kIdTab);
    EXPECT_EQ(work->Mode(), kModeSetup);
    EXPECT_FALSE(work->SetupMenu()->isHidden());
    EXPECT_EQ(Settle(2), QStringList({"cmd", "schedulestatus"}));
    // Clicking the selected entry posts nothing; another entry switches the page.
    Mark();
    platform::Message click;
    click.message = platform::WM_COMMAND;
    click.wParam = platform::MAKEWPARAM(CSetupMenuDlg::kFirstId, platform::BN_CLICKED);
    work->SetupMenu()->Deliver(click);
    platform::PumpFor(100);
    Drain();
    EXPECT_TRUE(Requests().isEmpty());
    click.wParam = platform::MAKEWPARAM(CSetupMenuDlg::kFirstId + 4, platform::BN_CLICKED);
    work->SetupMenu()->Deliver(click);
    EXPECT_EQ(Settle(1), QStringList({"account"}));
    EXPECT_EQ(work->CurrentSetupPage(), kSetupAccount);
    EXPECT_EQ(fills[PageSlot::Account].Count("SetAccountInfo"), 1);
}

// Each page slot: the groups it requests when shown and the fill it receives once all have arrived.
TEST_F(WorkAreaTest, PageSlotsRequestAndFill) {
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    struct CameraCase {
        int page;
        PageSlot slot;
        QStringList groups;
        const char* fill;
    } camera[] = {
        {1, PageSlot::Osd, {"osd"}, "SetOsdInfo"},
        {2, PageSlot::Light, {"camera"}, "SetLightInfo"},
        {3, PageSlot::CameraImage, {"video", "camera"}, "SetCameraInfo"},
        {4, PageSlot::Advance, {"camera", "audiostatus", "alarmio"}, "SetAdvanceInfo"},
        {0, PageSlot::Video, {"video"}, "SetVideoInfo"},
    };
    for (const CameraCase& c : camera) {
        SCOPED_TRACE(c.page);
        Mark();
        Command(WorkAreaDialog::kIdPageButton0 + c.page);
        EXPECT_EQ(Settle(c.groups.size()), c.groups);
        EXPECT_GE(fills[c.slot].Count(c.fill), 1);
        EXPECT_EQ(fills[c.slot].command, work->Command());
        EXPECT_FALSE(work->Page(c.slot)->isHidden());
        EXPECT_FALSE(IsWaiting(work.get()));
    }
    EXPECT_EQ(fills[PageSlot::Video].video.mainFps, 2);
    EXPECT_EQ(fills[PageSlot::Advance].alarmIo.support, 1);
    // Filled when camera and audio are in, and again for the alarmio reply (which the command object
    // posts twice).
    EXPECT_EQ(fills[PageSlot::Advance].Count("SetAdvanceInfo"), 3);

    work->TabBar()->selected = kModeSetup;
    Command(WorkAreaDialog::kIdTab);
    Settle(0);
    struct SetupCase {
        int page;
        QStringList groups;
        const char* fill;
    } setup[] = {
        {1, {"network", "audiostatus"}, "SetNetworkInfo"}, {2, {"systemtimestatus"}, "SetSystemTimeInfo"},
        {3, {"info"}, "SetDeviceInfo"},                    {4, {"account"}, "SetAccountInfo"},
        {5, {"info"}, "SetSystemInfo"},                    {6, {"syslog", "acclog"}, "SetLogs"},
        {7, {"motion"}, "SetMotionInfo"},                  {8, {"privacystatus"}, "SetPrivacyInfo"},
        {0, {"cmd", "schedulestatus"}, "SetScheduleInfo"},
    };
    for (const SetupCase& c : setup) {
        SCOPED_TRACE(c.page);
        Mark();
        platform::SendMessageNow(work->Handle(), WM_SETUP_MENU_SELECT, 0, 0,
                                 platform::MakePayload<std::pair<int, int>>(work->CurrentSetupPage(), c.page));
        EXPECT_EQ(Settle(c.groups.size()), c.groups);
        EXPECT_GE(fills[static_cast<PageSlot>(c.page)].Count(c.fill), 1);
        EXPECT_FALSE(work->Page(static_cast<PageSlot>(c.page))->isHidden());
    }
    EXPECT_EQ(fills[PageSlot::Network].network.ipAddress.Str(), "192.168.1.90");
    EXPECT_EQ(fills[PageSlot::Log].list2.size(), 2);
    EXPECT_EQ(fills[PageSlot::Schedule].sdCard, 1);  // the cmd reply's SD card state
    EXPECT_EQ(fills[PageSlot::Update].recovery, 0);

    // Playback: schedule and cmd, then the file list because the card is there.
    work->TabBar()->selected = kModePlayback;
    Mark();
    Command(WorkAreaDialog::kIdTab);
    EXPECT_EQ(Settle(3), QStringList({"schedulestatus", "cmd", "file"}));  // play mode 1: events
    EXPECT_EQ(fills[PageSlot::PlaybackList].Count("ClearList"), 1);
    EXPECT_EQ(fills[PageSlot::PlaybackList].Count("SetFileList"), 1);
    EXPECT_EQ(fills[PageSlot::PlaybackList].list1, QStringList({"20140101-120000.avi", "20140101-130000.avi"}));
    // Refresh in Playback asks for the list again; outside it nothing.
    Mark();
    EXPECT_EQ(platform::SendMessageNow(work->Handle(), WM_PLAYBACK_LIST_REFRESH), 0);
    EXPECT_EQ(Settle(1), QStringList({"file"}));
    work->TabBar()->selected = kModeSetup;
    Command(WorkAreaDialog::kIdTab);
    Settle(2);
    Mark();
    EXPECT_EQ(platform::SendMessageNow(work->Handle(), WM_PLAYBACK_LIST_REFRESH), -1);
    Drain();
    EXPECT_TRUE(Requests().isEmpty());
}

// The fill waits for every group the page needs; the first reply already ends the busy state.
TEST_F(WorkAreaTest, FillWaitsForAllGroups) {
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    Command(WorkAreaDialog::kIdPageButton0 + 3);
    Settle(2);
    const int filled = fills[PageSlot::CameraImage].Count("SetCameraInfo");
    // Show the page again and answer by hand: the requests cleared both bits.
    work->ShowPage(kModeLive, 3, 3, 0, 0);
    EXPECT_TRUE(IsWaiting(work.get()));
    EXPECT_EQ(work->ArrivedMask() & ((1u << CGI_VIDEO) | (1u << CGI_CAMERA)), 0u);
    Drain();  // the simulator's own replies arrive and fill once more
    EXPECT_EQ(fills[PageSlot::CameraImage].Count("SetCameraInfo"), filled + 1);

    work->ShowPage(kModeLive, 3, 3, 0, 0);
    // A video reply of our own comes first: not filled yet, but no longer busy.
    const uint8_t subStreamMode = g_SubStreamMode;
    g_SubStreamMode = 0;
    VideoInfo v{};
    v.mainFps = 11;
    v.dzSupport = 1;
    v.secondStreamType = 1;  // disabled without an H.264 second stream
    Reply(CGI_VIDEO, platform::MakePayload<VideoInfo>(v));
    EXPECT_FALSE(IsWaiting(work.get()));
    EXPECT_TRUE(Shown(WorkAreaDialog::kIdDigitalZoom));
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdStreamToggle));
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdDual));
    EXPECT_EQ(fills[PageSlot::CameraImage].Count("SetCameraInfo"), filled + 1);
    g_SubStreamMode = subStreamMode;
    Drain();
    EXPECT_EQ(fills[PageSlot::CameraImage].video.mainFps, 2);  // the camera's own reply came last
}

TEST_F(WorkAreaTest, PlaybackWithoutCardSaysSo) {
    BoxRecorder boxes;
    Create(kGroupAdministrator);
    sim.Control("/_camsim/cgi/set", R"({"store": {"cmd": {"sdcard": "none"}}})");
    work->Start();
    Settle(5);
    for (int round = 0; round < 2; ++round) {
        work->TabBar()->selected = kModePlayback;
        Command(WorkAreaDialog::kIdTab);
        ASSERT_TRUE(platform::PumpUntil([&] { return boxes.texts.size() == round + 1; }, 10000));
        work->TabBar()->selected = kModeLive;
        Command(WorkAreaDialog::kIdTab);
    }
    EXPECT_EQ(boxes.texts.first(), "SD card is not detected");
    // Staying in Playback does not repeat it (the keep-alive's cmd replies).
    work->TabBar()->selected = kModePlayback;
    Command(WorkAreaDialog::kIdTab);
    ASSERT_TRUE(platform::PumpUntil([&] { return boxes.texts.size() == 3; }, 10000));
    platform::SendMessageNow(work->Handle(), platform::WM_TIMER, 0x4B41);
    Drain();
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(fills[PageSlot::PlaybackList].Count("SetFileList"), 0);
}

// The failure is shown once Start has returned (a page script's Open does not wait on it), in the
// current language.
TEST_F(WorkAreaTest, FailedConnectIsShownAfterStartReturns) {
    BoxRecorder boxes;
    Create(kGroupAdministrator);
    // No address says so; an address that cannot be used is named. The texts as a user reads them.
    struct Case {
        uint16_t lang;
        const char* host;
        int port;
        const char* expected;
    };
    const Case cases[] = {
        {1033, "", 80, "No camera address is set."},
        {1042, "", 80, "카메라 주소가 설정되지 않았습니다."},
        {1049, "  ", 80, "Адрес камеры не задан."},
        {1033, "127.0.0.1", 0, "Cannot connect to the camera at http://127.0.0.1:0."},
        {1042, "127.0.0.1", 0, "http://127.0.0.1:0 주소의 카메라에 연결할 수 없습니다."},
        {1049, "127.0.0.1", 0, "Не удаётся подключиться к камере по адресу http://127.0.0.1:0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port) + " in " + std::to_string(c.lang));
        g_LanguageId = c.lang;
        work->SetCameraHost(c.host);
        work->SetHttpPort(c.port);
        const qsizetype before = boxes.texts.size();
        work->Start();
        EXPECT_EQ(boxes.texts.size(), before);  // shown once Start has returned
        ASSERT_TRUE(platform::PumpUntil([&] { return boxes.texts.size() == before + 1; }, 5000));
        EXPECT_EQ(boxes.texts.last(), QString::fromUtf8(c.expected));
    }
    g_LanguageId = 1033;
}

TEST_F(WorkAreaTest, ConnectionCounter) {
    Create(kGroupAdministrator);
    EXPECT_EQ(work->CounterText(), "Connected : 0");
    work->Start();
    Settle(5);
    EXPECT_EQ(work->CounterText(), "Connected : 3");
}

TEST_F(WorkAreaTest, CameraPageArrows) {
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdPrevPage));
    Command(WorkAreaDialog::kIdNextPage);
    EXPECT_EQ(work->CurrentCameraPage(), 1);
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdPrevPage));
    for (int i = 0; i < 5; ++i) Command(WorkAreaDialog::kIdNextPage);
    EXPECT_EQ(work->CurrentCameraPage(), 4);
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdNextPage));
    EXPECT_TRUE(static_cast<CNRBitmapButton*>(Item(WorkAreaDialog::kIdPageButton0 + 4))->latched);
    Command(WorkAreaDialog::kIdPrevPage);
    EXPECT_EQ(work->CurrentCameraPage(), 3);
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdNextPage));
    EXPECT_FALSE(work->Page(PageSlot::CameraImage)->isHidden());
    EXPECT_TRUE(work->Page(PageSlot::Advance)->isHidden());
    Settle(0);
    EXPECT_GE(fills[PageSlot::CameraImage].Count("SetCameraInfo"), 1);
}
