/*
 * Converts whole pictures from packed RGB, packed YUY2 and planar 4:2:0 into 5-5-5, 24-bit or
 * 32-bit RGB, through plain functions that share one signature. A selector hands out a converter,
 * which works out the row addresses from pad and flip and walks the picture. YUV pixels go through
 * one of two rules, the plain fixed-point one or the SIMD one, whose results can differ slightly.
 * In the SIMD members and RGB24ToRGB32Mmx a vector kernel does the start of each row and returns
 * how many pixels it wrote, and scalar code finishes the row from there. The only state kept
 * between calls is the kernel table, chosen on first use.
 */
#include "media/PixelConvert.h"

#include <algorithm>
#include <cstddef>

#include "media/CpuFeatures.h"
#include "media/PixelConvertKernels.h"

using pixelconvert::PackedRowKernel;
using pixelconvert::PlanarRowKernel;
using pixelconvert::SimdKernels;

namespace {

// Both rules produce sums outside a byte, and a bare cast would wrap them: Y = 0 with neutral
// chroma gives -19 in the plain rule, which would turn black into 237 instead of 0.
inline uint8_t Clamp8(int x) { return static_cast<uint8_t>(x > 255 ? 255 : (x < 0 ? 0 : x)); }

// ---- the two YUV rules -------------------------------------------------------------------------

// BT.601 studio range in 16.16 fixed point; the offsets of Y - 16 and U, V - 128 are folded into one
// constant per channel, and the sum is floored once.
struct PlainRule {
    // Y = 16 with U = V = 128 gives exactly 0, and Y = 235 gives 76284 * 219 >> 16 = 254 because
    // nothing is added for rounding. Sums below zero rely on >> being an arithmetic shift. For
    // byte inputs all terms fit comfortably in a 32-bit int.
    static inline void Pixel(uint8_t* out, int y, int u, int v) {
        const int luma = 76284 * y;
        // 18148800 is 76284 * 16 + 132252 * 128. The other two constants are built the same way
        // from their channel's coefficients, so changing a coefficient means recomputing its
        // constant too.
        out[0] = Clamp8((luma + 132252 * u - 18148800) >> 16);
        out[1] = Clamp8((luma - 25625 * u - 53281 * v + 8879424) >> 16);
        out[2] = Clamp8((luma + 104595 * v - 14608704) >> 16);
    }
};

// The SIMD rule, lane by lane: high halves of signed 16 x 16 products, additions that saturate at
// signed 16 bits, then a clamp to 0..255.
inline int MulHigh16(int a, int c) { return (a * c) >> 16; }
// The sum is formed in int, so it cannot overflow before it is clamped to the lane's range.
inline int AddSat16(int a, int b) { return std::clamp(a + b, -32768, 32767); }

// Inputs are scaled by 8 before the high half is taken, so each product comes out as x * c / 8192,
// floored. Any change here must be matched in the vector kernels, because this rule finishes the
// rows they start and a mismatch would show as a seam near the right edge.
struct MmxRule {
    static inline void Pixel(uint8_t* out, int y, int u, int v) {
        // For Y = 235 this is 1752 * 9576 >> 16 = 255, where the plain rule gives 254, so the two
        // rules are not interchangeable bit for bit.
        const int luma = MulHigh16(8 * (y > 16 ? y - 16 : 0), 9576);
        const int cu = 8 * (u - 128);
        const int cv = 8 * (v - 128);
        out[0] = Clamp8(AddSat16(luma, MulHigh16(cu, 16591)));
        // The two chroma products are floored separately before they are added. With U = V = 127
        // each one floors to 0, while a single floor of their sum (79232 >> 16) would give 1.
        out[1] = Clamp8(AddSat16(luma, AddSat16(MulHigh16(cu, -3218), MulHigh16(cv, -6686))));
        out[2] = Clamp8(AddSat16(luma, MulHigh16(cv, 13123)));
    }
};

// ---- pixel readers and writers of the RGB formats ----------------------------------------------

template <int F>
inline void ReadRgb(const uint8_t* s, uint8_t* bgr) {
    // Five bits are widened by a shift that leaves the low three bits zero, so a full channel of
    // 31 becomes 248, not 255. In the other branch the fourth byte of a 32-bit pixel is ignored.
    if constexpr (F == FMT_RGB555) {
        const unsigned word = s[0] | (s[1] << 8);
        bgr[0] = static_cast<uint8_t>((word & 0x1F) << 3);
        bgr[1] = static_cast<uint8_t>(((word >> 5) & 0x1F) << 3);
        bgr[2] = static_cast<uint8_t>(((word >> 10) & 0x1F) << 3);
    } else {
        bgr[0] = s[0];
        bgr[1] = s[1];
        bgr[2] = s[2];
    }
}

template <int F>
inline void WriteRgb(uint8_t* d, const uint8_t* bgr) {
    if constexpr (F == FMT_RGB555) {
        // The low three bits of each channel are dropped without rounding and bit 15 stays 0:
        // white (255, 255, 255) becomes 0x7FFF.
        const unsigned word = ((bgr[2] & 0xF8u) << 7) | ((bgr[1] & 0xF8u) << 2) | (bgr[0] >> 3);
        d[0] = static_cast<uint8_t>(word);
        d[1] = static_cast<uint8_t>(word >> 8);
    } else {
        d[0] = bgr[0];
        d[1] = bgr[1];
        d[2] = bgr[2];
        // The fourth byte is always written, so nothing from the destination's earlier contents
        // survives in it.
        if constexpr (F == FMT_RGB32) d[3] = 0;
    }
}

// Goes through a blue, green, red triple so that a colour rule needs no knowledge of the
// destination format. The rule is a template argument, which lets the compiler inline it into the
// pixel loops.
template <int F, class Rule>
inline void PutYuv(uint8_t* d, int y, int u, int v) {
    uint8_t bgr[3];
    Rule::Pixel(bgr, y, u, v);
    WriteRgb<F>(d, bgr);
}

// RGB codes equal their bytes per pixel.
constexpr int BytesPerPixel(int rgbFormat) { return rgbFormat; }

// Maps the codes 2, 3 and 4 to 0, 1 and 2. The kernel tables and YuvRow::to are indexed this way,
// so their entries must stay in the order 5-5-5, 24-bit, 32-bit.
constexpr int KernelIndex(int rgbFormat) { return rgbFormat - FMT_RGB555; }

// ---- row walks ---------------------------------------------------------------------------------

// Where each destination row goes: the first row written and the step to the next, for every case
// of pad and flip.
struct DstRows {
    uint8_t* first;
    ptrdiff_t step;
    uint8_t* Row(int r) const { return first + step * r; }
};

// Only a positive pad widens the destination stride. With flip, a stride of 100 and a height of 4,
// row 0 goes to dst + 300 and each later row 100 bytes lower. Height must be at least 1, which the
// walks check before calling.
inline DstRows MakeDstRows(uint8_t* dst, int width, int height, int pad, int flip, int bpp) {
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * bpp + (pad > 0 ? pad : 0);
    if (flip) return {dst + stride * (height - 1), -stride};
    return {dst, stride};
}

// The counterpart of the test in MakeDstRows: one signed value pads either the source or the
// destination, and the other side is then treated as tight.
inline ptrdiff_t SourcePad(int pad) { return pad < 0 ? -static_cast<ptrdiff_t>(pad) : 0; }

// Packed sources (RGB and YUY2): rows of width * bytes-per-pixel, plus the source pad.
template <class RowFn>
inline void WalkPacked(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip,
                       int srcBpp, int dstBpp, RowFn row) {
    if (width <= 0 || height <= 0) return;
    const DstRows rows = MakeDstRows(dst, width, height, pad, flip, dstBpp);
    // The source is read from the top down even when flipping, since only the destination rows are
    // reversed.
    const ptrdiff_t srcStride = static_cast<ptrdiff_t>(width) * srcBpp + SourcePad(pad);
    for (int r = 0; r < height; ++r) row(rows.Row(r), src + srcStride * r);
}

// The planes of a planar source block.
struct PlanarSource {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    ptrdiff_t lumaStride;
    ptrdiff_t chromaStride;
    int chromaWidth;
    int chromaHeight;

