#pragma once
// The software back end: converted RGB pictures stretched into a back image of the window's client size,
// which is then presented to the window.
#include <QImage>

#include "media/Draw.h"

class CGdiDraw : public CDraw {
public:
    CGdiDraw() = default;
    ~CGdiDraw() override = default;

    bool SetVideoSize(int width, int height) override;
    // `format`: bytes per pixel of the pictures drawn (the display format).
    bool Create(platform::VideoWindow* window, int width, int height, int format) override;
    bool DrawBitmap(const QImage* bitmap, int x, int y, int cx, int cy) override;
    bool DrawText(const QString& text, int x, int y, const QFont* font, ColorRef colour, bool clear,
                  int rightMargin) override;
    bool DrawImage(const QRect* destination, const QRect* source, const uint8_t* picture, int flip,
                   int convert) override;
    bool Draw(const QRect* destination, const QRect* source, const uint8_t* picture, int flip) override;
    bool OnSize(int flag) override;
    bool Present() override;
    bool DrawRect(const QRect& rect, ColorRef colour) override;
    int SetBandMode(int on) override;
    void SetZoomRect(int x, int y, int width, int height) override;
    void SetColorAdjust(int brightness, int contrast, int saturation, int hue) override;
    bool AdjustColor(uint8_t* destination, const uint8_t* source) override;

    // The back image (tests; overlays drawn before a present).
    QImage& BackImage() { return back_; }
    bool SmoothStretch() const { return smooth_; }
    const DrawZoom& Zoom() const { return zoom_; }
    const DrawAdjust& Adjust() const { return adjust_; }
    YuvCopyFunc AdjustRoutine() const { return adjustRoutine_; }

    // The image format of pictures of `bytesPerPixel` bytes (Format_Invalid for none).
    static QImage::Format ImageFormat(int bytesPerPixel);

private:
    bool RebuildBackBuffer(int width, int height, bool first);
    QRect PictureArea() const;  // the back image without the bands

    platform::VideoWindow* window_ = nullptr;
    QImage back_;
    int videoWidth_ = 0, videoHeight_ = 0;
    int backWidth_ = 0, backHeight_ = 0;
    int bytesPerPixel_ = 0;
    bool band_ = false;
    bool smooth_ = false;
    DrawZoom zoom_;
    DrawAdjust adjust_;
    YuvCopyFunc adjustRoutine_ = nullptr;
    int adjustFormat_ = 32;
};
