#include "media/YuvCopy.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

inline uint8_t Clamp8(int64_t x) { return static_cast<uint8_t>(x > 255 ? 255 : (x < 0 ? 0 : x)); }

// The adjustment of one call: a luma table (contrast gain, then brightness) and the chroma rotation
// and saturation gain, worked out once.
struct Adjustment {
    bool luma = false;    // false: Y bytes are copied unchanged
    bool chroma = false;  // false: chroma bytes are copied unchanged
    uint8_t lumaTable[256] = {};
    int64_t saturationGain = 0;
    HueRotation rotation = {0, 4096};

    Adjustment(int brightness, int contrast, int saturation, int hue) {
        luma = brightness != 0 || contrast != 0;
        chroma = hue != 0 || saturation != 0;
        if (luma) {
            const int64_t gain = contrast != 0 ? 512 + static_cast<int64_t>(contrast) : 0;
            for (int y = 0; y < 256; ++y) lumaTable[y] = Clamp8((((y - 16) * gain) >> 9) + brightness + 16);
        }
        if (chroma) {
            saturationGain = saturation != 0 ? 512 + static_cast<int64_t>(saturation) : 0;
            rotation = MakeHueRotation(hue);
        }
    }

    // Rotation by 4096, back by 12 bits; the gain by 512, back by 9 bits; then the offset and clamp.
    uint8_t Scale(int x) const { return Clamp8((((x >> 12) * saturationGain) >> 9) + 128); }

    // The pair (a, b) rotated: the byte for a's place and the byte for b's place.
    void Rotate(int a, int b, uint8_t& outA, uint8_t& outB) const {
        a -= 128;
        b -= 128;
        outA = Scale(a * rotation.cosine + b * rotation.sine);
        outB = Scale(b * rotation.cosine - a * rotation.sine);
    }

    void LumaRow(uint8_t* d, const uint8_t* s, int n) const {
        if (!luma) {
            std::memcpy(d, s, static_cast<size_t>(n));
            return;
        }
        for (int i = 0; i < n; ++i) d[i] = lumaTable[s[i]];
    }
};

// A planar picture into an I420 surface (swap false) or a YV12 surface (swap true); without an
// adjustment, a plain copy.
void PlanarCopy(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, const Adjustment* adjust,
                bool swap) {
    if (width <= 0 || height <= 0 || pitch < width) return;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height), p = static_cast<size_t>(pitch);
    const size_t cw = w / 2, ch = h / 2, cp = p / 2;
    const uint8_t* srcU = src + w * h;
    const uint8_t* srcV = srcU + cw * ch;
    uint8_t* second = dst + h * p;
    uint8_t* third = second + cp * ch;
    // The source plane that goes right after the Y plane, and the one after it.
    const uint8_t* first = swap ? srcV : srcU;
    const uint8_t* last = swap ? srcU : srcV;

    if (!adjust && w == p) {
        std::memcpy(dst, src, w * h);
        std::memcpy(second, first, cw * ch);
        std::memcpy(third, last, cw * ch);
        return;
    }
    for (size_t r = 0; r < h; ++r) {
        if (adjust)
            adjust->LumaRow(dst + r * p, src + r * w, width);
        else
            std::memcpy(dst + r * p, src + r * w, w);
    }
    for (size_t r = 0; r < ch; ++r) {
        const uint8_t* a = first + r * cw;
        const uint8_t* b = last + r * cw;
        uint8_t* da = second + r * cp;
        uint8_t* db = third + r * cp;
        if (!adjust || !adjust->chroma) {
            std::memcpy(da, a, cw);
            std::memcpy(db, b, cw);
            continue;
        }
        // Rotating the pair in the order of the destination planes turns the colours the other way on
        // the swapped surface: V takes U's role.
        for (size_t x = 0; x < cw; ++x) adjust->Rotate(a[x], b[x], da[x], db[x]);
    }
}

}  // namespace

HueRotation MakeHueRotation(int hue) {
    const double angle = hue * 3.1415926 / 180;
    return {static_cast<int>(std::sin(angle) * 4096), static_cast<int>(std::cos(angle) * 4096)};
}

void CopyYuvPlanar(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int, int, int, int) {
    PlanarCopy(dst, src, width, height, pitch, nullptr, false);
}

void CopyYuvPlanarSwapUV(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int, int, int, int) {
    PlanarCopy(dst, src, width, height, pitch, nullptr, true);
}

void CopyYuy2(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int, int, int, int) {
    if (width <= 0 || height <= 0) return;
    const size_t row = 2 * static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t p = static_cast<size_t>(pitch);
    if (pitch < 0 || p < row) return;
    if (row == p) {
        std::memcpy(dst, src, row * h);
        return;
    }
    for (size_t r = 0; r < h; ++r) std::memcpy(dst + r * p, src + r * row, row);
}

void AdjustYuvPlanar(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness,
                     int contrast, int saturation, int hue) {
    const Adjustment adjust(brightness, contrast, saturation, hue);
    PlanarCopy(dst, src, width, height, pitch, &adjust, false);
}

void AdjustYuvPlanarSwapUV(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness,
                           int contrast, int saturation, int hue) {
    const Adjustment adjust(brightness, contrast, saturation, hue);
    PlanarCopy(dst, src, width, height, pitch, &adjust, true);
}

void AdjustYuy2(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness, int contrast,
                int saturation, int hue) {
    if (width <= 0 || height <= 0) return;
    const size_t row = 2 * static_cast<size_t>(width), p = static_cast<size_t>(pitch);
    if (pitch < 0 || p < row) return;
    const Adjustment adjust(brightness, contrast, saturation, hue);
    const size_t pairs = static_cast<size_t>(width) / 2;
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + row * static_cast<size_t>(r);
        uint8_t* d = dst + p * static_cast<size_t>(r);
        for (size_t k = 0; k < pairs; ++k) {
            const uint8_t* g = s + 4 * k;
            uint8_t* o = d + 4 * k;
            o[0] = adjust.luma ? adjust.lumaTable[g[0]] : g[0];
            o[2] = adjust.luma ? adjust.lumaTable[g[2]] : g[2];
            if (adjust.chroma) {
                adjust.Rotate(g[1], g[3], o[1], o[3]);
            } else {
                o[1] = g[1];
                o[3] = g[3];
            }
        }
        if (width & 1) {
            // The last pixel of an odd row: its own Y and U; V from the pair before it, if any.
            const uint8_t* g = s + row - 2;
            uint8_t* o = d + row - 2;
            o[0] = adjust.luma ? adjust.lumaTable[g[0]] : g[0];
            if (adjust.chroma) {
                uint8_t unused;
                adjust.Rotate(g[1], width >= 3 ? g[-1] : 128, o[1], unused);
            } else {
                o[1] = g[1];
            }
        }
    }
}
