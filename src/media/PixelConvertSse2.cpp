// SSE2 row kernels of the SIMD converters: 16 pixels per step (YUV in 16-bit lanes).
//
// Lane arithmetic (the rule of YuvToRgbPixelMmx):
//   y = Y - 16 with unsigned saturation, Yt = hi16((y << 3) * 9576)
//   u = (U - 128) << 3, v = (V - 128) << 3
//   blue  = sat8(Yt +s hi16(u * 16591))
//   green = sat8(Yt +s (hi16(u * -3218) +s hi16(v * -6686)))
//   red   = sat8(Yt +s hi16(v * 13123))
// where hi16 is the high half of the signed 16 x 16 product and +s adds with signed saturation.
#include "media/PixelConvertKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>

namespace {

// The constant rows, eight equal 16-bit lanes each unless said otherwise.
alignas(16) const uint8_t kLumaOffset[16] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
alignas(16) const int16_t kLumaOffsetWords[8] = {16, 16, 16, 16, 16, 16, 16, 16};
alignas(16) const int16_t kChromaOffset[8] = {128, 128, 128, 128, 128, 128, 128, 128};
alignas(16) const int16_t kLumaGain[8] = {9576, 9576, 9576, 9576, 9576, 9576, 9576, 9576};
alignas(16) const int16_t kBlueFromU[8] = {16591, 16591, 16591, 16591, 16591, 16591, 16591, 16591};
alignas(16) const int16_t kGreenFromU[8] = {-3218, -3218, -3218, -3218, -3218, -3218, -3218, -3218};
alignas(16) const int16_t kGreenFromV[8] = {-6686, -6686, -6686, -6686, -6686, -6686, -6686, -6686};
alignas(16) const int16_t kRedFromV[8] = {13123, 13123, 13123, 13123, 13123, 13123, 13123, 13123};
alignas(16) const int16_t kLowByte[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
alignas(16) const int16_t kRed555[8] = {0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00};
alignas(16) const int16_t kGreen555[8] = {0x03E0, 0x03E0, 0x03E0, 0x03E0, 0x03E0, 0x03E0, 0x03E0, 0x03E0};
// 24-bit packing: the low three bytes of each 32-bit pixel, two pixels per 64-bit lane.
alignas(16) const uint64_t kPixel0Of2[2] = {0x0000000000FFFFFFull, 0x0000000000FFFFFFull};
alignas(16) const uint64_t kPixel1Of2[2] = {0x0000FFFFFF000000ull, 0x0000FFFFFF000000ull};
alignas(16) const uint64_t kBytes0To5[2] = {0x0000FFFFFFFFFFFFull, 0};
alignas(16) const uint64_t kBytes6To11[2] = {0xFFFF000000000000ull, 0x00000000FFFFFFFFull};

inline __m128i Load(const void* row) { return _mm_load_si128(static_cast<const __m128i*>(row)); }

struct Constants {
    __m128i lumaOffset = Load(kLumaOffset);
    __m128i lumaOffsetWords = Load(kLumaOffsetWords);
    __m128i chromaOffset = Load(kChromaOffset);
    __m128i lumaGain = Load(kLumaGain);
    __m128i blueFromU = Load(kBlueFromU);
    __m128i greenFromU = Load(kGreenFromU);
    __m128i greenFromV = Load(kGreenFromV);
    __m128i redFromV = Load(kRedFromV);
    __m128i lowByte = Load(kLowByte);
};

// From 16 luma values (y - 16 already saturated, as 16-bit lanes: pixels 0-7 and 8-15) and 8 chroma
// pairs (raw U and V as 16-bit lanes, pair k for pixels 2k and 2k + 1) to 16 blue, green and red bytes.
inline void YuvToBgr(const Constants& k, __m128i y0, __m128i y1, __m128i u, __m128i v, __m128i& b, __m128i& g,
                     __m128i& r) {
    y0 = _mm_mulhi_epi16(_mm_slli_epi16(y0, 3), k.lumaGain);
    y1 = _mm_mulhi_epi16(_mm_slli_epi16(y1, 3), k.lumaGain);
    u = _mm_slli_epi16(_mm_sub_epi16(u, k.chromaOffset), 3);
    v = _mm_slli_epi16(_mm_sub_epi16(v, k.chromaOffset), 3);
    const __m128i bu = _mm_mulhi_epi16(u, k.blueFromU);
    const __m128i guv = _mm_adds_epi16(_mm_mulhi_epi16(u, k.greenFromU), _mm_mulhi_epi16(v, k.greenFromV));
    const __m128i rv = _mm_mulhi_epi16(v, k.redFromV);
    b = _mm_packus_epi16(_mm_adds_epi16(y0, _mm_unpacklo_epi16(bu, bu)), _mm_adds_epi16(y1, _mm_unpackhi_epi16(bu, bu)));
    g = _mm_packus_epi16(_mm_adds_epi16(y0, _mm_unpacklo_epi16(guv, guv)),
                         _mm_adds_epi16(y1, _mm_unpackhi_epi16(guv, guv)));
    r = _mm_packus_epi16(_mm_adds_epi16(y0, _mm_unpacklo_epi16(rv, rv)), _mm_adds_epi16(y1, _mm_unpackhi_epi16(rv, rv)));
}

inline void Store(uint8_t* d, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x); }

// 16 pixels as blue, green, red, 0 (64 bytes) in four 128-bit values.
inline void InterleaveBgr0(__m128i b, __m128i g, __m128i r, __m128i p[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i r0Low = _mm_unpacklo_epi8(r, zero), r0High = _mm_unpackhi_epi8(r, zero);
    p[0] = _mm_unpacklo_epi16(bgLow, r0Low);
    p[1] = _mm_unpackhi_epi16(bgLow, r0Low);
    p[2] = _mm_unpacklo_epi16(bgHigh, r0High);
    p[3] = _mm_unpackhi_epi16(bgHigh, r0High);
}

// Four BGR0 pixels to their twelve BGR bytes in bytes 0-11 (bytes 12-15 zero).
inline __m128i Compact4(__m128i p) {
    const __m128i pairs = _mm_or_si128(_mm_and_si128(p, Load(kPixel0Of2)),
                                       _mm_and_si128(_mm_srli_epi64(p, 8), Load(kPixel1Of2)));
    return _mm_or_si128(_mm_and_si128(pairs, Load(kBytes0To5)),
                        _mm_and_si128(_mm_srli_si128(pairs, 2), Load(kBytes6To11)));
}

template <int D>
inline void StorePixels(uint8_t* d, __m128i b, __m128i g, __m128i r) {
    if constexpr (D == 2) {  // 5-5-5
        const __m128i zero = _mm_setzero_si128();
        const __m128i red555 = Load(kRed555), green555 = Load(kGreen555);
        auto pack = [&](__m128i b16, __m128i g16, __m128i r16) {
            return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(r16, 7), red555),
                                             _mm_and_si128(_mm_slli_epi16(g16, 2), green555)),
                                _mm_srli_epi16(b16, 3));
        };
        Store(d, pack(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(r, zero)));
        Store(d + 16, pack(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(r, zero)));
    } else {
        __m128i p[4];
        InterleaveBgr0(b, g, r, p);
        if constexpr (D == 4) {
            Store(d, p[0]);
            Store(d + 16, p[1]);
            Store(d + 32, p[2]);
            Store(d + 48, p[3]);
        } else {  // 24-bit: exactly 48 bytes
            const __m128i c0 = Compact4(p[0]), c1 = Compact4(p[1]), c2 = Compact4(p[2]), c3 = Compact4(p[3]);
            Store(d, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
            Store(d + 16, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
            Store(d + 32, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
        }
    }
}

template <int D>
int PlanarRow(uint8_t* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width) {
    const Constants k;
    const __m128i zero = _mm_setzero_si128();
    const int steps = width / 16;
    for (int i = 0; i < steps; ++i) {
        const __m128i luma = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * i)), k.lumaOffset);
        const __m128i cu = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + 8 * i)), zero);
        const __m128i cv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 8 * i)), zero);
        __m128i b, g, r;
        YuvToBgr(k, _mm_unpacklo_epi8(luma, zero), _mm_unpackhi_epi8(luma, zero), cu, cv, b, g, r);
        StorePixels<D>(dst + static_cast<ptrdiff_t>(16) * D * i, b, g, r);
    }
    return steps * 16;
}

