// The playback page against the simulator's SD card: recordings made by ffmpeg downloaded over real
// sockets, played on the page's own display (real decoding and drawing), paused, stopped, saved
// through a replaced save dialog, and the failures' messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "cgi/CapabilityGlobals.h"
#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "platform/file/FileDialog.h"
#include "recordings/PlaybackDlg.h"
#include "recordings/PlaybackTestSupport.h"
#include "recordings/SdFileDownloader.h"
#include "support/CamSim.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/WaitDlg.h"

using testsupport::CamSim;

namespace {

constexpr char kClip[] = "20240312-101500.avi";    // H.264, 25 frames per second, 2 s
constexpr char kMjpeg[] = "20240312-111500.avi";   // MJPEG, 10 frames per second, 1 s
constexpr char kNotAvi[] = "20240312-120000.avi";  // random bytes

using playbacktest::Boxes;
using playbacktest::Lang;

class FakeSaveDialog : public platform::ISaveFileDialog {
public:
    FakeSaveDialog() { platform::SetSaveFileDialog(this); }
    ~FakeSaveDialog() override { platform::SetSaveFileDialog(nullptr); }
    QString chosen;
    int asked = 0;
    std::function<void()> whileAsked;
    bool Ask(QWidget*, const platform::SaveFileDialogOptions&, QString* out) override {
        ++asked;
        if (whileAsked) whileAsked();
        *out = chosen;
        return true;
    }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PlaybackDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sd_ = new QTemporaryDir;
        QDir(sd_->path()).mkpath("EVENT");
        QDir(sd_->path()).mkpath("CONT");
        auto ffmpeg = [](const QStringList& video, const QString& out) {
            QStringList args{"-loglevel", "error", "-y", "-f", "lavfi", "-i", video[0], "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=8000", "-t", video[1], "-map", "0:v", "-map", "1:a"};
            args << video.mid(2) << "-ar" << "8000" << "-ac" << "1" << out;
            QProcess p;
            p.start("ffmpeg", args);
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        };
        ffmpeg({"testsrc=size=320x240:rate=25", "2", "-c:v", "libx264", "-profile:v", "baseline", "-g", "10", "-bf",
                "0", "-pix_fmt", "yuv420p", "-c:a", "pcm_mulaw"},
               sd_->filePath(QString("EVENT/") + kClip));
        ffmpeg({"testsrc=size=160x120:rate=10", "1", "-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p", "-c:a",
                "pcm_alaw"},
               sd_->filePath(QString("EVENT/") + kMjpeg));
        QFile junk(sd_->filePath(QString("EVENT/") + kNotAvi));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, 'x'));
        junk.close();
        sim_ = new CamSim;
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        o.extraArgs = QStringList{"--sd-dir", sd_->path()};
        ASSERT_TRUE(sim_->Start(o)) << sim_->Error().toStdString();
    }
    static void TearDownTestSuite() {
        delete sim_;
        delete sd_;
        sim_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(sim_, nullptr);
        // The recordings are event recordings; the list type is the other one: the type each request
        // names decides the folder.
        g_PlayMode = 0;
        g_CameraHttpPort = sim_->HttpPort();
        area_.resize(800, 600);
        page_ = new PlaybackDlg(&area_);
        page_->setGeometry(0, 0, 760, 500);
        page_->SetCameraAddress("127.0.0.1", sim_->HttpPort());
        area_.show();
        page_->show();
    }
    void TearDown() override {
        delete page_;
        g_PlayMode = 0;
        g_CameraHttpPort = 80;
    }
    QString Label(int id) const { return platform::GetWindowText(platform::GetDlgItem(page_, id)); }
    bool ButtonsEnabled() const {
        for (int id : {PlaybackDlg::kStopId, PlaybackDlg::kPlayPauseId, PlaybackDlg::kSaveId})
            if (!platform::GetDlgItem(page_, id)->isEnabled()) return false;
        return true;
    }
    void Click(int id) { static_cast<CNRBitmapButton*>(platform::GetDlgItem(page_, id))->click(); }
    bool WaitDrawn(uint64_t n) {
        return platform::PumpUntil([&] { return page_->Display()->FramesDrawn() >= n; }, 20000);
    }
    bool WaitEnd() {
        return platform::PumpUntil([&] { return page_->Paused() && page_->PlayPauseCell() == PlaybackDlg::kPlayCell; },
                                   30000);
    }

    static CamSim* sim_;
    static QTemporaryDir* sd_;
    platform::Window area_;
    PlaybackDlg* page_ = nullptr;
};
CamSim* PlaybackDlgTest::sim_ = nullptr;
QTemporaryDir* PlaybackDlgTest::sd_ = nullptr;

