// The digital-zoom control: rectangle arithmetic, keys, the notification and the drawn thumbnail.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <vector>

#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "pages/DZoomCtrl.h"
#include "pages/ImgDlg.h"
#include "platform/ui/Window.h"
#include "support/CamSim.h"
#include "ui/NRSliderCtrl.h"

using platform::Rect;

namespace {

// Keeps the rectangles the zoom control sends.
class ZoomOwner : public platform::Window {
public:
    std::vector<Rect> rects;

protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_ZOOM_RECT_CHANGED)
            if (auto* r = m.PayloadAs<Rect>()) rects.push_back(*r);
        return 0;
    }
};

class DZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(400, 200);
        ctrl = std::make_unique<CDZoomCtrl>(&owner);
        ASSERT_TRUE(ctrl->Create(&owner, 0, 0));
    }
    // Pumps until the posted notifications have arrived.
    size_t Notes() {
        platform::PumpFor(0);
        platform::PumpUntil([] { return false; }, 20);
        return owner.rects.size();
    }
    void Drag(int x0, int y0, int x1, int y1) {
        ctrl->OnMouseMove(0, x0, y0);
        ctrl->OnLButtonDown(x0, y0);
        ctrl->OnMouseMove(platform::MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
        ctrl->OnMouseMove(platform::MK_LBUTTON, x1, y1);
        ctrl->OnLButtonUp(x1, y1);
    }
    ZoomOwner owner;
    std::unique_ptr<CDZoomCtrl> ctrl;
};

}  // namespace

TEST_F(DZoomTest, DragFromWholePictureKeepsTheProportion) {
    EXPECT_EQ(ctrl->HitTest(0, 0), 1);  // the whole picture's corners cannot be grabbed
    EXPECT_EQ(ctrl->HitTest(175, 119), 1);
    Drag(10, 10, 98, 40);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(10, 10, 98, 70));
    ASSERT_GE(Notes(), 1u);
    EXPECT_EQ(owner.rects.back(), Rect(10, 10, 98, 70));  // the rectangle travels by value
}

TEST_F(DZoomTest, HitCodesOfAZoomRectangle) {
    ctrl->SetZoomRect(Rect(40, 30, 128, 90));
    struct Case {
        int x, y, hit;
    } cases[] = {{84, 60, 2}, {41, 31, 3}, {127, 29, 4}, {38, 92, 5}, {130, 88, 6}, {60, 40, 1}, {10, 10, 0}, {170, 110, 0}};
    for (const Case& c : cases) EXPECT_EQ(ctrl->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(DZoomTest, TopLeftCornerAboveTheFrameNarrowsFromTheLeft) {
    ctrl->SetZoomRect(Rect(40, 10, 128, 70));
    ctrl->OnMouseMove(0, 40, 10);
    ASSERT_EQ(ctrl->HitCode(), 3);
    ctrl->OnLButtonDown(40, 10);
    ctrl->OnMouseMove(platform::MK_LBUTTON, 0, -5);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(25, 0, 128, 70));
    ctrl->OnLButtonUp(0, -5);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(25, 0, 128, 70));
}

TEST_F(DZoomTest, MoveStaysInsideTheFrame) {
    ctrl->SetZoomRect(Rect(40, 30, 128, 90));
    ctrl->OnMouseMove(0, 84, 60);
    ASSERT_EQ(ctrl->HitCode(), 2);
    ctrl->OnLButtonDown(84, 60);
    ctrl->OnMouseMove(platform::MK_LBUTTON, 200, 61);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(88, 31, 176, 91));
    ctrl->OnLButtonUp(200, 61);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(88, 31, 176, 91));
}

