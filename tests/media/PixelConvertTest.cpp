// The pixel-format converters: the selector, both YUV rules, RGB packing, the row walks for every pad
// and flip, odd sizes, and the SIMD members against their scalar form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "media/CpuFeatures.h"
#include "media/PixelConvert.h"
#include "media/PixelConvertKernels.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Destination buffers are filled with this value before a conversion, so a byte that still holds
// it counts as not written. Random picture data can contain 0xA5 too, so the tests look for it
// only where no write is allowed.
constexpr uint8_t kSentinel = 0xA5;

bool IsYuv(int format) { return format == FMT_YUY2 || format == FMT_YV12 || format == FMT_I420; }
bool IsPlanar(int format) { return format == FMT_YV12 || format == FMT_I420; }

// Tight source bytes of a width x height picture.
size_t SourceBytes(int format, int width, int height) {
    const size_t w = width, h = height;
    // Both chroma dimensions round down. A 3 x 3 picture takes 9 + 2 * 1 * 1 = 11 bytes, and a
    // picture one pixel wide or one row high has no chroma bytes.
    if (IsPlanar(format)) return w * h + 2 * (w / 2) * (h / 2);
    // An odd width gets no rounding up to a full pair: 3 x 1 takes 6 bytes, so the last group
    // holds a Y and a U but no V.
    if (format == FMT_YUY2) return 2 * w * h;
    // The RGB format codes double as bytes per pixel. Convert and the row arithmetic in the tests
    // below rely on the same fact for destinations.
    return format * w * h;
}

// The seed fixes the whole sequence, so a failing picture comes back identical on the next run.
Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// The tight source with srcPad extra bytes after each row (planar: luma stride L = width + srcPad,
// chroma stride L / 2), the extra bytes filled with noise.
Bytes PadSource(const Bytes& tight, int format, int width, int height, int srcPad) {
    Bytes out;
    // Appends to out, so the calls must follow the order of the planes in memory. When stride
    // equals rowBytes the inner loop adds nothing.
    auto copyRows = [&](const uint8_t* from, size_t rowBytes, size_t rows, size_t stride) {
        for (size_t r = 0; r < rows; ++r) {
            out.insert(out.end(), from + r * rowBytes, from + (r + 1) * rowBytes);
            for (size_t i = rowBytes; i < stride; ++i) out.push_back(static_cast<uint8_t>(0x3C + i));
        }
    };
    if (IsPlanar(format)) {
        // Halving the padded luma stride rounds down, so an odd srcPad may or may not reach the
        // chroma rows. Width 40 with srcPad 1 gives strides 41 and 20, hence no chroma filler;
        // width 17 gives 18 and 9, hence one filler byte after 8 samples.
        const size_t w = width, h = height, lumaStride = w + srcPad, chromaStride = lumaStride / 2;
        copyRows(tight.data(), w, h, lumaStride);
        copyRows(tight.data() + w * h, w / 2, h / 2, chromaStride);
        copyRows(tight.data() + w * h + (w / 2) * (h / 2), w / 2, h / 2, chromaStride);
    } else {
        const size_t rowBytes = SourceBytes(format, width, 1);
        copyRows(tight.data(), rowBytes, height, rowBytes + srcPad);
    }
    return out;
}

// A positive pad is the gap after each destination row, while a negative one describes filler in
// the source rows. The same argument therefore serves both directions, and the caller must pass a
// source laid out to match.
Bytes Convert(ConvertFunc fn, int dstFormat, const Bytes& src, int width, int height, int pad, int flip) {
    // Only a positive pad widens the destination. Three RGB24 pixels with pad 8 need 17 bytes per
    // row; with pad -6 they need 9.
    const size_t stride = static_cast<size_t>(width) * dstFormat + std::max(pad, 0);
    Bytes dst(stride * height, kSentinel);
    fn(dst.data(), src.data(), width, height, pad, flip);
    return dst;
}

// ---- the selector ------------------------------------------------------------------------------

class SimdFlag {
public:
    // The old value is read in the initialiser, before the body overwrites the global flag. The
    // destructor puts it back when the scope ends, including when a failed ASSERT returns early,
    // so a changed flag does not outlive its block.
    explicit SimdFlag(int value) : saved_(SimdSupported.load()) { SimdSupported = value; }
    ~SimdFlag() { SimdSupported = saved_; }

private:
    int saved_;
};

