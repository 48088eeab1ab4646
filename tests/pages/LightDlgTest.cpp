// The lighting page: filling from a camera record, its controls through their real input events, and
// the exact requests the simulator receives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "cgi/CgiTestSupport.h"
#include "pages/LightDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"

namespace {

void Click(QWidget* w) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
    QCoreApplication::sendPostedEvents();  // the button posts its notification
}

// One step to the right by key: the moving notification, then the end of the move on the release.
void StepRight(QWidget* w, bool release = true) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, {});
    QApplication::sendEvent(w, &down);
    if (!release) return;
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, {});
    QApplication::sendEvent(w, &up);
}

CameraInfo Record() {
    CameraInfo c = CLightDlg::DefaultRecord();
    c.awb = 0, c.wbr = 10, c.wbg = 20, c.wbb = 30, c.exposureMode = 1, c.shutterSpd = 7, c.senseUp = 50;
    c.colorGain = 4, c.cdsMode = 1, c.cdsVal = 9, c.irMode = 1;
    return c;
}

class LightDlgTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        page = std::make_unique<CLightDlg>(&host);
        host.resize(700, 480);
        page->setGeometry(0, 0, 700, 480);
        host.show();
        page->show();
    }
    void TearDown() override {
        page.reset();
        SimFixture::TearDown();
    }
    // The camera requests the simulator logged after the sign-in, as paths without the sign-in part.
    QStringList CameraRequests() {
        EXPECT_TRUE(Settle());
        QStringList out;
        for (QString line : CgiLog()) {
            if (!line.contains("root.camera.")) continue;
            line = line.section(' ', 2, 2);
            out << line.replace("root.sign.otpcode=***&", "");
        }
        return out;
    }
    platform::Window host;
    std::unique_ptr<CLightDlg> page;
};

}  // namespace

TEST(LightDlgText, ShutterSteps) {
    const struct {
        int step;
        const char* text;
    } rows[] = {{0, "1/25"}, {1, "1/25"}, {2, "1/30"}, {5, "1/100"}, {9, "1/1K"}, {10, "1/3K"}, {11, "1/10K"}, {12, "1/25"}};
    for (const auto& r : rows) EXPECT_EQ(CLightDlg::ShutterText(r.step), r.text) << r.step;
}

TEST_F(LightDlgTest, FillShowsTheRecordAndItsEnabledStates) {
    CameraInfo c = Record();
    c.awb = 2, c.irMode = 0, c.shutterSpd = 1, c.wbr = 300;
    page->SetLightInfo(c, cgi.get());
    EXPECT_TRUE(page->WbManual()->checkState);
    EXPECT_FALSE(page->WbAuto()->checkState);
    EXPECT_TRUE(page->Slider(CLightDlg::kRed)->isEnabled());  // 2 counts as manual
    EXPECT_EQ(page->Slider(CLightDlg::kRed)->GetPos(), 255);  // clamped by the slider
    EXPECT_EQ(page->ValueText(CLightDlg::kRed), "300");      // with its own number beside it
    EXPECT_EQ(page->ValueText(CLightDlg::kShutter), "1/25");
    EXPECT_TRUE(page->AeManual()->checkState);
    EXPECT_TRUE(page->Slider(CLightDlg::kShutter)->isEnabled());
    EXPECT_FALSE(page->IrMode()->isEnabled());
    EXPECT_FALSE(page->Slider(CLightDlg::kThreshold)->isEnabled());
    EXPECT_EQ(page->IrMode()->GetCurSel(), 1);

    c.awb = 1, c.exposureMode = 0, c.irMode = 3;
    page->SetLightInfo(c, cgi.get());
    EXPECT_TRUE(page->WbAuto()->checkState);
    EXPECT_FALSE(page->Slider(CLightDlg::kGreen)->isEnabled());
    EXPECT_FALSE(page->Slider(CLightDlg::kBrightness)->isEnabled());
    EXPECT_TRUE(page->Slider(CLightDlg::kBlc)->isEnabled());
    EXPECT_TRUE(page->IrMode()->isEnabled());
}

