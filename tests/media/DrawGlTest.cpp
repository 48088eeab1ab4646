// The accelerated path on a real X display: an Xvfb server of our own with Mesa's OpenGL. The test
// program itself runs headless, so the OpenGL cases run in a child process of this program on that
// display; where no OpenGL context can be made there, the test is skipped with the reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QWindow>

#include "DrawTestSupport.h"
#include "media/DisplayProbe.h"
#include "media/DrawDisp.h"
#include "media/GdiDraw.h"
#include "platform/Message.h"
#include "platform/render/GlVideoView.h"
#include "platform/render/VideoWindow.h"

using drawtest::BlockAt;
using drawtest::ColourDistance;
using drawtest::Expected;
using drawtest::kBlocks;

namespace {

constexpr char kChildFilter[] = "GlDrawOnX.*";

TEST(GlDraw, OnAnXDisplayTheGpuPictureMatchesTheSoftwarePath) {
    drawtest::Xvfb xvfb;
    if (!xvfb.Start()) GTEST_SKIP() << "no X display for the OpenGL path: " << xvfb.Error();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(xvfb.Display()));
    env.insert("ZELK_GL_CHILD", "1");
    // Mesa unloads its driver modules at exit, and the few allocations they keep for the process then
    // have no module a leak report could be suppressed by; the child's leaks go unchecked (the
    // headless tests check the renderers' own code).
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + kChildFilter});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(240000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(finished) << "the OpenGL cases did not finish:\n" << output.toStdString();
    const QRegularExpressionMatch skipped = QRegularExpression("NO OPENGL: ([^\n]*)").match(output);
    if (skipped.hasMatch())
        GTEST_SKIP() << "no OpenGL context on Xvfb: " << skipped.captured(1).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count("[       OK ] GlDrawOnX."), 4) << output.toStdString();
    EXPECT_FALSE(output.contains("[  FAILED  ]")) << output.toStdString();
}

// The cases below exist only in the child on the X display (registered at the end).
class GlDrawOnX : public ::testing::Test {
public:
    void TheProbeOffersTheRgbAndPlanarSurfaces();
    void ReadBackMatchesTheSoftwarePath();
    void EverySurfaceChoiceShowsTheSameColours();
    void ZoomResizeAndTheSwitchBackToSoftware();

protected:
    void SetUp() override {
        window_.resize(320, 240);
        window_.show();
        ASSERT_TRUE(platform::PumpUntil(
            [&] { return window_.windowHandle() && window_.windowHandle()->isExposed(); }, 10000));
        // Xvfb has Mesa's software rasterizer only; the probe leaves it out unless told otherwise.
        platform::SetSoftwareOpenGlAccepted(false);
        ProbeDisplayCaps(&window_);
        softwareRefused_ = platform::ProbeOpenGl().software && DirectDrawCaps == 0;
        platform::SetSoftwareOpenGlAccepted(true);
        ProbeDisplayCaps(&window_);
        if (DirectDrawCaps == 0) {
            // The parent turns this line into a skip with the reason.
            printf("NO OPENGL: %s\n", qPrintable(platform::ProbeOpenGl().reason));
            GTEST_SKIP() << qPrintable(platform::ProbeOpenGl().reason);
        }
        probedCaps_ = DirectDrawCaps;
    }

