// The rendering front and the software back end, headless: synthetic pictures drawn into the back
// image and presented to a real video window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <thread>

#include "DrawTestSupport.h"
#include "media/DisplayProbe.h"
#include "media/DrawDisp.h"
#include "media/GdiDraw.h"
#include "platform/Message.h"
#include "platform/decoder/Decoder.h"
#include "platform/render/PlanarScaler.h"
#include "platform/render/VideoWindow.h"

using drawtest::BlockAt;
using drawtest::ColourDistance;
using drawtest::Expected;
using drawtest::kBlocks;

namespace {

// Headless, the probe leaves no accelerated caps, so each front made here ends up on the software
// back end. The picture size is given to MakeFront and the window size is set separately, which
// lets a test choose the stretch between them.
class GdiPath : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(320, 240);
        window_.show();
        // The depth is fixed at 32 so that formats and tolerances do not depend on the screen the
        // tests run on.
        ProbeDisplayCaps(&window_, 32);
    }
    // Some tests probe with other depths, and that global would carry over into later tests.
    void TearDown() override { ProbeDisplayCaps(&window_, 32); }

    std::unique_ptr<CDrawDisp> MakeFront(int width, int height) {
        auto front = std::make_unique<CDrawDisp>();
        EXPECT_TRUE(front->Create(&window_, width, height, FMT_YV12, false));
        return front;
    }
    CGdiDraw* Gdi(CDrawDisp& front) { return dynamic_cast<CGdiDraw*>(front.BackEnd()); }

    platform::VideoWindow window_;
};

TEST_F(GdiPath, HeadlessEveryRendererUsesTheSoftwarePath) {
    EXPECT_EQ(DirectDrawCaps, 0);
    // Without the force flag the front still has to choose the software path, since the probe
    // found no caps.
    for (bool forceGdi : {false, true}) {
        CDrawDisp front;
        ASSERT_TRUE(front.Create(&window_, 320, 240, FMT_YV12, forceGdi));
        EXPECT_TRUE(front.IsGdi());
        ASSERT_NE(Gdi(front), nullptr);
        // The decoder's planes come as Y, U, V: converted as I420, whatever the window announced.
        EXPECT_EQ(front.SourceFormat(), FMT_I420);
        EXPECT_EQ(front.Converter(), GetConvertFunc(FMT_RGB32, FMT_I420));
        // A 4:2:0 picture takes 76800 luma bytes plus two chroma planes of 19200 each, which makes
        // 115200.
        EXPECT_EQ(front.FrameSize(), 320 * 240 * 3 / 2);
    }
}

TEST_F(GdiPath, ThePictureReachesTheWindowInTheRightColours) {
    auto front = MakeFront(320, 240);
    const auto picture = drawtest::BlocksPicture(320, 240);
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    EXPECT_EQ(drawtest::BlockMismatches(Gdi(*front)->BackImage(), 2), "");
    // Y = 235 is white.
    EXPECT_GE(qGray(Gdi(*front)->BackImage().pixel(40, 60)), 253);
    ASSERT_TRUE(front->BackEnd()->Present());
    ASSERT_TRUE(platform::PumpUntil([&] { return !window_.PresentedImage().isNull(); }, 5000));
    const QImage shown = window_.PresentedImage();
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(drawtest::BlockMismatches(shown, 2), "");
    // The converters leave the fourth byte at 0, so an alpha of 255 shows that it was filled in on
    // the way to the window.
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 255);
    // The window paints what was presented.
    const QPixmap painted = window_.grab();
    EXPECT_EQ(drawtest::BlockMismatches(painted.toImage(), 2), "");

    // An overlay drawn after the present lands on the presented picture, on top.
    window_.PaintPresented([](QPainter& p, const QRect& area) {
        EXPECT_EQ(area, QRect(0, 0, 320, 240));
        p.fillRect(QRect(0, 0, 10, 10), QColor(255, 0, 255));
    });
    const QImage overlaid = window_.PresentedImage();
    EXPECT_EQ(overlaid.pixelColor(5, 5), QColor(255, 0, 255));
    // (20, 20) is outside the 10x10 overlay but still in block 0, so the picture around the
    // overlay must be untouched.
    EXPECT_LE(ColourDistance(overlaid.pixelColor(20, 20), Expected(kBlocks[0])), 2);
}