// Radios, the list and the end of each slider move send one request each; a move that has not ended
// only updates the label.
TEST_F(LightDlgTest, ControlsSendTheirSetters) {
    ASSERT_FALSE(SignIn().isEmpty());
    CameraInfo c = Record();
    c.awb = 1;
    page->SetLightInfo(c, cgi.get());
    Click(page->WbManual());
    EXPECT_FALSE(page->WbAuto()->checkState);
    EXPECT_TRUE(page->Slider(CLightDlg::kRed)->isEnabled());
    Click(page->AeAuto());
    EXPECT_FALSE(page->AeManual()->checkState);
    EXPECT_FALSE(page->Slider(CLightDlg::kShutter)->isEnabled());
    page->IrMode()->setCurrentIndex(2);
    emit page->IrMode()->activated(2);
    StepRight(page->Slider(CLightDlg::kRed), false);
    EXPECT_EQ(page->ValueText(CLightDlg::kRed), "11");
    EXPECT_TRUE(CameraRequests().filter("wbr").isEmpty());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, {});
    QApplication::sendEvent(page->Slider(CLightDlg::kRed), &up);
    StepRight(page->Slider(CLightDlg::kGreen));
    StepRight(page->Slider(CLightDlg::kBlue));
    StepRight(page->Slider(CLightDlg::kBlc));
    StepRight(page->Slider(CLightDlg::kThreshold));
    Click(page->AeManual());
    StepRight(page->Slider(CLightDlg::kShutter));
    EXPECT_EQ(page->ValueText(CLightDlg::kShutter), "1/500");
    StepRight(page->Slider(CLightDlg::kBrightness));
    EXPECT_EQ(CameraRequests(), QStringList({
                                    "/Basic.cgi?root.camera.awb=off",
                                    "/Basic.cgi?root.camera.exposuremode=auto",
                                    "/Basic.cgi?root.camera.cdsmode=night",
                                    "/Basic.cgi?root.camera.wbr=11",
                                    "/Basic.cgi?root.camera.wbg=21",
                                    "/Basic.cgi?root.camera.wbb=31",
                                    "/Basic.cgi?root.camera.colorgain=5",
                                    "/Basic.cgi?root.camera.cdsval=10",
                                    "/Basic.cgi?root.camera.exposuremode=manual",
                                    "/Basic.cgi?root.camera.shutterspd=8",
                                    "/Basic.cgi?root.camera.senseup=51",
                                }));
    EXPECT_EQ(page->Record().wbr, 11);
    EXPECT_EQ(page->Record().cdsMode, 2);
}

// Without a command object nothing is sent and the radios keep the record's state.
TEST_F(LightDlgTest, NothingWithoutACommandObject) {
    ASSERT_FALSE(SignIn().isEmpty());
    page->SetLightInfo(Record(), nullptr);
    Click(page->WbAuto());
    EXPECT_FALSE(page->WbAuto()->checkState);
    EXPECT_TRUE(page->WbManual()->checkState);
    StepRight(page->Slider(CLightDlg::kRed));  // the controls stay disabled until a real fill
    EXPECT_FALSE(page->Slider(CLightDlg::kRed)->isEnabled());
    EXPECT_EQ(page->ValueText(CLightDlg::kRed), "10");
    page->DefaultButton()->click();
    EXPECT_TRUE(CameraRequests().isEmpty());
}

// "Default" compares all 23 values: a record that differs only in the edge gain still sends the whole
// default record; the default record itself sends nothing.
TEST_F(LightDlgTest, DefaultSendsTheWholeRecordOnce) {
    ASSERT_FALSE(SignIn().isEmpty());
    CameraInfo c = CLightDlg::DefaultRecord();
    page->SetLightInfo(c, cgi.get());
    page->DefaultButton()->click();
    EXPECT_TRUE(CameraRequests().isEmpty());
    c.edgeGain = 3;
    c.irMode = 0;
    page->SetLightInfo(c, cgi.get());
    page->DefaultButton()->click();
    page->DefaultButton()->click();
    EXPECT_EQ(CameraRequests(),
              QStringList({"/Basic.cgi?root.camera.awb=on&root.camera.wbr=140&root.camera.wbg=104&root.camera.wbb=169"
                           "&root.camera.exposuremode=auto&root.camera.shutterspd=5&root.camera.senseup=96"
                           "&root.camera.colorgain=1&root.camera.cdsmode=auto&root.camera.cdsval=3"}));
    EXPECT_EQ(page->ValueText(CLightDlg::kShutter), "1/100");
    EXPECT_TRUE(page->WbAuto()->checkState);
    EXPECT_FALSE(page->IrMode()->isEnabled());  // "Default" leaves the IR section's state alone
}