    // Draws `picture` through an accelerated front and reads the view back.
    QImage DrawAndRead(CDrawDisp& front, const std::vector<uint8_t>& picture) {
        EXPECT_TRUE(front.DrawFrame(0, 0, picture.data(), 0));
        EXPECT_TRUE(front.BackEnd()->Present());
        const int before = window_.GlView() ? window_.GlView()->FramesPainted() : 0;
        EXPECT_TRUE(platform::PumpUntil(
            [&] { return window_.GlView() && window_.GlView()->FramesPainted() > before; }, 10000));
        if (!window_.GlView()) return {};
        return window_.GlView()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    platform::VideoWindow window_;
    int probedCaps_ = 0;
    bool softwareRefused_ = false;
};

void GlDrawOnX::TheProbeOffersTheRgbAndPlanarSurfaces() {
    EXPECT_EQ(probedCaps_, DDCAPS_RGB | FMT_YV12 | FMT_I420);
    EXPECT_EQ(softwareRefused_, platform::ProbeOpenGl().software)
        << platform::ProbeOpenGl().renderer.toStdString();
    CDrawDisp front;
    ASSERT_TRUE(front.Create(&window_, 320, 240, FMT_YV12, false));
    EXPECT_FALSE(front.IsGdi());
    CDrawDisp editing;  // an area editor forces the software path
    ASSERT_TRUE(editing.Create(&window_, 320, 240, FMT_YV12, true));
    EXPECT_TRUE(editing.IsGdi());
}

void GlDrawOnX::ReadBackMatchesTheSoftwarePath() {
    struct Case {
        int width, height;
        int tolerance;  // away from block edges
    };
    for (const Case& c : {Case{320, 240, 4}, Case{640, 480, 6}, Case{1280, 720, 6}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto picture = drawtest::BlocksPicture(c.width, c.height);
        CDrawDisp gl;
        ASSERT_TRUE(gl.Create(&window_, c.width, c.height, FMT_YV12, false));
        ASSERT_FALSE(gl.IsGdi());
        const QImage shown = DrawAndRead(gl, picture);
        ASSERT_EQ(shown.size(), QSize(320, 240));

        CDrawDisp gdi;
        ASSERT_TRUE(gdi.Create(&window_, c.width, c.height, FMT_YV12, true));
        ASSERT_TRUE(gdi.DrawFrame(0, 0, picture.data(), 0));
        const QImage soft = dynamic_cast<CGdiDraw*>(gdi.BackEnd())->BackImage();
        ASSERT_EQ(soft.size(), shown.size());

        int worst = 0, compared = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Leave out the pixels next to a block edge, where scaling filters differ.
                const int bx = x * 4 % shown.width(), by = y * 2 % shown.height();
                if (bx < 16 || bx > shown.width() - 16 || by < 8 || by > shown.height() - 8) continue;
                worst = std::max(worst, ColourDistance(shown.pixelColor(x, y), soft.pixelColor(x, y)));
                ++compared;
            }
        EXPECT_GT(compared, 320 * 240 / 2);
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(drawtest::BlockMismatches(shown, 3), "");
    }
}

void GlDrawOnX::EverySurfaceChoiceShowsTheSameColours() {
    struct Case {
        int caps, bits, tolerance;
    };
    const auto picture = drawtest::BlocksPicture(320, 240);
    for (const Case& c : {Case{0x31, 32, 3}, Case{0x11, 32, 3}, Case{0x21, 32, 3}, Case{0x01, 32, 3},
                          Case{0x01, 24, 3}, Case{0x01, 16, 8}}) {
        SCOPED_TRACE(testing::Message() << "caps " << c.caps << " bits " << c.bits);
        DirectDrawCaps = c.caps;
        DisplayBitsPerPixel = c.bits;
        CDrawDisp front;
        ASSERT_TRUE(front.Create(&window_, 320, 240, FMT_YV12, false));
        EXPECT_EQ(drawtest::BlockMismatches(DrawAndRead(front, picture), c.tolerance), "");
    }
    ProbeDisplayCaps(&window_);
}

void GlDrawOnX::ZoomResizeAndTheSwitchBackToSoftware() {
    const auto picture = drawtest::BlocksPicture(640, 480);
    CDrawDisp front;
    ASSERT_TRUE(front.Create(&window_, 640, 480, FMT_YV12, false));
    front.BackEnd()->SetZoomRect(132, 60, 44, 60);  // block 7 alone
    QImage shown = DrawAndRead(front, picture);
    for (int y = 4; y < shown.height(); y += 23)
        for (int x = 4; x < shown.width(); x += 29)
            ASSERT_LE(ColourDistance(shown.pixelColor(x, y), Expected(kBlocks[7])), 3) << x << "," << y;
    front.BackEnd()->SetZoomRect(0, 0, 176, 120);

    // The view follows the window's size.
    window_.resize(480, 270);
    ASSERT_TRUE(front.BackEnd()->OnSize(0));
    shown = DrawAndRead(front, picture);
    EXPECT_EQ(shown.size(), QSize(480, 270));
    EXPECT_EQ(drawtest::BlockMismatches(shown, 3), "");

    // Moved into another top-level window and back (full screen does this), the view gets a new
    // context and goes on showing the pictures.
    {
        QWidget holder;
        holder.resize(500, 300);
        window_.setParent(&holder);
        window_.setGeometry(10, 10, 480, 270);
        holder.show();
        ASSERT_TRUE(platform::PumpUntil(
            [&] { return holder.windowHandle() && holder.windowHandle()->isExposed(); }, 10000));
        EXPECT_EQ(drawtest::BlockMismatches(DrawAndRead(front, picture), 3), "");
        window_.setParent(nullptr);
        window_.show();
        ASSERT_TRUE(platform::PumpUntil(
            [&] { return window_.windowHandle() && window_.windowHandle()->isExposed(); }, 10000));
    }
    EXPECT_EQ(drawtest::BlockMismatches(DrawAndRead(front, picture), 3), "");

    // A software picture after an accelerated one hides the view and shows the image.
    CDrawDisp gdi;
    ASSERT_TRUE(gdi.Create(&window_, 640, 480, FMT_YV12, true));
    ASSERT_TRUE(gdi.DrawFrame(0, 0, picture.data(), 0));
    ASSERT_TRUE(gdi.BackEnd()->Present());
    ASSERT_TRUE(platform::PumpUntil([&] { return window_.GlView()->isHidden(); }, 10000));
    EXPECT_EQ(drawtest::BlockMismatches(window_.grab().toImage(), 3), "");
}

template <void (GlDrawOnX::*Case)()>
class GlCase : public GlDrawOnX {
    void TestBody() override { (this->*Case)(); }
};

const bool g_childCasesRegistered = [] {
    if (qgetenv("ZELK_GL_CHILD") != "1") return false;
    auto add = [](const char* name, auto factory) {
        ::testing::RegisterTest("GlDrawOnX", name, nullptr, nullptr, __FILE__, __LINE__, factory);
    };
    add("TheProbeOffersTheRgbAndPlanarSurfaces",
        []() -> GlDrawOnX* { return new GlCase<&GlDrawOnX::TheProbeOffersTheRgbAndPlanarSurfaces>; });
    add("ReadBackMatchesTheSoftwarePath",
        []() -> GlDrawOnX* { return new GlCase<&GlDrawOnX::ReadBackMatchesTheSoftwarePath>; });
    add("EverySurfaceChoiceShowsTheSameColours",
        []() -> GlDrawOnX* { return new GlCase<&GlDrawOnX::EverySurfaceChoiceShowsTheSameColours>; });
    add("ZoomResizeAndTheSwitchBackToSoftware",
        []() -> GlDrawOnX* { return new GlCase<&GlDrawOnX::ZoomResizeAndTheSwitchBackToSoftware>; });
    return true;
}();

}  // namespace
