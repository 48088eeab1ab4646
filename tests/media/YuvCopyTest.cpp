// Copies of decoded pictures into YUV surfaces, with and without the picture adjustment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "media/YuvCopy.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kSentinel = 0xA5;

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

size_t PlanarBytes(int w, int h) { return size_t(w) * h + 2 * size_t(w / 2) * (h / 2); }
// A planar surface: height rows at pitch, then two chroma planes of (height / 2) rows at pitch / 2.
size_t PlanarSurfaceBytes(int h, int pitch) { return size_t(h) * pitch + 2 * size_t(pitch / 2) * (h / 2); }

// The bytes of surface plane `plane` (0 Y, 1 the second, 2 the third) at row r, as the source-sized row.
Bytes SurfaceRow(const Bytes& s, int w, int h, int pitch, int plane, int r) {
    size_t offset, len;
    if (plane == 0) {
        offset = size_t(pitch) * r;
        len = w;
    } else {
        offset = size_t(h) * pitch + (plane == 2 ? size_t(pitch / 2) * (h / 2) : 0) + size_t(pitch / 2) * r;
        len = w / 2;
    }
    return Bytes(s.begin() + offset, s.begin() + offset + len);
}

Bytes SourceRow(const Bytes& s, int w, int h, int plane, int r) {
    size_t offset, len;
    if (plane == 0) {
        offset = size_t(w) * r;
        len = w;
    } else {
        offset = size_t(w) * h + (plane == 2 ? size_t(w / 2) * (h / 2) : 0) + size_t(w / 2) * r;
        len = w / 2;
    }
    return Bytes(s.begin() + offset, s.begin() + offset + len);
}

// Every byte of a surface that is not part of a row or plane of the picture.
bool GapsUntouched(const Bytes& s, int w, int h, int pitch) {
    Bytes mask(s.size(), 0);
    for (int r = 0; r < h; ++r) std::fill_n(mask.begin() + size_t(pitch) * r, w, 1);
    for (int plane = 1; plane <= 2; ++plane)
        for (int r = 0; r < h / 2; ++r) {
            const size_t offset =
                size_t(h) * pitch + (plane == 2 ? size_t(pitch / 2) * (h / 2) : 0) + size_t(pitch / 2) * r;
            std::fill_n(mask.begin() + offset, w / 2, 1);
        }
    for (size_t i = 0; i < s.size(); ++i)
        if (!mask[i] && s[i] != kSentinel) return false;
    return true;
}

TEST(YuvCopy, PlanarCopiesKeepOrSwapThePlanesAtAnyPitch) {
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 3}, {16, 6}, {17, 5}, {1, 1}};
    for (auto [w, h] : sizes) {
        const Bytes src = RandomBytes(PlanarBytes(w, h), uint32_t(w * 7 + h));
        for (int pitch : {w, w + 1, w + 10}) {
            for (bool swap : {false, true}) {
                Bytes dst(PlanarSurfaceBytes(h, pitch), kSentinel);
                (swap ? CopyYuvPlanarSwapUV : CopyYuvPlanar)(dst.data(), src.data(), w, h, pitch, 0, 0, 0, 0);
                for (int r = 0; r < h; ++r) ASSERT_EQ(SurfaceRow(dst, w, h, pitch, 0, r), SourceRow(src, w, h, 0, r));
                for (int r = 0; r < h / 2; ++r) {
                    ASSERT_EQ(SurfaceRow(dst, w, h, pitch, 1, r), SourceRow(src, w, h, swap ? 2 : 1, r));
                    ASSERT_EQ(SurfaceRow(dst, w, h, pitch, 2, r), SourceRow(src, w, h, swap ? 1 : 2, r));
                }
                ASSERT_TRUE(GapsUntouched(dst, w, h, pitch)) << w << "x" << h << " pitch " << pitch;
            }
        }
    }
}

