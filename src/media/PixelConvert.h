#pragma once
// Pixel formats of the rendering pipeline and the converters between them.
//
// Every converter has the same signature (ConvertFunc):
//   dst, src      first byte of the destination picture (its top row) and of the source picture;
//                 a planar source block holds the Y plane, then the two chroma planes.
//   width, height picture size in pixels; 0 or less converts nothing.
//   pad           0: both pictures are tight. > 0: the destination has pad extra bytes after each row
//                 (a surface pitch minus the row length). < 0: the source has -pad extra bytes after
//                 each row; for planar sources the luma stride is L = width - pad, the second plane
//                 starts at src + L * height, the chroma stride is L / 2 and the third plane starts
//                 (L / 2) * (height / 2) bytes after the second.
//   flip          nonzero writes the picture upside down (source row r to destination row
//                 height - 1 - r).
// Converters write exactly width pixels per destination row, so pad bytes are never touched, and they
// read only the bytes of the picture described.
//
// Sizes that do not fit the natural step of a format are converted within the buffers: a planar
// picture has (width / 2) x (height / 2) chroma samples, and a last odd column or row borrows the
// chroma of its neighbour; a YUY2 row of odd width is 2 * width bytes, so its last pixel has its own
// Y and U and borrows V from the pair before it (128 when the row has no pair). A planar picture
// without any chroma sample (width or height of 1) is converted with neutral chroma 128.
#include <cstdint>

// The RGB codes equal their bytes per pixel; the YUV codes are single bits (the same bits say which
// YUV surfaces a display accepts).
enum PixelFormat : int {
    FMT_RGB555 = 2,  // 16-bit little-endian words 0RRRRRGG GGGBBBBB
    FMT_RGB24 = 3,   // blue, green, red
    FMT_RGB32 = 4,   // blue, green, red, 0
    FMT_YUY2 = 8,    // packed 4:2:2: Y0 U Y1 V per pair of pixels
    FMT_YV12 = 16,   // planar 4:2:0: Y plane, V plane, U plane
    FMT_I420 = 32,   // planar 4:2:0: Y plane, U plane, V plane
};

using ConvertFunc = void (*)(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);

// Picks the converter for a (destination, source) pair; nullptr when none is needed (equal codes) or
// none exists. YUV sources get the SIMD member when SimdSupported is nonzero, else the plain one.
ConvertFunc GetConvertFunc(int dstFormat, int srcFormat);
ConvertFunc GetRgbConvertFunc(int dstFormat, int srcFormat);
ConvertFunc GetYuvConvertFunc(int dstFormat, int srcFormat);
ConvertFunc GetYuvConvertFuncMmx(int dstFormat, int srcFormat);
// Scalar versions of the SIMD members that compute every pixel with YuvToRgbPixelMmx: the same
// pictures as the SIMD members, bit for bit.
ConvertFunc GetYuvConvertFuncMmxScalar(int dstFormat, int srcFormat);

// The plain YUV to RGB rule: BT.601 studio range in 16.16 fixed point. Writes blue, green, red.
void YuvToRgbPixel(uint8_t* out, int y, int u, int v);
// The rule of the SIMD members, one pixel at a time: 16-bit lanes, coefficients rounded to 1/8192,
// each product floored on its own, Y below 16 raised to 16. Writes blue, green, red.
void YuvToRgbPixelMmx(uint8_t* out, int y, int u, int v);

// RGB to RGB (plain).
void RGB555ToRGB24(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void RGB555ToRGB32(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void RGB24ToRGB555(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void RGB24ToRGB32(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void RGB32ToRGB555(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void RGB32ToRGB24(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
// 24-bit to 32-bit with SSE2 or AVX2 (chosen once, by the processor): the same bytes as RGB24ToRGB32.
// The selector keeps giving the plain member for RGB pairs.
void RGB24ToRGB32Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);

// YUV to RGB, plain.
void YUY2ToRGB555(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YUY2ToRGB24(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YUY2ToRGB32(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB555(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB24(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB32(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB555(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB24(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB32(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);

// YUV to RGB, SIMD (SSE2; AVX2 where the processor has it).
void YUY2ToRGB555Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YUY2ToRGB24Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YUY2ToRGB32Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB555Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB24Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void YV12ToRGB32Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB555Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB24Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
void I420ToRGB32Mmx(uint8_t* dst, const uint8_t* src, int width, int height, int pad, int flip);
