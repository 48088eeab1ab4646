#pragma once
// Stretches 8-bit planar 4:2:0 pictures (the planar counterpart of a stretching blit). Halving is done
// here, as the mean of each 2 x 2 block, with SSE2; any other ratio by libswscale's SIMD scaler. One
// scaler keeps its set-up and buffers between calls of the same geometry.
#include <cstdint>
#include <vector>

struct SwsContext;

namespace platform {

// Three planes Y, U, V with their row strides in bytes; the chroma planes have half the rows and
// columns of the luma plane, rounded up.
struct PlanarImage {
    const uint8_t* plane[3] = {};
    int stride[3] = {};
};
struct PlanarTarget {
    uint8_t* plane[3] = {};
    int stride[3] = {};
};

class PlanarScaler {
public:
    PlanarScaler() = default;
    PlanarScaler(const PlanarScaler&) = delete;
    PlanarScaler& operator=(const PlanarScaler&) = delete;
    ~PlanarScaler();

    // Scales a width x height picture to outWidth x outHeight. Smooth: filtered (each output sample
    // from the area it covers when shrinking); else each output sample is its nearest source sample.
    // False for empty sizes or when the scaler cannot be set up.
    bool Scale(const PlanarImage& from, int width, int height, const PlanarTarget& to, int outWidth,
               int outHeight, bool smooth);

    // Each output sample the rounded mean of a 2 x 2 block: rows x columns of output from twice that
    // of input (exposed for tests).
    static void HalvePlane(uint8_t* to, int toStride, const uint8_t* from, int fromStride, int columns, int rows);

private:
    SwsContext* context_ = nullptr;
    std::vector<uint8_t> halves_[2];  // halved pictures on the way to the output size
};

}  // namespace platform