// The window keeps the presented picture while the next one is drawn, and shows the next once it is
// presented.
TEST_F(GdiPath, APresentedPictureStaysUntilTheNextPresent) {
    auto front = MakeFront(320, 240);
    // With 128 in all three planes the chroma is neutral, so the picture is one flat grey that is
    // easy to tell from block 0.
    std::vector<uint8_t> grey(320 * 240 * 3 / 2, 128);
    // Repeated so that the check also covers a present that replaces an earlier picture, not just
    // the first one.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
        ASSERT_TRUE(front->BackEnd()->Present());
        ASSERT_TRUE(front->DrawFrame(0, 0, grey.data(), 0));
        // The grey picture is drawn but not yet presented, so the window must still hold the
        // blocks while the back image already holds the grey.
        EXPECT_EQ(drawtest::BlockMismatches(window_.PresentedImage(), 2), "");
        EXPECT_LE(ColourDistance(Gdi(*front)->BackImage().pixelColor(40, 60), Expected({128, 128, 128})), 2);
        ASSERT_TRUE(front->BackEnd()->Present());
        const QImage shown = window_.PresentedImage();
        EXPECT_LE(ColourDistance(shown.pixelColor(40, 60), Expected({128, 128, 128})), 2);
        // Opaque in memory, as painting wants 32-bit pixels (the converters write 0 there).
        EXPECT_EQ(shown.constScanLine(60)[40 * 4 + 3], 0xFF);
    }
}

TEST_F(GdiPath, ThePictureIsStretchedToTheClientSizeSmoothlyUnlessTheWidthsNearlyMatch) {
    struct Case {
        QSize picture;
        bool smooth;
    };
    // The window stays 320 wide. Widths of 312 and 328 are 8 off and use the plain stretch, while
    // 640 and 160 use the smooth one. The 312x96 row shows that only the width decides, as its
    // height has to grow by 2.5 times.
    for (const Case& c : {Case{{320, 240}, false}, Case{{328, 240}, false}, Case{{640, 480}, true},
                          Case{{160, 120}, true}, Case{{312, 96}, false}}) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        auto front = MakeFront(c.picture.width(), c.picture.height());
        ASSERT_TRUE(
            front->DrawFrame(0, 0, drawtest::BlocksPicture(c.picture.width(), c.picture.height()).data(), 0));
        EXPECT_EQ(Gdi(*front)->SmoothStretch(), c.smooth);
        EXPECT_EQ(Gdi(*front)->BackImage().size(), QSize(320, 240));
        EXPECT_EQ(drawtest::BlockMismatches(Gdi(*front)->BackImage(), 3), "");
    }
}

// A picture whose colours change smoothly (and differently in luma and in each chroma plane), so that
// any good stretch gives nearly the same pixels.
std::vector<uint8_t> GradientPicture(int width, int height) {
    // One byte of luma per pixel, then U and V at half the width and half the height, with no
    // padding between rows or planes. The sizes must be even for the halves to cover the picture.
    std::vector<uint8_t> p(size_t(width) * height * 3 / 2);
    uint8_t* u = p.data() + size_t(width) * height;
    uint8_t* v = u + size_t(width / 2) * (height / 2);
    // Luma rises from left to right from 30 to about 219, U from top to bottom and V falls along
    // the diagonal. A plane that is shifted, swapped or read with a wrong stride therefore changes
    // the colours. The values stay within a byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = uint8_t(30 + 190 * x / width);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            u[size_t(y) * (width / 2) + x] = uint8_t(60 + 140 * y / (height / 2));
            v[size_t(y) * (width / 2) + x] = uint8_t(200 - 120 * (x + y) / (width / 2 + height / 2));
        }
    return p;
}

// The largest and the mean difference of two images per colour channel, and where the largest is.
struct Difference {
    // Starts above 255, the largest difference a channel can have, so images that cannot be
    // compared fail any sensible limit.
    int largest = 256;
    double mean = 256;
    QPoint at;
};
Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    // Images of different size, or without pixels, keep the failing start values, and no pixel is
    // read outside either of them.
    if (a.size() != b.size() || a.isNull()) return d;
    d.largest = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            // The strict comparison keeps the first place where the largest difference occurs.
            if (ColourDistance(p, q) > d.largest) {
                d.largest = ColourDistance(p, q);
                d.at = QPoint(x, y);
            }
        }
    // The sum runs over three channels per pixel, so it is divided by three times the pixel count.
    d.mean = sum / (3.0 * a.width() * a.height());
    return d;
}