TEST(PixelConvertSelector, UnsupportedPairsGiveNone) {
    const int codes[] = {-8, -1, 0, 1, 2, 3, 4, 5, 8, 16, 32, 64};
    const SimdFlag simd(1);
    for (int dst : codes) {
        for (int src : codes) {
            // Treats the RGB codes as one unbroken range from FMT_RGB555 to FMT_RGB32. A new code
            // placed between them would be expected to convert.
            const bool rgbDst = dst >= FMT_RGB555 && dst <= FMT_RGB32;
            const bool knownSrc = (src >= FMT_RGB555 && src <= FMT_RGB32) || IsYuv(src);
            // Equal formats are expected to give no function, even when the format itself is
            // supported.
            const bool expected = dst != src && rgbDst && knownSrc;
            EXPECT_EQ(GetConvertFunc(dst, src) != nullptr, expected) << "dst " << dst << " src " << src;
        }
    }
}

TEST(PixelConvertSelector, SimdFlagChoosesTheYuvMember) {
    struct Case {
        int dst, src;
        ConvertFunc plain, simd;
    };
    // For YUV sources the last two columns differ, and for RGB sources they are the same function.
    // RGB24 to RGB32 belongs to the second group although RGB24ToRGB32Mmx exists, so the selector
    // must not hand that member out.
    const Case cases[] = {
        {FMT_RGB555, FMT_YUY2, YUY2ToRGB555, YUY2ToRGB555Mmx}, {FMT_RGB24, FMT_YUY2, YUY2ToRGB24, YUY2ToRGB24Mmx},
        {FMT_RGB32, FMT_YUY2, YUY2ToRGB32, YUY2ToRGB32Mmx},    {FMT_RGB555, FMT_YV12, YV12ToRGB555, YV12ToRGB555Mmx},
        {FMT_RGB24, FMT_YV12, YV12ToRGB24, YV12ToRGB24Mmx},    {FMT_RGB32, FMT_YV12, YV12ToRGB32, YV12ToRGB32Mmx},
        {FMT_RGB555, FMT_I420, I420ToRGB555, I420ToRGB555Mmx}, {FMT_RGB24, FMT_I420, I420ToRGB24, I420ToRGB24Mmx},
        {FMT_RGB32, FMT_I420, I420ToRGB32, I420ToRGB32Mmx},
        // RGB pairs: the plain member whatever the flag says.
        {FMT_RGB24, FMT_RGB555, RGB555ToRGB24, RGB555ToRGB24}, {FMT_RGB32, FMT_RGB555, RGB555ToRGB32, RGB555ToRGB32},
        {FMT_RGB555, FMT_RGB24, RGB24ToRGB555, RGB24ToRGB555}, {FMT_RGB32, FMT_RGB24, RGB24ToRGB32, RGB24ToRGB32},
        {FMT_RGB555, FMT_RGB32, RGB32ToRGB555, RGB32ToRGB555}, {FMT_RGB24, FMT_RGB32, RGB32ToRGB24, RGB32ToRGB24},
    };
    for (const Case& c : cases) {
        {
            // Each flag value lives in its own block, so the first guard has restored the flag
            // before the second one saves it.
            const SimdFlag simd(0);
            EXPECT_EQ(GetConvertFunc(c.dst, c.src), c.plain) << c.dst << " from " << c.src;
        }
        {
            const SimdFlag simd(1);
            EXPECT_EQ(GetConvertFunc(c.dst, c.src), c.simd) << c.dst << " from " << c.src;
        }
    }
}

TEST(PixelConvertSelector, DetectSimdMatchesTheFlagAtStart) {
    // The kernel's own reading of the processor is the oracle: the "flags" line of /proc/cpuinfo, which
    // names avx2 only when the system also saves the AVX registers.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, flags;
    while (std::getline(cpuinfo, line))
        if (line.rfind("flags", 0) == 0) {
            // The added space lets the last name on the line match the searches below, which look
            // for a name with a space on both sides so that it cannot match inside a longer one.
            // It also means flags stays empty only if no such line was found.
            flags = line.substr(line.find(':') + 1) + " ";
            break;
        }
    ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
    const bool sse2 = flags.find(" sse2 ") != std::string::npos;
    const bool avx2 = flags.find(" avx2 ") != std::string::npos;
    EXPECT_EQ(DetectSimd(), sse2);
    EXPECT_EQ(DetectAvx2(), avx2);
    // Each test runs in a process of its own: nothing has touched the flag since the program started.
    EXPECT_EQ(SimdSupported.load(), sse2 ? 1 : 0);
}

