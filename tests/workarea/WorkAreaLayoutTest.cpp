// The live displays of the work area: geometry, stream toggle and dual view, second-stream changes,
// address changes, audio and volume.
#include "WorkAreaTestSupport.h"
#include "cgi/CapabilityGlobals.h"
#include "media/DispWnd.h"
#include "platform/audio/Wave.h"
#include "pages/ImgDlg.h"
#include "pages/TwoMotorCtrlDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRTabCtrl.h"
#include "workarea/SetupMenuDlg.h"

using namespace watest;
using platform::Rect;

namespace {
Rect Geometry(QWidget* w) { return Rect::FromQRect(w->geometry()); }
}  // namespace

// The fitted rectangle keeps the full width or the full height of the input, whichever allows
// 16:9, and is centred in the other direction. Divisions round down: in the third case the box is
// 320 x 100, so the width becomes 100 * 16 / 9 = 177, the left edge 10 + (320 - 177) / 2 = 81 and
// the right edge 81 + 177 = 258.
TEST(FitRect16x9Test, Table) {
    struct Case {
        Rect in, out;
    } cases[] = {
        {{0, 0, 160, 160}, {0, 35, 160, 125}},
        {{0, 0, 1600, 900}, {0, 0, 1600, 900}},
        {{10, 20, 330, 120}, {81, 20, 258, 120}},
        {{0, 0, 100, 30}, {23, 0, 76, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitRect16x9(c.in), c.out);
}

class WorkAreaLiveTest : public WorkAreaTest {
protected:
    // An administrator's start sends five requests to the camera. Settling them here means the
    // checks that follow see a work area already filled from the replies, not one still loading.
    void StartAdmin() {
        Create(kGroupAdministrator);
        work->Start();
        Settle(5);
    }
};

TEST_F(WorkAreaLiveTest, LayoutTables) {
    StartAdmin();
    // The edit area and the stream toggle share a left edge at x0 + 320, where x0 = (width - 800)
    // / 2: width 1000 gives 100 + 320 = 420. The 700 case shows that a negative x0 is used as it
    // is and not held at 0.
    struct Case {
        int width;
        Rect area, toggle;
    } cases[] = {
        {1000, {420, 195, 900, 507}, Rect::XYWH(420, 35, 100, 22)},
        {800, {320, 195, 800, 507}, Rect::XYWH(320, 35, 100, 22)},
        {700, {270, 195, 750, 507}, Rect::XYWH(270, 35, 100, 22)},  // x0 = -50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        work->setGeometry(0, 0, c.width, 700);
        EXPECT_EQ(work->AreaEditRect(), c.area);
        EXPECT_EQ(Geometry(Item(WorkAreaDialog::kIdStreamToggle)), c.toggle);
        EXPECT_EQ(work->DisplayRect(), Rect(335, 70, c.width - 10, 690));
        // Log Out is tied to the right edge instead of x0: it ends at width - 120 + 115, which
        // leaves a margin of 5 px at each width.
        EXPECT_EQ(Geometry(Item(WorkAreaDialog::kIdLogOut)), Rect::XYWH(c.width - 120, 35, 115, 22));
    }
    // The loop leaves the control 700 px wide; the numbers below hold for 1000 x 700, where the
    // display rectangle is (335, 70, 990, 690).
    work->setGeometry(0, 0, 1000, 700);
    // Single view: display 0 under the caption row.
    ASSERT_NE(work->Display(0), nullptr);
    EXPECT_EQ(Geometry(work->Display(0)), Rect::XYWH(335, 100, 655, 328));
    EXPECT_EQ(work->Display(0)->StreamIndex(), 0);
    EXPECT_TRUE(work->StreamCaptionVisible(0));
    EXPECT_EQ(work->StreamCaption(0), "H.264");
    EXPECT_EQ(Geometry(Item(WorkAreaDialog::kIdDigitalZoom)), Rect::XYWH(990 - 180, 75, 180, 22));

    // Dual view: two fitted views side by side, the right one 3 px higher and 5 px taller.
    Command(WorkAreaDialog::kIdDual);
    ASSERT_NE(work->Display(1), nullptr);
    // The left view is 662 - 335 = 327 px wide, so 16:9 gives it a height of 183. The right view
    // is 318 px wide, which gives 178, and the extra 5 px bring it to 183 too.
    EXPECT_EQ(Geometry(work->Display(0)), Rect(335, 124, 662, 307));
    EXPECT_EQ(Geometry(work->Display(1)), Rect(672, 123, 990, 306));
    EXPECT_EQ(work->StreamCaption(1), work->Stream(work->SecondStreamType() + 1).name);
    // The simulator's own count is 3 here; the second view adds one.
    EXPECT_EQ(work->CounterText(), "Connected : 4");
}

// The dual view counts itself on top of the camera's count, which may be any 32-bit number: what is
// shown is clamped to what a camera can serve, and fits the counter's box whole.
TEST_F(WorkAreaLiveTest, DualViewCounterAtTheLargestCount) {
    // The two rows pin down the order of the arithmetic. The lowest count shows 1 in dual view, so
    // it is raised to 0 before the one is added; adding first would end at 0. The largest count
    // stays at 999, so the sum is limited again after the addition.
    struct Case {
        const char *count, *single, *dual;
    } cases[] = {
        {"2147483647", "Connected : 999", "Connected : 999"},
        {"-2147483648", "Connected : 0", "Connected : 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The count has to be in the simulator before the start, because the start is what reads
        // it.
        sim.Control("/_camsim/cgi/set",
                    QStringLiteral(R"({"store": {"cmd": {"streamcount": "%1"}}})").arg(c.count).toUtf8());
        StartAdmin();
        EXPECT_EQ(work->CounterText(), c.single);
        Command(WorkAreaDialog::kIdDual);
        ASSERT_NE(work->Display(1), nullptr);
        EXPECT_EQ(work->CounterText(), c.dual);
        QWidget* counter = Item(WorkAreaDialog::kIdCounter);
        ASSERT_NE(counter, nullptr);
        EXPECT_LE(counter->fontMetrics().horizontalAdvance(work->CounterText()), counter->width());
    }
}

TEST_F(WorkAreaLiveTest, StreamToggleCaptionsAndDualView) {
    // The mode is a global that outlives the fixture. The checks in this test are all EXPECT, so a
    // failed one still reaches the line that puts the old value back.
    const uint8_t saved = g_SubStreamMode;
    g_SubStreamMode = 1;  // "h264", "jpeg", "disable": the simulator's "jpeg" is type 1
    StartAdmin();
    EXPECT_EQ(work->SecondStreamType(), 1);
    // Stream 0 is the main stream, and a second stream of type t sits at index t + 1, so type 1
    // makes index 2 the target. The caption names the stream on display, while the target is the
    // one the next press brings.
    EXPECT_EQ(work->ToggleTarget(), 2);
    EXPECT_EQ(work->Command() ? Item(WorkAreaDialog::kIdStreamToggle)->isEnabled() : false, true);
    auto caption = [&] { return platform::GetWindowText(Item(WorkAreaDialog::kIdStreamToggle)); };
    EXPECT_EQ(caption(), "H.264");
    Command(WorkAreaDialog::kIdStreamToggle);
    EXPECT_EQ(caption(), "H.264 sub");
    EXPECT_EQ(work->Display(0)->StreamIndex(), 2);
    EXPECT_EQ(work->ToggleTarget(), 0);
    Command(WorkAreaDialog::kIdStreamToggle);
    EXPECT_EQ(caption(), "H.264");
    EXPECT_EQ(work->Display(0)->StreamIndex(), 0);

    // Dual view turns audio off; the toggle returns to stream 0 alone.
    work->Display(0)->EnableAudio(true);
    Command(WorkAreaDialog::kIdDual);
    EXPECT_FALSE(work->Display(1)->isHidden());
    EXPECT_EQ(work->Display(1)->StreamIndex(), 2);
    EXPECT_FALSE(work->Display(0)->AudioEnabled());
    // With its button hidden, the dual view is left through the stream toggle. That press goes to
    // stream 0, although display 1 was showing index 2.
    EXPECT_TRUE(Item(WorkAreaDialog::kIdDual)->isHidden());
    Command(WorkAreaDialog::kIdStreamToggle);
    EXPECT_TRUE(work->Display(1)->isHidden());
    EXPECT_FALSE(work->Display(1)->IsConnected());
    EXPECT_EQ(work->Display(0)->StreamIndex(), 0);
    EXPECT_EQ(caption(), "H.264");
    EXPECT_FALSE(work->Display(0)->AudioEnabled());  // leaving the dual view does not turn it on again

    // A second stream that means disabled, during dual view: back to stream 0 alone, both disabled.
    Command(WorkAreaDialog::kIdDual);
    // Type 2 is the "disable" entry in mode 1. The message is handled before the call returns, so
    // the checks below need no pumping.
    platform::SendMessageNow(work->Handle(), WM_SECOND_STREAM_CHANGED, 2);
    EXPECT_TRUE(work->Display(1)->isHidden());
    EXPECT_EQ(work->Display(0)->StreamIndex(), 0);
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdStreamToggle));
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdDual));
    g_SubStreamMode = saved;
}