// The decoder's planes are stretched and converted at the window's size; the picture is the one the
// whole converted picture gives when it is stretched, within rounding, for every kind of stretch and
// display format, with a zoom and with the bands.
TEST_F(GdiPath, StretchingThePlanesGivesTheStretchedRgbPicture) {
    struct Case {
        QSize picture, window;
        int bits;
        bool zoom, bands;
    };
    const Case cases[] = {
        {{640, 480}, {320, 240}, 32, false, false},  // halved
        {{1280, 720}, {320, 180}, 32, false, false}, // halved twice
        {{704, 480}, {320, 240}, 32, false, false},  // shrunk
        {{320, 240}, {480, 360}, 32, false, false},  // grown
        {{320, 240}, {324, 240}, 32, false, false},  // nearly its own width: nearest sample
        {{320, 240}, {320, 240}, 32, false, true},   // its own size between the bands
        {{640, 480}, {333, 241}, 32, false, false},  // odd sizes
        {{640, 480}, {320, 240}, 32, true, false},   // zoomed
        {{640, 480}, {333, 241}, 24, false, false},  // rows padded in the back image, odd width
        {{640, 480}, {334, 240}, 24, true, true},    // padded rows, even width
        {{640, 480}, {334, 241}, 24, false, false},  // padded rows, odd height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " in "
                                        << c.window.width() << "x" << c.window.height() << ", " << c.bits
                                        << " bits, zoom " << c.zoom << ", bands " << c.bands);
        ProbeDisplayCaps(&window_, c.bits);
        window_.resize(c.window);
        auto front = MakeFront(c.picture.width(), c.picture.height());
        CGdiDraw* gdi = Gdi(*front);
        if (c.zoom) gdi->SetZoomRect(33, 21, 101, 77);
        if (c.bands) gdi->SetBandMode(1);
        const auto picture = GradientPicture(c.picture.width(), c.picture.height());
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        const QImage planar = gdi->BackImage().copy();
        std::vector<uint8_t> rgb(size_t(c.picture.width()) * c.picture.height() * 4);
        front->Converter()(rgb.data(), picture.data(), c.picture.width(), c.picture.height(), 0, 0);
        ASSERT_TRUE(gdi->Draw(nullptr, nullptr, rgb.data(), 0));
        EXPECT_EQ(planar.size(), c.window);
        // The filters differ a little where chroma changes fast; a misplaced part would move the mean.
        const Difference d = Compare(planar, gdi->BackImage());
        EXPECT_LE(d.largest, c.bits == 16 ? 12 : 8) << "at " << d.at.x() << "," << d.at.y();
        EXPECT_LE(d.mean, 1.0);
    }
    window_.resize(320, 240);
}

// Views a few pixels across, in every display format, from a picture larger and one smaller than the
// view, whole and zoomed: the stretched planes have room for the scaler's vector stores (under
// AddressSanitizer an overrun corrupts the heap), and every pixel shows the picture's one colour.
TEST_F(GdiPath, TinyViewsAreStretchedWithinTheirPlanes) {
    const drawtest::Yuv colour{120, 170, 90};
    const QColor expected = Expected(colour);
    auto flat = [&](int width, int height) {
        std::vector<uint8_t> p(size_t(width) * height * 3 / 2, colour.y);
        std::fill(p.begin() + width * height, p.begin() + width * height * 5 / 4, colour.u);
        std::fill(p.begin() + width * height * 5 / 4, p.end(), colour.v);
        return p;
    };
    const QSize views[] = {{1, 1}, {2, 3},  {3, 2},   {2, 2},  {5, 7},
                           {6, 1}, {14, 9}, {15, 16}, {17, 3}, {63, 5}};
    for (int bits : {16, 24, 32}) {
        ProbeDisplayCaps(&window_, bits);
        for (QSize picture : {QSize(640, 480), QSize(4, 4)}) {
            const auto planes = flat(picture.width(), picture.height());
            for (bool zoom : {false, true}) {
                for (QSize view : views) {
                    SCOPED_TRACE(testing::Message()
                                 << view.width() << "x" << view.height() << " from " << picture.width() << "x"
                                 << picture.height() << ", " << bits << " bits, zoom " << zoom);
                    window_.resize(view);
                    auto front = MakeFront(picture.width(), picture.height());
                    if (zoom) front->BackEnd()->SetZoomRect(40, 30, 88, 60);
                    ASSERT_TRUE(front->DrawFrame(0, 0, planes.data(), 0));
                    const QImage& back = Gdi(*front)->BackImage();
                    ASSERT_EQ(back.size(), view);
                    // A line one pixel thin has no chroma sample of its own: it shows the luma alone.
                    if (view.width() == 1 || view.height() == 1) continue;
                    for (int y = 0; y < back.height(); ++y)
                        for (int x = 0; x < back.width(); ++x)
                            ASSERT_LE(ColourDistance(back.pixelColor(x, y), expected), bits == 16 ? 8 : 2)
                                << x << "," << y;
                }
            }
        }
    }
    window_.resize(320, 240);
}