// ---- the two YUV rules -------------------------------------------------------------------------

struct PixelCase {
    // One input with its expected result under each of the two rules. The simd column also serves
    // for the scalar form of the SIMD members.
    int y, u, v;
    uint8_t plain[3];  // blue, green, red
    uint8_t simd[3];
};

// Neutral chroma at Y 235 gives 1.164 * 219 = 254.9, which is 254 in the plain column and 255 in
// the other. The last row has Y below 16: its blue is -7.0 + 145.3 = 138 under the plain rule, but
// 145 under the SIMD rule, as if the negative luma term were dropped.
const PixelCase kPixelCases[] = {
    {16, 128, 128, {0, 0, 0}, {0, 0, 0}},
    {128, 128, 128, {130, 130, 130}, {130, 130, 130}},
    {235, 128, 128, {254, 254, 254}, {255, 255, 255}},
    {10, 200, 60, {138, 20, 0}, {145, 26, 0}},
};

// Packs blue, green, red as a destination format stores one pixel.
Bytes PackPixel(int dstFormat, const uint8_t* bgr) {
    if (dstFormat == FMT_RGB555) {
        // Red lands in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, leaving the top bit
        // clear. White becomes 0x7C00 | 0x03E0 | 0x1F = 0x7FFF.
        const unsigned word = ((bgr[2] & 0xF8u) << 7) | ((bgr[1] & 0xF8u) << 2) | (bgr[0] >> 3);
        // The low byte is stored first, so white reads FF 7F in memory.
        return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    }
    Bytes b(bgr, bgr + 3);
    if (dstFormat == FMT_RGB32) b.push_back(0);
    return b;
}

// A width x height picture of one colour in a YUV format.
Bytes UniformYuv(int format, int width, int height, int y, int u, int v) {
    Bytes b(SourceBytes(format, width, height));
    const size_t luma = static_cast<size_t>(width) * height;
    if (format == FMT_YUY2) {
        // Writes whole four-byte groups without regard to rows, so the width must be even. An odd
        // width would shift the pattern from one row to the next, and an odd pixel count would run
        // past the end.
        for (size_t i = 0; i < b.size(); i += 4) {
            b[i] = b[i + 2] = static_cast<uint8_t>(y);
            b[i + 1] = static_cast<uint8_t>(u);
            b[i + 3] = static_cast<uint8_t>(v);
        }
        return b;
    }
    // The chroma size comes from what is left after the luma: 38 x 4 takes 228 bytes in total, 152
    // of them luma, which leaves 38 for each plane.
    const size_t chroma = (b.size() - luma) / 2;
    // I420 stores the U plane first and YV12 the V plane. Swapping them here would exchange the
    // blue and red shifts in the expected colours.
    const int second = format == FMT_I420 ? u : v;
    const int third = format == FMT_I420 ? v : u;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i < luma ? y : (i < luma + chroma ? second : third));
    return b;
}

TEST(PixelConvertYuv, SamplePixelsInBothRules) {
    for (const PixelCase& c : kPixelCases) {
        uint8_t out[3];
        YuvToRgbPixel(out, c.y, c.u, c.v);
        EXPECT_EQ(Bytes(out, out + 3), Bytes(c.plain, c.plain + 3)) << "plain Y " << c.y;
        YuvToRgbPixelMmx(out, c.y, c.u, c.v);
        EXPECT_EQ(Bytes(out, out + 3), Bytes(c.simd, c.simd + 3)) << "simd Y " << c.y;
    }
}

// Every converter of every source and destination gives the sample colours, over a picture wide
// enough for the vector steps and with a leftover.
TEST(PixelConvertYuv, SamplePixelsThroughEveryConverter) {
    const int width = 38, height = 4;
    for (int src : {FMT_YUY2, FMT_YV12, FMT_I420}) {
        for (int dst : {FMT_RGB555, FMT_RGB24, FMT_RGB32}) {
            for (const PixelCase& c : kPixelCases) {
                const Bytes in = UniformYuv(src, width, height, c.y, c.u, c.v);
                struct Member {
                    ConvertFunc fn;
                    const uint8_t* bgr;
                };
                const Member members[] = {{GetYuvConvertFunc(dst, src), c.plain},
                                          {GetYuvConvertFuncMmx(dst, src), c.simd},
                                          {GetYuvConvertFuncMmxScalar(dst, src), c.simd}};
                for (const Member& m : members) {
                    const Bytes out = Convert(m.fn, dst, in, width, height, 0, 0);
                    const Bytes px = PackPixel(dst, m.bgr);
                    // With pad 0 the pixels follow each other without gaps across rows, so the
                    // index modulo the pixel size picks the right byte of the expected pixel.
                    for (size_t i = 0; i < out.size(); ++i)
                        ASSERT_EQ(out[i], px[i % px.size()]) << "src " << src << " dst " << dst << " Y " << c.y;
                }
            }
        }
    }
}

