#pragma once
// Copying decoded pictures into YUV surfaces, with the picture adjustment of the live view applied on
// the way.
//
// Sources: a tight planar 4:2:0 block (Y plane width x height, then U, then V, each (width / 2) x
// (height / 2) with rows of width / 2), or for the YUY2 routines a YUY2 picture with rows of 2 x width
// bytes. Destinations, at pitch P (P >= the row length):
//   I420 surface: height Y rows at P; U plane at dst + height * P, V plane at the U plane +
//                 (P / 2) * (height / 2), both (height / 2) rows of width / 2 bytes at pitch P / 2;
//   YV12 surface: the same, with V in the plane after the Y plane and U after it;
//   YUY2 surface: height rows of 2 x width bytes at P.
// All halvings drop the remainder, so a last odd column or row of a planar picture has no chroma of its
// own; nothing outside the source picture or the destination rows and planes is read or written.
//
// Adjustment settings (the renderers pass only nonzero values): brightness b is added to each luma
// value after the contrast gain (512 + kc) / 512; the chroma pair is rotated by the hue h degrees and
// scaled by the saturation gain (512 + ks) / 512. A gain whose setting is 0 is 0.
#include <cstdint>

// The one pointer type the renderers hold; the plain copies ignore the four settings.
using YuvCopyFunc = void (*)(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness,
                             int contrast, int saturation, int hue);

// Planar source to an I420 surface (planes in source order), to a YV12 surface (chroma exchanged), and
// YUY2 to YUY2.
void CopyYuvPlanar(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness = 0,
                   int contrast = 0, int saturation = 0, int hue = 0);
void CopyYuvPlanarSwapUV(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness = 0,
                         int contrast = 0, int saturation = 0, int hue = 0);
void CopyYuy2(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness = 0,
              int contrast = 0, int saturation = 0, int hue = 0);

// The same three copies with the adjustment applied to every byte.
void AdjustYuvPlanar(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness,
                     int contrast, int saturation, int hue);
// The rotation runs the other way here: the chroma planes change roles in the rotation as in the output.
void AdjustYuvPlanarSwapUV(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness,
                           int contrast, int saturation, int hue);
void AdjustYuy2(uint8_t* dst, const uint8_t* src, int width, int height, int pitch, int brightness, int contrast,
                int saturation, int hue);

// The per-call constants of the hue rotation: sin and cos of the angle, scaled by 4096 and truncated.
struct HueRotation {
    int sine;
    int cosine;
};
HueRotation MakeHueRotation(int hue);