// The planes of a decoder's block for a picture of even `picture` size: the luma rows, then the two
// chroma planes of width / 2 x height / 2 samples.
platform::PlanarImage BlockPlanes(const uint8_t* block, QSize picture) {
    platform::PlanarImage from;
    from.plane[0] = block;
    from.plane[1] = block + size_t(picture.width()) * picture.height();
    from.plane[2] = from.plane[1] + size_t(picture.width() / 2) * (picture.height() / 2);
    from.stride[0] = picture.width();
    from.stride[1] = from.stride[2] = picture.width() / 2;
    return from;
}

// The layout of the stretched planes holds everything libswscale writes, for view widths up to a few
// vector widths and odd and even heights, shrinking and growing: the bytes around it stay untouched
// and each plane gets its samples (the filter rounds by one at most).
TEST(StretchLayout, HoldsWhatTheScalerWrites) {
    constexpr uint8_t kY = 50, kU = 100, kV = 200, kUntouched = 0xAB;
    platform::PlanarScaler scaler;
    for (QSize picture : {QSize(640, 480), QSize(6, 4)}) {
        std::vector<uint8_t> block(size_t(picture.width()) * picture.height() * 3 / 2, kY);
        const size_t lumaBytes = size_t(picture.width()) * picture.height();
        std::fill(block.begin() + lumaBytes, block.begin() + lumaBytes * 5 / 4, kU);
        std::fill(block.begin() + lumaBytes * 5 / 4, block.end(), kV);
        const platform::PlanarImage from = BlockPlanes(block.data(), picture);
        for (bool smooth : {false, true})
            for (int width = 1; width <= 70; ++width)
                for (int height : {1, 2, 3, 5, 8}) {
                    SCOPED_TRACE(testing::Message() << width << "x" << height << " from " << picture.width()
                                                    << "x" << picture.height() << ", smooth " << smooth);
                    const StretchLayout l = StretchLayout::For(width, height);
                    ASSERT_EQ(l.stride % 64, 0);
                    constexpr size_t kAround = 256;
                    std::vector<uint8_t> buffer(kAround + 64 + l.bytes + kAround, kUntouched);
                    const uintptr_t at = reinterpret_cast<uintptr_t>(buffer.data()) + kAround;
                    uint8_t* luma = buffer.data() + kAround + ((64 - at % 64) % 64);
                    const platform::PlanarTarget to = l.Target(luma);
                    for (const uint8_t* p : to.plane) ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
                    ASSERT_TRUE(
                        scaler.Scale(from, picture.width(), picture.height(), to, width, height, smooth));
                    for (const uint8_t* p = buffer.data(); p < luma; ++p)
                        ASSERT_EQ(*p, kUntouched) << "before";
                    for (const uint8_t* p = luma + l.bytes; p < buffer.data() + buffer.size(); ++p)
                        ASSERT_EQ(*p, kUntouched) << "after, at " << (p - luma - l.bytes);
                    auto samples = [&](int plane, int columns, int rows, uint8_t want) {
                        for (int r = 0; r < rows; ++r)
                            for (int c = 0; c < columns; ++c)
                                ASSERT_LE(std::abs(to.plane[plane][size_t(r) * to.stride[plane] + c] - want),
                                          1)
                                    << "plane " << plane << " at " << c << "," << r;
                    };
                    samples(0, width, height, kY);
                    samples(1, (width + 1) / 2, (height + 1) / 2, kU);
                    samples(2, (width + 1) / 2, (height + 1) / 2, kV);
                }
    }
}

// Stretching reads nothing past the decoder's spare bytes after a picture: the block and those bytes
// end right before a page that cannot be read (a read there ends the test program), for small pictures
// whose last rows libswscale's vector code reads beyond, shrunk and grown.
TEST(PlanarScaler, ReadsNoFurtherThanTheSpareBytesAfterAPicture) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    platform::PlanarScaler scaler;
    for (QSize picture : {QSize(2, 2), QSize(6, 4), QSize(14, 6), QSize(38, 10), QSize(182, 120)}) {
        const size_t bytes =
            size_t(picture.width()) * picture.height() * 3 / 2 + platform::kDecPictureSpareBytes;
        const size_t mapped = (bytes + page - 1) / page * page + page;
        auto* region = static_cast<uint8_t*>(
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(region, MAP_FAILED);
        ASSERT_EQ(mprotect(region + mapped - page, page, PROT_NONE), 0);
        uint8_t* block = region + mapped - page - bytes;
        std::memset(block, 128, bytes);
        const platform::PlanarImage from = BlockPlanes(block, picture);
        for (QSize view : {QSize(3, 2), QSize(7, 9), QSize(100, 3), QSize(333, 241)})
            for (bool smooth : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << picture.width() << "x" << picture.height() << " to " << view.width() << "x"
                             << view.height() << ", smooth " << smooth);
                const StretchLayout l = StretchLayout::For(view.width(), view.height());
                std::vector<uint8_t> out(l.bytes + 64);
                uint8_t* luma = out.data() + (64 - reinterpret_cast<uintptr_t>(out.data()) % 64) % 64;
                const platform::PlanarTarget to = l.Target(luma);
                EXPECT_TRUE(scaler.Scale(from, picture.width(), picture.height(), to, view.width(),
                                         view.height(), smooth));
                EXPECT_LE(std::abs(to.plane[2][0] - 128), 1);
            }
        munmap(region, mapped);
    }
}