TEST_F(PlaybackDlgTest, DownloadsPlaysPausesStopsAndReplays) {
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(page_->RequestAviFile(kClip, 0, 1), 1);
    EXPECT_EQ(page_->WaitDialog(), nullptr);
    ASSERT_TRUE(page_->Running());
    EXPECT_EQ(page_->Interval(), 40);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(page_, PlaybackDlg::kNameId)), kClip);
    EXPECT_EQ(page_->PlayPauseCell(), PlaybackDlg::kPauseCell);
    EXPECT_EQ(ReadAll(page_->FilePath()), ReadAll(sd_->filePath(QString("EVENT/") + kClip)));
    EXPECT_TRUE(page_->FilePath().startsWith(page_->Downloader()->FolderPath()));

    // Pictures reach the page's display: decoded and drawn, the last one kept.
    ASSERT_TRUE(WaitDrawn(5));
    int w = 0, h = 0;
    EXPECT_NE(page_->Display()->GetRgbFrame(&w, &h), nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    Click(PlaybackDlg::kPlayPauseId);
    EXPECT_TRUE(page_->Paused());
    EXPECT_EQ(page_->PlayPauseCell(), PlaybackDlg::kPlayCell);
    const int32_t at = page_->FramesRead();
    platform::PumpFor(150);
    EXPECT_EQ(page_->FramesRead(), at);
    EXPECT_LT(at, 50);

    Click(PlaybackDlg::kStopId);
    EXPECT_EQ(page_->FramesRead(), 0);
    EXPECT_EQ(Label(PlaybackDlg::kPositionId), "00:00:00");
    EXPECT_EQ(Label(PlaybackDlg::kDurationId), "00:00:02");

    // Play after Stop: from the first frame to the end, where the page pauses itself.
    const uint64_t drawn = page_->Display()->FramesDrawn();
    Click(PlaybackDlg::kPlayPauseId);
    EXPECT_FALSE(page_->Paused());
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(page_->FramesRead(), 50);
    EXPECT_GE(page_->Display()->FramesDrawn(), drawn + 40);
    EXPECT_TRUE(page_->Running());  // the thread stays, paused
    page_->UpdateLabels();
    EXPECT_EQ(Label(PlaybackDlg::kPositionId), "00:00:02");

    // Hiding the page pauses; showing it again does not resume.
    Click(PlaybackDlg::kStopId);
    Click(PlaybackDlg::kPlayPauseId);
    ASSERT_FALSE(page_->Paused());
    page_->hide();
    EXPECT_TRUE(page_->Paused());
    page_->show();
    EXPECT_TRUE(page_->Paused());

    // Another recording replaces this one: MJPEG at 100 ms a frame.
    EXPECT_EQ(page_->RequestAviFile(kMjpeg, 0, 1), 1);
    EXPECT_EQ(page_->Interval(), 100);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(page_->FramesRead(), 10);
    EXPECT_EQ(page_->Display()->GetRgbFrame(&w, &h) != nullptr, true);
    EXPECT_EQ(w, 160);
}

