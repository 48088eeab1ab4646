#pragma once
// Row kernels of the SIMD converters (internal to the converters).
//
// A kernel converts the leading pixels of one row in whole vector steps and returns how many pixels
// it converted (a multiple of its step, never more than the row has); the converter finishes the row
// with the scalar form of the same rule, so any width gives the same picture as YuvToRgbPixelMmx.
// Planar kernels get one row of luma and the chroma row it uses, and are only called when the row
// has chroma (every pixel converted by a kernel has a chroma sample of its own).
#include <cstdint>

namespace pixelconvert {

using PlanarRowKernel = int (*)(uint8_t* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                int width);
using PackedRowKernel = int (*)(uint8_t* dst, const uint8_t* src, int width);

// Index by destination: 0 = FMT_RGB555, 1 = FMT_RGB24, 2 = FMT_RGB32. Null entries convert nothing.
struct SimdKernels {
    PlanarRowKernel planar[3];
    PackedRowKernel yuy2[3];
    PackedRowKernel rgb24ToRgb32;  // blue, green, red copied, the fourth byte 0
};

inline constexpr SimdKernels kNoSimdKernels = {};

// The SSE2 kernels (all null where the build has no SSE2).
const SimdKernels& Sse2Kernels();
// The AVX2 kernels (all null where the build has no AVX2 support); use only when DetectAvx2().
const SimdKernels& Avx2Kernels();

}  // namespace pixelconvert