    // The chroma rows luma row r uses (a last odd row borrows the row above), or nullptr when the
    // picture has no chroma samples at all.
    const uint8_t* URow(int r) const { return HasChroma() ? u + chromaStride * ChromaRow(r) : nullptr; }
    const uint8_t* VRow(int r) const { return HasChroma() ? v + chromaStride * ChromaRow(r) : nullptr; }
    // Must be checked before ChromaRow is used, because with a chroma height of 0 that function
    // returns -1 and the row pointer would land before the plane.
    bool HasChroma() const { return chromaWidth > 0 && chromaHeight > 0; }
    // With 5 luma rows there are 2 chroma rows, so row 4 asks for chroma row 2 and is held at row
    // 1.
    int ChromaRow(int r) const { return std::min(r / 2, chromaHeight - 1); }
};

// A tight 5 x 3 picture has a luma stride of 5, a chroma stride of 2 and 2 x 1 chroma samples, so
// the second plane starts at src + 15 and the third at src + 17. With pad = -3 the strides become
// 8 and 4, and the planes start at 24 and 28. swapUV is set for YV12, where V comes first.
inline PlanarSource MakePlanarSource(const uint8_t* src, int width, int height, int pad, bool swapUV) {
    PlanarSource p;
    p.lumaStride = width + SourcePad(pad);
    p.chromaStride = p.lumaStride / 2;
    p.chromaWidth = width / 2;
    p.chromaHeight = height / 2;
    const uint8_t* second = src + p.lumaStride * height;
    const uint8_t* third = second + p.chromaStride * p.chromaHeight;
    p.y = src;
    p.u = swapUV ? third : second;
    p.v = swapUV ? second : third;
    return p;
}

// One planar row from pixel x0 on; x0 is even. Pixels beyond the last chroma column borrow it.
template <int F, class Rule>
inline void PlanarRowScalar(uint8_t* d, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                            int chromaWidth, int x0) {
    constexpr int bpp = BytesPerPixel(F);
    for (int x = x0; x < width; ++x) {
        // Neutral chroma is kept when the row pointers are null, that is, when the picture is one
        // pixel wide or high.
        int cu = 128, cv = 128;
        if (u) {
            // In a row of 5 pixels there are 2 chroma columns, so pixel 4 is held at column 1
            // instead of reading past the row.
            const int cx = std::min(x >> 1, chromaWidth - 1);
            cu = u[cx];
            cv = v[cx];
        }
        PutYuv<F, Rule>(d + static_cast<ptrdiff_t>(x) * bpp, y[x], cu, cv);
    }
}

// The plain planar walk: 2 x 2 blocks, each reading one U and one V byte for four pixels.
template <int F>
void PlanarPlain(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip, bool swapUV) {
    if (width <= 0 || height <= 0) return;
    constexpr int bpp = BytesPerPixel(F);
    const DstRows rows = MakeDstRows(dst, width, height, pad, flip, bpp);
    const PlanarSource p = MakePlanarSource(src, width, height, pad, swapUV);
    for (int r = 0; r < height; r += 2) {
        const bool pair = r + 1 < height;
        const uint8_t* y0 = p.y + p.lumaStride * r;
        // On a last odd row this points past the luma plane; it is read only under pair.
        const uint8_t* y1 = y0 + p.lumaStride;
        uint8_t* d0 = rows.Row(r);
        uint8_t* d1 = pair ? rows.Row(r + 1) : nullptr;
        const uint8_t* u = p.URow(r);
        const uint8_t* v = p.VRow(r);
        for (int x = 0; x < width; x += 2) {
            int cu = 128, cv = 128;
            if (u) {
                const int cx = std::min(x >> 1, p.chromaWidth - 1);
                cu = u[cx];
                cv = v[cx];
            }
            // False for the last column of an odd width, where a second pixel would be written
            // beyond the destination row.
            const bool both = x + 1 < width;
            const ptrdiff_t o = static_cast<ptrdiff_t>(x) * bpp;
            PutYuv<F, PlainRule>(d0 + o, y0[x], cu, cv);
            if (both) PutYuv<F, PlainRule>(d0 + o + bpp, y0[x + 1], cu, cv);
            if (pair) {
                PutYuv<F, PlainRule>(d1 + o, y1[x], cu, cv);
                if (both) PutYuv<F, PlainRule>(d1 + o + bpp, y1[x + 1], cu, cv);
            }
        }
    }
}

// The SIMD planar walk: one row at a time, luma rows 2j and 2j + 1 sharing chroma row j; the kernel
// does the leading vector steps and the scalar form of the rule the rest.
template <int F>
void PlanarMmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip, bool swapUV,
               PlanarRowKernel kernel) {
    if (width <= 0 || height <= 0) return;
    const DstRows rows = MakeDstRows(dst, width, height, pad, flip, BytesPerPixel(F));
    const PlanarSource p = MakePlanarSource(src, width, height, pad, swapUV);
    for (int r = 0; r < height; ++r) {
        const uint8_t* y = p.y + p.lumaStride * r;
        const uint8_t* u = p.URow(r);
        const uint8_t* v = p.VRow(r);
        uint8_t* d = rows.Row(r);
        // The kernel is skipped when there is no chroma, so it does not receive null plane
        // pointers. Its return value is the first pixel left for the scalar code; a count that is
        // too high would leave pixels unwritten.
        const int done = (kernel && u) ? kernel(d, y, u, v, width) : 0;
        PlanarRowScalar<F, MmxRule>(d, y, u, v, width, p.chromaWidth, done);
    }
}