TEST(PixelConvertYuv, PlainRuleIsWithinOneOfBt601AndSimdRuleWithinTheStatedBounds) {
    for (int y = 0; y < 256; ++y) {
        // Steps of 3 and 5 both divide 255, so the two ends of the chroma range are visited while
        // the loop stays short enough to try every luma value.
        for (int u = 0; u < 256; u += 3) {
            for (int v = 0; v < 256; v += 5) {
                uint8_t plain[3], simd[3];
                YuvToRgbPixel(plain, y, u, v);
                YuvToRgbPixelMmx(simd, y, u, v);
                // Unclamped reference values in blue, green, red order, matching the order in
                // which the pixel rules store their output.
                const double ref[3] = {1.164 * (y - 16) + 2.018 * (u - 128),
                                       1.164 * (y - 16) - 0.391 * (u - 128) - 0.813 * (v - 128),
                                       1.164 * (y - 16) + 1.596 * (v - 128)};
                for (int c = 0; c < 3; ++c) {
                    const double expected = std::clamp(ref[c], 0.0, 255.0);
                    // The bound allows for a result cut down to a whole number, as with 254
                    // against 254.9 for Y 235, plus a little for rounded coefficients.
                    ASSERT_LE(std::abs(plain[c] - expected), 1.01) << y << " " << u << " " << v << " channel " << c;
                    // Below Y 16 the rules treat the negative luma term differently. At Y 0 that
                    // term is -18.6, so the wider bound of 20 has to cover it.
                    ASSERT_LE(std::abs(plain[c] - simd[c]), y >= 16 ? 2 : 20) << y << " " << u << " " << v;
                }
            }
        }
    }
}

// ---- RGB to RGB --------------------------------------------------------------------------------

TEST(PixelConvertRgb, FiveFiveFivePacking) {
    // Five words, low byte first: 0x7FFF, 0xFFFF, 0x001F, 0x03E0 and 0x7C00. These are white,
    // white with the unused top bit set, then pure blue, green and red.
    const Bytes words = {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C};
    // A full five-bit channel expands to 31 << 3 = 248, not 255, because the low three bits stay
    // zero. The second pixel shows that the top bit has no effect.
    EXPECT_EQ(Convert(RGB555ToRGB24, FMT_RGB24, words, 5, 1, 0, 0),
              (Bytes{248, 248, 248, 248, 248, 248, 248, 0, 0, 0, 248, 0, 0, 0, 248}));
    EXPECT_EQ(Convert(RGB555ToRGB32, FMT_RGB32, words, 2, 1, 0, 0), (Bytes{248, 248, 248, 0, 248, 248, 248, 0}));
    // White, then blue 0x0F green 0x37 red 0x8C: the low three bits of each channel go
    // (0x88 << 7 | 0x30 << 2 | 0x0F >> 3 = 0x44C1).
    const Bytes rgb24 = {255, 255, 255, 0x0F, 0x37, 0x8C};
    EXPECT_EQ(Convert(RGB24ToRGB555, FMT_RGB555, rgb24, 2, 1, 0, 0),
              (Bytes{0xFF, 0x7F, 0xC1, 0x44}));
    // The fourth byte of each source pixel holds a nonzero value to show that it does not leak
    // into the result. The colours equal those in rgb24, so the expected bytes are the same.
    const Bytes rgb32 = {255, 255, 255, 0x77, 0x0F, 0x37, 0x8C, 0x99};
    EXPECT_EQ(Convert(RGB32ToRGB555, FMT_RGB555, rgb32, 2, 1, 0, 0),
              (Bytes{0xFF, 0x7F, 0xC1, 0x44}));
    EXPECT_EQ(Convert(RGB32ToRGB24, FMT_RGB24, rgb32, 2, 1, 0, 0), (Bytes{255, 255, 255, 0x0F, 0x37, 0x8C}));
    EXPECT_EQ(Convert(RGB24ToRGB32, FMT_RGB32, rgb24, 2, 1, 0, 0), (Bytes{255, 255, 255, 0, 0x0F, 0x37, 0x8C, 0}));
}

