#include "platform/render/PlanarScaler.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// Whether a picture of that size shrinks to at most half in both directions and halves exactly, planes
// included (chroma has half the luma's samples only when the luma sizes are multiples of 4).
bool Halves(int width, int height, int outWidth, int outHeight) {
    // A luma width of 6 would give 3 chroma columns, which cannot be paired up; a width of 8 gives
    // 4, which can.
    return width % 4 == 0 && height % 4 == 0 && width >= 2 * outWidth && height >= 2 * outHeight;
}

}  // namespace

PlanarScaler::~PlanarScaler() { sws_freeContext(context_); }

void PlanarScaler::HalvePlane(uint8_t* to, int toStride, const uint8_t* from, int fromStride, int columns,
                              int rows) {
    for (int r = 0; r < rows; ++r) {
        const uint8_t* a = from + ptrdiff_t(2 * r) * fromStride;
        const uint8_t* b = a + fromStride;
        uint8_t* d = to + ptrdiff_t(r) * toStride;
        int x = 0;
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
        for (; x + 16 <= columns; x += 16) {
            auto sums = [&](int at) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + at));
                const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + at));
                // Even and odd bytes are added as 16-bit lanes, so each lane sums one 2 x 2 block.
                // The largest value, 4 * 255 + 2 = 1022, cannot overflow.
                const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(p, low), _mm_srli_epi16(p, 8)),
                                                _mm_add_epi16(_mm_and_si128(q, low), _mm_srli_epi16(q, 8)));
                return _mm_srli_epi16(_mm_add_epi16(s, two), 2);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(sums(0), sums(16)));
        }
#endif
        // Finishes the columns left over from the 16-wide steps, or the whole row without SSE2.
        // The + 2 rounds: 10, 11, 12 and 14 give 49 >> 2 = 12.
        for (; x < columns; ++x) d[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
    }
}

bool PlanarScaler::Scale(const PlanarImage& from, int width, int height, const PlanarTarget& to, int outWidth,
                         int outHeight, bool smooth) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return false;
    PlanarImage source = from;
    for (int i = 0; smooth && Halves(width, height, outWidth, outHeight); ++i) {
        const int w = width / 2, h = height / 2;
        PlanarTarget half;
        if (w == outWidth && h == outHeight) {
            half = to;
        } else {
            const int stride = (w + 31) & ~31;
            std::vector<uint8_t>& buffer = halves_[i % 2];
            // libswscale reads a few bytes past the end of a row: spare bytes after the last plane.
            buffer.resize(size_t(stride) * size_t(h) * 3 / 2 + 64);
            half.plane[0] = buffer.data();
            half.plane[1] = half.plane[0] + size_t(stride) * size_t(h);
            half.plane[2] = half.plane[1] + size_t(stride / 2) * size_t(h / 2);
            half.stride[0] = stride;
            half.stride[1] = half.stride[2] = stride / 2;
        }
        HalvePlane(half.plane[0], half.stride[0], source.plane[0], source.stride[0], w, h);
        for (int p = 1; p < 3; ++p)
            HalvePlane(half.plane[p], half.stride[p], source.plane[p], source.stride[p], w / 2, h / 2);
        if (half.plane[0] == to.plane[0]) return true;
        for (int p = 0; p < 3; ++p) {
            source.plane[p] = half.plane[p];
            source.stride[p] = half.stride[p];
        }
        width = w;
        height = h;
    }
    // Bilinear in libswscale widens its filter with the shrink factor, so a smaller picture averages
    // the area each sample covers.
    const int flags = smooth ? SWS_BILINEAR : SWS_POINT;
    context_ = sws_getCachedContext(context_, width, height, AV_PIX_FMT_YUV420P, outWidth, outHeight,
                                    AV_PIX_FMT_YUV420P, flags, nullptr, nullptr, nullptr);
    if (!context_) return false;
    return sws_scale(context_, source.plane, source.stride, 0, height, to.plane, to.stride) == outHeight;
}

}  // namespace platform