// One YUY2 row from pixel x0 on (x0 even): pairs Y0 U Y1 V; a last odd pixel has its own Y and U
// and takes V from the pair before it.
template <int F, class Rule>
inline void Yuy2RowScalar(uint8_t* d, const uint8_t* s, int width, int x0) {
    constexpr int bpp = BytesPerPixel(F);
    int x = x0;
    // An odd x0 would start in the middle of a Y0 U Y1 V group and mix up luma and chroma. When
    // the kernel has finished the row, x0 equals width and neither this loop nor the test after it
    // does anything.
    for (; x + 1 < width; x += 2) {
        const uint8_t* g = s + 2 * static_cast<ptrdiff_t>(x);
        uint8_t* o = d + static_cast<ptrdiff_t>(x) * bpp;
        PutYuv<F, Rule>(o, g[0], g[1], g[3]);
        PutYuv<F, Rule>(o + bpp, g[2], g[1], g[3]);
    }
    if (x < width) {
        const uint8_t* g = s + 2 * static_cast<ptrdiff_t>(x);
        // For width 3, g is s + 4 and g[-1] is s[3], the V of the first pair. For width 1, g[-1]
        // would lie before the row, hence 128.
        PutYuv<F, Rule>(d + static_cast<ptrdiff_t>(x) * bpp, g[0], g[1], width >= 3 ? g[-1] : 128);
    }
}

