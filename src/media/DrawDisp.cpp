/*
 * Chooses one back end for a picture size and hands each decoded picture to it. Create has to
 * succeed first, since it fixes the converter and the buffers DrawFrame relies on. On the software
 * path DrawFrame lets CGdiDraw adjust the planes and convert them; on the accelerated path the
 * picture goes through as it came.
 */
#include "media/DrawDisp.h"

#include <new>

#include "media/DisplayProbe.h"
#include "media/DxDraw.h"
#include "media/GdiDraw.h"

CDrawDisp::~CDrawDisp() = default;

bool CDrawDisp::Create(platform::VideoWindow* window, int width, int height, int sourceFormat,
                       bool forceGdi) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    sourceFormat_ = sourceFormat;
    // Bytes per pixel double as the PixelFormat code: 16 bits give 2 (5-5-5), 32 bits give 4.
    displayFormat_ = DisplayBitsPerPixel / 8;
    int format = displayFormat_;
    if (forceGdi || DirectDrawCaps == 0) {
        sourceFormat_ = FMT_I420;  // the decoder's planes come as Y, U, V
        backEnd_ = std::make_unique<CGdiDraw>();
        gdi_ = true;
        // Four bytes per pixel hold the widest display format and also the adjusted 4:2:0 planes,
        // which need only one and a half.
        bufferSize_ = size_t(width) * size_t(height) * 4;
        try {
            rgbBuffer_.assign(bufferSize_, 0);
            adjustBuffer_.assign(bufferSize_, 0);
        } catch (const std::bad_alloc&) {
            // DrawFrame refuses to draw on a null back end, so none is left behind without its
            // buffers.
            backEnd_.reset();
            return false;
        }
    } else {
        backEnd_ = std::make_unique<CDxDraw>();
        format = sourceFormat_;
    }
    converter_ = sourceFormat_ == displayFormat_ ? nullptr : GetConvertFunc(displayFormat_, sourceFormat_);
    frameSize_ = FrameBytes(sourceFormat_, width, height);
    return backEnd_->Create(window, width, height, format);
}

bool CDrawDisp::DrawFrame(int, int, const uint8_t* picture, int) {
    if (!backEnd_) return false;
    if (gdi_) {
        if (!picture) return false;
        if (converter_) {
            const uint8_t* source =
                backEnd_->AdjustColor(adjustBuffer_.data(), picture) ? adjustBuffer_.data() : picture;
            // The back end converts as it stretches, straight into its back image.
            return static_cast<CGdiDraw*>(backEnd_.get())->DrawPlanar(source, converter_, 0);
        } else {
            FastCopy(rgbBuffer_.data(), picture, size_t(frameSize_));
        }
        picture = rgbBuffer_.data();
    }
    return backEnd_->Draw(nullptr, nullptr, picture, 0);
}
