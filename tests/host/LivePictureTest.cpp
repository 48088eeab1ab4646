// The live picture through the real control library, zelk-host and the camera simulator: a page that
// opens the control without the form with its own stream address (offscreen, in this process), and
// the program under Xvfb logging in through the form, its screenshot checked for the moving ball.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "HostFixture.h"
#include "host/HostDriver.h"
#include "platform/Message.h"
#include "support/CamSim.h"
#include "support/XServer.h"

using testsupport::CamSim;

namespace {

// Pixels of the simulator's ball (pure white) and of the black around it.
struct PictureCount {
    int white = 0, black = 0;
};
PictureCount CountPicture(const QImage& image) {
    PictureCount c;
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < x.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = row[i];
            if (qRed(p) >= 253 && qGreen(p) >= 253 && qBlue(p) >= 253) ++c.white;
            if (qRed(p) + qGreen(p) + qBlue(p) <= 24) ++c.black;
        }
    }
    return c;
}

bool StartSimulator(CamSim* sim) {
    CamSim::Options o;
    o.rtsp = true;
    o.http = true;
    if (!sim->Start(o)) return false;
    // The camera reports the RTSP port the simulator really listens on.
    return sim->Control("/_camsim/cgi/set", QStringLiteral(R"({"store": {"network": {"rtspport": "%1"}}})")
                                                .arg(sim->RtspPort())
                                                .toUtf8()) == "ok";
}

// A page that opens the control without the login form, on one stream of the given address.
QString PageWithoutTheForm(uint16_t httpPort, const QString& streamAddress) {
    return QStringLiteral(R"JS(
        player.SetHttpAddress('127.0.0.1', %1);
        player.SetGroup(0);
        player.SetMaxStreamCounts(1);
        player.SetRtspAddress(0, 'H.264', '%2');
        player.SetRtspMode(1, 1);
        player.ZelkLivePlayerCommand.connect(function (command) { if (command === 1) player.Open(); });
    )JS")
        .arg(httpPort)
        .arg(streamAddress);
}

}  // namespace

TEST_F(HostFixture, PageWithoutTheFormShowsTheLivePicture) {
    CamSim sim;
    ASSERT_TRUE(StartSimulator(&sim)) << sim.Error().toStdString();
    Host(PageWithoutTheForm(sim.HttpPort(), QStringLiteral("rtsp://127.0.0.1:%1/h264").arg(sim.RtspPort())));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HostDriver::Options d;
    d.screenshot = dir.path() + "/live.png";
    d.timeoutMs = 60000;
    bool finished = false, ok = false;
    HostDriver driver(session_->Window(), d, [&](bool good, const QString&) {
        finished = true;
        ok = good;
    });
    ASSERT_TRUE(platform::PumpUntil([&] { return finished; }, 70000));
    ASSERT_TRUE(ok);
    const PictureCount c = CountPicture(QImage(d.screenshot));
    EXPECT_GT(c.white, 60) << "the ball";  // the page is 640 x 480
    EXPECT_GT(c.black, 20000) << "the black around it";
}

// A page script's stream address of another scheme opens nothing: the control never fetches it, here
// from the simulator's own HTTP port, which logs every request it gets.
TEST_F(HostFixture, StreamAddressOfAnotherSchemeIsNotFetched) {
    CamSim sim;
    ASSERT_TRUE(StartSimulator(&sim)) << sim.Error().toStdString();
    Host(PageWithoutTheForm(sim.HttpPort(), QStringLiteral("http://127.0.0.1:%1/live.m3u8").arg(sim.HttpPort())));
    auto seen = [&](const char* what) {
        for (const QString& l : sim.LogLines())
            if (l.contains(what)) return true;
        return false;
    };
    // The work area is up and asking the camera for its state: the display had its address by then.
    ASSERT_TRUE(platform::PumpUntil([&] { return seen("root.action.list=cmd"); }, 30000));
    // The first keep-alive comes 5 s after the start: by then the display has tried its address and,
    // 3 s after that failed, tried it again.
    auto keptAlive = [&] {
        bool afterStart = false;
        for (const QString& l : sim.LogLines()) {
            afterStart = afterStart || l.contains("root.action.list=cmd");
            if (afterStart && l.contains("/Basic.cgi?root.sign.otpcode=*** ")) return true;
        }
        return false;
    };
    ASSERT_TRUE(platform::PumpUntil(keptAlive, 30000));
    EXPECT_FALSE(seen("live.m3u8"));
}

// The README's road under a real X server: the default page, a login typed into the form, the live
// view after it, saved by the program.
TEST(LivePictureOnX, ProgramLogsInAndSavesTheLiveView) {
    QProcess xvfb;
    const QString displayName = testsupport::StartXServer(&xvfb);
    if (xvfb.state() == QProcess::NotRunning && displayName.isEmpty()) GTEST_SKIP() << "no Xvfb";
    ASSERT_FALSE(displayName.isEmpty()) << "Xvfb reported no display";

    CamSim sim;
    ASSERT_TRUE(StartSimulator(&sim)) << sim.Error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZELK_HOST_PASSWORD", "admin1234");
    // Under the sanitizers: the OpenGL driver's once-per-process allocation is reported from a library
    // unloaded at exit, which no suppression can name; leaks of the program's own code are covered by
    // the tests that host the control in this process.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    auto run = [&](const QStringList& args, int ms) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZELK_HOST_PROGRAM), QStringList{"--registry", dir.path()} + args);
        const bool done = p.waitForFinished(ms);
        if (!done) {
            p.kill();
            p.waitForFinished(5000);
        }
        return std::make_pair(done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromUtf8(p.readAllStandardOutput()));
    };
    ASSERT_EQ(run({"--register"}, 30000).first, 0);
    const QString shot = dir.path() + "/screenshot.png";
    auto [code, out] = run(
        {"--param", "http_address=127.0.0.1", "--param", QStringLiteral("http_port=%1").arg(sim.HttpPort()),
         "--login", "admin", "--screenshot", shot, "--timeout", "60"},
        90000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("screenshot: " + shot)) << out.toStdString();
    // The default window on this 1280x1024 screen: the 1280x800 the layouts fit.
    EXPECT_EQ(QImage(shot).size(), QSize(1280, 800));
    const PictureCount c = CountPicture(QImage(shot));
    EXPECT_GT(c.white, 300) << "the ball";
    EXPECT_GT(c.black, 100000) << "the black around it";
}