// The stream limit must be set between creation and start, which is why StartAdmin is not used.
// The second display is made when the dual view is first opened, so a null pointer shows that the
// command was refused before it built anything.
TEST_F(WorkAreaLiveTest, DualNeedsTwoStreams) {
    Create(kGroupAdministrator);
    work->SetMaxStreamCount(1);
    work->Start();
    Settle(5);
    Command(WorkAreaDialog::kIdDual);
    EXPECT_EQ(work->Display(1), nullptr);
}

TEST_F(WorkAreaLiveTest, AddressChange) {
    StartAdmin();
    // The arguments are the old and new IP, then the old and new RTSP port. A change of port alone
    // rewrites the stream addresses in place and leaves the session running.
    work->OnNetworkInfoChange("127.0.0.1", "127.0.0.1", 554, 8554);
    EXPECT_EQ(work->Stream(0).address, "rtsp://127.0.0.1:8554/h264");
    EXPECT_EQ(work->Stream(2).address, "rtsp://127.0.0.1:8554/hsub");
    // The control is told through the message queue, so a count of zero means something only after
    // the queue has had time to deliver.
    platform::PumpFor(50);
    EXPECT_EQ(control.Count(WM_PLAYER_COMMAND), 0u);
    EXPECT_TRUE(work->KeepAliveRunning());

    // A new IP: every address and the camera host follow, even with stream 0 empty.
    StreamAddress streams[3] = {{"H.264", ""}, {"JPEG", "rtsp://127.0.0.1:554/jpeg"}, {"x", "not an address"}};
    work->SetStreamAddresses(3, streams);
    work->OnNetworkInfoChange("127.0.0.1", "10.0.0.9", 554, 554);
    EXPECT_EQ(work->Stream(0).address, "");
    EXPECT_EQ(work->Stream(1).address, "rtsp://10.0.0.9:554/jpeg");
    EXPECT_EQ(work->Stream(2).address, "not an address");
    EXPECT_EQ(work->CameraHost(), "10.0.0.9");
    // Keep-alive ends at once when the host changes, while the notice to the control, command 2,
    // arrives later through the queue.
    EXPECT_FALSE(work->KeepAliveRunning());
    ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == 1; }, 5000));
    EXPECT_EQ(control.entries.back().wParam, 2u);
}

