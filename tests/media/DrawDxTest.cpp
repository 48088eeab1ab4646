// The accelerated back end without a GPU: the surfaces it chooses for what the probe found, what it
// writes into them and what it presents. (The GPU side is DrawGlTest.)
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "media/DisplayProbe.h"
#include "media/DrawDisp.h"
#include "media/DxDraw.h"
#include "platform/render/VideoWindow.h"

using drawtest::ColourDistance;
using drawtest::Expected;
using drawtest::kBlocks;

namespace {

// The presented frame as a 32-bit picture, converted in software by its own layout.
QImage FrameImage(const platform::VideoFrame& f) {
    QImage out(f.width, f.height, QImage::Format_RGB32);
    if (f.format.IsPlanarYuv()) {
        // The converter is given the width and height but not the pitch, so a padded row would put
        // every later row at the wrong offset.
        EXPECT_EQ(f.pitch, f.width);
        // The surface's own code chooses the source layout; taking YV12 for I420 would swap U and
        // V and show wrong colours.
        GetConvertFunc(FMT_RGB32, f.format.fourCCCode == platform::kFourCCYV12 ? FMT_YV12 : FMT_I420)(
            out.bits(), f.bytes.data(), f.width, f.height, 0, 0);
    } else {
        // BGR888 stores blue in the lowest byte, which matches a 24-bit surface whose red mask is
        // 0xFF0000.
        const QImage::Format fmt = f.format.rgbBitCount == 16   ? QImage::Format_RGB555
                                   : f.format.rgbBitCount == 24 ? QImage::Format_BGR888
                                                                : QImage::Format_RGB32;
        // This QImage only wraps the frame's bytes, and converting RGB32 to RGB32 may share them.
        // The final copy gives the result its own pixels, which callers need because they pass a
        // temporary frame.
        out = QImage(f.bytes.data(), f.width, f.height, f.pitch, fmt)
                  .convertToFormat(QImage::Format_RGB32)
                  .copy();
    }
    return out;
}

// Tests inject probe results through Make, draw through the front, call Present on the back end
// and then take the frame from the window with Presented. A front is local to its test, so it is
// gone before the window it draws to.
class DxPath : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(320, 240);
        window_.show();
    }
    // A real probe replaces the injected depth and caps, which are globals and would otherwise
    // reach the next test.
    void TearDown() override { ProbeDisplayCaps(&window_, 32); }

    // A front made as the display window makes it, with the probe's results injected.
    std::unique_ptr<CDrawDisp> Make(int caps, int bits = 32, int source = FMT_YV12, int w = 320,
                                    int h = 240) {
        // The globals have to be set before Create, which chooses the back end and its surface
        // from them and has no parameter for either.
        DisplayBitsPerPixel = bits;
        DirectDrawCaps = caps;
        auto front = std::make_unique<CDrawDisp>();
        EXPECT_TRUE(front->Create(&window_, w, h, source, false));
        // Caps without a YUV bit, such as 0x01, must still give the accelerated back end.
        EXPECT_FALSE(front->IsGdi());
        return front;
    }
    // Gives null when the front chose another back end.
    static CDxDraw* Dx(CDrawDisp& f) { return dynamic_cast<CDxDraw*>(f.BackEnd()); }

    platform::VideoFrame Presented() {
        platform::VideoFrame f;
        // A missing frame marks the test as failed but does not stop it; the caller then goes on
        // with a default frame.
        EXPECT_TRUE(window_.TakeFrame(f));
        return f;
    }

    platform::VideoWindow window_;
};