TEST_F(DZoomTest, ClicksAndSmallDrags) {
    ctrl->SetZoomRect(Rect(40, 30, 128, 90));
    ctrl->OnMouseMove(0, 60, 40);  // inside: nothing changes
    ctrl->OnLButtonDown(60, 40);
    ctrl->OnLButtonUp(60, 40);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(40, 30, 128, 90));
    ctrl->OnMouseMove(0, 5, 5);  // outside: back to the whole picture
    ctrl->OnLButtonDown(5, 5);
    ctrl->OnLButtonUp(5, 5);
    EXPECT_EQ(ctrl->ZoomRect(), CDZoomCtrl::kWhole);
    ctrl->SetZoomRect(Rect(40, 30, 128, 90));
    Drag(2, 2, 20, 12);  // 18 wide: too small, the whole picture
    EXPECT_EQ(ctrl->ZoomRect(), CDZoomCtrl::kWhole);
}

TEST_F(DZoomTest, Keys) {
    ctrl->OnKeyDown(Qt::Key_PageUp, 1);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(8, 6, 168, 114));
    ctrl->OnKeyDown(Qt::Key_PageDown, 1);  // 1.1 x 160 x 120 / 176 comes out just below 120
    EXPECT_EQ(ctrl->ZoomRect(), Rect(0, 1, 176, 119));
    const size_t before = Notes();
    ctrl->SetZoomRect(Rect(10, 10, 30, 24));  // 20 wide: PageUp does nothing and sends nothing
    ctrl->OnKeyDown(Qt::Key_PageUp, 3);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(10, 10, 30, 24));
    ctrl->SetZoomRect(Rect(0, 10, 88, 70));
    ctrl->OnKeyDown(Qt::Key_Left, 2);  // touches the left edge
    EXPECT_EQ(Notes(), before);
    ctrl->OnKeyDown(Qt::Key_Right, 3);
    EXPECT_EQ(ctrl->ZoomRect(), Rect(3, 10, 91, 70));
    ctrl->OnKeyDown(Qt::Key_Up, 20);  // stops at the top
    EXPECT_EQ(ctrl->ZoomRect(), Rect(3, 0, 91, 60));
    ctrl->OnKeyDown(Qt::Key_Delete, 1);
    EXPECT_EQ(ctrl->ZoomRect(), CDZoomCtrl::kWhole);
    ASSERT_EQ(Notes(), before + 3);
    EXPECT_EQ(owner.rects.back(), CDZoomCtrl::kWhole);
}

TEST_F(DZoomTest, ThumbnailAndOutline) {
    // A 64 x 32 picture: left half red, right half blue (B, G, R, x bytes).
    std::vector<uint8_t> rgb(64 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgb[(y * 64 + x) * 4];
            if (x < 32) p[2] = 255; else p[0] = 255;
        }
    EXPECT_FALSE(ctrl->DrawFrame(nullptr, 64, 32));
    ctrl->SetZoomRect(Rect(40, 30, 128, 90));
    ASSERT_TRUE(ctrl->DrawFrame(rgb.data(), 64, 32));
    const QImage& img = ctrl->Composite();
    EXPECT_EQ(img.size(), QSize(176, 120));
    EXPECT_EQ(img.pixel(20, 100) & 0xFFFFFF, 0xFF0000u);   // upright: red on the left
    EXPECT_EQ(img.pixel(160, 10) & 0xFFFFFF, 0x0000FFu);   // blue on the right
    EXPECT_EQ(img.pixel(60, 30) & 0xFFFFFF, 0x181A1Cu);    // the unfocused outline
    ctrl->OnMouseMove(0, 60, 40);
    ctrl->OnLButtonDown(60, 40);
    ctrl->OnLButtonUp(60, 40);
    ASSERT_TRUE(ctrl->DrawFrame(rgb.data(), 64, 32));
    EXPECT_EQ(ctrl->Composite().pixel(60, 30) & 0xFFFFFF, 0xFFB11Eu);  // focused
}