TEST_F(WorkAreaLiveTest, AudioEnableAndVolume) {
    StartAdmin();
    auto* check = static_cast<CNRCheckButton*>(Item(WorkAreaDialog::kIdAudioEnable));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isHidden());  // the audio group says supported
    EXPECT_TRUE(check->checkState);   // and enabled
    EXPECT_TRUE(Shown(WorkAreaDialog::kIdSpeaker));
    Mark();
    check->SetCheck(false);
    Command(WorkAreaDialog::kIdAudioEnable);
    EXPECT_FALSE(Shown(WorkAreaDialog::kIdSpeaker));
    EXPECT_FALSE(Shown(WorkAreaDialog::kIdVolume));
    EXPECT_EQ(work->Audio().enable, 0);
    // The exact list also proves that switching audio off writes this one setting and nothing
    // else.
    EXPECT_EQ(Settle(1), QStringList({"root.audio.enable"}));
    EXPECT_TRUE(sim.LogLines().join("\n").contains("root.audio.enable=off"));

    // The volume is written to both channels at the end of a drag.
    auto* slider = static_cast<CNRSliderCtrl*>(Item(WorkAreaDialog::kIdVolume));
    ASSERT_NE(slider, nullptr);
    slider->SetPos(0x8000);
    platform::Message m;
    m.message = platform::WM_HSCROLL;
    // The high word, where a scroll message can carry a position, is 0 here. The volume still
    // comes out as 0x8000, so the handler takes it from the slider itself.
    m.wParam = platform::MAKEWPARAM(TB_ENDTRACK, 0);
    m.lParam = static_cast<intptr_t>(slider->Handle());
    work->Deliver(m);
    uint32_t volume = 0;
    ASSERT_TRUE(platform::GetWaveOutVolume(&volume));
    // The low word is the left channel and the high word the right one, so 0x8000 on both reads as
    // 0x80008000.
    EXPECT_EQ(volume, 0x80008000u);
    // The output volume is not part of the work area and survives it; full volume on both channels
    // is put back for the tests that follow.
    platform::SetWaveOutVolume(0xFFFFFFFFu);
}

