#pragma once
// The software back end: converted RGB pictures stretched into a back image of the window's client size,
// which is then presented to the window.
#include <QImage>
#include <vector>

#include "media/Draw.h"
#include "media/PixelConvert.h"
#include "platform/render/PlanarScaler.h"

// Where CGdiDraw stretches a picture's planes, in the shape libswscale's vector code writes: rows a
// multiple of 64 bytes apart (chroma rows half that), every plane on a 32-byte boundary of a buffer
// whose start is aligned to 64, and spare bytes after the last row. The converters read the planes as
// one block (chroma after luma, the third plane right after the second's height / 2 rows); the scaler
// writes the rounded-up number of chroma rows, so with an odd height it gets the third plane aside and
// the picture's owner moves it into place.
struct StretchLayout {
    static constexpr size_t kAlignment = 64;
    int stride = 0;  // of the luma rows; the chroma rows are stride / 2 apart
    size_t second = 0, third = 0, thirdAside = 0;  // offsets from the luma plane
    size_t bytes = 0;  // from the luma plane to the end of what the scaler may touch
    static StretchLayout For(int width, int height);
    // The scaler's target planes in this layout, from the luma plane at `luma`.
    platform::PlanarTarget Target(uint8_t* luma) const;
};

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

    // Draws a planar 4:2:0 picture of the video size (Y, U, V) into the back image as `Draw` draws its
    // RGB form: the part the zoom selects is stretched in its planes to the picture area and `convert`
    // (to the back end's format) writes it straight into the back image, so a picture larger than the
    // view is converted at the view's size.
    bool DrawPlanar(const uint8_t* picture, ConvertFunc convert, int flip);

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
    // Before a picture is drawn: when the window still shows the back image (it shares the presented
    // image), the picture goes into the second image instead, so that neither is copied.
    void UseUnsharedBackImage();

    platform::VideoWindow* window_ = nullptr;
    QImage back_;
    QImage spare_;  // the other back image, of the same size and bands
    int videoWidth_ = 0, videoHeight_ = 0;
    int backWidth_ = 0, backHeight_ = 0;
    int bytesPerPixel_ = 0;
    bool band_ = false;
    bool smooth_ = false;
    DrawZoom zoom_;
    DrawAdjust adjust_;
    YuvCopyFunc adjustRoutine_ = nullptr;
    int adjustFormat_ = 32;
    platform::PlanarScaler scaler_;
    std::vector<uint8_t> stretched_;  // the picture area's planes, when the picture is stretched
    std::vector<uint8_t> packed_;     // the same planes without row padding, for a back image with padding
};
