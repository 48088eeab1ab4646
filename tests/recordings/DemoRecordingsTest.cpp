// The demo's recordings on the road a new user takes: the SD card the demo makes with ffmpeg at start,
// handed to the simulator as the demo does (--sd-dir); the recording list filled from the camera's
// list of each type, every recording double-clicked and played on the real playback page, and one
// played to its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiTestSupport.h"
#include "media/DispWnd.h"
#include "recordings/PlaybackDlg.h"
#include "recordings/PlaybackListDlg.h"
#include "recordings/PlaybackTestSupport.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRListCtrl.h"

namespace {

using playbacktest::Boxes;

class DemoRecordingsTest : public cgitest::SimFixture {
protected:
    static void SetUpTestSuite() {
        sd_ = new QTemporaryDir;
        QProcess maker;
        maker.start("/usr/bin/python3", {QString(ZELK_TESTS_DIR) + "/camsim/make_recordings.py", sd_->path()});
        ASSERT_TRUE(maker.waitForFinished(180000));
        ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
        made_ = QString::fromUtf8(maker.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    static void TearDownTestSuite() {
        delete sd_;
        sd_ = nullptr;
    }
    QStringList ExtraArgs() override { return {"--sd-dir", sd_->path()}; }
    void SetUp() override {
        ASSERT_NE(sd_, nullptr);
        cgitest::SimFixture::SetUp();
        ASSERT_FALSE(SignIn().isEmpty());
        g_CameraHttpPort = sim.HttpPort();
        area_.resize(900, 700);
        list_ = new PlaybackListDlg(&area_);
        list_->setGeometry(0, 0, 320, 600);
        playback_ = new PlaybackDlg(&area_);
        playback_->setGeometry(330, 0, 560, 600);
        playback_->SetCameraAddress("127.0.0.1", sim.HttpPort());
        list_->SetPlaybackHandler(playback_);  // as the work area wires them
        area_.show();
        list_->show();
        playback_->show();
    }
    void TearDown() override {
        delete list_;
        delete playback_;
        cgitest::SimFixture::TearDown();
        g_PlayMode = 1;
        g_CameraHttpPort = 80;
    }
    // The camera's list of one type, as the work area hands it to the page.
    void ListType(int type) {
        g_PlayMode = uint32_t(type);
        const size_t before = owner.Count(CGI_FILE);
        cgi->GetFileList();
        ASSERT_TRUE(WaitKind(CGI_FILE, before + 1));
        list_->SetFileList(*owner.Last<CgiTextList>(CGI_FILE), cgi.get());
    }
    // A double click on a row, as the platform delivers it.
    void DoubleClick(int row) {
        CNRListCtrl* l = list_->List();
        const QPoint at = l->visualItemRect(l->topLevelItem(row)).center();
        QWidget* v = l->viewport();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(at), v->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v, &e);
        }
    }
    QString Label(int id) const { return platform::GetWindowText(platform::GetDlgItem(playback_, id)); }

    static QTemporaryDir* sd_;
    static QStringList made_;
    platform::Window area_;
    PlaybackListDlg* list_ = nullptr;
    PlaybackDlg* playback_ = nullptr;
};
QTemporaryDir* DemoRecordingsTest::sd_ = nullptr;
QStringList DemoRecordingsTest::made_;

TEST_F(DemoRecordingsTest, EveryListedRecordingPlaysAndOnePlaysToItsEnd) {
    Boxes boxes;
    QStringList played;
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        ListType(type);
        const QString folder = type ? "EVENT/" : "CONT/";
        const int rows = list_->List()->GetItemCount();
        EXPECT_EQ(rows, made_.filter(folder).size());
        for (int r = 0; r < rows; ++r) {
            const QString name = list_->List()->GetItemText(r, 0);
            DoubleClick(r);
            EXPECT_TRUE(boxes.texts.isEmpty()) << name.toStdString() << ": " << boxes.texts.join(", ").toStdString();
            EXPECT_TRUE(playback_->Running()) << name.toStdString();
            EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(playback_, PlaybackDlg::kNameId)), name);
            played << folder + name;
        }
    }
    made_.sort();
    played.sort();
    EXPECT_EQ(played, made_);

    // The last one (continuous, MJPEG) to its end: every frame drawn, the position at the duration.
    ASSERT_TRUE(playback_->Running());
    ASSERT_TRUE(platform::PumpUntil(
        [&] { return playback_->Paused() && playback_->PlayPauseCell() == PlaybackDlg::kPlayCell; }, 60000));
    EXPECT_GE(playback_->Display()->FramesDrawn(), 30u);
    EXPECT_EQ(Label(PlaybackDlg::kPositionId), Label(PlaybackDlg::kDurationId));
    EXPECT_NE(Label(PlaybackDlg::kDurationId), "00:00:00");
}

}  // namespace