// ---- row walks: pad and flip, for every converter ----------------------------------------------

struct Member {
    // Serves only to tell the families apart in failure messages; src and dst alone do not, since
    // a YUV pair appears three times in the list.
    std::string name;
    int dst, src;
    ConvertFunc fn;
};

// Gathers 34 converters: six RGB pairs, one SIMD RGB member, and three families for each of the
// nine YUV pairs. A converter added here is picked up by both walk tests that loop over the list.
std::vector<Member> AllMembers() {
    std::vector<Member> all;
    const int rgb[] = {FMT_RGB555, FMT_RGB24, FMT_RGB32};
    for (int src : rgb)
        for (int dst : rgb)
            if (src != dst) all.push_back({"rgb", dst, src, GetRgbConvertFunc(dst, src)});
    // Added by name because the selector returns the plain member for this pair whatever the flag
    // says.
    all.push_back({"rgb-simd", FMT_RGB32, FMT_RGB24, RGB24ToRGB32Mmx});
    for (int src : {FMT_YUY2, FMT_YV12, FMT_I420}) {
        for (int dst : rgb) {
            all.push_back({"plain", dst, src, GetYuvConvertFunc(dst, src)});
            all.push_back({"simd", dst, src, GetYuvConvertFuncMmx(dst, src)});
            all.push_back({"simd-scalar", dst, src, GetYuvConvertFuncMmxScalar(dst, src)});
        }
    }
    return all;
}

// Row r of a tight picture.
Bytes Row(const Bytes& tight, int rowBytes, int r) {
    return Bytes(tight.begin() + static_cast<ptrdiff_t>(rowBytes) * r,
                 tight.begin() + static_cast<ptrdiff_t>(rowBytes) * (r + 1));
}

TEST(PixelConvertWalk, PadAndFlipGiveTheTightPictureAndNeverTouchPadBytes) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 5}, {17, 3}, {34, 2}, {40, 7}};
    for (const Member& m : AllMembers()) {
        for (auto [w, h] : sizes) {
            const Bytes src = RandomBytes(SourceBytes(m.src, w, h), static_cast<uint32_t>(w * 131 + h));
            // The unpadded, unflipped result is the reference for the other walks. This test
            // therefore proves that the walks agree with each other; the colours themselves are
            // checked elsewhere.
            const Bytes tight = Convert(m.fn, m.dst, src, w, h, 0, 0);
            const int rowBytes = w * m.dst;
            ASSERT_EQ(tight.size(), static_cast<size_t>(rowBytes) * h);
            for (int pad : {0, 3, 8}) {
                for (int flip : {0, 1}) {
                    const Bytes out = Convert(m.fn, m.dst, src, w, h, pad, flip);
                    for (int r = 0; r < h; ++r) {
                        // A flipped output row r must equal reference row h - 1 - r, so with five
                        // rows the first one comes from row 4. For planar sources this also
                        // requires chroma to follow the source row, not the output row.
                        const int from = flip ? h - 1 - r : r;
                        const auto row = out.begin() + static_cast<ptrdiff_t>(rowBytes + pad) * r;
                        ASSERT_EQ(Bytes(row, row + rowBytes), Row(tight, rowBytes, from))
                            << m.name << " " << m.dst << "<-" << m.src << " " << w << "x" << h << " pad " << pad
                            << " flip " << flip << " row " << r;
                        // The buffer includes the gap after the last row as well, so a write there
                        // is noticed too.
                        ASSERT_TRUE(std::all_of(row + rowBytes, row + rowBytes + pad,
                                                [](uint8_t b) { return b == kSentinel; }));
                    }
                    if (m.dst == FMT_RGB32) {
                        for (int r = 0; r < h; ++r) {
                            for (int x = 0; x < w; ++x)
                                ASSERT_EQ(out[static_cast<size_t>(rowBytes + pad) * r + 4 * x + 3], 0);
                        }
                    }
                }
            }
            for (int srcPad : {1, 6}) {
                const Bytes padded = PadSource(src, m.src, w, h, srcPad);
                for (int flip : {0, 1}) {
                    // The negated value tells the converter to skip filler in the source. Any
                    // filler byte taken for a sample would make the result differ from the tight
                    // one.
                    const Bytes out = Convert(m.fn, m.dst, padded, w, h, -srcPad, flip);
                    // The flipped reference comes from the tight source, whose flipped walk was
                    // compared row by row above.
                    const Bytes expected = flip ? Convert(m.fn, m.dst, src, w, h, 0, 1) : tight;
                    ASSERT_EQ(out, expected) << m.name << " " << m.dst << "<-" << m.src << " " << w << "x" << h
                                             << " source pad " << srcPad << " flip " << flip;
                }
            }
        }
    }
}

