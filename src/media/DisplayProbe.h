#pragma once
// The display probe: what the display and the processor offer the renderers, as process-wide values
// that every display window refreshes when it is created.
#include <atomic>
#include <cstddef>

#include "platform/render/VideoFrame.h"

class QWidget;

// Colour depth of the display in bits per pixel (16, 24 or 32).
extern std::atomic<int> DisplayBitsPerPixel;

// Which accelerated surfaces can be had, as bits: 0x01 an RGB surface of the screen's size in the
// display's format; 0x08 YUY2; 0x10 YV12; 0x20 I420 (the same bits as those PixelFormat codes). 0 means
// the software (GDI) path only.
extern std::atomic<int> DirectDrawCaps;
constexpr int DDCAPS_RGB = 0x01;

// The memory copy for whole frames: a plain copy, or SimdCopy where the processor has the SIMD
// extension.
void FastCopy(void* destination, const void* source, size_t bytes);

// Copies bytes / 16 blocks of 16 bytes with unaligned 128-bit loads and stores, then the rest byte by
// byte.
void SimdCopy(void* destination, const void* source, size_t bytes);

// Probes the display of `window`: its depth, the accelerated path and the processor.
void ProbeDisplayCaps(QWidget* window);
// The same with the display depth given (bits per pixel) instead of read from the screen.
void ProbeDisplayCaps(QWidget* window, int bitsPerPixel);

// Sets DirectDrawCaps from what an OpenGL view on this display can do (0 without one, and 0 for a
// software rasterizer unless platform::SetSoftwareOpenGlAccepted allows it).
void ProbeDirectDraw(QWidget* window);

// Chooses the frame copy from the processor's SIMD flag.
void DetectSimdCopy();

// Bits per pixel of a screen of the given colour depth: depth 24 is stored in 32-bit pixels.
int BitsPerPixelForDepth(int depth);

// Describes the pixel format of `code` (a PixelFormat): RGB for 2, 3, 4 (2 is 5-5-5), YUY2, YV12, I420
// for 8, 16, 32. False for any other code.
bool FillPixelFormat(platform::SurfacePixelFormat* format, int code);
