// The roads a user walks through the program, with real X input only: log in through the form, walk
// the modes and every page, change settings, the live view's panels and full screen, play a recording,
// log out.
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>

#include "XSession.h"

namespace e2e {
namespace {

// The groups each page asks the camera for when it is shown (the request log names them).
struct PageRoad {
    int index;
    const char* list;  // "root.action.list=<list>"
};
constexpr PageRoad kSetupPages[] = {
    {1, "network"}, {2, "systemtimestatus"}, {3, "info"},          {4, "account"},       {5, "info"},
    {6, "syslog"},  {7, "motion"},           {8, "privacystatus"}, {0, "schedulestatus"}};
constexpr PageRoad kCameraPages[] = {{1, "osd"}, {2, "camera"}, {3, "camera"}, {4, "alarmio"}, {0, "video"}};

}  // namespace

// Typing with the editing keys: the user id typed as "qdmin", Home, Delete, "a", End, "x", Backspace;
// the password with a slip mended by Backspace and a Home / End round trip.
TEST_F(ProgramOnX, LogInFormTakesEditedTextAndEnterShowsTheMovingPicture) {
    StartProgram();
    const int from = LogSize();
    Click(at::kUserId);
    Type("qdmin");
    Keys({"Home", "Delete"});
    Type("a");
    Keys({"End"});
    Type("x");
    Keys({"BackSpace"});
    Click(at::kPassword);
    Type(QString(kPassword).chopped(1) + "Z");
    Keys({"BackSpace", "Home", "End"});
    Type(QString(kPassword).right(1));
    Keys({"Return"});
    ASSERT_TRUE(Logged(from, "/Account.cgi?id=admin&")) << LogSince(from).join('\n').toStdString();
    ASSERT_TRUE(Until([&] { return WhitePixels(Shot(), at::kSingleView) > 200; }, 60000))
        << "no live picture";
    EXPECT_TRUE(Moves(at::kSingleView));
}

// Live, Setup and Playback; every set-up menu entry and every camera page shows its page and asks for
// its groups; one value changed on a set-up page and one on a camera page reach the camera as exactly
// that change.
TEST_F(ProgramOnX, ModesAndEveryPageAndOneChangeOfEachKind) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn());

    int from = LogSize();
    Click(at::kSetupTab);
    ASSERT_TRUE(Logged(from, "root.action.list=schedulestatus "));
    ASSERT_TRUE(Until([&] { return OrangeShare(Shot(), at::MenuEntryInside(0)) > 0.5; })) << "no set-up menu";
    // Shows one page by its button: the button takes the selected look, the page's own title replaces
    // the one before (a running clock or the live picture on a page would change the page area anyway)
    // and the page asks for its group.
    QImage title;
    auto show = [&](QPoint button, const QRect& look, const QRect& titleArea, const QString& list) {
        SCOPED_TRACE(list.toStdString());
        const int since = LogSize();
        Click(button);
        EXPECT_TRUE(Logged(since, QStringLiteral("root.action.list=%1 ").arg(list)));
        EXPECT_TRUE(Until([&] {
            const QImage now = Shot().copy(titleArea);
            return now != title && OrangeShare(last_, look) > 0.3;
        })) << "the button is not selected or its page not shown";
        title = last_.copy(titleArea);
    };
    title = Shot().copy(at::kPageTitle);
    for (const PageRoad& p : kSetupPages)
        show(at::MenuEntry(p.index), at::MenuEntryInside(p.index), at::kPageTitle, p.list);

    // The network page: the server port, its own Apply.
    show(at::MenuEntry(1), at::MenuEntryInside(1), at::kPageTitle, "network");
    {
        const QJsonObject before = Store();
        from = LogSize();
        Click(at::kServerPort);
        Keys({"End", "BackSpace"});
        Type("2");
        Click(at::kPortsApply);
        ASSERT_TRUE(Logged(from, "root.network.serverport=")) << LogSince(from).join('\n').toStdString();
        EXPECT_EQ(Changes(before, Store()), QStringList{"network.serverport=5002"});
        // The page checks the change behind a modal wait box for a few seconds: the Live tab answers
        // once it is gone, and nothing else has been sent meanwhile.
        ASSERT_TRUE(Until([&] {
            Click(at::kLiveTab);
            return OrangeShare(Shot(), at::kLiveTabInside) > 0.02;
        })) << "the Live tab does not answer";
        EXPECT_EQ(Changes(before, Store()), QStringList{"network.serverport=5002"});
    }
    ASSERT_TRUE(Moves(at::kSingleView)) << "the live picture stands still";
    title = Shot().copy(at::kCameraPageTitle);
    for (const PageRoad& p : kCameraPages)
        show(at::CameraPageButton(p.index), at::CameraPageButtonInside(p.index), at::kCameraPageTitle,
             p.list);

    // The on-screen display page: the title, sent with its check button.
    show(at::CameraPageButton(1), at::CameraPageButtonInside(1), at::kCameraPageTitle, "osd");
    const QJsonObject before = Store();
    from = LogSize();
    Click(at::kOsdTitle);
    Keys({"End"});
    Type("s");
    Click(at::kOsdTitleSend);
    ASSERT_TRUE(Logged(from, "root.osd.titletext=")) << LogSince(from).join('\n').toStdString();
    EXPECT_EQ(Changes(before, Store()), QStringList{"osd.titletext=Front doors"});

    from = LogSize();
    Click(at::kPlaybackTab);
    EXPECT_TRUE(Logged(from, "root.action.list=file "));
    EXPECT_TRUE(Until([&] { return Share(Shot(), at::kPlaybackPicture, 0) > 0.95; })) << "no playback page";
    EXPECT_EQ(Changes(before, Store()), QStringList{"osd.titletext=Front doors"}) << "more was sent later";
}