template <int F>
void Yuy2Plain(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) {
    // The source size of 2 bytes per pixel is given outright, because the YUY2 code is not its
    // byte count as the RGB codes are.
    WalkPacked(dst, src, width, height, pad, flip, 2, BytesPerPixel(F),
               [width](uint8_t* d, const uint8_t* s) { Yuy2RowScalar<F, PlainRule>(d, s, width, 0); });
}

template <int F>
void Yuy2Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip, PackedRowKernel kernel) {
    WalkPacked(dst, src, width, height, pad, flip, 2, BytesPerPixel(F), [width, kernel](uint8_t* d, const uint8_t* s) {
        const int done = kernel ? kernel(d, s, width) : 0;
        Yuy2RowScalar<F, MmxRule>(d, s, width, done);
    });
}

// One RGB row from pixel x0 on.
template <int S, int D>
inline void RgbRow(uint8_t* d, const uint8_t* s, int width, int x0) {
    for (int x = x0; x < width; ++x) {
        uint8_t bgr[3];
        ReadRgb<S>(s + static_cast<ptrdiff_t>(x) * BytesPerPixel(S), bgr);
        WriteRgb<D>(d + static_cast<ptrdiff_t>(x) * BytesPerPixel(D), bgr);
    }
}

// A kernel, when given, does the leading vector steps of each row and the plain rule the rest.
template <int S, int D>
void RgbToRgb(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip,
              PackedRowKernel kernel = nullptr) {
    WalkPacked(dst, src, width, height, pad, flip, BytesPerPixel(S), BytesPerPixel(D),
               [width, kernel](uint8_t* d, const uint8_t* s) { RgbRow<S, D>(d, s, width, kernel ? kernel(d, s, width) : 0); });
}

// ---- SIMD kernel choice ------------------------------------------------------------------------

const SimdKernels& ActiveKernels() {
    // A function-local static, so the processor is examined once and concurrent first calls are
    // safe. A null first planar entry marks the AVX2 table as unavailable and skips the detection.
    // SimdSupported plays no part here; it matters only in GetConvertFunc.
    static const SimdKernels& kernels = [] () -> const SimdKernels& {
        const SimdKernels& avx2 = pixelconvert::Avx2Kernels();
        if (avx2.planar[0] && DetectAvx2()) return avx2;
        return pixelconvert::Sse2Kernels();
    }();
    return kernels;
}

