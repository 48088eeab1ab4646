// AVX2 row kernels of the SIMD converters: 32 pixels per step for YUV sources, with the same lane
// arithmetic as the SSE2 kernels (see PixelConvertSse2.cpp). Chosen at run time when the processor has
// AVX2. Every function here is compiled for AVX2 (clang takes only the attribute form, GCC either).
#include "media/PixelConvertKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstddef>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// The constant rows, sixteen equal 16-bit lanes each unless said otherwise.
#define ZELK_ROW16(v) {v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v}
alignas(32) const uint8_t kLumaOffset[32] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                             16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
alignas(32) const int16_t kLumaOffsetWords[16] = ZELK_ROW16(16);
alignas(32) const int16_t kChromaOffset[16] = ZELK_ROW16(128);
alignas(32) const int16_t kLumaGain[16] = ZELK_ROW16(9576);
alignas(32) const int16_t kBlueFromU[16] = ZELK_ROW16(16591);
alignas(32) const int16_t kGreenFromU[16] = ZELK_ROW16(-3218);
alignas(32) const int16_t kGreenFromV[16] = ZELK_ROW16(-6686);
alignas(32) const int16_t kRedFromV[16] = ZELK_ROW16(13123);
alignas(32) const int16_t kLowByte[16] = ZELK_ROW16(0xFF);
alignas(32) const int16_t kRed555[16] = ZELK_ROW16(0x7C00);
alignas(32) const int16_t kGreen555[16] = ZELK_ROW16(0x03E0);
#undef ZELK_ROW16
// 24-bit packing: the three colour bytes of each of four BGR0 pixels to the front of 16 bytes.
alignas(16) const int8_t kCompact4[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};

inline __m256i Load(const void* row) { return _mm256_load_si256(static_cast<const __m256i*>(row)); }

struct Constants {
    Constants()
        : lumaOffset(Load(kLumaOffset)),
          lumaOffsetWords(Load(kLumaOffsetWords)),
          chromaOffset(Load(kChromaOffset)),
          lumaGain(Load(kLumaGain)),
          blueFromU(Load(kBlueFromU)),
          greenFromU(Load(kGreenFromU)),
          greenFromV(Load(kGreenFromV)),
          redFromV(Load(kRedFromV)),
          lowByte(Load(kLowByte)) {}
    __m256i lumaOffset, lumaOffsetWords, chromaOffset, lumaGain, blueFromU, greenFromU, greenFromV, redFromV, lowByte;
};

// From 32 luma values (y - 16 already saturated, 16-bit lanes, in two vectors y0 and y1) and 16
// chroma pairs (raw U and V, 16-bit lanes) to 32 blue, green and red bytes. Each 128-bit lane works on
// its own: unpacking a chroma lane with itself gives the chroma of the pixels in the same lane of y0
// (low half) and y1 (high half); the callers arrange their loads so that it does.
inline void YuvToBgr(const Constants& k, __m256i y0, __m256i y1, __m256i u, __m256i v, __m256i& b, __m256i& g,
                     __m256i& r) {
    y0 = _mm256_mulhi_epi16(_mm256_slli_epi16(y0, 3), k.lumaGain);
    y1 = _mm256_mulhi_epi16(_mm256_slli_epi16(y1, 3), k.lumaGain);
    u = _mm256_slli_epi16(_mm256_sub_epi16(u, k.chromaOffset), 3);
    v = _mm256_slli_epi16(_mm256_sub_epi16(v, k.chromaOffset), 3);
    const __m256i bu = _mm256_mulhi_epi16(u, k.blueFromU);
    const __m256i guv = _mm256_adds_epi16(_mm256_mulhi_epi16(u, k.greenFromU), _mm256_mulhi_epi16(v, k.greenFromV));
    const __m256i rv = _mm256_mulhi_epi16(v, k.redFromV);
    b = _mm256_packus_epi16(_mm256_adds_epi16(y0, _mm256_unpacklo_epi16(bu, bu)),
                            _mm256_adds_epi16(y1, _mm256_unpackhi_epi16(bu, bu)));
    g = _mm256_packus_epi16(_mm256_adds_epi16(y0, _mm256_unpacklo_epi16(guv, guv)),
                            _mm256_adds_epi16(y1, _mm256_unpackhi_epi16(guv, guv)));
    r = _mm256_packus_epi16(_mm256_adds_epi16(y0, _mm256_unpacklo_epi16(rv, rv)),
                            _mm256_adds_epi16(y1, _mm256_unpackhi_epi16(rv, rv)));
}

inline void Store(uint8_t* d, __m256i x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), x); }
inline void Store(uint8_t* d, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x); }

