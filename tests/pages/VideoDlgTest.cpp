/*
 * Drives the camera's video settings page against the simulator and compares the requests it
 * causes with exact lists. A test fetches the simulator's stored values as a VideoInfo record and
 * hands it to the page, then chooses list entries, moves sliders or presses the Default button.
 * Sent() yields the requests logged since the previous call and Posted() the type changes the
 * parent window received, so both drain what they report and their place among the steps matters.
 * The page's lists depend on global capability values, which are set before a fill and restored by
 * the base fixture.
 */
#include <gtest/gtest.h>

#include "VideoPageTestSupport.h"
#include "pages/VideoDlg.h"
#include "platform/ui/Window.h"
#include "ui/NRBitmapButton.h"

using pagetest::PageSimFixture;
using D = CVideoDlg;

namespace {

// The work area's side: the window the page posts to.
class ParentWindow : public platform::Window {
public:
    std::vector<uintptr_t> typeChanges;

protected:
    intptr_t OnMessage(platform::Message& m) override {
        // wParam is the index of the new second stream type: 0 for H.264, 1 for MJPEG and 2 for
        // Disable in the full list.
        if (m.message == WM_SECOND_STREAM_CHANGED) typeChanges.push_back(m.wParam);
        return 0;
    }
};

// Joined values hold one part per stream, in the order main, JPEG, second H.264: "1+2+1" gives the
// JPEG stream frame rate index 2.
const QByteArray kVideo = R"({"video":{"mirrormode":"normal","seltcpudp":"1+0","secondstreamtype":"h264",
    "streamtype":"t_h264_1920x1080+jpeg_640x480+h264_320x240","fps":"1+2+1","h264gop1":"30","h264quality1":"7",
    "h264bitratemode1":"cbr","h264bps1":"4","h264gop2":"15","h264quality2":"5","h264bitratemode2":"cbr",
    "h264bps2":"1","jpegquality2":"6","jpegbitratemode2":"vbr","jpegbps2":"12","dzsupport":"on"}})";

class VideoPage : public PageSimFixture {
protected:
    void SetUp() override {
        PageSimFixture::SetUp();
        // These globals decide which entries the lists get, so each test starts from the same
        // values; the base SetUp has already saved the old ones for its TearDown to put back.
        g_SubStreamMode = 1;
        g_MaxFrameRate = 30;
        g_VideoDefaultsVariant = 0;
        SetStore(kVideo);
        parent.resize(300, 640);
        page = new CVideoDlg(&parent);
        page->resize(300, 640);
    }
    void TearDown() override {
        // The page goes before the base TearDown and before its parent window, a member that is
        // destroyed later; by then the parent no longer has this child to delete.
        delete page;
        PageSimFixture::TearDown();
    }
    // Fetch moves the log mark past its own request, so a following Sent() shows just what the
    // page caused.
    VideoInfo Record() { return Fetch<VideoInfo>(CGI_VIDEO, &CCgiCommand::GetVideoList); }
    void FillFromCamera() { page->SetVideoInfo(Record(), cgi.get()); }
    QStringList Entries(int id) {
        QStringList out;
        for (int i = 0; i < page->List(id)->count(); ++i) out << page->List(id)->GetLBText(i);
        return out;
    }
    bool Shown(int id) { return !platform::GetDlgItem(page, id)->isHidden(); }
    bool Enabled(int id) { return platform::GetDlgItem(page, id)->isEnabled(); }
    QStringList Posted() {
        // The page posts its message, so the queue must be flushed before the parent's list is
        // read.
        QCoreApplication::sendPostedEvents();
        QStringList out;
        for (uintptr_t t : parent.typeChanges) out << QString::number(t);
        parent.typeChanges.clear();
        return out;
    }

    ParentWindow parent;
    CVideoDlg* page = nullptr;
};