TEST_F(GdiPath, ZoomRectanglesFromTheReferenceFrame) {
    struct Case {
        int x, y, w, h;
        int videoW, videoH;
        bool on;
        QRect rect;
    };
    // The expected rectangles are built from inclusive corners: 10, 7, 50, 33 in a 704x480 picture
    // scales by 4 on both axes, giving 40, 28 up to 60 * 4 - 1 = 239 and 40 * 4 - 1 = 159. The
    // full 176x120 frame counts as no zoom. In the last row the right edge would be 499 and the
    // bottom 399, and both are limited to the picture.
    const Case cases[] = {
        {0, 0, 176, 120, 1280, 720, false, {}},
        {0, 0, 88, 60, 1280, 720, true, QRect(QPoint(0, 0), QPoint(639, 359))},
        {88, 60, 88, 60, 1280, 720, true, QRect(QPoint(640, 360), QPoint(1279, 719))},
        {10, 7, 50, 33, 704, 480, true, QRect(QPoint(40, 28), QPoint(239, 159))},
        {150, 100, 100, 100, 352, 240, true, QRect(QPoint(300, 200), QPoint(351, 239))},  // cut at the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        DrawZoom zoom;
        zoom.Set(c.x, c.y, c.w, c.h, c.videoW, c.videoH);
        EXPECT_EQ(zoom.on, c.on);
        // With the zoom off the source is the whole picture, so a caller can use the result
        // without looking at the flag.
        EXPECT_EQ(zoom.Source(c.videoW, c.videoH), c.on ? c.rect : QRect(0, 0, c.videoW, c.videoH));
    }
}

TEST_F(GdiPath, AZoomedPictureShowsItsRectangleUpright) {
    // A picture wider than the window, so a wrong row stride would shear the zoomed part.
    auto front = MakeFront(640, 480);
    const auto picture = drawtest::BlocksPicture(640, 480);
    struct Case {
        int x, y, w, h;
        int block;  // the one block the whole window shows
    };
    // The picture has four columns and two rows of blocks, so one block is 44x60 in the reference
    // frame; 132, 60 is the last column of the lower row, block 7.
    for (const Case& c : {Case{0, 0, 44, 60, 0}, Case{132, 0, 44, 60, 3}, Case{44, 60, 44, 60, 5},
                          Case{132, 60, 44, 60, 7}}) {
        SCOPED_TRACE(c.block);
        front->BackEnd()->SetZoomRect(c.x, c.y, c.w, c.h);
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        const QImage& back = Gdi(*front)->BackImage();
        // A coarse grid over the whole window catches a sheared or flipped part without reading
        // each pixel; starting at 4 keeps off the left and top edges.
        for (int y = 4; y < back.height(); y += 29)
            for (int x = 4; x < back.width(); x += 31)
                ASSERT_LE(ColourDistance(back.pixelColor(x, y), Expected(kBlocks[c.block])), 2)
                    << x << "," << y;
    }
    // Two blocks side by side: the left half of the zoom shows block 1, the right half block 2.
    front->BackEnd()->SetZoomRect(44, 0, 88, 60);
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    // 80 and 240 are the middles of the two window halves, far from the seam at 160 where
    // stretching may mix the blocks.
    EXPECT_LE(ColourDistance(Gdi(*front)->BackImage().pixelColor(80, 120), Expected(kBlocks[1])), 2);
    EXPECT_LE(ColourDistance(Gdi(*front)->BackImage().pixelColor(240, 120), Expected(kBlocks[2])), 2);
    front->BackEnd()->SetZoomRect(0, 0, 176, 120);
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    EXPECT_EQ(drawtest::BlockMismatches(Gdi(*front)->BackImage(), 3), "");
}

