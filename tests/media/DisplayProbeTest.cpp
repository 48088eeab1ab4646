// The display probe: depths, surface descriptions, the SIMD flag and the frame copy.
#include <gtest/gtest.h>

#include <QScreen>
#include <cstring>
#include <vector>

#include "media/CpuFeatures.h"
#include "media/DisplayProbe.h"
#include "media/PixelConvert.h"
#include "platform/render/GlVideoView.h"
#include "platform/render/VideoWindow.h"

namespace {

// Each copy routine runs over lengths 0 to 40, five source offsets and four target offsets, with
// memcpy as the reference. The furthest byte touched is 40 + 15 = 55 in the source and 40 + 9 = 49
// in the target, so all 112-byte buffers keep spare bytes behind the copied range.
TEST(DisplayProbe, SimdCopyAndFastCopyEqualMemcpyAtEveryLengthAndAlignment) {
    std::vector<uint8_t> source(64 + 48), expected(64 + 48), got(64 + 48);
    // 37 is odd, so no value repeats within the 112 bytes and a copy taken from the wrong offset
    // shows up.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
    for (auto copy : {SimdCopy, FastCopy}) {
        for (size_t length = 0; length <= 40; ++length)
            for (size_t from : {0u, 1u, 3u, 7u, 15u})
                for (size_t to : {0u, 1u, 5u, 9u}) {
                    // Both targets are refilled for each case, because the whole buffers are
                    // compared: a byte written before or after the requested range then differs
                    // from the 0xA5 fill.
                    std::fill(expected.begin(), expected.end(), 0xA5);
                    std::fill(got.begin(), got.end(), 0xA5);
                    std::memcpy(expected.data() + to, source.data() + from, length);
                    copy(got.data() + to, source.data() + from, length);
                    ASSERT_EQ(got, expected) << "length " << length << " from +" << from << " to +" << to;
                }
    }
}

TEST(DisplayProbe, DepthsAndSurfaceDescriptions) {
    // The result is the storage size of a pixel, not the colour depth: 30 and 24 both take 32
    // bits, and 15 takes 16.
    for (auto [depth, bits] : {std::pair{32, 32}, {30, 32}, {24, 32}, {16, 16}, {15, 16}, {8, 8}})
        EXPECT_EQ(BitsPerPixelForDepth(depth), bits) << depth;

    struct Case {
        int code;
        bool fourCC;
        uint32_t fourCCCode, bits, red, green, blue;
    };
    // RGB rows carry a bit count and masks with a zero code; the YUV rows carry only the
    // four-character code.
    const Case cases[] = {
        {FMT_RGB555, false, 0, 16, 0x7C00, 0x03E0, 0x001F},
        {FMT_RGB24, false, 0, 24, 0xFF0000, 0x00FF00, 0x0000FF},
        {FMT_RGB32, false, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {FMT_YUY2, true, platform::MakeFourCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0},
        {FMT_YV12, true, platform::MakeFourCC('Y', 'V', '1', '2'), 0, 0, 0, 0},
        {FMT_I420, true, platform::MakeFourCC('I', '4', '2', '0'), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        platform::SurfacePixelFormat f;
        ASSERT_TRUE(FillPixelFormat(&f, c.code));
        EXPECT_EQ(f.size, 32u);
        EXPECT_EQ(f.fourCC, c.fourCC);
        EXPECT_EQ(f.fourCCCode, c.fourCCCode);
        EXPECT_EQ(f.rgbBitCount, c.bits);
        EXPECT_EQ(f.redMask, c.red);
        EXPECT_EQ(f.greenMask, c.green);
        EXPECT_EQ(f.blueMask, c.blue);
        EXPECT_EQ(f.alphaMask, 0u);
    }
    // A refused code has to leave size at 0, where an accepted one sets 32.
    for (int refused : {0, 1, 5, 6, 7, 12, 64, -4}) {
        platform::SurfacePixelFormat f;
        EXPECT_FALSE(FillPixelFormat(&f, refused)) << refused;
        EXPECT_EQ(f.size, 0u);
    }
}

TEST(DisplayProbe, HeadlessTheProbeFindsNoAcceleratedPathAndSaysWhy) {
    platform::VideoWindow window;
    window.resize(200, 100);
    window.show();
    // Both globals start with values the headless probe must not leave behind, so the checks below
    // prove that it writes them.
    DirectDrawCaps = 0x31;
    SimdSupported = 7;
    ProbeDisplayCaps(&window);
    EXPECT_EQ(DirectDrawCaps, 0);
    EXPECT_EQ(SimdSupported, DetectSimd() ? 1 : 0);
    EXPECT_EQ(DisplayBitsPerPixel, BitsPerPixelForDepth(window.screen()->depth()));
    EXPECT_FALSE(platform::ProbeOpenGl().rgb);
    EXPECT_FALSE(platform::ProbeOpenGl().reason.isEmpty());
    // An explicit bit count takes the place of the screen's own depth.
    for (int bits : {16, 24, 32}) {
        ProbeDisplayCaps(&window, bits);
        EXPECT_EQ(DisplayBitsPerPixel, bits);
        EXPECT_EQ(DirectDrawCaps, 0);
    }
    // The globals outlive this test, so it leaves a 32-bit display for whatever runs next in the
    // process.
    ProbeDisplayCaps(&window, 32);
}

}  // namespace
