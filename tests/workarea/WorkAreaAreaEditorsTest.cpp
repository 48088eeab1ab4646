// The motion and privacy pages in the work area: display 0 carries the editors, the fan-out fills them
// from the camera's groups, and the pages reach them through the display requests.
#include <QKeyEvent>

#include "pages/AreaEditorTestSupport.h"
#include "pages/MotionAreaHandler.h"
#include "pages/MotionDlg.h"
#include "pages/PrivacyAreaHandler.h"
#include "pages/PrivacyDlg.h"
#include "ui/NRComboBox.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRTabCtrl.h"
#include "workarea/WorkAreaTestSupport.h"

using platform::Rect;

namespace {

class WorkAreaEditorsTest : public watest::WorkAreaTest {
protected:
    void ShowSetupPage(int page, int requests) {
        Mark();
        platform::SendMessageNow(work->Handle(), WM_SETUP_MENU_SELECT, 0, 0,
                                 platform::MakePayload<std::pair<int, int>>(work->CurrentSetupPage(), page));
        Settle(requests);
    }
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
        QMouseEvent e(type, at, work->Display(0)->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(work->Display(0), &e);
    }
    void Drag(QPoint from, QPoint to) {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    }
    QStringList Click(QWidget* button) {
        Mark();
        areatest::Click(button);
        Drain();
        return areatest::CgiTargets(sim, logMark);
    }
    void SetStore(const QJsonObject& store) {
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", store}}).toJson());
    }
};

TEST_F(WorkAreaEditorsTest, RequestsWithoutTheDisplayAnswerNone) {
    realPages = {PageSlot::Motion, PageSlot::Privacy};
    Create(kGroupAdministrator);
    ASSERT_EQ(work->Display(0), nullptr);
    int a = 7, b = 7, c = 7, d = 7;
    EXPECT_EQ(work->GetMotionArea(&a, &b, &c, &d), 0);
    EXPECT_EQ(work->ClearMotionArea(), 0);
    EXPECT_EQ(work->GetPrivacyArea(&a, &b, &c, &d), 0);
    EXPECT_EQ(work->ClearPrivacyArea(), 0);
    EXPECT_EQ(work->SetPrivacyColor("black"), 0);
    EXPECT_EQ(a + b + c + d, 28);
    // The default pages of the two slots are the real ones.
    EXPECT_NE(dynamic_cast<CMotionDlg*>(work->Page(PageSlot::Motion)), nullptr);
    EXPECT_NE(dynamic_cast<CPrivacyDlg*>(work->Page(PageSlot::Privacy)), nullptr);
}

TEST_F(WorkAreaEditorsTest, MotionAndPrivacyPagesEditOnDisplayZero) {
    realPages = {PageSlot::Motion, PageSlot::Privacy};
    Create(kGroupAdministrator);
    SetStore({{"motion", QJsonObject{{"blocks", "1234"}, {"sensitivity", "7"}, {"alarmonscreen", "off"}}},
              {"privacy", QJsonObject{{"size", "100+200+300+400"}, {"color", "White"}}}});
    work->Start();
    Settle(5);
    work->TabBar()->selected = kModeSetup;
    Command(WorkAreaDialog::kIdTab);
    Settle(0);

    // Motion Area: display 0 in the area-edit rectangle (480 x 312 in a 1000-px work area), mode 1,
    // the camera's block selected and the page filled.
    ShowSetupPage(kSetupMotion, 1);
    DispWnd* d0 = work->Display(0);
    ASSERT_NE(d0, nullptr);
    ASSERT_NE(work->MotionArea(), nullptr);
    EXPECT_EQ(d0->MouseActionMode(), 1);
    EXPECT_EQ(d0->geometry(), work->AreaEditRect().ToQRect());
    ASSERT_EQ(d0->size(), QSize(480, 312));
    int c[4];
    work->MotionArea()->GetCells(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(work->MotionArea()->SelectionRect(), Rect(48, 78, 192, 195));
    auto* motion = dynamic_cast<CMotionDlg*>(work->Page(PageSlot::Motion));
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(motion->isHidden());
    EXPECT_EQ(motion->Command(), work->Command());
    EXPECT_EQ(motion->ValueText(), "7");

    // A drag on the live display, then Apply: the three setters with the new block.
    Drag({10, 10}, {100, 80});
    EXPECT_EQ(Click(motion->ApplyButton()), (QStringList{"/Basic.cgi?root.motion.alarmonscreen=off",
                                                         "/Basic.cgi?root.motion.blocks=0022",
                                                         "/Basic.cgi?root.motion.sensitivity=7"}));
    EXPECT_EQ(work->Motion().block[2], 2);  // the work area's record follows
    // The camera's answers to the setters (each with only its own key) leave the selection and the page.
    work->MotionArea()->GetCells(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(motion->ValueText(), "7");
    // The overlay on the presented picture: the grid and the selection.
    QImage picture(d0->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    d0->PresentImage(picture);
    d0->DrawOverlay();
    QImage shown = d0->PresentedImage();
    EXPECT_EQ(QColor(shown.pixel(96, 250)), areatest::Rgb(MotionAreaHandler::kGridColour));
    EXPECT_EQ(QColor(shown.pixel(144, 60)), areatest::Rgb(MotionAreaHandler::kSelectionColour));
    // Clear drops the selection without sending; Apply then sends the clear value.
    EXPECT_TRUE(Click(motion->ClearButton()).isEmpty());
    EXPECT_EQ(work->GetMotionArea(&c[0], &c[1], &c[2], &c[3]), 0);
    EXPECT_EQ(Click(motion->ApplyButton()).value(1), "/Basic.cgi?root.motion.blocks=aaaa");

    // Privacy Area: mode 2, colour and rectangle from the camera's group.
    ShowSetupPage(kSetupPrivacy, 1);
    EXPECT_EQ(work->Display(0), d0);
    EXPECT_EQ(d0->MouseActionMode(), 2);
    PrivacyAreaHandler* privacy = work->PrivacyArea();
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->Colour(), platform::RGB(255, 255, 255));
    EXPECT_EQ(privacy->MaskRect(), Rect(37, 86, 112, 173));  // 100, 300 wide and 200, 400 high of 1280 x 720
    auto* page = dynamic_cast<CPrivacyDlg*>(work->Page(PageSlot::Privacy));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ColourList()->GetCurSel(), 3);
    EXPECT_TRUE(motion->isHidden());

    // The user picks BLACK and draws a new rectangle.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(page->ColourList(), &up);
    QCoreApplication::sendEvent(page->ColourList(), &up);
    EXPECT_EQ(page->ColourList()->GetCurSel(), 1);
    EXPECT_EQ(privacy->Colour(), platform::RGB(1, 1, 1));
    Drag({48, 39}, {240, 156});
    EXPECT_EQ(Click(page->ApplyButton()),
              (QStringList{"/Basic.cgi?root.privacy.color=black", "/Basic.cgi?root.privacy.size=128+90+640+360"}));
    EXPECT_EQ(work->Privacy().size[1], 90);
    EXPECT_FALSE(privacy->MaskOff());  // the answers to the two setters leave the mask as drawn
    EXPECT_EQ(privacy->MaskRect(), Rect(48, 39, 240, 156));
    EXPECT_TRUE(Click(page->ClearButton()).isEmpty());
    EXPECT_EQ(privacy->MaskRect(), Rect());

    // Back to the motion page: the fan-out gives the editor the camera's block again.
    ShowSetupPage(kSetupMotion, 1);
    EXPECT_EQ(d0->MouseActionMode(), 1);
    work->MotionArea()->GetCells(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], -1);  // the camera holds "aaaa" since the last Apply
}

// The whole road on the live picture: the simulator's stream decoded in display 0 with the motion grid
// drawn over every frame, and a selection dragged on it.
class WorkAreaEditorsLiveTest : public WorkAreaEditorsTest {
protected:
    void SetUp() override {
        testsupport::CamSim::Options o;
        o.rtsp = true;
        o.http = true;
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        host = std::make_unique<platform::Window>();
        host->resize(1000, 700);
        host->show();
    }
    // Waits until the picture shown by display 0 has `colour` at `at`.
    bool ShowsAt(QPoint at, const QColor& colour) {
        return platform::PumpUntil(
            [&] {
                const QImage shown = work->Display(0)->PresentedImage();
                return !shown.isNull() && shown.rect().contains(at) && QColor(shown.pixel(at)) == colour;
            },
            20000);
    }
};

TEST_F(WorkAreaEditorsLiveTest, GridAndSelectionOverTheLivePicture) {
    realPages = {PageSlot::Motion, PageSlot::Privacy};
    Create(kGroupAdministrator);
    StreamAddress streams[3] = {{"H.264", sim.RtspUrl("/h264")}, {"JPEG", sim.RtspUrl("/jpeg")},
                                {"H.264 sub", sim.RtspUrl("/hsub")}};
    work->SetStreamAddresses(3, streams);
    work->SetTransportFlags(1, 1);
    SetStore({{"motion", QJsonObject{{"blocks", "aaaa"}}}});
    work->Start();
    Settle(5);
    work->TabBar()->selected = kModeSetup;
    Command(WorkAreaDialog::kIdTab);
    Settle(0);
    ShowSetupPage(kSetupMotion, 1);
    DispWnd* d0 = work->Display(0);
    ASSERT_NE(d0, nullptr);
    ASSERT_TRUE(platform::PumpUntil([&] { return d0->FramesDrawn() >= 3; }, 20000));
    const QColor green = areatest::Rgb(MotionAreaHandler::kGridColour);
    const QColor mark = areatest::Rgb(MotionAreaHandler::kSelectionColour);
    EXPECT_TRUE(ShowsAt({48 * 3, 200}, green));
    EXPECT_TRUE(ShowsAt({300, 39 * 5}, green));
    Drag({10, 10}, {100, 80});
    EXPECT_TRUE(ShowsAt({146, 60}, mark));
    EXPECT_TRUE(ShowsAt({100, 117}, mark));
    work->Stop();
}

}  // namespace