// Dual view shows both streams moving; the digital-zoom and PTZ panels open and close from their
// buttons; a double click puts the display on the whole screen and Esc brings it back.
TEST_F(ProgramOnX, DualViewPanelsAndFullScreen) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // This camera offers digital zoom.
    ASSERT_EQ(sim_.Control("/_camsim/cgi/set", R"({"store": {"video": {"dzsupport": "on"}}})"), "ok");
    ASSERT_NO_FATAL_FAILURE(LogIn());

    Click(at::kDual);
    EXPECT_TRUE(MovesBoth(at::kLeftView, at::kRightView)) << "dual view without two moving pictures";
    Click(at::kStreamToggle);
    ASSERT_TRUE(Until([&] { return WhitePixels(Shot(), at::kSingleView) > 200; })) << "no single view again";

    struct Panel {
        const char* name;
        QPoint button;
        QRect inside;
    };
    for (const Panel& p :
         {Panel{"digital zoom", at::kDigitalZoom, at::kZoomPanel}, Panel{"PTZ", at::kPtz, at::kPtzPanel}}) {
        SCOPED_TRACE(p.name);
        Click(p.button);
        EXPECT_TRUE(Until([&] { return Share(Shot(), p.inside, kSkinBack) > 0.5; }))
            << "the panel does not open";
        Click(p.button);
        EXPECT_TRUE(Until([&] { return Share(Shot(), p.inside, kSkinBack) < 0.1; }))
            << "the panel does not close";
    }

    Click(at::kSingleView.center(), 2);
    EXPECT_TRUE(Until([&] { return Share(Shot(), at::kBelowView, kSkinBack) == 0; })) << "no full screen";
    EXPECT_TRUE(Moves(at::kBelowView.united(at::kSingleView))) << "the full-screen picture stands still";
    Keys({"Escape"});
    EXPECT_TRUE(Until([&] { return Share(Shot(), at::kBelowView, kSkinBack) > 0.9; })) << "Esc leaves it on";
    EXPECT_TRUE(Moves(at::kSingleView)) << "the live picture stands still after full screen";
}

// A recording on the camera's SD card plays to its end; Log Out then shows the login form again and
// the page hears event 0.
TEST_F(ProgramOnX, PlaybackToTheEndAndLogOut) {
    const QString sd = dir_.path() + "/sd";
    ASSERT_TRUE(QDir().mkpath(sd + "/EVENT") && QDir().mkpath(sd + "/CONT"));
    const QString name = QStringLiteral("20140101-120000.avi");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc=size=320x240:rate=25",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:sample_rate=8000",
                            "-t",
                            "3",
                            "-map",
                            "0:v",
                            "-map",
                            "1:a",
                            "-c:v",
                            "libx264",
                            "-profile:v",
                            "baseline",
                            "-g",
                            "25",
                            "-bf",
                            "0",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "pcm_mulaw",
                            "-ar",
                            "8000",
                            "-ac",
                            "1",
                            sd + "/EVENT/" + name});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().toStdString();
    ASSERT_NO_FATAL_FAILURE(StartProgram(sd));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    int from = LogSize();
    Click(at::kPlaybackTab);
    ASSERT_TRUE(Logged(from, "root.action.list=file "));
    // The list shows the recording; the labels read 00:00:00 before anything plays.
    const QRect row(at::kFirstRecording.x() - 70, at::kFirstRecording.y() - 8, 140, 16);
    ASSERT_TRUE(Until([&] { return WhitePixels(Shot(), row) > 20; })) << "no recording listed";
    const QImage zero = last_.copy(at::kPositionLabel);

    from = LogSize();
    Click(at::kFirstRecording, 2);
    ASSERT_TRUE(Logged(from, "SD GET /SD/EVENT/" + name)) << LogSince(from).join('\n').toStdString();
    EXPECT_TRUE(Moves(at::kPlaybackPicture)) << "the recording does not play";
    // At the end the position reads as the duration (3 s), and the picture stands.
    ASSERT_TRUE(Until(
        [&] {
            const QImage s = Shot();
            return s.copy(at::kDurationLabel) != zero &&
                   s.copy(at::kPositionLabel) == s.copy(at::kDurationLabel);
        },
        60000))
        << "the recording does not reach its end";
    // From the next screenshot on (a screenshot takes longer than a frame interval, so a last frame
    // drawn with the label is on it), the picture stands over a span of many frame intervals (25 per
    // second), with the position still at the end.
    const QImage end = Shot().copy(at::kPlaybackPicture);
    QElapsedTimer span;
    span.start();
    for (int shots = 0; shots < 3 || span.elapsed() < 1500; ++shots) {
        const QImage s = Shot();
        ASSERT_EQ(s.copy(at::kPlaybackPicture), end) << "the picture moves on after the end";
        ASSERT_EQ(s.copy(at::kPositionLabel), s.copy(at::kDurationLabel)) << "the position leaves the end";
    }

    from = LogSize();
    Click(at::kLogOut);
    EXPECT_TRUE(Until([&] { return Share(Shot(), at::kLogInForm.adjusted(5, 5, -5, -5), kLogInBack) > 0.4; }))
        << "no login form after Log Out";
    EXPECT_TRUE(Until([&] { return HostOutput().contains("event ZelkLivePlayerCommand(0)"); }))
        << HostOutput().toStdString();
    EXPECT_TRUE(Logged(from, "/Account.cgi?logout="));
}

}  // namespace e2e