TEST_F(GdiPath, AdjustmentValuesAndRoutines) {
    struct Case {
        int b, c, s, h;
        bool on;
        int brightness, contrast, saturation, hue;
    };
    // The expected numbers fit factors of 1.28, 5.12 and 10.24 for brightness, contrast and
    // saturation, cut toward zero, with hue unscaled: -7 gives -8.96 and so -8, and contrast 10
    // gives 51. Once one value is set, a zero counts as 1, which is where the 1, 5, 10 and 1 come
    // from. Four zeros switch the adjustment off and leave all fields at 0.
    const Case cases[] = {
        {0, 10, 0, 0, true, 1, 51, 10, 1},
        {0, 0, 0, 0, false, 0, 0, 0, 0},
        {50, -50, 50, -50, true, 64, -256, 512, -50},
        {-7, 3, 0, 0, true, -8, 15, 10, 1},
        {0, 0, 0, 45, true, 1, 5, 10, 45},
    };
    auto front = MakeFront(320, 240);
    CGdiDraw* gdi = Gdi(*front);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b << "," << c.c << "," << c.s << "," << c.h);
        gdi->SetColorAdjust(c.b, c.c, c.s, c.h);
        EXPECT_EQ(gdi->Adjust().on, c.on);
        EXPECT_EQ(gdi->Adjust().brightness, c.brightness);
        EXPECT_EQ(gdi->Adjust().contrast, c.contrast);
        EXPECT_EQ(gdi->Adjust().saturation, c.saturation);
        EXPECT_EQ(gdi->Adjust().hue, c.hue);
        // This back end keeps the planes in Y, U, V order, so its routine is the one that does not
        // swap them.
        EXPECT_EQ(gdi->AdjustRoutine(), c.on ? YuvCopyFunc(AdjustYuvPlanar) : YuvCopyFunc(CopyYuvPlanar));
        // The same settings are asked for other layouts: YV12 needs the swapping variants, YUY2
        // its own pair, and RGB32 has no routine, so a caller has to expect null.
        DrawAdjust a = gdi->Adjust();
        EXPECT_EQ(a.Routine(FMT_YV12),
                  c.on ? YuvCopyFunc(AdjustYuvPlanarSwapUV) : YuvCopyFunc(CopyYuvPlanarSwapUV));
        EXPECT_EQ(a.Routine(FMT_YUY2), c.on ? YuvCopyFunc(AdjustYuy2) : YuvCopyFunc(CopyYuy2));
        EXPECT_EQ(a.Routine(FMT_RGB32), nullptr);
    }
}

TEST_F(GdiPath, AnAdjustmentChangesThePictureAndSwitchingItOffRestoresIt) {
    auto front = MakeFront(320, 240);
    const auto picture = drawtest::BlocksPicture(320, 240);
    const QPoint grey(200, 180);  // block 6, Y = 128
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    // The grey level before any adjustment is the baseline for the brightness check below.
    const int plain = qGray(Gdi(*front)->BackImage().pixel(grey));
    front->BackEnd()->SetColorAdjust(50, 0, 0, 0);
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    EXPECT_GT(qGray(Gdi(*front)->BackImage().pixel(grey)), plain + 60);
    front->BackEnd()->SetColorAdjust(0, 0, -50, 0);  // no saturation: every block grey
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    const QColor red = Gdi(*front)->BackImage().pixelColor(200, 60);
    // Without saturation the three channels must be equal within rounding, so the gap between the
    // largest and the smallest is measured.
    EXPECT_LE(std::max({red.red(), red.green(), red.blue()}) - std::min({red.red(), red.green(), red.blue()}),
              2);
    // The picture must come back exactly as in a first draw, so adjustments may not add up or stay
    // in the back image.
    front->BackEnd()->SetColorAdjust(0, 0, 0, 0);
    ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
    EXPECT_EQ(drawtest::BlockMismatches(Gdi(*front)->BackImage(), 2), "");
}

TEST_F(GdiPath, ResizingKeepsTheLastPictureStretchedUntilTheNextFrame) {
    auto front = MakeFront(320, 240);
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    CGdiDraw* gdi = Gdi(*front);
    // constBits gives the address without detaching the image; bits could make a copy and change
    // the pointer being compared.
    const uchar* before = gdi->BackImage().constBits();
    EXPECT_TRUE(front->BackEnd()->OnSize(0));  // same size: nothing to do, the image is kept
    EXPECT_EQ(before, gdi->BackImage().constBits());
    EXPECT_EQ(drawtest::BlockMismatches(gdi->BackImage(), 2), "");

    window_.resize(640, 360);
    // OnSize has no size parameter and takes the new size from the window, so the window must have
    // it already.
    ASSERT_EQ(window_.ClientSize(), QSize(640, 360));
    // No frame is drawn in between: the back end builds the new image from the old one, and the
    // blocks must still be in place at 640x360.
    ASSERT_TRUE(front->BackEnd()->OnSize(0));
    EXPECT_EQ(gdi->BackImage().size(), QSize(640, 360));
    EXPECT_EQ(drawtest::BlockMismatches(gdi->BackImage(), 3), "");
    ASSERT_TRUE(front->BackEnd()->Present());
    ASSERT_TRUE(
        platform::PumpUntil([&] { return window_.PresentedImage().size() == QSize(640, 360); }, 5000));
    EXPECT_EQ(drawtest::BlockMismatches(window_.PresentedImage(), 3), "");

    // Rebuilt as new (flag 1) the back image starts black.
    window_.resize(400, 300);
    ASSERT_TRUE(front->BackEnd()->OnSize(1));
    EXPECT_EQ(gdi->BackImage().size(), QSize(400, 300));
    EXPECT_EQ(qGray(gdi->BackImage().pixel(50, 50)), 0);
    // After a rebuild the next frame has to fill the new size without another Create.
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    EXPECT_EQ(drawtest::BlockMismatches(gdi->BackImage(), 3), "");
}