TEST_F(DxPath, TheSurfaceFollowsWhatTheDisplayOffersAndEveryChoiceShowsTheRightColours) {
    struct Case {
        int caps, source;
        int yuvFormat, substituted;
        YuvCopyFunc copy;
        bool software;
    };
    // In these rows 0x10 offers a YV12 surface and 0x20 an I420 one, and the source's own layout
    // wins when it is offered. Otherwise the other layout stands in and is reported as
    // substituted: caps 0x21 with a YV12 source gives I420 twice. With neither bit the picture is
    // converted to RGB in software.
    const Case cases[] = {
        {0x31, FMT_YV12, FMT_YV12, 0, CopyYuvPlanarSwapUV, false},
        {0x11, FMT_YV12, FMT_YV12, 0, CopyYuvPlanarSwapUV, false},
        {0x21, FMT_YV12, FMT_I420, FMT_I420, CopyYuvPlanar, false},
        {0x21, FMT_I420, FMT_I420, 0, CopyYuvPlanar, false},
        {0x11, FMT_I420, FMT_YV12, FMT_YV12, CopyYuvPlanarSwapUV, false},
        {0x01, FMT_YV12, 0, 0, nullptr, true},
        {0x09, FMT_YV12, 0, 0, nullptr, true},
    };
    // The same bytes serve both announced sources, because the planes lie in Y, U, V order either
    // way. That is why a YV12 surface needs the copy that swaps U and V and an I420 surface the
    // plain one.
    const auto picture = drawtest::BlocksPicture(320, 240);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caps " << c.caps << " source " << c.source);
        auto front = Make(c.caps, 32, c.source);
        CDxDraw* dx = Dx(*front);
        ASSERT_NE(dx, nullptr);
        EXPECT_EQ(dx->YuvFormat(), c.yuvFormat);
        EXPECT_EQ(dx->SubstitutedFormat(), c.substituted);
        EXPECT_EQ(dx->CopyRoutine(), c.copy);
        // Without a YUV surface the Y, U, V pictures are converted as I420.
        EXPECT_EQ(dx->Converter(), c.software ? GetConvertFunc(FMT_RGB32, FMT_I420) : nullptr);
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        ASSERT_TRUE(dx->Present());
        const platform::VideoFrame f = Presented();
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
        EXPECT_EQ(f.format.IsPlanarYuv(), !c.software);
        EXPECT_EQ(f.source, QRect(0, 0, 320, 240));
        EXPECT_EQ(drawtest::BlockMismatches(FrameImage(f), 2), "");
        int w = 0, h = 0;
        // The back end hands out 32-bit pixels with rows of w * 4 bytes whatever the surface kind,
        // so a YUV surface has to be converted on this path too.
        const uint8_t* rgb = dx->GetImage(w, h);
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(drawtest::BlockMismatches(QImage(rgb, w, h, w * 4, QImage::Format_RGB32), 2), "");
    }
}

TEST_F(DxPath, ASixteenBitDisplayGetsAFiveFiveFiveSurface) {
    // Caps 0x01 offers no YUV surface, so the surface takes the display's depth: 320 pixels of 2
    // bytes make the pitch of 640 checked below.
    auto front = Make(0x01, 16);
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    ASSERT_TRUE(Dx(*front)->Present());
    const platform::VideoFrame f = Presented();
    EXPECT_EQ(f.format.rgbBitCount, 16u);
    EXPECT_EQ(f.format.redMask, 0x7C00u);
    EXPECT_EQ(f.pitch, 640);
    // Five bits per channel leave steps of 8 between levels, hence the wider tolerance.
    EXPECT_EQ(drawtest::BlockMismatches(FrameImage(f), 8), "");
}

