#pragma once
// The rendering front of a display window: made for one picture size, it picks the back end (the
// accelerated one when the display offers it and no area editor is active, else the software one) and,
// for the software path, converts each decoded picture into the display's RGB format itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "media/Draw.h"
#include "media/PixelConvert.h"

class CDrawDisp {
public:
    CDrawDisp() = default;
    CDrawDisp(const CDrawDisp&) = delete;
    CDrawDisp& operator=(const CDrawDisp&) = delete;
    virtual ~CDrawDisp();

    // Source format: the PixelFormat the pictures are given in (the display window passes 16: planar 4:2:0,
    // whose planes always come as Y, U, V).
    bool Create(platform::VideoWindow* window, int width, int height, int sourceFormat, bool forceGdi);
    // Draws one decoded picture (the other arguments are unused).
    bool DrawFrame(int unused0, int unused1, const uint8_t* picture, int unused2);

    CDraw* BackEnd() const { return backEnd_.get(); }
    bool IsGdi() const { return gdi_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int SourceFormat() const { return sourceFormat_; }
    int DisplayFormat() const { return displayFormat_; }
    int FrameSize() const { return frameSize_; }
    ConvertFunc Converter() const { return converter_; }

private:
    std::unique_ptr<CDraw> backEnd_;
    bool gdi_ = false;
    std::vector<uint8_t> rgbBuffer_;
    std::vector<uint8_t> adjustBuffer_;
    int width_ = 0, height_ = 0;
    size_t bufferSize_ = 0;
    int frameSize_ = 0;
    ConvertFunc converter_ = nullptr;
    int sourceFormat_ = 0;
    int displayFormat_ = 0;
};
