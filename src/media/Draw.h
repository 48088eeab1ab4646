#pragma once
// The renderer back-end interface and the digital-zoom and picture-adjustment rules its back ends share.
#include <QRect>
#include <QString>
#include <cstdint>

#include "media/YuvCopy.h"

class QFont;
class QImage;

namespace platform {
class VideoWindow;
}

// The 176 x 120 frame in which the zoom panel gives its rectangle.
constexpr int kZoomReferenceWidth = 176;
constexpr int kZoomReferenceHeight = 120;

// Colours are 0x00BBGGRR.
using ColorRef = uint32_t;

// Every slot has a default (true, nothing, or no picture); the back ends override what they do.
class CDraw {
public:
    virtual ~CDraw() = default;
    virtual bool SetVideoSize(int /*width*/, int /*height*/) { return true; }
    virtual bool Create(platform::VideoWindow* /*window*/, int /*width*/, int /*height*/, int /*format*/) {
        return true;
    }
    // ORs `bitmap` onto the picture at (x, y) (negative: from the right or bottom edge); without a
    // bitmap the box (x, y, cx, cy) is blacked.
    virtual bool DrawBitmap(const QImage* /*bitmap*/, int /*x*/, int /*y*/, int /*cx*/, int /*cy*/) {
        return true;
    }
    virtual bool DrawText(const QString& /*text*/, int /*x*/, int /*y*/, const QFont* /*font*/,
                          ColorRef /*colour*/, bool /*clear*/, int /*rightMargin*/) {
        return true;
    }
    virtual bool DrawImage(const QRect* /*destination*/, const QRect* /*source*/, const uint8_t* /*picture*/,
                           int /*flip*/, int /*convert*/) {
        return true;
    }
    virtual bool Draw(const QRect* /*destination*/, const QRect* /*source*/, const uint8_t* /*picture*/,
                      int /*flip*/) {
        return true;
    }
    virtual uint8_t* GetImage(int& /*width*/, int& /*height*/) { return nullptr; }
    virtual bool OnSize(int /*flag*/) { return true; }
    virtual bool Present() { return true; }
    virtual bool DrawRect(const QRect& /*rect*/, ColorRef /*colour*/) { return true; }
    virtual int SetBandMode(int /*on*/) { return 1; }
    virtual void SetZoomRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    virtual void SetColorAdjust(int /*brightness*/, int /*contrast*/, int /*saturation*/, int /*hue*/) {}
    virtual bool AdjustColor(uint8_t* /*destination*/, const uint8_t* /*source*/) { return false; }
};

// The zoom source rectangle in video pixels, from a rectangle in the 176 x 120 reference frame.
struct DrawZoom {
    bool on = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    double scaleX = 0, scaleY = 0;

    void SetScales(int videoWidth, int videoHeight);
    // (0, 0, 176, 120) turns the zoom off.
    void Set(int x, int y, int width, int height, int videoWidth, int videoHeight);
    // The part of a video of that size to show: the zoom rectangle, or the whole picture.
    QRect Source(int videoWidth, int videoHeight) const;
};

// The picture adjustment as the copy routines take it, and the routine for a surface layout.
struct DrawAdjust {
    bool on = false;
    int brightness = 0, contrast = 0, saturation = 0, hue = 0;

    // Each setting -50..50; all 0 turns the adjustment off.
    void Set(int b, int c, int s, int h);
    // The adjusting or the plain copy into a surface of `format` (32 I420, 16 YV12, 8 YUY2); null for
    // other formats.
    YuvCopyFunc Routine(int format) const;
};

// Bytes of one picture of `format`, a PixelFormat (0 for unknown formats).
int FrameBytes(int format, int width, int height);

// Pen width for outlines on a picture of that size.
int OutlineWidth(int width, int height);