template <int F>
PlanarRowKernel PlanarKernel() {
    return ActiveKernels().planar[KernelIndex(F)];
}
template <int F>
PackedRowKernel Yuy2Kernel() {
    return ActiveKernels().yuy2[KernelIndex(F)];
}

// ---- the scalar versions of the SIMD members ---------------------------------------------------

template <int F>
void I420MmxScalar(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) {
    // Without a kernel each row starts at pixel 0 in the scalar code, so MmxRule computes the
    // entire picture.
    PlanarMmx<F>(dst, src, width, height, pad, flip, false, nullptr);
}
template <int F>
void YV12MmxScalar(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) {
    PlanarMmx<F>(dst, src, width, height, pad, flip, true, nullptr);
}
template <int F>
void Yuy2MmxScalar(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) {
    Yuy2Mmx<F>(dst, src, width, height, pad, flip, nullptr);
}

// One row of the YUV tables: the converters for the destinations 5-5-5, 24-bit and 32-bit.
struct YuvRow {
    int srcFormat;
    ConvertFunc to[3];
};

ConvertFunc LookUpYuv(const YuvRow (&table)[3], int dstFormat, int srcFormat) {
    // Keeps KernelIndex inside the three entries of a row; a YUV code such as 8 would otherwise
    // index entry 6.
    if (dstFormat < FMT_RGB555 || dstFormat > FMT_RGB32) return nullptr;
    for (const YuvRow& row : table)
        if (row.srcFormat == srcFormat) return row.to[KernelIndex(dstFormat)];
    return nullptr;
}

}  // namespace

// ---- the exported members ----------------------------------------------------------------------

void YuvToRgbPixel(uint8_t* out, int y, int u, int v) { PlainRule::Pixel(out, y, u, v); }
void YuvToRgbPixelMmx(uint8_t* out, int y, int u, int v) { MmxRule::Pixel(out, y, u, v); }

// Real functions are generated because RgbToRgb has an extra kernel parameter, and its default
// value does not make its address fit ConvertFunc.
#define ZELK_RGB_CONVERTER(name, S, D) \
    void name(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) { \
        RgbToRgb<S, D>(dst, src, width, height, pad, flip);                                 \
    }
ZELK_RGB_CONVERTER(RGB555ToRGB24, FMT_RGB555, FMT_RGB24)
ZELK_RGB_CONVERTER(RGB555ToRGB32, FMT_RGB555, FMT_RGB32)
ZELK_RGB_CONVERTER(RGB24ToRGB555, FMT_RGB24, FMT_RGB555)
ZELK_RGB_CONVERTER(RGB24ToRGB32, FMT_RGB24, FMT_RGB32)
ZELK_RGB_CONVERTER(RGB32ToRGB555, FMT_RGB32, FMT_RGB555)
ZELK_RGB_CONVERTER(RGB32ToRGB24, FMT_RGB32, FMT_RGB24)
#undef ZELK_RGB_CONVERTER

void RGB24ToRGB32Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) {
    RgbToRgb<FMT_RGB24, FMT_RGB32>(dst, src, width, height, pad, flip, ActiveKernels().rgb24ToRgb32);
}

// The YV12 and I420 members differ only in the swapUV argument. The Mmx members fetch their kernel
// on each call, so a pointer to one of them is the same whichever instruction set is in use.
#define ZELK_YUV_CONVERTERS(D, suffix)                                                                 \
    void YUY2ToRGB##suffix(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) { \
        Yuy2Plain<D>(dst, src, width, height, pad, flip);                                              \
    }                                                                                                  \
    void YV12ToRGB##suffix(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) { \
        PlanarPlain<D>(dst, src, width, height, pad, flip, true);                                      \
    }                                                                                                  \
    void I420ToRGB##suffix(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip) { \
        PlanarPlain<D>(dst, src, width, height, pad, flip, false);                                     \
    }                                                                                                  \
    void YUY2ToRGB##suffix##Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad,      \
                                int flip) {                                                            \
        Yuy2Mmx<D>(dst, src, width, height, pad, flip, Yuy2Kernel<D>());                               \
    }                                                                                                  \
    void YV12ToRGB##suffix##Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad,      \
                                int flip) {                                                            \
        PlanarMmx<D>(dst, src, width, height, pad, flip, true, PlanarKernel<D>());                     \
    }                                                                                                  \
    void I420ToRGB##suffix##Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad,      \
                                int flip) {                                                            \
        PlanarMmx<D>(dst, src, width, height, pad, flip, false, PlanarKernel<D>());                    \
    }
