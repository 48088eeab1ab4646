/*
 * Drives a video display window with real encoded pictures and checks what it draws, skips and
 * reports. The suite setup makes two short clips with ffmpeg and splits them into packets once;
 * tests then feed stamped copies of those packets either straight into DecodeAndDraw or through
 * the input queue and the decode thread. Results are read back from the frame counter, the sync
 * state, the RGB snapshot and the presented image. Mouse and full-screen tests send Qt events to
 * the window instead, and the last test plays a stream from a simulated camera and takes that
 * camera away. Tests that wait for another thread or the network pump messages until a condition
 * holds or a time limit ends.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <vector>

#include "alsa/AlsaTestDevice.h"
#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "net/RtspCtrl.h"
#include "platform/Tick.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"

using testsupport::CamSim;

namespace {

// Runs ffmpeg; true on success.
bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    // waitForFinished is false both on a timeout and when ffmpeg cannot be started, so a machine
    // without ffmpeg fails here and the exit code is not looked at.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The video packets of a file as the reader would hand them over.
std::vector<std::unique_ptr<StreamPacket>> ReadPackets(const QString& file, uint8_t kind) {
    std::vector<std::unique_ptr<StreamPacket>> out;
    AVFormatContext* ctx = nullptr;
    // A file that cannot be opened gives an empty list, which the size checks in the suite setup
    // turn into a failure.
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) != 0) return out;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        if (ctx->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            auto sp = StreamPacket::Create(pkt->size);
            memcpy(sp->data.get(), pkt->data, pkt->size);
            // The tick is not set here; Copy stamps it at the moment a test uses the packet.
            sp->key = (pkt->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
            sp->kind = kind;
            out.push_back(std::move(sp));
        }
        // av_read_frame hands out a new reference each time, so it has to be released for packets
        // of other streams too.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return out;
}

// Gives the window a packet of its own with a chosen age. The suite's packets are shared between
// tests and must stay unchanged, and the queue takes ownership of what is pushed.
std::unique_ptr<StreamPacket> Copy(const StreamPacket& p, uint32_t tick) {
    auto c = StreamPacket::Create(p.size);
    memcpy(c->data.get(), p.data.get(), p.size);
    c->key = p.key;
    c->kind = p.kind;
    c->tick = tick;
    return c;
}

// Encoding is slow, so the clips are made once for the suite and shared through static pointers;
// tests only read them.
class Clips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        QString h264 = dir_->filePath("clip.h264");
        // 3 seconds at 25 pictures a second give 75 packets. Key frames are at most 50 pictures
        // apart and there are no B-frames, so pictures come out in packet order and each one after
        // the first leans on earlier ones.
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "3", "-c:v", "libx264",
                            "-profile:v", "baseline", "-g", "50", "-bf", "0", "-pix_fmt", "yuv420p", h264}));
        testsrc_ = new std::vector<std::unique_ptr<StreamPacket>>(ReadPackets(h264, MEDIA_H264));
        QString solid = dir_->filePath("solid.mjpeg");
        // One flat colour makes the expected value the same for every pixel, whatever the chroma
        // subsampling does, and the high quality setting keeps the JPEG error small.
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x3060C0:size=64x48:rate=5", "-t", "1", "-c:v", "mjpeg",
                            "-q:v", "2", "-pix_fmt", "yuvj420p", "-f", "mjpeg", solid}));
        solid_ = new std::vector<std::unique_ptr<StreamPacket>>(ReadPackets(solid, MEDIA_MJPEG));
        // The backlog test indexes packets 0 to 44, so at least 45 are needed.
        ASSERT_GT(testsrc_->size(), 44u);
        ASSERT_FALSE(solid_->empty());
    }
    static void TearDownTestSuite() {
        delete testsrc_;
        delete solid_;
        delete dir_;
    }
    static QTemporaryDir* dir_;
    static std::vector<std::unique_ptr<StreamPacket>>* testsrc_;
    static std::vector<std::unique_ptr<StreamPacket>>* solid_;
};
QTemporaryDir* Clips::dir_ = nullptr;
std::vector<std::unique_ptr<StreamPacket>>* Clips::testsrc_ = nullptr;
std::vector<std::unique_ptr<StreamPacket>>* Clips::solid_ = nullptr;

// Member order matters: members are destroyed in reverse, so the window goes before the owner it
// was given and before its parent widget. A parent destroyed first would delete its child, which
// is a member here and not a heap object.
struct Window {
    QWidget parent;
    testsupport::MessageRecorder owner;
    DispWnd wnd;
    Window() {
        parent.resize(400, 300);
        parent.show();
        wnd.Create(&parent, &owner);
        // The size equals that of the H.264 clip, and the overlay test expects it as the client
        // rectangle.
        wnd.setGeometry(10, 10, 320, 240);
    }
};

// Writes each mouse call as one line of text into a log that belongs to the test, such as "down 9
// 5,6" for flags 9 at x 5, y 6.
class RecordingHandler : public IDispWndMouseActionHandler {
public:
    explicit RecordingHandler(std::vector<std::string>* log) : log_(log) {}
    void OnLButtonDown(uint32_t f, int x, int y) override { Add("down", f, x, y); }
    void OnMouseMove(uint32_t f, int x, int y) override { Add("move", f, x, y); }
    void OnLButtonUp(uint32_t f, int x, int y) override { Add("up", f, x, y); }
    void OnReserved(uint32_t, int, int) override { log_->push_back("reserved"); }
    void OnRButtonDown(uint32_t f, int x, int y) override { Add("rdown", f, x, y); }
    void Draw(QPainter& dc, const QRect& client) override {
        // A solid red corner square that a test can find again in the presented image.
        dc.fillRect(QRect(0, 0, 20, 20), QColor(255, 0, 0));
        draws++;
        lastClient = client;
    }
    int draws = 0;
    QRect lastClient;

private:
    void Add(const char* what, uint32_t f, int x, int y) {
        log_->push_back(std::string(what) + " " + std::to_string(f) + " " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    std::vector<std::string>* log_;
};

}  // namespace

// The rows with a picture drawn start from 31 for a batch of 1, 21 for 2 and 4, 16 for 5 and 9,
// and 11 for 10 and 44. The time spent is taken off, so 31 - 5 = 26, but the result stays at 10 or
// more: 11 - 11 gives 10, not 0. With nothing drawn the pause is 1, whatever the other two values
// are.
TEST(DispWndPacing, PauseTable) {
    struct Case {
        int drawn;
        uint32_t spent;
        int32_t batch;
        uint32_t pause;
    } cases[] = {
        {1, 0, 1, 31}, {1, 5, 1, 26},   {1, 0, 2, 21},  {1, 0, 4, 21},  {1, 0, 5, 16},  {1, 0, 9, 16},
        {1, 0, 10, 11}, {1, 0, 44, 11}, {1, 11, 10, 10}, {1, 40, 1, 10}, {0, 0, 1, 1},   {0, 50, 44, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DispWnd::PacingPause(c.drawn, c.spent, c.batch), c.pause)
            << c.drawn << " " << c.spent << " " << c.batch;
}

TEST_F(Clips, KeyFrameGatingAndStalePackets) {
    Window w;
    const auto& clip = *testsrc_;
    ASSERT_EQ(clip[0]->key, 1);
    uint32_t now = platform::TickCount();
    // a stream that starts inside a group of pictures shows nothing until its key frame
    EXPECT_EQ(w.wnd.DecodeAndDraw(Copy(*clip[1], now).get()), 0);
    EXPECT_FALSE(w.wnd.Synced());
    EXPECT_EQ(w.wnd.DecodeAndDraw(Copy(*clip[0], now).get()), 1);
    EXPECT_TRUE(w.wnd.Synced());
    EXPECT_EQ(w.wnd.FramesDrawn(), 1u);
    EXPECT_EQ(w.wnd.DecodeAndDraw(Copy(*clip[1], platform::TickCount()).get()), 1);
    // a live packet a second old is skipped and the window waits for the next key frame
    EXPECT_EQ(w.wnd.DecodeAndDraw(Copy(*clip[2], platform::TickCount() - 1000).get()), 0);
    EXPECT_FALSE(w.wnd.Synced());
    // This packet is fresh, so its age is no reason to skip it; it is refused because the skipped
    // one before it broke the chain of references.
    EXPECT_EQ(w.wnd.DecodeAndDraw(Copy(*clip[3], platform::TickCount()).get()), 0);
    EXPECT_EQ(w.wnd.FramesDrawn(), 2u);
    // Losing sync does not clear the picture already on show.
    EXPECT_FALSE(w.wnd.PresentedImage().isNull());

    // the same old packet on a playback window is decoded
    Window p;
    p.wnd.SetPlayback(true);
    EXPECT_EQ(p.wnd.DecodeAndDraw(Copy(*clip[0], platform::TickCount() - 5000).get()), 1);
    EXPECT_EQ(p.wnd.FramesDrawn(), 1u);
}

TEST_F(Clips, BacklogOf45IsDroppedAnd44IsDecoded) {
    const auto& clip = *testsrc_;
    {
        Window w;
        // Playback mode takes the packets' age out of the test, leaving the length of the queue as
        // the only difference between the two halves.
        w.wnd.SetPlayback(true);
        // The queue is filled before the thread starts, so the thread meets the whole backlog at
        // once rather than a few packets at a time.
        for (int i = 0; i < 45; ++i) w.wnd.InputQueue().Push(Copy(*clip[i], platform::TickCount()));
        w.wnd.StartDecodeThread();
        ASSERT_TRUE(platform::PumpUntil([&] { return w.wnd.InputQueue().Count() == 0; }, 10000));
        // The queue can be empty before its packets have been dealt with, so a wrongly drawn
        // picture gets time to show up in the counter.
        platform::PumpFor(200);
        EXPECT_EQ(w.wnd.FramesDrawn(), 0u);
        // The dropped batch began with a key frame, and even that one was not decoded.
        EXPECT_FALSE(w.wnd.Synced());
    }
    {
        Window w;
        w.wnd.SetPlayback(true);
        for (int i = 0; i < 44; ++i) w.wnd.InputQueue().Push(Copy(*clip[i], platform::TickCount()));
        w.wnd.StartDecodeThread();
        ASSERT_TRUE(platform::PumpUntil([&] { return w.wnd.FramesDrawn() == 44; }, 20000));
    }
}

TEST_F(Clips, CodecChangeReplacesTheDecoderAndSnapshotFollowsTheSize) {
    Window w;
    int width = 0, height = 0;
    EXPECT_EQ(w.wnd.GetRgbFrame(&width, &height), nullptr);  // nothing decoded yet
    w.wnd.SetZoomRect(0, 0, 88, 60);                          // no renderer yet: dropped
    w.wnd.SetColorAdjust(10, 0, 0, 0);
    ASSERT_EQ(w.wnd.DecodeAndDraw(Copy(*(*testsrc_)[0], platform::TickCount()).get()), 1);
    const uint8_t* rgb = w.wnd.GetRgbFrame(&width, &height);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // an MJPEG picture within the same connection: new decoder, new size
    ASSERT_EQ(w.wnd.DecodeAndDraw(Copy(*(*solid_)[0], platform::TickCount()).get()), 1);
    rgb = w.wnd.GetRgbFrame(&width, &height);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // a solid colour 0x3060C0 comes back as B, G, R, 0 in every pixel
    for (int i : {0, 64 * 24 + 32, 64 * 48 - 1}) {
        // There are 4 bytes per pixel. The indices are the first pixel, the one at row 24, column
        // 32 (1568), and the last (3071), so a wrong size or row length would show. The tolerance
        // of 6 covers JPEG loss and colour conversion rounding.
        EXPECT_NEAR(rgb[i * 4 + 0], 0xC0, 6) << i;
        EXPECT_NEAR(rgb[i * 4 + 1], 0x60, 6) << i;
        EXPECT_NEAR(rgb[i * 4 + 2], 0x30, 6) << i;
        EXPECT_EQ(rgb[i * 4 + 3], 0) << i;
    }
}

TEST_F(Clips, MouseGoesToTheActiveEditorAndItsOverlayIsOnTop) {
    Window w;
    std::vector<std::string> log;
    auto handler = std::make_unique<RecordingHandler>(&log);
    // Ownership moves to the window on the next line; this plain pointer is kept to read the draw
    // counters later.
    RecordingHandler* h = handler.get();
    w.wnd.SetMouseActionHandler(1, std::move(handler));

    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Qt's `buttons` is the state after the event, so a release passes no button and is logged
        // with flags 0. sendEvent delivers before it returns, so the log can be checked at once.
        QMouseEvent e(type, at, w.wnd.mapToGlobal(at), button, buttons, mods);
        QCoreApplication::sendEvent(&w.wnd, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 6});  // mode 0: default editor
    EXPECT_TRUE(log.empty());
    w.wnd.SetMouseActionMode(1);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 6}, Qt::ControlModifier);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {7, 8});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {9, 10});
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {1, 2}, Qt::ShiftModifier);
    // The flags add up 1 for the left button, 2 for the right, 4 for Shift and 8 for Ctrl: 9 is
    // left with Ctrl, 6 is right with Shift.
    EXPECT_EQ(log, (std::vector<std::string>{"down 9 5,6", "move 1 7,8", "up 0 9,10", "rdown 6 1,2"}));

    // a double-click in an editing mode does not go full screen
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {5, 6});
    EXPECT_FALSE(w.wnd.IsFullScreen());

    ASSERT_EQ(w.wnd.DecodeAndDraw(Copy(*(*testsrc_)[0], platform::TickCount()).get()), 1);
    EXPECT_EQ(h->draws, 1);
    EXPECT_EQ(h->lastClient, QRect(0, 0, 320, 240));
    QImage shown = w.wnd.PresentedImage();
    ASSERT_FALSE(shown.isNull());
    // The pixel lies inside the 20 x 20 square and is exactly red, so the overlay was painted
    // after the picture and into the presented image itself.
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(255, 0, 0));
}

TEST(DispWndFullScreen, DoubleClickTogglesAndRestoresParentAndPlace) {
    Window w;
    ASSERT_EQ(w.wnd.parentWidget(), &w.parent);
    QRect before = w.wnd.geometry();
    QPoint at(5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w.wnd.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&w.wnd, &dbl);
    EXPECT_TRUE(w.wnd.IsFullScreen());
    // Full screen is reached by detaching the window from its parent and making it top-level, so
    // both parent and geometry must be put back afterwards.
    EXPECT_EQ(w.wnd.parentWidget(), nullptr);
    EXPECT_TRUE(w.wnd.isWindow());
    EXPECT_EQ(w.wnd.geometry(), w.parent.screen()->geometry());
    QCoreApplication::sendEvent(&w.wnd, &dbl);
    EXPECT_FALSE(w.wnd.IsFullScreen());
    EXPECT_EQ(w.wnd.parentWidget(), &w.parent);
    EXPECT_EQ(w.wnd.geometry(), before);
    // a disconnect always leaves full screen
    w.wnd.SetFullScreen(true);
    w.wnd.Disconnect(1);
    EXPECT_FALSE(w.wnd.IsFullScreen());
    EXPECT_EQ(w.wnd.parentWidget(), &w.parent);
}

TEST(DispWndLive, ShowsTheStreamAndReconnectsOverTcpAfterALoss) {
    CamSim sim;
    ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
    // The reader keeps its usual silence timeout: a shorter one takes a stall of a loaded machine for
    // a loss, and the window would reconnect over TCP before the test looks.
    Window w;
    QString url = sim.RtspUrl("/h264");
    ASSERT_EQ(w.wnd.Connect(0, url, "", "", 0), 1);  // UDP first
    ASSERT_TRUE(platform::PumpUntil([&] { return w.wnd.FramesDrawn() >= 10; }, 20000));
    // A new connection would put another DESCRIBE in the camera's log, so an unchanged count shows
    // that the second Connect left the session alone.
    EXPECT_EQ(w.wnd.Host(), "127.0.0.1");
    // the same index and address again changes nothing
    auto describes = [&] { return sim.LogLines().filter("DESCRIBE").size(); };
    qsizetype before = describes();
    EXPECT_EQ(w.wnd.Connect(0, url, "", "", 1), 1);
    // The second call asked for TCP with its last argument, yet the flag keeps the value of the
    // running connection.
    EXPECT_EQ(w.wnd.TcpFlag(), 0);
    // Leaves time for an unwanted reconnect to reach the log before the count is compared.
    platform::PumpFor(300);
    EXPECT_EQ(describes(), before);
    // audio on (to the test device that writes nothing) before the loss
    alsatest::UseTestConfig();
    alsatest::SetOutputDevice(alsatest::FileDevice("/dev/null", "/dev/null"));
    ASSERT_TRUE(w.wnd.EnableAudio(true));
    ASSERT_TRUE(w.wnd.AudioEnabled());

    // the camera goes away and comes back: the window reconnects by itself, over TCP
    sim.Stop();
    // The loss has to be noticed before the camera returns, and the frame count below is read
    // after that, so the ten further pictures come from the new connection.
    ASSERT_TRUE(platform::PumpUntil([&] { return !w.wnd.IsConnected(); }, 20000));
    ASSERT_TRUE(sim.Restart());
    uint64_t drawnBefore = w.wnd.FramesDrawn();
    ASSERT_TRUE(platform::PumpUntil([&] { return w.wnd.FramesDrawn() >= drawnBefore + 10; }, 30000));
    EXPECT_EQ(w.wnd.TcpFlag(), 1);
    QStringList setups = sim.LogLines().filter("SETUP");
    ASSERT_FALSE(setups.isEmpty());
    // The log may still hold the SETUP lines of the first, UDP connection, so only the newest one
    // is checked.
    EXPECT_TRUE(setups.last().contains("RTP/AVP/TCP")) << setups.last().toStdString();
    // Audio that was on before the loss is not switched on again by the reconnect.
    EXPECT_FALSE(w.wnd.AudioEnabled());
    w.wnd.Disconnect(1);
    EXPECT_FALSE(w.wnd.IsConnected());
}