TEST_F(WorkAreaLiveTest, ModesMoveTheDisplay) {
    StartAdmin();
    // This one pointer is used to the end: changing modes connects, hides and moves the same
    // window and does not replace it.
    DispWnd* d = work->Display(0);
    ASSERT_NE(d, nullptr);
    auto tab = [&](int mode) {
        work->TabBar()->selected = mode;
        Command(WorkAreaDialog::kIdTab);
    };
    // The payload is the page being left, then the page being opened.
    auto menu = [&](int page) {
        platform::SendMessageNow(work->Handle(), WM_SETUP_MENU_SELECT, 0, 0,
                                 platform::MakePayload<std::pair<int, int>>(work->CurrentSetupPage(), page));
    };
    tab(kModeSetup);
    EXPECT_FALSE(d->IsConnected());
    EXPECT_TRUE(d->isHidden());
    menu(kSetupMotion);
    EXPECT_TRUE(d->IsConnected());
    EXPECT_FALSE(d->isHidden());
    EXPECT_EQ(d->MouseActionMode(), 1);
    // Motion and privacy borrow the live display as their drawing surface. The mouse mode tells
    // them apart: 1 for motion, 2 for privacy, and 0 once the Live mode has it back.
    EXPECT_EQ(Geometry(d), work->AreaEditRect());
    menu(kSetupPrivacy);
    EXPECT_EQ(d->MouseActionMode(), 2);
    menu(kSetupNetwork);
    EXPECT_FALSE(d->IsConnected());
    tab(kModeLive);
    EXPECT_TRUE(d->IsConnected());
    EXPECT_EQ(d->StreamIndex(), 0);
    EXPECT_EQ(d->MouseActionMode(), 0);
    EXPECT_EQ(Geometry(d), Rect::XYWH(335, 100, 655, 328));
    tab(kModePlayback);
    EXPECT_FALSE(d->IsConnected());
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(work->Page(PageSlot::Playback)->isHidden());
    EXPECT_TRUE(work->SetupMenu()->isHidden());
}

