#pragma once
// What the processor offers the SIMD converters and copies.
#include <atomic>

// 1 when the SIMD converters may be used, else 0. Set from DetectSimd() when the program starts; the
// display probe sets it again whenever a display window is created. It is read when a converter is
// selected, so a renderer keeps the version it got at its creation.
extern std::atomic<int> SimdSupported;

// True when the processor has the SIMD instructions the converters use (SSE2, read through CPUID).
bool DetectSimd();

// True when the processor and the operating system support AVX2 (CPUID and XGETBV).
bool DetectAvx2();
