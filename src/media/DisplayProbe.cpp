/*
 * Works out how frames can be shown and copied on this machine, and keeps the answers in atomics.
 * The display depth is stored first, because the surface probe reads it to choose the RGB format.
 * That probe starts from 0 and stores its capability bits only once its tests have passed, so an
 * early return leaves the software path. The processor test comes last and picks the routine
 * behind FastCopy.
 */
#include "media/DisplayProbe.h"

#include <emmintrin.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>

#include "media/CpuFeatures.h"
#include "media/PixelConvert.h"
#include "platform/render/GlVideoView.h"

std::atomic<int> DisplayBitsPerPixel{32};
std::atomic<int> DirectDrawCaps{0};

namespace {

using CopyRoutine = void (*)(void*, const void*, size_t);

void PlainCopy(void* destination, const void* source, size_t bytes) {
    // memcpy must not be given null pointers even for a length of 0, so an empty copy is stopped
    // here.
    if (bytes) std::memcpy(destination, source, bytes);
}

std::atomic<CopyRoutine> g_fastCopy{PlainCopy};

QScreen* ScreenOf(QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void FastCopy(void* destination, const void* source, size_t bytes) {
    g_fastCopy.load(std::memory_order_relaxed)(destination, source, bytes);
}

void SimdCopy(void* destination, const void* source, size_t bytes) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    // Neither pointer needs to be aligned. A copy of 40 bytes takes two blocks here and leaves 8
    // bytes for the loop below.
    for (size_t blocks = bytes / 16; blocks; --blocks, d += 16, s += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    for (size_t rest = bytes % 16; rest; --rest) *d++ = *s++;
}

void DetectSimdCopy() {
    SimdSupported = DetectSimd() ? 1 : 0;
    g_fastCopy = SimdSupported ? SimdCopy : PlainCopy;
}

int BitsPerPixelForDepth(int depth) {
    if (depth >= 24) return 32;
    if (depth == 15) return 16;
    return depth;
}

bool FillPixelFormat(platform::SurfacePixelFormat* format, int code) {
    if (!format) return false;
    // Filled in a local first, so a refused code leaves the caller's structure untouched.
    platform::SurfacePixelFormat f;
    f.size = 32;
    switch (code) {
        case FMT_RGB555:
            f.rgbBitCount = 16;
            f.redMask = 0x7C00;
            f.greenMask = 0x03E0;
            f.blueMask = 0x001F;
            break;
        case FMT_RGB24:
        case FMT_RGB32:
            f.rgbBitCount = uint32_t(code) * 8;
            f.redMask = 0xFF0000;
            f.greenMask = 0x00FF00;
            f.blueMask = 0x0000FF;
            break;
        case FMT_YUY2:
            f.fourCC = true;
            f.fourCCCode = platform::kFourCCYUY2;
            break;
        case FMT_YV12:
            f.fourCC = true;
            f.fourCCCode = platform::kFourCCYV12;
            break;
        case FMT_I420:
            f.fourCC = true;
            f.fourCCCode = platform::kFourCCI420;
            break;
        default:
            return false;
    }
    *format = f;
    return true;
}

void ProbeDirectDraw(QWidget* window) {
    DirectDrawCaps = 0;
    QScreen* screen = ScreenOf(window);
    // Qt gives the size in logical pixels, while textures are measured in physical ones: 1280 x
    // 720 at a ratio of 1.5 is tested as 1920 x 1080.
    const QSize screenSize = screen ? screen->size() * screen->devicePixelRatio() : QSize();
    const platform::OpenGlCaps& gl = platform::ProbeOpenGl();
    // Pictures of up to the screen's size must fit in a texture.
    if (gl.maxTextureSize < std::max(screenSize.width(), screenSize.height())) return;
    platform::SurfacePixelFormat rgb;
    // An 8-bit display gives code 1, which FillPixelFormat refuses, so such a display stays on the
    // software path.
    if (!FillPixelFormat(&rgb, DisplayBitsPerPixel / 8) || !gl.rgb) return;
    // Surfaces in video memory only: a software rasterizer is no acceleration.
    if (gl.software && !platform::SoftwareOpenGlAccepted()) return;
    int caps = DDCAPS_RGB;
    // The planar layouts differ only in the order of the chroma planes, which the view reads either way.
    if (gl.planarYuv) caps |= FMT_YV12 | FMT_I420;
    DirectDrawCaps = caps;
}

void ProbeDisplayCaps(QWidget* window, int bitsPerPixel) {
    DisplayBitsPerPixel = bitsPerPixel;
    ProbeDirectDraw(window);
    DetectSimdCopy();
}

void ProbeDisplayCaps(QWidget* window) {
    QScreen* screen = ScreenOf(window);
    ProbeDisplayCaps(window, BitsPerPixelForDepth(screen ? screen->depth() : 32));
}