TEST(PixelConvertWalk, FlipOfTwoRowsSwapsThemAndEmptyPicturesWriteNothing) {
    const Bytes rgb24 = {1, 2, 3, 4, 5, 6};  // one pixel per row
    EXPECT_EQ(Convert(RGB24ToRGB32, FMT_RGB32, rgb24, 1, 2, 0, 1), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
    for (const Member& m : AllMembers()) {
        Bytes dst(64, kSentinel);
        const Bytes src(64, 0x80);
        m.fn(dst.data(), src.data(), 0, 4, 0, 0);
        // Flip is set here on purpose: a walk that began at row height - 1 without checking for
        // zero would start one row before the buffer.
        m.fn(dst.data(), src.data(), 4, 0, 0, 1);
        m.fn(dst.data(), src.data(), -2, 2, 0, 0);
        EXPECT_EQ(dst, Bytes(64, kSentinel)) << m.name << " " << m.dst << "<-" << m.src;
    }
}

// Odd sizes: a last column or row without chroma of its own borrows its neighbour's; pictures
// without chroma samples get neutral chroma.
TEST(PixelConvertWalk, OddSizesBorrowNeighbourChroma) {
    // I420 3 x 3: one chroma sample (U 200, V 60) for the whole picture.
    Bytes i420 = {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 60};
    // The chroma planes are 1 x 1, so the third column and the third row have no sample of their
    // own and all nine pixels must use the same U and V.
    const Bytes out = Convert(I420ToRGB24, FMT_RGB24, i420, 3, 3, 0, 0);
    for (int i = 0; i < 9; ++i) {
        uint8_t px[3];
        YuvToRgbPixel(px, i420[i], 200, 60);
        EXPECT_EQ(Bytes(out.begin() + 3 * i, out.begin() + 3 * i + 3), Bytes(px, px + 3)) << "pixel " << i;
    }
    // I420 1 x 2 and 3 x 1: no chroma at all.
    for (auto [w, h] : {std::pair{1, 2}, std::pair{3, 1}}) {
        // The buffer holds luma only, since the chroma planes of these sizes are empty. The
        // converter has to supply 128 itself instead of reading past the luma.
        const Bytes luma = RandomBytes(static_cast<size_t>(w) * h, 7);
        const Bytes grey = Convert(I420ToRGB32, FMT_RGB32, luma, w, h, 0, 0);
        for (int i = 0; i < w * h; ++i) {
            uint8_t px[3];
            YuvToRgbPixel(px, luma[i], 128, 128);
            EXPECT_EQ(Bytes(grey.begin() + 4 * i, grey.begin() + 4 * i + 3), Bytes(px, px + 3));
        }
    }
    // YUY2 3 x 1: Y0 U Y1 V Y2 U2; the last pixel keeps its U and borrows V.
    const Bytes yuy2 = {100, 90, 110, 170, 120, 220};
    const Bytes packed = Convert(YUY2ToRGB24, FMT_RGB24, yuy2, 3, 1, 0, 0);
    uint8_t px[3];
    // The third pixel has Y 120 and its own U 220, while V 170 comes from the pair before it.
    YuvToRgbPixel(px, 120, 220, 170);
    EXPECT_EQ(Bytes(packed.begin() + 6, packed.end()), Bytes(px, px + 3));
}

// ---- the SIMD members against their scalar form ------------------------------------------------

TEST(PixelConvertSimd, SameAsScalarFormOverRandomFrames) {
    // The widths sit on and beside multiples of 8, 16 and 32, so a row may be shorter than a
    // vector step, fit it exactly, or leave a remainder for the scalar tail.
    const int widths[] = {1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 47, 64, 100, 642};
    const int heights[] = {1, 2, 3, 6};
    struct Pair {
        int dst, src;
        ConvertFunc simd, scalar;
    };
    // This pair has no separate scalar form of the SIMD member, so the plain converter takes that
    // place.
    std::vector<Pair> pairs = {{FMT_RGB32, FMT_RGB24, RGB24ToRGB32Mmx, RGB24ToRGB32}};
    for (int src : {FMT_YUY2, FMT_YV12, FMT_I420})
        for (int dst : {FMT_RGB555, FMT_RGB24, FMT_RGB32})
            pairs.push_back({dst, src, GetYuvConvertFuncMmx(dst, src), GetYuvConvertFuncMmxScalar(dst, src)});
    uint32_t seed = 1;
    for (const auto& [dst, src, simd, scalar] : pairs) {
        for (int w : widths) {
            for (int h : heights) {
                const Bytes in = RandomBytes(SourceBytes(src, w, h), seed++);
                for (int pad : {0, 5}) {
                    for (int flip : {0, 1}) {
                        // Whole buffers are compared, so the sentinel bytes in the gaps must match
                        // as well as the pixels.
                        ASSERT_EQ(Convert(simd, dst, in, w, h, pad, flip), Convert(scalar, dst, in, w, h, pad, flip))
                            << dst << "<-" << src << " " << w << "x" << h << " pad " << pad << " flip " << flip;
                    }
                }
            }
        }
    }
}

// Each set of row kernels this processor can run, straight against YuvToRgbPixelMmx, including the
// extreme values that saturate.
TEST(PixelConvertSimd, EveryKernelSetMatchesTheRule) {
    std::vector<const pixelconvert::SimdKernels*> sets;
    // The processor check comes first, so a set it cannot run is not asked for. A null first entry
    // leaves the set out; a set that fills planar[0] must fill the other planar and yuy2 entries
    // too, as the loop calls them unchecked.
    if (DetectSimd() && pixelconvert::Sse2Kernels().planar[0]) sets.push_back(&pixelconvert::Sse2Kernels());
    if (DetectAvx2() && pixelconvert::Avx2Kernels().planar[0]) sets.push_back(&pixelconvert::Avx2Kernels());
    if (sets.empty()) GTEST_SKIP() << "no SIMD kernels on this processor";
    const int width = 96;
    Bytes y = RandomBytes(width, 11), u = RandomBytes(width / 2, 12), v = RandomBytes(width / 2, 13);
    const uint8_t extremes[] = {0, 255, 0, 255, 16, 235, 128, 1};
    // V gets the values in reverse so that different extremes meet: U 255 pairs with V 128, and U
    // 16 with V 255. Chroma samples 0 to 3 fall on the extreme luma values, and samples 4 to 7 on
    // random ones.
    for (int i = 0; i < 8; ++i) y[i] = u[i] = v[7 - i] = extremes[i];
    Bytes yuy2(2 * width);
    for (int k = 0; k < width / 2; ++k) {
        // Interleaves the same samples into YUY2 order, so that one expected row serves both kinds
        // of kernel.
        yuy2[4 * k] = y[2 * k];
        yuy2[4 * k + 1] = u[k];
        yuy2[4 * k + 2] = y[2 * k + 1];
        yuy2[4 * k + 3] = v[k];
    }
    const int formats[] = {FMT_RGB555, FMT_RGB24, FMT_RGB32};
    for (const pixelconvert::SimdKernels* set : sets) {
        for (int f = 0; f < 3; ++f) {
            const int dst = formats[f];
            Bytes expected;
            for (int x = 0; x < width; ++x) {
                uint8_t px[3];
                YuvToRgbPixelMmx(px, y[x], u[x / 2], v[x / 2]);
                const Bytes p = PackPixel(dst, px);
                expected.insert(expected.end(), p.begin(), p.end());
            }
            Bytes planar(static_cast<size_t>(width) * dst + 16, kSentinel);
            // The index f must follow the order of formats, as the kernel tables are indexed by
            // position and not by format code. The return value is the number of pixels finished
            // from the left, which may be less than width.
            const int done = set->planar[f](planar.data(), y.data(), u.data(), v.data(), width);
            // A result of 0 would turn the comparison below into one of two empty ranges, which
            // passes without testing anything.
            ASSERT_GT(done, 0);
            ASSERT_LE(done, width);
            EXPECT_EQ(Bytes(planar.begin(), planar.begin() + done * dst),
                      Bytes(expected.begin(), expected.begin() + done * dst))
                << "planar to " << dst;
            // The check starts right after the last finished pixel, not at the end of the row. A
            // wide store that spills into unfinished pixels fails here, as does one that reaches
            // the 16 spare bytes.
            EXPECT_TRUE(std::all_of(planar.begin() + done * dst, planar.end(), [](uint8_t b) { return b == kSentinel; }));
            Bytes packed(static_cast<size_t>(width) * dst + 16, kSentinel);
            const int donePacked = set->yuy2[f](packed.data(), yuy2.data(), width);
            ASSERT_GT(donePacked, 0);
            EXPECT_EQ(Bytes(packed.begin(), packed.begin() + donePacked * dst),
                      Bytes(expected.begin(), expected.begin() + donePacked * dst))
                << "yuy2 to " << dst;
            EXPECT_TRUE(
                std::all_of(packed.begin() + donePacked * dst, packed.end(), [](uint8_t b) { return b == kSentinel; }));
        }
    }
}

// The 24-bit to 32-bit kernel of each set reads exactly its row (the source block ends there) and
// writes the plain member's bytes.
TEST(PixelConvertSimd, EveryRgb24KernelMatchesThePlainMember) {
    std::vector<const pixelconvert::SimdKernels*> sets;
    // Tests the entry this test calls, since a set may be judged usable here independently of its
    // YUV kernels.
    if (DetectSimd() && pixelconvert::Sse2Kernels().rgb24ToRgb32) sets.push_back(&pixelconvert::Sse2Kernels());
    if (DetectAvx2() && pixelconvert::Avx2Kernels().rgb24ToRgb32) sets.push_back(&pixelconvert::Avx2Kernels());
    if (sets.empty()) GTEST_SKIP() << "no SIMD kernels on this processor";
    // Width 47 is no multiple of 16, so a kernel working in blocks has to stop early or handle the
    // rest itself.
    for (int width : {16, 47, 96}) {
        const Bytes src = RandomBytes(static_cast<size_t>(width) * 3, static_cast<uint32_t>(width));
        const Bytes expected = Convert(RGB24ToRGB32, FMT_RGB32, src, width, 1, 0, 0);
        for (const pixelconvert::SimdKernels* set : sets) {
            Bytes out(static_cast<size_t>(width) * 4 + 16, kSentinel);
            const int done = set->rgb24ToRgb32(out.data(), src.data(), width);
            ASSERT_GT(done, 0);
            ASSERT_LE(done, width);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + done * 4), Bytes(expected.begin(), expected.begin() + done * 4))
                << width;
            EXPECT_TRUE(std::all_of(out.begin() + done * 4, out.end(), [](uint8_t b) { return b == kSentinel; }));
        }
    }
}