TEST_F(GdiPath, ADrawingThreadPresentsWhileTheWindowPaintsAndResizes) {
    // As a display window runs it: the decode thread draws and presents under the decoder lock, the UI
    // thread paints and reports size changes under the same lock.
    std::mutex decoderLock;
    auto front = MakeFront(320, 240);
    const auto picture = drawtest::BlocksPicture(320, 240);
    std::atomic<int> presented{0};
    // The thread uses the lock, front, picture and counter by reference; all are declared before
    // it and stay alive until the join.
    std::thread drawing([&] {
        for (int i = 0; i < 150; ++i) {
            // One lock covers drawing and presenting, so OnSize on the UI thread cannot replace
            // the back image between the two.
            std::lock_guard<std::mutex> lock(decoderLock);
            // Only a frame that was both drawn and presented counts, so a single failure keeps the
            // count below 150 and the wait ends in a timeout.
            if (front->DrawFrame(0, 0, picture.data(), 0) && front->BackEnd()->Present()) ++presented;
        }
    });
    int resizes = 0;
    const bool done = platform::PumpUntil(
        [&] {
            // Resizing ends after 40 rounds or when the thread is done, while the wait itself goes
            // on until all 150 frames are through.
            if (presented < 150 && resizes < 40) {
                // Widths run from 320 to 480 and heights from 240 to 300; cycles of 5 and 3 give
                // 15 different sizes before they repeat.
                window_.resize(320 + (resizes % 5) * 40, 240 + (resizes % 3) * 30);
                // Taken only after the resize, so events that the resize sets off do not run with
                // the decoder lock held.
                std::lock_guard<std::mutex> lock(decoderLock);
                front->BackEnd()->OnSize(0);
                ++resizes;
            }
            return presented == 150;
        },
        60000);
    // The join comes before the assertion, because a failed ASSERT returns from the test and
    // destroying a thread that is still joinable ends the process.
    drawing.join();
    ASSERT_TRUE(done);
    ASSERT_TRUE(platform::PumpUntil([&] { return window_.ImagesPainted() > 0; }, 5000));
    {
        std::lock_guard<std::mutex> lock(decoderLock);
        // The last frame from the thread may have been made for an earlier size, so the size is
        // reported again and one more picture is drawn before the final comparison.
        front->BackEnd()->OnSize(0);
        ASSERT_TRUE(front->DrawFrame(0, 0, picture.data(), 0));
        ASSERT_TRUE(front->BackEnd()->Present());
    }
    ASSERT_TRUE(platform::PumpUntil([&] { return window_.PresentedImage().size() == window_.size(); }, 5000));
    EXPECT_EQ(drawtest::BlockMismatches(window_.PresentedImage(), 3), "");
}