TEST_F(PlaybackDlgTest, SaveFromTheListAndFromThePlayingPage) {
    QTemporaryDir target;
    Boxes boxes;
    FakeSaveDialog dialog;
    const QByteArray original = ReadAll(sd_->filePath(QString("EVENT/") + kClip));

    // Save from the list: the download goes to the chosen place; the page does not play.
    dialog.chosen = target.filePath("saved.avi");
    EXPECT_EQ(page_->RequestAviFile(kClip, 1, 1), 1);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(ReadAll(dialog.chosen), original);
    EXPECT_FALSE(page_->Running());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A place the file cannot be moved to: the user is told.
    dialog.chosen = target.filePath("no/such/folder/x.avi");
    page_->RequestAviFile(kClip, 1, 1);
    EXPECT_EQ(boxes.texts, QStringList({Lang(2338)}));

    // Save while playing: paused for the dialog, then on from the same frame of the saved copy.
    ASSERT_EQ(page_->RequestAviFile(kClip, 0, 1), 1);
    ASSERT_TRUE(WaitDrawn(3));
    dialog.chosen = target.filePath("playing.avi");
    bool pausedWhileAsked = false;
    dialog.whileAsked = [&] { pausedWhileAsked = page_->Paused(); };
    Click(PlaybackDlg::kSaveId);
    EXPECT_TRUE(pausedWhileAsked);
    EXPECT_TRUE(page_->Paused());
    EXPECT_EQ(page_->FilePath(), dialog.chosen);
    EXPECT_EQ(ReadAll(dialog.chosen), original);
    const int32_t at = page_->FramesRead();
    EXPECT_GT(at, 0);
    Click(PlaybackDlg::kPlayPauseId);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(page_->FramesRead(), 50);

    // A Save request from the list while a recording plays stops the thread; the buttons stay.
    Click(PlaybackDlg::kStopId);
    Click(PlaybackDlg::kPlayPauseId);
    dialog.whileAsked = nullptr;
    dialog.chosen = target.filePath("again.avi");
    page_->RequestAviFile(kClip, 1, 1);
    EXPECT_FALSE(page_->Running());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(ReadAll(dialog.chosen), original);
}

TEST_F(PlaybackDlgTest, PageDestroyedDuringItsDownload) {
    // The camera stalls mid-file; meanwhile the page goes (its work area is torn down).
    ASSERT_EQ(sim_->Control("/_camsim/sd_fault", R"({"fault": "stall", "bytes": 1000, "ms": 20000})"), "ok");
    PlaybackDlg* page = page_;
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (page_ && page_->WaitDialog() && page_->WaitDialog()->isVisible()) {
            delete page_;
            page_ = nullptr;
        }
    });
    killer.start(5);
    EXPECT_EQ(page->RequestAviFile(kClip, 0, 1), 1);
    EXPECT_EQ(page_, nullptr);
}

TEST_F(PlaybackDlgTest, FailuresSayWhatWentWrong) {
    Boxes boxes;
    page_->RequestAviFile("20240312-130000.avi", 0, 1);  // not on the card
    page_->RequestAviFile(kNotAvi, 0, 1);
    // An event recording asked for as a continuous one: the continuous folder, where it is not.
    page_->RequestAviFile(kClip, 0, 0);
    EXPECT_EQ(boxes.texts, QStringList({Lang(2224), Lang(2223), Lang(2224)}));
    const QJsonArray heads = QJsonDocument::fromJson(sim_->Control("/_camsim/sd_requests")).array();
    ASSERT_FALSE(heads.isEmpty());
    EXPECT_TRUE(heads.last().toString().startsWith(QString("GET /SD/CONT/") + kClip)) << heads.last().toString().toStdString();
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_FALSE(page_->Running());
    // A name that is not a recording's never reaches the camera.
    page_->RequestAviFile("../../etc/passwd", 0, 1);
    EXPECT_EQ(boxes.texts.size(), 4);
    EXPECT_EQ(boxes.texts.last(), Lang(2224));
}

}  // namespace