// Four neighbouring pixels of different colours stay different in a 24-bit destination.
TEST(PixelConvertSimd, TwentyFourBitPixelsKeepTheirOwnColours) {
    const int width = 16, height = 2;
    Bytes i420(SourceBytes(FMT_I420, width, height), 128);
    const uint8_t u[4] = {40, 200, 90, 128}, v[4] = {220, 30, 128, 60};
    // Both rows get luma rising from 60 to 210 in steps of 10, so that even the two pixels sharing
    // a chroma sample differ.
    for (int x = 0; x < width; ++x) i420[x] = i420[width + x] = static_cast<uint8_t>(60 + 10 * x);
    for (int k = 0; k < 4; ++k) {
        // The U plane starts at byte 32 and the V plane at 40. Only the first four of the eight
        // samples are set, so pixels 8 to 15 keep neutral chroma.
        i420[2 * width + k] = u[k];
        i420[2 * width + width / 2 + k] = v[k];
    }
    const Bytes out = Convert(I420ToRGB24Mmx, FMT_RGB24, i420, width, height, 0, 0);
    for (int x = 0; x < width; ++x) {
        uint8_t px[3];
        // The expected pixel is computed from its own luma and the chroma sample at x / 2. A
        // kernel that repeated one pixel's colour over its neighbours would fail here, which a
        // picture of a single colour cannot show.
        YuvToRgbPixelMmx(px, i420[x], i420[2 * width + x / 2], i420[2 * width + width / 2 + x / 2]);
        EXPECT_EQ(Bytes(out.begin() + 3 * x, out.begin() + 3 * x + 3), Bytes(px, px + 3)) << "pixel " << x;
    }
}

}  // namespace