TEST(YuvCopy, Yuy2CopyAtAnyPitchAndEmptyPicturesCopyNothing) {
    const int w = 5, h = 3;
    const Bytes src = RandomBytes(2 * w * h, 3);
    for (int pitch : {2 * w, 2 * w + 6}) {
        Bytes dst(size_t(pitch) * h, kSentinel);
        CopyYuy2(dst.data(), src.data(), w, h, pitch);
        for (int r = 0; r < h; ++r) {
            EXPECT_TRUE(std::equal(src.begin() + 2 * w * r, src.begin() + 2 * w * (r + 1), dst.begin() + pitch * r));
            EXPECT_TRUE(std::all_of(dst.begin() + pitch * r + 2 * w, dst.begin() + pitch * (r + 1),
                                    [](uint8_t b) { return b == kSentinel; }));
        }
    }
    Bytes dst(64, kSentinel);
    const Bytes some(64, 1);
    for (YuvCopyFunc fn : {CopyYuvPlanar, CopyYuvPlanarSwapUV, CopyYuy2, AdjustYuvPlanar, AdjustYuvPlanarSwapUV,
                           AdjustYuy2}) {
        fn(dst.data(), some.data(), 4, 0, 4, 10, 10, 10, 10);
        fn(dst.data(), some.data(), 0, 4, 4, 10, 10, 10, 10);
    }
    EXPECT_EQ(dst, Bytes(64, kSentinel));
}

TEST(YuvCopy, HueConstants) {
    struct Case {
        int hue, sine, cosine;
    };
    for (const Case& c : {Case{90, 4095, 0}, Case{30, 2047, 3547}, Case{1, 71, 4095}, Case{180, 0, -4095},
                          Case{0, 0, 4096}, Case{-30, -2047, 3547}}) {
        const HueRotation rot = MakeHueRotation(c.hue);
        EXPECT_EQ(rot.sine, c.sine) << c.hue;
        EXPECT_EQ(rot.cosine, c.cosine) << c.hue;
    }
}

// One pixel pair through each adjusting routine: the luma pair and the chroma pair that come out.
struct Adjusted {
    uint8_t y0, y1, u, v;
};

Adjusted AdjustPair(YuvCopyFunc fn, uint8_t y, uint8_t u, uint8_t v, int b, int kc, int ks, int h) {
    if (fn == AdjustYuy2) {
        const Bytes src = {y, u, y, v};
        Bytes dst(4, kSentinel);
        fn(dst.data(), src.data(), 2, 1, 4, b, kc, ks, h);
        return {dst[0], dst[2], dst[1], dst[3]};
    }
    // A 2 x 2 planar picture: four Y bytes, then U, then V.
    const Bytes src = {y, y, y, y, u, v};
    Bytes dst(6, kSentinel);
    fn(dst.data(), src.data(), 2, 2, 2, b, kc, ks, h);
    EXPECT_EQ(dst[2], dst[0]);
    if (fn == AdjustYuvPlanarSwapUV) return {dst[0], dst[1], dst[5], dst[4]};
    return {dst[0], dst[1], dst[4], dst[5]};
}

TEST(YuvCopy, ContrastAndBrightness) {
    struct Case {
        int b, kc;
        uint8_t y, expected;
    };
    const Case cases[] = {{0, 512, 116, 216}, {0, 512, 200, 255}, {0, 512, 16, 16}, {-64, -256, 235, 61},
                          {0, 256, 10, 7},    {0, 256, 0, 0},     {64, 256, 250, 255}};
    for (YuvCopyFunc fn : {AdjustYuvPlanar, AdjustYuvPlanarSwapUV, AdjustYuy2}) {
        for (const Case& c : cases) {
            const Adjusted a = AdjustPair(fn, c.y, 100, 150, c.b, c.kc, 0, 0);
            EXPECT_EQ(a.y0, c.expected) << "b " << c.b << " kc " << c.kc << " Y " << int(c.y);
            EXPECT_EQ(a.y1, c.expected);
            // Hue and saturation 0: the chroma bytes are copied.
            EXPECT_EQ(a.u, 100);
            EXPECT_EQ(a.v, 150);
        }
    }
}