// The panel on a live display window: the adjustment rows and the picture really zoomed.
namespace {

class ImgDlgLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
        owner.resize(400, 300);
        owner.show();
        ASSERT_EQ(disp.Create(&owner, &owner), 1);
        disp.setGeometry(0, 0, 352, 198);
        disp.show();
        panel = std::make_unique<CImgDlg>(&disp, &owner);
        panel->CreateModeless();
    }
    void TearDown() override {
        panel.reset();
        disp.Disconnect(1);
    }
    void Click(int id) {
        platform::Message m;
        m.message = platform::WM_COMMAND;
        m.wParam = platform::MAKEWPARAM(id, platform::BN_CLICKED);
        panel->Deliver(m);
    }
    // True once a presented picture shows, at (x, y) as fractions of its size, a colour `test` accepts.
    bool WaitColour(double fx, double fy, const std::function<bool(QColor)>& test) {
        return platform::PumpUntil(
            [&] {
                QImage img = disp.PresentedImage();
                if (img.isNull()) return false;
                return test(img.pixelColor(static_cast<int>(fx * img.width()), static_cast<int>(fy * img.height())));
            },
            20000);
    }
    testsupport::CamSim sim;
    ZoomOwner owner;
    DispWnd disp;
    std::unique_ptr<CImgDlg> panel;
};

bool Blue(QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }
bool Grey(QColor c) { return c.red() > 140 && c.green() > 140 && c.blue() > 140; }

}  // namespace

TEST_F(ImgDlgLive, AdjustmentRows) {
    std::vector<int> tics;  // every 5 between the ends; the ends, and 0 among them, carry one anyway
    for (int p = -45; p <= 45; p += 5) tics.push_back(p);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(panel->Slider(row)->GetTicPositions(), tics);
        EXPECT_EQ(panel->Slider(row)->GetThumbLength(), 20);
    }
    panel->Slider(0)->SetPos(48);
    platform::Message m;
    m.message = platform::WM_HSCROLL;
    m.wParam = platform::MAKEWPARAM(TB_ENDTRACK, 0);
    m.lParam = static_cast<intptr_t>(panel->Slider(0)->Handle());
    panel->Deliver(m);
    EXPECT_EQ(panel->Value(0), 48);
    Click(1221);  // Increase Brightness: 50, not 53
    EXPECT_EQ(panel->Value(0), 50);
    EXPECT_EQ(panel->Slider(0)->GetPos(), 50);
    Click(1221);
    EXPECT_EQ(panel->Value(0), 50);
    for (int i = 0; i < 12; ++i) Click(1218);  // Decrease Contrast down to -50, then nothing
    EXPECT_EQ(panel->Value(1), -50);
    Click(1213);  // Default Brightness
    EXPECT_EQ(panel->Value(0), 0);
    EXPECT_EQ(panel->Slider(0)->GetPos(), 0);
    EXPECT_EQ(panel->Value(1), -50);
}

TEST_F(ImgDlgLive, ThePictureIsZoomed) {
    // The simulator's bars: light grey on the left, blue on the right.
    ASSERT_EQ(disp.Connect(0, sim.RtspUrl("/jpeg"), "", "", 1), 1);
    ASSERT_TRUE(platform::PumpUntil([&] { return disp.FramesDrawn() >= 3; }, 20000));
    ASSERT_TRUE(WaitColour(0.93, 0.3, Blue));
    panel->EnablePreview(1);
    EXPECT_TRUE(panel->RefreshPreview());
    EXPECT_NE(panel->ZoomCtrl()->Composite().pixel(5, 5) & 0xFFFFFF, 0u);  // the thumbnail shows the picture

    // Zoom into the top-left corner, inside the first bar: the whole picture turns grey.
    panel->ZoomCtrl()->SetZoomRect(Rect(0, 0, 22, 15));
    platform::PostMessage(panel->Handle(), WM_ZOOM_RECT_CHANGED, 0, 0, platform::MakePayload<Rect>(Rect(0, 0, 22, 15)));
    EXPECT_TRUE(WaitColour(0.93, 0.3, Grey));
    EXPECT_EQ(panel->LastZoom(), Rect(0, 0, 22, 15));

    // Hiding the panel returns to the whole picture.
    panel->EnablePreview(0);
    EXPECT_EQ(panel->ZoomCtrl()->ZoomRect(), CDZoomCtrl::kWhole);
    EXPECT_TRUE(WaitColour(0.93, 0.3, Blue));
}