TEST_F(WorkAreaLiveTest, PtzAndDigitalZoomPanels) {
    // Digital zoom support is switched on before the start, since the start decides from the
    // camera's settings whether the button shows.
    sim.Control("/_camsim/cgi/set", R"({"store": {"video": {"dzsupport": "on"}}})");
    StartAdmin();
    // The PTZ group reports zoom: the button shows; pressing it opens the panel with the camera's speeds.
    EXPECT_TRUE(Shown(WorkAreaDialog::kIdPtz));
    Command(WorkAreaDialog::kIdPtz);
    ASSERT_NE(work->PtzPanel(), nullptr);
    EXPECT_TRUE(work->PtzOn());
    EXPECT_FALSE(work->PtzPanel()->isHidden());
    EXPECT_EQ(work->PtzPanel()->ZoomValueText(), "3");
    EXPECT_EQ(work->PtzPanel()->FocusValueText(), "2");
    // A held motor gets its stop when the panel's close hides it.
    CNRBitmapButton* in = work->PtzPanel()->MotorButton(0);
    // OnPress takes screen coordinates, so the middle of the button is mapped to the screen first.
    const QPoint at = in->mapToGlobal(QPoint(in->width() / 2, in->height() / 2));
    Mark();
    work->PtzPanel()->OnPress(at.x(), at.y());
    work->PtzPanel()->close();  // the close box (as Esc): the owner is told and hides it
    ASSERT_TRUE(platform::PumpUntil([&] { return !work->PtzOn(); }, 5000));
    EXPECT_TRUE(work->PtzPanel()->isHidden());
    // No release is ever delivered, so the second request can come only from the panel being
    // closed. The list holds names alone; the log below tells "in" from "stop".
    EXPECT_EQ(Settle(2), QStringList({"root.ptz.zoom", "root.ptz.zoom"}));
    const QString log = sim.LogLines().join("\n");
    EXPECT_TRUE(log.contains("root.ptz.zoom=in"));
    EXPECT_TRUE(log.contains("root.ptz.zoom=stop"));

    // Digital zoom: the panel shows beside the button and closing it hides it again.
    EXPECT_TRUE(Shown(WorkAreaDialog::kIdDigitalZoom));
    ASSERT_NE(work->ZoomPanel(), nullptr);
    Command(WorkAreaDialog::kIdDigitalZoom);
    EXPECT_TRUE(work->DigitalZoomOn());
    EXPECT_FALSE(work->ZoomPanel()->isHidden());
    EXPECT_EQ(work->ZoomPanel()->size(), QSize(353, 153));
    work->ZoomPanel()->close();
    ASSERT_TRUE(platform::PumpUntil([&] { return !work->DigitalZoomOn(); }, 5000));
    EXPECT_TRUE(work->ZoomPanel()->isHidden());
    // Leaving the Live mode switches both panels off.
    Command(WorkAreaDialog::kIdDigitalZoom);
    // Both panels were closed above, so these two commands switch them on again and the change of
    // mode has something to switch off.
    Command(WorkAreaDialog::kIdPtz);
    work->TabBar()->selected = kModeSetup;
    Command(WorkAreaDialog::kIdTab);
    EXPECT_FALSE(work->DigitalZoomOn());
    EXPECT_FALSE(work->PtzOn());
}