TEST(YuvCopy, HueAndSaturation) {
    // h 90, gain 522 / 512, U 228, V 128: the rotation turns the other way on the swapped surface.
    for (YuvCopyFunc fn : {AdjustYuvPlanar, AdjustYuy2}) {
        const Adjusted a = AdjustPair(fn, 77, 228, 128, 0, 0, 10, 90);
        EXPECT_EQ(a.u, 128);
        EXPECT_EQ(a.v, 26);
        EXPECT_EQ(a.y0, 77);  // brightness and contrast 0: luma unchanged
    }
    const Adjusted swapped = AdjustPair(AdjustYuvPlanarSwapUV, 77, 228, 128, 0, 0, 10, 90);
    EXPECT_EQ(swapped.u, 128);
    EXPECT_EQ(swapped.v, 228);
    // Saturation gain 0 gives grey whatever the hue.
    for (YuvCopyFunc fn : {AdjustYuvPlanar, AdjustYuvPlanarSwapUV, AdjustYuy2}) {
        for (int hue : {1, 45, -50}) {
            for (auto [u, v] : {std::pair{0, 255}, std::pair{228, 128}, std::pair{17, 3}}) {
                const Adjusted a = AdjustPair(fn, 90, uint8_t(u), uint8_t(v), 5, 5, -512, hue);
                EXPECT_EQ(a.u, 128);
                EXPECT_EQ(a.v, 128);
            }
        }
    }
}

// An adjusting routine over a whole picture agrees with its pixel rule everywhere, writes only the
// picture's rows and planes, and keeps odd sizes inside the buffers.
TEST(YuvCopy, AdjustingWholePicturesAtOddSizesAndPitches) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 3}, {5, 2}, {16, 4}};
    for (auto [w, h] : sizes) {
        const Bytes src = RandomBytes(PlanarBytes(w, h), uint32_t(w + 100 * h));
        for (int pitch : {w, w + 3}) {
            for (bool swap : {false, true}) {
                Bytes dst(PlanarSurfaceBytes(h, pitch), kSentinel);
                (swap ? AdjustYuvPlanarSwapUV : AdjustYuvPlanar)(dst.data(), src.data(), w, h, pitch, 12, 40, -30, 20);
                ASSERT_TRUE(GapsUntouched(dst, w, h, pitch)) << w << "x" << h << " pitch " << pitch;
                // Each chroma pair against the same pair through a 2 x 2 picture.
                for (int r = 0; r < h / 2; ++r) {
                    const Bytes su = SourceRow(src, w, h, 1, r), sv = SourceRow(src, w, h, 2, r);
                    const Bytes d1 = SurfaceRow(dst, w, h, pitch, 1, r), d2 = SurfaceRow(dst, w, h, pitch, 2, r);
                    for (int x = 0; x < w / 2; ++x) {
                        const Adjusted a = AdjustPair(swap ? AdjustYuvPlanarSwapUV : AdjustYuvPlanar, 50, su[x], sv[x],
                                                      12, 40, -30, 20);
                        ASSERT_EQ(swap ? d2[x] : d1[x], a.u);
                        ASSERT_EQ(swap ? d1[x] : d2[x], a.v);
                    }
                }
            }
        }
        // YUY2 rows of odd width: exactly 2 x width bytes written per row.
        const Bytes yuy2 = RandomBytes(size_t(2) * w * h, 9);
        for (int pitch : {2 * w, 2 * w + 2}) {
            Bytes dst(size_t(pitch) * h, kSentinel);
            AdjustYuy2(dst.data(), yuy2.data(), w, h, pitch, 0, 0, 200, 30);
            for (int r = 0; r < h; ++r) {
                const auto row = dst.begin() + size_t(pitch) * r;
                ASSERT_TRUE(std::all_of(row + 2 * w, row + pitch, [](uint8_t b) { return b == kSentinel; }));
                for (int i = 0; i < 2 * w; i += 2) ASSERT_EQ(row[i], yuy2[size_t(2) * w * r + i]);  // luma unchanged
            }
        }
    }
}

TEST(YuvCopy, OddYuy2RowLastPixelBorrowsV) {
    // Y0 U Y1 V Y2 U2: the last U is rotated with the V before it.
    const Bytes src = {50, 228, 60, 128, 70, 228};
    Bytes dst(6, kSentinel);
    AdjustYuy2(dst.data(), src.data(), 3, 1, 6, 0, 0, 10, 90);
    EXPECT_EQ(dst, (Bytes{50, 128, 60, 26, 70, 128}));
}

}  // namespace