ZELK_YUV_CONVERTERS(FMT_RGB555, 555)
ZELK_YUV_CONVERTERS(FMT_RGB24, 24)
ZELK_YUV_CONVERTERS(FMT_RGB32, 32)
#undef ZELK_YUV_CONVERTERS

// ---- selectors ---------------------------------------------------------------------------------

ConvertFunc GetConvertFunc(int dstFormat, int srcFormat) {
    // Null here means the bytes need no conversion, while null further down means the pair is not
    // supported. A caller has to compare the codes itself to tell them apart.
    if (dstFormat == srcFormat) return nullptr;
    // Codes below FMT_RGB555 also take this path and find no match in the RGB table.
    if (srcFormat <= FMT_RGB32) return GetRgbConvertFunc(dstFormat, srcFormat);
    // The flag is read at each selection, so changing it later does not affect converters already
    // handed out.
    return SimdSupported.load() ? GetYuvConvertFuncMmx(dstFormat, srcFormat)
                                : GetYuvConvertFunc(dstFormat, srcFormat);
}

ConvertFunc GetRgbConvertFunc(int dstFormat, int srcFormat) {
    struct Entry {
        int dst, src;
        ConvertFunc fn;
    };
    static constexpr Entry kTable[] = {
        {FMT_RGB24, FMT_RGB555, RGB555ToRGB24}, {FMT_RGB32, FMT_RGB555, RGB555ToRGB32},
        {FMT_RGB555, FMT_RGB24, RGB24ToRGB555}, {FMT_RGB32, FMT_RGB24, RGB24ToRGB32},
        {FMT_RGB555, FMT_RGB32, RGB32ToRGB555}, {FMT_RGB24, FMT_RGB32, RGB32ToRGB24},
    };
    for (const Entry& e : kTable)
        if (e.dst == dstFormat && e.src == srcFormat) return e.fn;
    return nullptr;
}

ConvertFunc GetYuvConvertFunc(int dstFormat, int srcFormat) {
    static constexpr YuvRow kTable[3] = {
        {FMT_YUY2, {YUY2ToRGB555, YUY2ToRGB24, YUY2ToRGB32}},
        {FMT_YV12, {YV12ToRGB555, YV12ToRGB24, YV12ToRGB32}},
        {FMT_I420, {I420ToRGB555, I420ToRGB24, I420ToRGB32}},
    };
    return LookUpYuv(kTable, dstFormat, srcFormat);
}

ConvertFunc GetYuvConvertFuncMmx(int dstFormat, int srcFormat) {
    static constexpr YuvRow kTable[3] = {
        {FMT_YUY2, {YUY2ToRGB555Mmx, YUY2ToRGB24Mmx, YUY2ToRGB32Mmx}},
        {FMT_YV12, {YV12ToRGB555Mmx, YV12ToRGB24Mmx, YV12ToRGB32Mmx}},
        {FMT_I420, {I420ToRGB555Mmx, I420ToRGB24Mmx, I420ToRGB32Mmx}},
    };
    return LookUpYuv(kTable, dstFormat, srcFormat);
}

// The tables hold the variants with no kernel, so their output does not depend on the processor
// and can serve as a reference for the vector members.
ConvertFunc GetYuvConvertFuncMmxScalar(int dstFormat, int srcFormat) {
    static constexpr YuvRow kTable[3] = {
        {FMT_YUY2, {Yuy2MmxScalar<FMT_RGB555>, Yuy2MmxScalar<FMT_RGB24>, Yuy2MmxScalar<FMT_RGB32>}},
        {FMT_YV12, {YV12MmxScalar<FMT_RGB555>, YV12MmxScalar<FMT_RGB24>, YV12MmxScalar<FMT_RGB32>}},
        {FMT_I420, {I420MmxScalar<FMT_RGB555>, I420MmxScalar<FMT_RGB24>, I420MmxScalar<FMT_RGB32>}},
    };
    return LookUpYuv(kTable, dstFormat, srcFormat);
}