TEST_F(DxPath, ZoomAndAdjustmentOnBothSurfaceKinds) {
    const auto picture = drawtest::BlocksPicture(320, 240);
    for (int caps : {0x31, 0x01}) {
        SCOPED_TRACE(caps);
        auto front = Make(caps);
        CDxDraw* dx = Dx(*front);
        // Zoom rectangles are given in a 176x120 reference frame: 88 * 320 / 176 = 160 and 60 *
        // 240 / 120 = 120. The zoom only moves the frame's source rectangle.
        dx->SetZoomRect(88, 60, 88, 60);
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        ASSERT_TRUE(dx->Present());
        EXPECT_EQ(Presented().source, QRect(160, 120, 160, 120));
        // The full reference rectangle switches the zoom off again, as the source check after the
        // next present shows.
        dx->SetZoomRect(0, 0, 176, 120);

        dx->SetColorAdjust(50, 0, 0, 0);
        // The RGB surface has no plane copy routine in either state, yet the brighter grey below
        // is required of both surface kinds.
        EXPECT_EQ(dx->CopyRoutine(), caps == 0x01 ? nullptr : YuvCopyFunc(AdjustYuvPlanarSwapUV));
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        ASSERT_TRUE(dx->Present());
        platform::VideoFrame f = Presented();
        EXPECT_EQ(f.source, QRect(0, 0, 320, 240));
        const QImage adjusted = FrameImage(f);
        // Blocks are 80x120 pixels here, so (200, 180) falls in column 2 of the lower row, which
        // is block 6.
        EXPECT_GT(qGray(adjusted.pixel(200, 180)), qGray(Expected(kBlocks[6]).rgb()) + 60);  // the grey block

        dx->SetColorAdjust(0, 0, 0, 0);
        EXPECT_EQ(dx->CopyRoutine(), caps == 0x01 ? nullptr : YuvCopyFunc(CopyYuvPlanarSwapUV));
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        ASSERT_TRUE(dx->Present());
        EXPECT_EQ(drawtest::BlockMismatches(FrameImage(Presented()), 2), "");
    }
}

TEST_F(DxPath, ClearingOutlinesAndTheSlotsItDoesNotOffer) {
    auto front = Make(0x31);
    CDxDraw* dx = Dx(*front);
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    // A size change with the flag set clears the picture until the next one.
    EXPECT_TRUE(dx->OnSize(0));
    EXPECT_TRUE(dx->OnSize(1));
    ASSERT_TRUE(dx->Present());
    platform::VideoFrame cleared = Presented();
    // The cleared frame is RGB although the caps offer YUV surfaces. Zero bytes are black in RGB,
    // while all-zero YUV planes would show as green.
    EXPECT_TRUE(cleared.format.IsRgb());
    EXPECT_TRUE(std::all_of(cleared.bytes.begin(), cleared.bytes.end(), [](uint8_t b) { return b == 0; }));

    // An outline goes onto the RGB picture (the YUV surface converted first), in window pixels.
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    // The colour has green in its middle byte; the point tested below lies on the left edge of the
    // rectangle, halfway down.
    ASSERT_TRUE(dx->DrawRect(QRect(100, 100, 50, 30), 0x00FF00));
    ASSERT_TRUE(dx->Present());
    const QImage outlined = FrameImage(Presented());
    EXPECT_EQ(outlined.pixelColor(100, 115), QColor(0, 255, 0));
    EXPECT_LE(ColourDistance(outlined.pixelColor(40, 60), Expected(kBlocks[0])), 2);

    // This back end reports 0 for a band request, where the software one reports 1.
    EXPECT_EQ(dx->SetBandMode(1), 0);
    uint8_t buffer[16];
    EXPECT_FALSE(dx->AdjustColor(buffer, buffer));
    // Asking for the current size succeeds too; the next call really changes it, and the surface
    // width has to follow.
    EXPECT_TRUE(dx->SetVideoSize(320, 240));
    ASSERT_TRUE(dx->SetVideoSize(640, 480));
    EXPECT_EQ(dx->YuvSurface().width, 640);
    // After the size change a picture must have the new dimensions, since Draw gets a bare pointer
    // and no length.
    EXPECT_TRUE(dx->Draw(nullptr, nullptr, drawtest::BlocksPicture(640, 480).data(), 0));
    EXPECT_FALSE(dx->Draw(nullptr, nullptr, nullptr, 0));
    // One object goes through two refused Create calls, and Present in between has to return false
    // instead of using a surface that was not made.
    CDxDraw none;
    EXPECT_FALSE(none.Create(nullptr, 320, 240, FMT_YV12));
    EXPECT_FALSE(none.Present());
    EXPECT_FALSE(none.Create(&window_, 320, 240, 64));  // a layout no surface has
}

}  // namespace