TEST_F(GdiPath, InjectedDisplayDepthsGiveTheirOwnFormats) {
    struct Case {
        int bits;
        int displayFormat;
        QImage::Format image;
        int tolerance;
    };
    // The depth alone decides the converter's target and the image format. Only the 16-bit row
    // needs a tolerance of 8, the step between two five-bit levels.
    for (const Case& c :
         {Case{16, FMT_RGB555, QImage::Format_RGB555, 8}, Case{24, FMT_RGB24, QImage::Format_BGR888, 2},
          Case{32, FMT_RGB32, QImage::Format_RGB32, 2}}) {
        SCOPED_TRACE(c.bits);
        ProbeDisplayCaps(&window_, c.bits);
        EXPECT_EQ(DisplayBitsPerPixel, c.bits);
        EXPECT_EQ(DirectDrawCaps, 0);
        auto front = MakeFront(320, 240);
        EXPECT_EQ(front->DisplayFormat(), c.displayFormat);
        EXPECT_EQ(front->Converter(), GetConvertFunc(c.displayFormat, FMT_I420));
        ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
        EXPECT_EQ(Gdi(*front)->BackImage().format(), c.image);
        EXPECT_EQ(drawtest::BlockMismatches(Gdi(*front)->BackImage(), c.tolerance), "");
        ASSERT_TRUE(front->BackEnd()->Present());
        ASSERT_TRUE(platform::PumpUntil([&] { return window_.PresentedImage().format() == c.image; }, 5000));
        EXPECT_EQ(drawtest::BlockMismatches(window_.PresentedImage(), c.tolerance), "");
    }
    // An 8-bit display has no converter: the picture's bytes are copied and its luma plane shows.
    ProbeDisplayCaps(&window_, 8);
    auto front = MakeFront(320, 240);
    EXPECT_EQ(front->Converter(), nullptr);
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    EXPECT_EQ(Gdi(*front)->BackImage().format(), QImage::Format_Grayscale8);
    // These are the raw luma bytes of blocks 0 and 1. A conversion would have spread 235 and 16 to
    // about 255 and 0.
    EXPECT_EQ(qGray(Gdi(*front)->BackImage().pixel(40, 60)), 235);
    EXPECT_EQ(qGray(Gdi(*front)->BackImage().pixel(120, 60)), 16);
}

TEST_F(GdiPath, BandsAndOutlines) {
    auto front = MakeFront(320, 240);
    CDraw* back = front->BackEnd();
    // The return value reports the mode taken; this back end supports bands and answers 1.
    EXPECT_EQ(back->SetBandMode(1), 1);
    ASSERT_TRUE(front->DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    // Held by reference, so the outline drawn further down is visible here without asking for the
    // image again.
    const QImage& image = Gdi(*front)->BackImage();
    // Each band takes 24 of the 240 rows, so 0 and 23 are the edges of the upper one and 216 and
    // 239 those of the lower.
    for (int y : {0, 23, 216, 239}) EXPECT_EQ(qGray(image.pixel(40, y)), 0) << y;
    // The picture fills the 192 rows between the bands: block 0 right under the top band, block 4
    // from the middle of that area down to the bottom band.
    EXPECT_LE(ColourDistance(image.pixelColor(40, 24), Expected(kBlocks[0])), 2);
    // The picture area runs from 24 to 215 and its middle is 24 + 96 = 120, so rows 117 and 122
    // lie just on either side of the border between the blocks.
    EXPECT_LE(ColourDistance(image.pixelColor(40, 117), Expected(kBlocks[0])), 2);
    EXPECT_LE(ColourDistance(image.pixelColor(40, 122), Expected(kBlocks[4])), 2);
    EXPECT_LE(ColourDistance(image.pixelColor(40, 215), Expected(kBlocks[4])), 2);
    // Red sits in the lowest byte of the colour value, the reverse of the order in a QRgb.
    EXPECT_TRUE(back->DrawRect(QRect(100, 100, 50, 30), 0x0000FF));
    EXPECT_EQ(image.pixelColor(100, 120), QColor(255, 0, 0));
    int w = 0, h = 0;
    // The software back end hands out no RGB picture this way, so callers must be ready for null.
    EXPECT_EQ(back->GetImage(w, h), nullptr);

    struct Pen {
        int w, h, width;
    };
    // The thin outline needs both a small width and a small height: 321x100 is already too wide
    // and 320x240 too high, while 320x192 still gets 2.
    for (const Pen& p :
         {Pen{640, 480, 5}, Pen{321, 100, 5}, Pen{320, 192, 2}, Pen{176, 120, 2}, Pen{320, 240, 5}})
        EXPECT_EQ(OutlineWidth(p.w, p.h), p.width) << p.w << "x" << p.h;
}

TEST_F(GdiPath, NothingIsDrawnWithoutAPictureOrAWindow) {
    auto front = MakeFront(320, 240);
    EXPECT_FALSE(front->DrawFrame(0, 0, nullptr, 0));
    // A front that was never created has no back end, and DrawFrame has to return false instead of
    // reaching for one.
    CDrawDisp none;
    EXPECT_FALSE(none.DrawFrame(0, 0, drawtest::BlocksPicture(320, 240).data(), 0));
    CGdiDraw gdi;
    EXPECT_FALSE(gdi.Create(nullptr, 320, 240, FMT_RGB32));
    // The window is valid here, so it is the display format code that gets refused.
    EXPECT_FALSE(gdi.Create(&window_, 320, 240, 5));
    CDrawDisp empty;
    // A zero width is refused even when the software path is forced.
    EXPECT_FALSE(empty.Create(&window_, 0, 240, FMT_YV12, true));
}

}  // namespace
