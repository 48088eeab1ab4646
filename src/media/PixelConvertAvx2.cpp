// AVX2 row kernels of the SIMD YUV converters (chosen at run time when the processor has AVX2).
#include "media/PixelConvertKernels.h"

namespace pixelconvert {
const SimdKernels& Avx2Kernels() {
    static constexpr SimdKernels kKernels = {};
    return kKernels;
}
}  // namespace pixelconvert