TEST_F(WorkAreaLiveTest, SpeakerMicrophoneAndViewerBusyState) {
    StartAdmin();
    Command(WorkAreaDialog::kIdSpeaker);
    EXPECT_TRUE(work->Display(0)->AudioEnabled());
    EXPECT_TRUE(static_cast<CNRBitmapButton2*>(Item(WorkAreaDialog::kIdSpeaker))->latched);
    Command(WorkAreaDialog::kIdSpeaker);
    EXPECT_FALSE(work->Display(0)->AudioEnabled());
    EXPECT_FALSE(static_cast<CNRBitmapButton2*>(Item(WorkAreaDialog::kIdSpeaker))->latched);
    // The microphone button follows the state message, not a press: it latches on 1 and is
    // released on 0.
    platform::SendMessageNow(work->Handle(), WM_MIC_STATE, 1);
    EXPECT_TRUE(static_cast<CNRBitmapButton2*>(Item(WorkAreaDialog::kIdMicrophone))->latched);
    platform::SendMessageNow(work->Handle(), WM_MIC_STATE, 0);
    EXPECT_FALSE(static_cast<CNRBitmapButton2*>(Item(WorkAreaDialog::kIdMicrophone))->latched);
    work.reset();

    // A viewer never sees the busy cursor from a page change.
    Create(kGroupViewer);
    work->Start();
    // Checked twice: here with the start's requests still open, and again once both replies are
    // in. A viewer's start sends two requests where an administrator's sends five.
    EXPECT_FALSE(IsWaiting(work.get()));
    Settle(2);
    EXPECT_FALSE(IsWaiting(work.get()));
}

// The whole road: the work area's displays show the simulator's streams, one and then two at once.
TEST(WorkAreaStreams, LiveAndDualViewShowTheStreams) {
    testsupport::CamSim sim;
    testsupport::CamSim::Options o;
    o.rtsp = true;
    o.http = true;
    ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
    platform::Window host;
    host.resize(1000, 700);
    host.show();
    testsupport::MessageRecorder control;
    // Declared after the simulator, the host window and the recorder, so it is destroyed before
    // them; it is created inside the host and was given the recorder's address.
    WorkAreaDialog work(&control);
    ASSERT_TRUE(work.Create(&host));
    work.setGeometry(0, 0, 1000, 700);
    work.show();
    work.SetCameraHost("127.0.0.1");
    work.SetHttpPort(sim.HttpPort());
    work.SetUserGroup(kGroupViewer);  // no sign-in needed for what is tested here
    work.SetTransportFlags(1, 1);
    // Type 1 selects index 2 for the second view. That entry points at the JPEG address, so the
    // two displays decode different formats at the same time.
    work.SetSecondStreamType(1);
    StreamAddress streams[3] = {{"H.264", sim.RtspUrl("/h264")}, {"JPEG", sim.RtspUrl("/jpeg")},
                                {"H.264 sub", sim.RtspUrl("/jpeg")}};
    work.SetStreamAddresses(3, streams);
    work.Start();
    ASSERT_NE(work.Display(0), nullptr);
    EXPECT_EQ(work.Display(0)->TcpFlag(), 1);
    ASSERT_TRUE(platform::PumpUntil([&] { return work.Display(0)->FramesDrawn() >= 3; }, 20000));

    platform::Message dual;
    dual.message = platform::WM_COMMAND;
    dual.wParam = platform::MAKEWPARAM(WorkAreaDialog::kIdDual, platform::BN_CLICKED);
    // This test has no fixture, so it builds the button's click message by hand.
    work.Deliver(dual);
    ASSERT_NE(work.Display(1), nullptr);
    EXPECT_EQ(work.Display(1)->StreamIndex(), work.SecondStreamType() + 1);
    ASSERT_TRUE(platform::PumpUntil([&] { return work.Display(1)->FramesDrawn() >= 3; }, 20000));
    // Taken once the second view is drawing: a further rise shows that the first stream keeps
    // running beside it.
    const uint64_t drawn = work.Display(0)->FramesDrawn();
    ASSERT_TRUE(platform::PumpUntil([&] { return work.Display(0)->FramesDrawn() > drawn; }, 20000));
    // Stopping disconnects both displays but keeps the windows, so they can still be asked for
    // their state.
    work.Stop();
    EXPECT_FALSE(work.Display(0)->IsConnected());
    EXPECT_FALSE(work.Display(1)->IsConnected());
}
