#include <gtest/gtest.h>

#include "VideoPageTestSupport.h"
#include "pages/CameraDlg.h"
#include "ui/NRBitmapButton.h"

using pagetest::PageSimFixture;

namespace {

class CameraImagePage : public PageSimFixture {
protected:
    void SetUp() override {
        PageSimFixture::SetUp();
        g_ModelType = 0;
        g_MaxFrameRate = 30;
        page = std::make_unique<CCameraDlg>();
        page->resize(300, 640);
    }
    void TearDown() override {
        page.reset();
        PageSimFixture::TearDown();
    }
    void FillFromCamera() {
        const VideoInfo video = Fetch<VideoInfo>(CGI_VIDEO, &CCgiCommand::GetVideoList);
        const CameraInfo camera = Fetch<CameraInfo>(CGI_CAMERA, &CCgiCommand::GetCameraList);
        page->SetCameraInfo(video, camera, cgi.get());
    }
    std::unique_ptr<CCameraDlg> page;
};

TEST_F(CameraImagePage, FillsBothRecordsAndAppliesTheFlickerRuleOfModelTen) {
    FillFromCamera();  // edge 12, contrast 50, brightness 55, flip, 60hz
    EXPECT_EQ(page->Edge()->GetPos(), 12);
    EXPECT_EQ(page->ValueText(page->Edge()), "12");
    EXPECT_EQ(page->Contrast()->GetPos(), 50);
    EXPECT_EQ(page->ValueText(page->Brightness()), "55");
    EXPECT_EQ(page->Edge()->GetRangeMax(), 80);
    EXPECT_EQ(page->Mirror()->GetCurSel(), 2);
    EXPECT_EQ(page->Mirror()->GetLBText(3), "Both");
    EXPECT_EQ(page->Flicker()->GetCurSel(), 1);
    EXPECT_TRUE(page->Flicker()->isEnabled());

    struct Case {
        int maxFrameRate;
        const char* flicker;
        int shown;
    } cases[] = {{25, "60hz", 0}, {25, "50hz", 0}, {30, "50hz", 1}, {60, "60hz", 1}};
    g_ModelType = 10;
    for (const Case& c : cases) {
        g_MaxFrameRate = static_cast<uint8_t>(c.maxFrameRate);
        SetStore(QByteArray(R"({"camera":{"flicker":")") + c.flicker + "\"}}");
        FillFromCamera();
        EXPECT_FALSE(page->Flicker()->isEnabled());
        EXPECT_EQ(page->Flicker()->GetCurSel(), c.shown) << c.maxFrameRate << " " << c.flicker;
    }
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(CameraImagePage, SlidersSendAtTheEndOfAMoveAndListsAtOnce) {
    FillFromCamera();
    Press(page->Edge(), Qt::Key_Right, 3);
    EXPECT_EQ(page->ValueText(page->Edge()), "15");
    pagetest::Drag(page->Contrast(), 12);
    EXPECT_EQ(page->ValueText(page->Contrast()), QString::number(page->Contrast()->GetPos()));
    const int contrast = page->Contrast()->GetPos();
    EXPECT_GT(contrast, 50);
    Choose(page->Mirror(), 3);
    Choose(page->Flicker(), 0);
    EXPECT_EQ(Sent(), (QStringList{"root.camera.edgegain=15", "root.camera.contrast=" + QString::number(contrast),
                                   "root.video.mirrormode=both", "root.camera.flicker=50hz"}));
    const QJsonObject store = Store()["store"].toObject();
    EXPECT_EQ(store["camera"].toObject()["edgegain"].toString(), "15");
    EXPECT_EQ(store["video"].toObject()["mirrormode"].toString(), "both");

    CCameraDlg idle;  // never filled: its controls are disabled, nothing moves, nothing is sent
    Press(idle.Brightness(), Qt::Key_Right, 2);
    Choose(idle.Mirror(), 1);
    idle.DefaultButton()->click();
    EXPECT_FALSE(idle.Brightness()->isEnabled());
    EXPECT_EQ(idle.ValueText(idle.Brightness()), "0");
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(CameraImagePage, DefaultComparesBothRecordsAndSendsTheCombinedRequest) {
    g_ModelType = 2;
    VideoInfo video = VideoDefaultRecord(0);
    video.secondStreamType = 2;  // not compared
    video.dzSupport = 0;
    page->SetCameraInfo(video, CCameraDlg::DefaultCamera(), cgi.get());
    EXPECT_EQ(page->Camera().flicker, 0);
    page->DefaultButton()->click();
    EXPECT_TRUE(Sent().isEmpty());

    CameraInfo camera = CCameraDlg::DefaultCamera();
    camera.flicker = 1;  // the default on other models, not on model 2
    page->SetCameraInfo(video, camera, cgi.get());
    page->DefaultButton()->click();
    const QString expected = "root.camera.edgegain=16&root.camera.contrast=128&root.camera.brightness=120"
                             "&root.video.mirrormode=normal&root.camera.flicker=";
    EXPECT_EQ(Sent(), QStringList{expected + "50hz"});
    EXPECT_EQ(page->Flicker()->GetCurSel(), 0);  // shows what was sent
    EXPECT_TRUE(page->Flicker()->isEnabled());

    g_ModelType = 0;
    video.mainGop = 31;  // a stream setting of the video page
    page->SetCameraInfo(video, CCameraDlg::DefaultCamera(), cgi.get());
    page->DefaultButton()->click();
    EXPECT_EQ(Sent(), QStringList{expected + "60hz"});
    EXPECT_EQ(page->Video().mainGop, 30);
    EXPECT_EQ(page->Video().secondStreamType, 0);
    EXPECT_EQ(page->Edge()->GetPos(), 16);
    EXPECT_EQ(page->ValueText(page->Contrast()), "128");
    EXPECT_EQ(page->Flicker()->GetCurSel(), 1);
    EXPECT_EQ(Store()["store"].toObject()["video"].toObject()["h264gop1"].toString(), "30");  // untouched
}

}  // namespace