template <int D>
int Yuy2Row(uint8_t* dst, const uint8_t* src, int width) {
    const Constants k;
    const int steps = width / 16;
    for (int i = 0; i < steps; ++i) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32 * i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32 * i + 16));
        const __m128i y0 = _mm_subs_epu16(_mm_and_si128(a, k.lowByte), k.lumaOffsetWords);
        const __m128i y1 = _mm_subs_epu16(_mm_and_si128(c, k.lowByte), k.lumaOffsetWords);
        const __m128i uv = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(c, 8));  // U0 V0 ... U7 V7
        __m128i b, g, r;
        YuvToBgr(k, y0, y1, _mm_and_si128(uv, k.lowByte), _mm_srli_epi16(uv, 8), b, g, r);
        StorePixels<D>(dst + static_cast<ptrdiff_t>(16) * D * i, b, g, r);
    }
    return steps * 16;
}

// Four 3-byte pixels at the front of x to four 4-byte pixels with a zero fourth byte: pixel k moves k
// bytes up.
inline __m128i Widen4(__m128i x) {
    const __m128i m0 = _mm_setr_epi32(0x00FFFFFF, 0, 0, 0), m1 = _mm_setr_epi32(0, 0x00FFFFFF, 0, 0);
    const __m128i m2 = _mm_setr_epi32(0, 0, 0x00FFFFFF, 0), m3 = _mm_setr_epi32(0, 0, 0, 0x00FFFFFF);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(x, m0), _mm_and_si128(_mm_slli_si128(x, 1), m1)),
                        _mm_or_si128(_mm_and_si128(_mm_slli_si128(x, 2), m2), _mm_and_si128(_mm_slli_si128(x, 3), m3)));
}

// 24-bit to 32-bit: 16 pixels (48 source bytes, read exactly) per step.
int Rgb24ToRgb32Row(uint8_t* dst, const uint8_t* src, int width) {
    const int steps = width / 16;
    for (int i = 0; i < steps; ++i) {
        const uint8_t* s = src + 48 * static_cast<ptrdiff_t>(i);
        uint8_t* d = dst + 64 * static_cast<ptrdiff_t>(i);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        Store(d, Widen4(a));
        Store(d + 16, Widen4(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4))));
        Store(d + 32, Widen4(_mm_or_si128(_mm_srli_si128(b, 8), _mm_slli_si128(c, 8))));
        Store(d + 48, Widen4(_mm_srli_si128(c, 4)));
    }
    return steps * 16;
}

}  // namespace

namespace pixelconvert {
const SimdKernels& Sse2Kernels() {
    static constexpr SimdKernels kKernels = {
        {PlanarRow<2>, PlanarRow<3>, PlanarRow<4>},
        {Yuy2Row<2>, Yuy2Row<3>, Yuy2Row<4>},
        Rgb24ToRgb32Row,
    };
    return kKernels;
}
}  // namespace pixelconvert

#else

namespace pixelconvert {
const SimdKernels& Sse2Kernels() { return kNoSimdKernels; }
}  // namespace pixelconvert

#endif