// Stores 32 pixels whose blue, green and red bytes are in pixel order.
template <int D>
inline void StorePixels(uint8_t* d, __m256i b, __m256i g, __m256i r) {
    const __m256i zero = _mm256_setzero_si256();
    if constexpr (D == 2) {  // 5-5-5
        const __m256i red555 = Load(kRed555), green555 = Load(kGreen555);
        auto pack = [&](__m256i b16, __m256i g16, __m256i r16) {
            return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(r16, 7), red555),
                                                   _mm256_and_si256(_mm256_slli_epi16(g16, 2), green555)),
                                   _mm256_srli_epi16(b16, 3));
        };
        // Unpacking works per 128-bit lane: [0-7 | 16-23] and [8-15 | 24-31].
        const __m256i w0 = pack(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(g, zero),
                                _mm256_unpacklo_epi8(r, zero));
        const __m256i w1 = pack(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(g, zero),
                                _mm256_unpackhi_epi8(r, zero));
        Store(d, _mm256_permute2x128_si256(w0, w1, 0x20));
        Store(d + 32, _mm256_permute2x128_si256(w0, w1, 0x31));
        return;
    }
    const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
    const __m256i r0Low = _mm256_unpacklo_epi8(r, zero), r0High = _mm256_unpackhi_epi8(r, zero);
    const __m256i p0 = _mm256_unpacklo_epi16(bgLow, r0Low);    // pixels 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(bgLow, r0Low);    // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, r0High);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, r0High);  // 12-15 | 28-31
    if constexpr (D == 4) {
        Store(d, _mm256_permute2x128_si256(p0, p1, 0x20));
        Store(d + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
        Store(d + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
        Store(d + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
    } else {  // 24-bit: exactly 96 bytes, in two halves of 16 pixels
        const __m256i shuffle = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kCompact4)));
        const __m256i c0 = _mm256_shuffle_epi8(p0, shuffle), c1 = _mm256_shuffle_epi8(p1, shuffle);
        const __m256i c2 = _mm256_shuffle_epi8(p2, shuffle), c3 = _mm256_shuffle_epi8(p3, shuffle);
        auto half = [](uint8_t* o, __m128i q0, __m128i q1, __m128i q2, __m128i q3) {
            Store(o, _mm_or_si128(q0, _mm_slli_si128(q1, 12)));
            Store(o + 16, _mm_or_si128(_mm_srli_si128(q1, 4), _mm_slli_si128(q2, 8)));
            Store(o + 32, _mm_or_si128(_mm_srli_si128(q2, 8), _mm_slli_si128(q3, 4)));
        };
        half(d, _mm256_castsi256_si128(c0), _mm256_castsi256_si128(c1), _mm256_castsi256_si128(c2),
             _mm256_castsi256_si128(c3));
        half(d + 48, _mm256_extracti128_si256(c0, 1), _mm256_extracti128_si256(c1, 1), _mm256_extracti128_si256(c2, 1),
             _mm256_extracti128_si256(c3, 1));
    }
}

template <int D>
int PlanarRow(uint8_t* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width) {
    const Constants k;
    const __m256i zero = _mm256_setzero_si256();
    const int steps = width / 32;
    for (int i = 0; i < steps; ++i) {
        const __m256i luma =
            _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 32 * i)), k.lumaOffset);
        // Chroma 0-7 in the low lane and 8-15 in the high one: unpacking each lane with itself gives
        // the pairs of pixels [0-7 | 16-23] and [8-15 | 24-31], as the luma unpacks do.
        const __m256i cu = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * i)));
        const __m256i cv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * i)));
        __m256i b, g, r;
        YuvToBgr(k, _mm256_unpacklo_epi8(luma, zero), _mm256_unpackhi_epi8(luma, zero), cu, cv, b, g, r);
        StorePixels<D>(dst + static_cast<ptrdiff_t>(32) * D * i, b, g, r);
    }
    return steps * 32;
}

template <int D>
int Yuy2Row(uint8_t* dst, const uint8_t* src, int width) {
    const Constants k;
    const int steps = width / 32;
    for (int i = 0; i < steps; ++i) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 64 * i));       // pixels 0-15
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 64 * i + 32));  // 16-31
        const __m256i y0 = _mm256_subs_epu16(_mm256_and_si256(a, k.lowByte), k.lumaOffsetWords);
        const __m256i y1 = _mm256_subs_epu16(_mm256_and_si256(c, k.lowByte), k.lumaOffsetWords);
        // Pairs [0-3, 8-11 | 4-7, 12-15]: unpacking each lane with itself lines up with y0 (pixels
        // 0-15) and y1 (16-31); the packed result comes out as [0-7, 16-23 | 8-15, 24-31].
        const __m256i uv = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(c, 8));
        __m256i b, g, r;
        YuvToBgr(k, y0, y1, _mm256_and_si256(uv, k.lowByte), _mm256_srli_epi16(uv, 8), b, g, r);
        b = _mm256_permute4x64_epi64(b, 0xD8);
        g = _mm256_permute4x64_epi64(g, 0xD8);
        r = _mm256_permute4x64_epi64(r, 0xD8);
        StorePixels<D>(dst + static_cast<ptrdiff_t>(32) * D * i, b, g, r);
    }
    return steps * 32;
}

// 24-bit to 32-bit: 16 pixels (48 source bytes, read exactly) per step. Each 128-bit lane widens four
// pixels; the upper lane's load starts 8 bytes on, so its pixels begin at its fourth byte.
int Rgb24ToRgb32Row(uint8_t* dst, const uint8_t* src, int width) {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                           4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    auto eight = [&widen](uint8_t* d, const uint8_t* s) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
        Store(d, _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), widen));
    };
    const int steps = width / 16;
    for (int i = 0; i < steps; ++i) {
        const uint8_t* s = src + 48 * static_cast<ptrdiff_t>(i);
        uint8_t* d = dst + 64 * static_cast<ptrdiff_t>(i);
        eight(d, s);
        eight(d + 32, s + 24);
    }
    return steps * 16;
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace pixelconvert {
const SimdKernels& Avx2Kernels() {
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
const SimdKernels& Avx2Kernels() { return kNoSimdKernels; }
}  // namespace pixelconvert

#endif