TEST_F(VideoPage, FillsFromTheRecordWithTheListsOfTheCamerasCapabilities) {
    // Without a command the record is not taken: the call returns 0 and the controls keep their
    // starting values.
    EXPECT_EQ(page->SetVideoInfo(Record(), nullptr), 0);
    EXPECT_EQ(page->Slider(D::kMainQualityId)->GetPos(), 2);  // still the initial state
    EXPECT_EQ(page->ValueText(D::kMainLevelId), "512K");

    FillFromCamera();
    EXPECT_EQ(page->List(D::kMainResId)->GetCurSel(), 0);
    EXPECT_EQ(page->ValueText(D::kMainQualityId), "7");
    EXPECT_EQ(page->ValueText(D::kMainGopId), "30");
    EXPECT_EQ(page->ValueText(D::kMainLevelId), "4M");
    EXPECT_TRUE(page->Slider(D::kMainLevelId)->isEnabled());
    EXPECT_EQ(page->List(D::kSubResId)->GetCurSel(), 1);
    EXPECT_EQ(page->ValueText(D::kSubGopId), "15");
    EXPECT_EQ(page->ValueText(D::kSubLevelId), "1M");
    // Level sliders hold an index, not a rate: the stored 12 reads as 16M, and 14 in a later test
    // as 20M.
    EXPECT_EQ(page->ValueText(D::kJpegLevelId), "16M");
    EXPECT_FALSE(page->Slider(D::kJpegLevelId)->isEnabled());  // vbr
    EXPECT_EQ(page->List(D::kRtpFirstId)->GetCurSel(), 1);
    EXPECT_EQ(page->List(D::kRtpSecondId)->GetCurSel(), 0);

    struct Case {
        int subMode, maxRate;
        QStringList types, mainFps, jpegFps;
        int jpegFpsShown;  // the stored JPEG index 2
    } cases[] = {
        {1, 30, {"H264", "MJPEG", "Disable"}, {"30 fps", "15 fps", "10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"},
         {"10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"}, 2},
        {1, 25, {"H264", "MJPEG", "Disable"}, {"25 fps", "12 fps", "5 fps"}, {"5 fps"}, -1},
        {0, 50, {"MJPEG", "Disable"}, {"30 fps", "15 fps", "10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"},
         {"10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"}, 2},
    };
    for (const Case& c : cases) {
        g_SubStreamMode = static_cast<uint8_t>(c.subMode);
        g_MaxFrameRate = static_cast<uint8_t>(c.maxRate);
        FillFromCamera();
        EXPECT_EQ(Entries(D::kTypeId), c.types);
        EXPECT_EQ(Entries(D::kMainFpsId), c.mainFps);
        EXPECT_EQ(Entries(D::kJpegFpsId), c.jpegFps);
        // With a maximum of 25 the JPEG list has one entry, so the stored index 2 lies past its
        // end and nothing is selected (-1).
        EXPECT_EQ(page->List(D::kJpegFpsId)->GetCurSel(), c.jpegFpsShown);
        if (c.subMode) {
            EXPECT_EQ(Entries(D::kSubFpsId), c.mainFps);
        }
    }
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(VideoPage, TheSecondStreamTypeChoosesTheGroupAndLocksTheMainResolution) {
    // An H.264 second stream: the main stream is held at 1920x1080, and a report of another size is corrected.
    SetStore(R"({"video":{"streamtype":"t_h264_1280x720+jpeg_640x480+h264_320x240"}})");
    FillFromCamera();
    EXPECT_EQ(page->List(D::kMainResId)->GetCurSel(), 0);
    EXPECT_FALSE(Enabled(D::kMainResId));
    // Just the first part changes; the JPEG and second stream sizes go back as they were.
    EXPECT_EQ(Sent(), QStringList{"root.video.streamtype=t_h264_1920x1080+jpeg_640x480+h264_320x240"});
    EXPECT_TRUE(Shown(D::kSubResId) && Enabled(D::kSubResId) && Enabled(D::kSubGopId));
    EXPECT_FALSE(Shown(D::kJpegResId));

    Choose(page->List(D::kTypeId), 1);  // MJPEG
    EXPECT_FALSE(Shown(D::kSubResId));
    EXPECT_TRUE(Shown(D::kJpegResId));
    EXPECT_TRUE(Shown(D::kSubGopId));  // never hidden, only disabled
    EXPECT_FALSE(Enabled(D::kSubGopId));
    Choose(page->List(D::kTypeId), 2);  // Disable
    EXPECT_TRUE(Shown(D::kSubResId));
    EXPECT_FALSE(Enabled(D::kSubResId) || Enabled(D::kSubLevelId) || Enabled(D::kSubGopId));
    EXPECT_FALSE(Shown(D::kJpegResId));
    Choose(page->List(D::kTypeId), 2);  // the same type again: sent, not posted
    EXPECT_EQ(Sent(), (QStringList{"root.video.secondstreamtype=jpeg", "root.video.secondstreamtype=disable",
                                   "root.video.secondstreamtype=disable"}));
    // Three choices but two messages: the parent is told of a type only when it differs from the
    // current one.
    EXPECT_EQ(Posted(), (QStringList{"1", "2"}));
    EXPECT_EQ(page->Copy().secondStreamType, 2);

    // Without an H.264 second stream: index 1 is "Disable", and the main resolution is free.
    g_SubStreamMode = 0;
    SetStore(R"({"video":{"secondstreamtype":"disable","streamtype":"t_h264_800x600+jpeg_640x480+h264_320x240"}})");
    FillFromCamera();
    EXPECT_EQ(page->List(D::kTypeId)->GetCurSel(), 1);
    EXPECT_TRUE(Shown(D::kSubResId));
    EXPECT_FALSE(Enabled(D::kSubResId));
    EXPECT_FALSE(Shown(D::kJpegResId));
    EXPECT_TRUE(Enabled(D::kMainResId));
    EXPECT_EQ(page->List(D::kMainResId)->GetCurSel(), 2);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(VideoPage, ListsSendAtOnceAndSlidersAtTheEndOfAMove) {
    FillFromCamera();
    Choose(page->List(D::kSubModeId), 1);  // vbr on the second stream: level 3 first
    EXPECT_FALSE(page->Slider(D::kSubLevelId)->isEnabled());
    EXPECT_EQ(page->ValueText(D::kSubLevelId), "3M");
    Choose(page->List(D::kSubModeId), 0);
    EXPECT_TRUE(page->Slider(D::kSubLevelId)->isEnabled());
    Choose(page->List(D::kMainModeId), 1);
    EXPECT_FALSE(page->Slider(D::kMainLevelId)->isEnabled());
    Choose(page->List(D::kJpegModeId), 0);
    EXPECT_TRUE(page->Slider(D::kJpegLevelId)->isEnabled());
    Choose(page->List(D::kJpegResId), 4);
    Choose(page->List(D::kSubFpsId), 5);
    Choose(page->List(D::kRtpSecondId), 1);
    // Switching the second stream to vbr sends two requests, the level before the mode; going back
    // to cbr sends just the mode. Size, rate and protocol choices resend the whole joined value
    // with one part replaced, so rate index 5 turns 1+2+1 into 1+2+5.
    EXPECT_EQ(Sent(), (QStringList{"root.video.h264bps2=3", "root.video.h264bitratemode2=vbr",
                                   "root.video.h264bitratemode2=cbr", "root.video.h264bitratemode1=vbr",
                                   "root.video.jpegbitratemode2=cbr",
                                   "root.video.streamtype=t_h264_1920x1080+jpeg_320x240+h264_320x240",
                                   "root.video.fps=1+2+5", "root.video.seltcpudp=1+1"}));

    pagetest::Drag(page->Slider(D::kMainGopId), 30, 4);
    // Where the thumb lands depends on the slider's geometry, so the test reads the position back
    // instead of fixing a number; the four moves still end in one request.
    const int gop = page->Slider(D::kMainGopId)->GetPos();
    EXPECT_GT(gop, 30);
    EXPECT_EQ(page->ValueText(D::kMainGopId), QString::number(gop));
    // Two presses but one release, so the log gets one request, with the final value 14.
    Press(page->Slider(D::kJpegLevelId), Qt::Key_Right, 2);  // 12 -> 14
    EXPECT_EQ(page->ValueText(D::kJpegLevelId), "20M");
    Press(page->Slider(D::kSubQualityId), Qt::Key_Left);
    EXPECT_EQ(Sent(), (QStringList{"root.video.h264gop1=" + QString::number(gop), "root.video.jpegbps2=14",
                                   "root.video.h264quality2=4"}));
    const QJsonObject video = Store()["store"].toObject()["video"].toObject();
    EXPECT_EQ(video["h264quality2"].toString(), "4");
    EXPECT_EQ(video["seltcpudp"].toString(), "1+1");
    EXPECT_EQ(page->Copy().jpegBps, 14);

    CVideoDlg idle;  // never filled: its controls are disabled, nothing moves, nothing goes out
    EXPECT_FALSE(idle.Slider(D::kMainLevelId)->isEnabled());
    EXPECT_FALSE(idle.List(D::kMainModeId)->isEnabled());
    Press(idle.Slider(D::kMainLevelId), Qt::Key_Right, 5);
    EXPECT_EQ(idle.ValueText(D::kMainLevelId), "512K");
    Choose(idle.List(D::kMainModeId), 0);
    idle.DefaultButton()->click();
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(VideoPage, DefaultSendsTheRecordOfTheVariantOnce) {
    const QString plain =
        "root.video.seltcpudp=1+1&root.video.secondstreamtype=h264&root.video.streamtype=t_h264_1920x1080+jpeg_640x480"
        "+h264_640x480&root.video.fps=0+0+0&root.video.h264gop1=30&root.video.h264gop2=30&root.video.h264quality1=30"
        "&root.video.jpegquality2=30&root.video.h264quality2=30&root.video.h264bitratemode1=cbr"
        "&root.video.jpegbitratemode2=cbr&root.video.h264bitratemode2=cbr&root.video.h264bps1=4"
        "&root.video.jpegbps2=0&root.video.h264bps2=1";
    SetStore(R"({"video":{"secondstreamtype":"jpeg"}})");
    FillFromCamera();
    page->DefaultButton()->click();
    EXPECT_EQ(Sent(), QStringList{plain});
    EXPECT_EQ(Posted(), QStringList{"0"});  // the type was MJPEG
    EXPECT_EQ(page->ValueText(D::kMainQualityId), "30");
    EXPECT_TRUE(Shown(D::kSubResId));

    g_VideoDefaultsVariant = 1;
    page->DefaultButton()->click();  // the copy is the first record: nothing, whatever the variant
    EXPECT_TRUE(Sent().isEmpty());

    // The second record on a camera with an H.264 second stream: sent, then held at 1920x1080 again.
    VideoInfo changed = page->Copy();
    // One changed field makes the copy differ from the first record, so the button has something
    // to send again.
    changed.jpegQuality = 9;
    page->SetVideoInfo(changed, cgi.get());
    page->DefaultButton()->click();
    QString second = plain;
    second.replace("t_h264_1920x1080", "t_h264_1280x720").replace("fps=0+0+0", "fps=4+0+0");
    // Filling from the second record trips the same correction as a camera report of 1280x720,
    // hence the second request. The type stays H.264, so no message is posted.
    EXPECT_EQ(Sent(), (QStringList{second, "root.video.streamtype=t_h264_1920x1080+jpeg_640x480+h264_640x480"}));
    EXPECT_TRUE(Posted().isEmpty());
    EXPECT_EQ(page->List(D::kMainFpsId)->GetCurSel(), 4);

    // Without an H.264 second stream the second record stays, and is sent again on each press.
    g_SubStreamMode = 0;
    VideoInfo v1 = VideoDefaultRecord(1);
    page->SetVideoInfo(v1, cgi.get());
    // The copy equals the second record before this press, which shows that an unchanged copy
    // holds back the request for the first record only.
    page->DefaultButton()->click();
    const QStringList sent = Sent();
    // A single request: with mode 0 the 1280x720 main size is left alone, so no correction
    // follows.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("secondstreamtype=jpeg&root.video.streamtype=t_h264_1280x720")) << sent[0].toStdString();
    EXPECT_EQ(page->List(D::kMainResId)->GetCurSel(), 1);
}

}  // namespace
