#pragma once
// The accelerated back end. It keeps a YUV surface in which each decoded picture is written (copied or
// adjusted) and an RGB surface in the display's format for RGB pictures and for the software fallback;
// presenting hands the surface drawn last to the window's OpenGL view, which converts and scales it on
// the GPU. Which YUV layout is used follows what the display probe found (DirectDrawCaps).
#include <vector>

#include "media/Draw.h"
#include "media/PixelConvert.h"
#include "platform/render/VideoFrame.h"

class CDxDraw : public CDraw {
public:
    CDxDraw() = default;
    ~CDxDraw() override;

    bool SetVideoSize(int width, int height) override;
    // `format`: the PixelFormat of the pictures given to Draw.
    bool Create(platform::VideoWindow* window, int width, int height, int format) override;
    bool DrawImage(const QRect* destination, const QRect* source, const uint8_t* picture, int flip,
                   int convert) override;
    bool Draw(const QRect* destination, const QRect* source, const uint8_t* picture, int flip) override;
    uint8_t* GetImage(int& width, int& height) override;
    bool OnSize(int flag) override;
    bool Present() override;
    bool DrawRect(const QRect& rect, ColorRef colour) override;
    int SetBandMode(int on) override;
    void SetZoomRect(int x, int y, int width, int height) override;
    void SetColorAdjust(int brightness, int contrast, int saturation, int hue) override;
    bool AdjustColor(uint8_t* destination, const uint8_t* source) override;

    // What was made (tests and diagnostics).
    const platform::VideoFrame& YuvSurface() const { return yuv_; }
    const platform::VideoFrame& RgbSurface() const { return rgb_; }
    int YuvFormat() const { return yuvFormat_; }  // PixelFormat of the YUV surface, 0 without one
    int SubstitutedFormat() const { return substitutedFormat_; }
    ConvertFunc Converter() const { return converter_; }
    YuvCopyFunc CopyRoutine() const { return copyRoutine_; }
    const DrawZoom& Zoom() const { return zoom_; }
    const DrawAdjust& Adjust() const { return adjust_; }

private:
    bool CreateSurfaces(int width, int height);
    void ReleaseAll();
    bool ClearSurface();

    platform::VideoWindow* window_ = nullptr;
    int videoWidth_ = 0, videoHeight_ = 0;
    DrawZoom zoom_;
    int sourceFormat_ = 0;
    int displayBytes_ = 0;
    int substitutedFormat_ = 0;
    int yuvFormat_ = 0;
    platform::VideoFrame yuv_;
    platform::VideoFrame rgb_;
    bool rgbDrawnLast_ = false;
    ConvertFunc converter_ = nullptr;
    int rowBytes_ = 0;
    DrawAdjust adjust_;
    YuvCopyFunc copyRoutine_ = nullptr;
    std::vector<uint8_t> adjusted_;  // the software fallback's adjusted picture
    std::vector<uint8_t> snapshot_;
};
