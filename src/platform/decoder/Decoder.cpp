#include "platform/decoder/Decoder.h"
#include "platform/decoder/MediaLog.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// The deprecated full-range formats, told apart from their limited-range twins.
AVPixelFormat WithoutRangeAlias(AVPixelFormat f, bool* fullRange) {
    switch (f) {
        case AV_PIX_FMT_YUVJ420P:
            *fullRange = true;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            *fullRange = true;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            *fullRange = true;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            *fullRange = true;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            *fullRange = true;
            return AV_PIX_FMT_YUV411P;
        default:
            return f;
    }
}

// Full range (0..255) to studio range: luma 16..235, chroma 16..240 around 128.
struct RangeTables {
    uint8_t luma[256];
    uint8_t chroma[256];
    RangeTables() {
        for (int v = 0; v < 256; ++v) {
            luma[v] = uint8_t(16 + (v * 219 + 127) / 255);
            const int c = (v - 128) * 224;
            chroma[v] = uint8_t(128 + (c >= 0 ? (c + 127) / 255 : -((-c + 127) / 255)));
        }
    }
};
const RangeTables kRange;

// Copies `rows` rows of `rowBytes` bytes, mapped through `table` when one is given.
void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows,
               const uint8_t* table) {
    for (int r = 0; r < rows; ++r) {
        const uint8_t* s = src + ptrdiff_t(r) * srcStride;
        uint8_t* d = dst + ptrdiff_t(r) * dstStride;
        if (!table) {
            std::memcpy(d, s, size_t(rowBytes));
            continue;
        }
        for (int x = 0; x < rowBytes; ++x) d[x] = table[s[x]];
    }
}

// One 4:2:0 chroma plane from an 8-bit plane subsampled by (1 << shiftX, 1 << shiftY), each output
// sample the rounded mean of the source samples it covers.
void DownsampleChroma(uint8_t* dst, int outWidth, int outHeight, const uint8_t* src, int srcStride,
                      int shiftX, int shiftY, const uint8_t* table) {
    if (shiftX == 1 && shiftY == 1) {
        CopyPlane(dst, outWidth, src, srcStride, outWidth, outHeight, table);
        return;
    }
    const int nx = 2 >> shiftX, ny = 2 >> shiftY;
    const int count = nx * ny;
    for (int y = 0; y < outHeight; ++y) {
        uint8_t* d = dst + ptrdiff_t(y) * outWidth;
        for (int x = 0; x < outWidth; ++x) {
            int sum = 0;
            for (int j = 0; j < ny; ++j) {
                const uint8_t* s = src + ptrdiff_t(y * ny + j) * srcStride + x * nx;
                for (int i = 0; i < nx; ++i) sum += s[i];
            }
            const uint8_t v = uint8_t((sum + count / 2) / count);
            d[x] = table ? table[v] : v;
        }
    }
}

// Planar 8-bit YUV with chroma at full or half resolution in each direction: handled here.
bool IsSimplePlanarYuv(AVPixelFormat fmt, int* shiftX, int* shiftY) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    if (!desc || desc->nb_components != 3 || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (desc->flags &
         (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)))
        return false;
    for (int c = 0; c < 3; ++c)
        if (desc->comp[c].depth != 8 || desc->comp[c].step != 1 || desc->comp[c].plane != c) return false;
    if (desc->log2_chroma_w > 1 || desc->log2_chroma_h > 1) return false;
    *shiftX = desc->log2_chroma_w;
    *shiftY = desc->log2_chroma_h;
    return true;
}

// True when an Annex B packet holds no coded slice (NAL unit types 1 to 5) but does hold the units that
// travel between pictures (SEI, parameter sets, access unit delimiter, end of sequence or stream,
// filler: types 6 to 12). Cameras and RTP depacketizers send such packets on their own.
bool H264WithoutPicture(const uint8_t* p, int size) {
    bool between = false;
    for (int i = 0; i + 3 < size; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (p[i + 3] & 0x80) return false;  // forbidden bit: not a NAL unit
            const int type = p[i + 3] & 0x1F;
            if (type >= 1 && type <= 5) return false;
            between = between || (type >= 6 && type <= 12);
            i += 2;
        }
    }
    return between;
}

}  // namespace

struct CDecoder::Impl {
    DEC_T type = DEC_NONE;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<uint8_t> input;  // the packet, followed by the zero padding libavcodec reads ahead into

    // Conversion of the less common layouts into 4:2:0, kept while the source layout stays the same.
    SwsContext* sws = nullptr;
    AVPixelFormat swsFormat = AV_PIX_FMT_NONE;
    int swsWidth = 0, swsHeight = 0;

    std::vector<uint8_t> picture;  // Y, U, V, tightly packed
    int width = 0, height = 0;

    ~Impl() { Reset(); }

    void Reset() {
        type = DEC_NONE;
        avcodec_free_context(&ctx);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(sws);
        sws = nullptr;
        swsFormat = AV_PIX_FMT_NONE;
        input.clear();
        input.shrink_to_fit();
    }

    bool Open(AVCodecID id) {
        const AVCodec* codec = avcodec_find_decoder(id);
        if (!codec) return false;
        ctx = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!ctx || !frame || !packet) return false;
        ctx->thread_count = 1;
        ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        ctx->max_pixels = kDecMaxPixels;
        return avcodec_open2(ctx, codec, nullptr) >= 0;
    }

    // Copies or converts the decoded frame into the packed block. False when it cannot be had.
    bool Store(const AVFrame* f) {
        const int w = f->width & ~1;
        const int h = f->height & ~1;
        if (w < 2 || h < 2 || w > kDecMaxWidth || h > kDecMaxHeight || int64_t(w) * h > kDecMaxPixels)
            return false;
        bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat fmt = WithoutRangeAlias(static_cast<AVPixelFormat>(f->format), &fullRange);
        int shiftX = 0, shiftY = 0;
        const bool simple = IsSimplePlanarYuv(fmt, &shiftX, &shiftY);
        if (!simple && !PrepareConversion(fmt, w, h)) return false;

        const size_t lumaBytes = size_t(w) * h;
        const size_t chromaBytes = size_t(w / 2) * (h / 2);
        picture.resize(lumaBytes + 2 * chromaBytes + kDecPictureSpareBytes);
        width = w;
        height = h;
        uint8_t* planes[4] = {picture.data(), picture.data() + lumaBytes,
                              picture.data() + lumaBytes + chromaBytes, nullptr};
        const uint8_t* lumaTable = fullRange ? kRange.luma : nullptr;
        const uint8_t* chromaTable = fullRange ? kRange.chroma : nullptr;
        if (simple) {
            CopyPlane(planes[0], w, f->data[0], f->linesize[0], w, h, lumaTable);
            DownsampleChroma(planes[1], w / 2, h / 2, f->data[1], f->linesize[1], shiftX, shiftY,
                             chromaTable);
            DownsampleChroma(planes[2], w / 2, h / 2, f->data[2], f->linesize[2], shiftX, shiftY,
                             chromaTable);
            return true;
        }
        // Anything else (grey, 4:1:1, deeper samples...) goes through libswscale, which keeps the range;
        // a full-range result is then mapped like the simple layouts.
        int strides[4] = {w, w / 2, w / 2, 0};
        if (sws_scale(sws, f->data, f->linesize, 0, h, planes, strides) != h) return false;
        if (fullRange) {
            CopyPlane(planes[0], w, planes[0], w, w, h, lumaTable);
            CopyPlane(planes[1], w / 2, planes[1], w / 2, w / 2, h, chromaTable);  // both chroma planes
        }
        return true;
    }

    bool PrepareConversion(AVPixelFormat fmt, int w, int h) {
        if (sws && fmt == swsFormat && w == swsWidth && h == swsHeight) return true;
        sws_freeContext(sws);
        swsFormat = AV_PIX_FMT_NONE;
        sws = sws_getContext(w, h, fmt, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr,
                             nullptr, nullptr);
        if (!sws) return false;
        swsFormat = fmt;
        swsWidth = w;
        swsHeight = h;
        return true;
    }
};

CDecoder::CDecoder() : impl_(std::make_unique<Impl>()) { InstallMediaLog(); }

CDecoder::~CDecoder() = default;

int CDecoder::InitDec(DEC_T type, int fourCC) {
    impl_->Reset();
    impl_->picture.clear();
    impl_->width = impl_->height = 0;
    if (fourCC != kDecOutputPlanar && fourCC != kDecOutputI420) return 0;
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (type) {
        case DEC_H264:
            id = AV_CODEC_ID_H264;
            break;
        case DEC_MPEG4:
            id = AV_CODEC_ID_MPEG4;
            break;
        case DEC_MJPEG:
            id = AV_CODEC_ID_MJPEG;
            break;
        default:
            return 0;
    }
    if (!impl_->Open(id)) {
        impl_->Reset();
        return 0;
    }
    impl_->type = type;
    return 1;
}

int CDecoder::Decode(int /*reserved0*/, int /*reserved1*/, int size, const uint8_t* data) {
    Impl& d = *impl_;
    if (!d.ctx || size <= 0 || !data) return -1;
    d.input.resize(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(d.input.data(), data, size_t(size));
    std::memset(d.input.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    d.packet->data = d.input.data();
    d.packet->size = size;

    bool failed = false;
    bool gotPicture = false;
    auto drain = [&] {
        for (;;) {
            int rc = avcodec_receive_frame(d.ctx, d.frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) {
                failed = true;
                return;
            }
            if (d.Store(d.frame))
                gotPicture = true;
            else
                failed = true;
            av_frame_unref(d.frame);
        }
    };
    int sent = avcodec_send_packet(d.ctx, d.packet);
    if (sent == AVERROR(EAGAIN)) {
        // Output was held back (never with one thread and low delay): take it, then send again.
        drain();
        sent = avcodec_send_packet(d.ctx, d.packet);
    }
    // Parameter sets or a delimiter on their own are taken, but libavcodec calls a packet without a
    // slice an error: for the caller it only means that no picture is ready yet.
    if (sent < 0 && !(sent == AVERROR_INVALIDDATA && d.type == DEC_H264 && H264WithoutPicture(data, size)))
        failed = true;
    drain();
    d.packet->data = nullptr;
    d.packet->size = 0;
    if (gotPicture) return 1;
    return failed ? -1 : 0;
}

uint8_t* CDecoder::GetDecBuf(int& width, int& height) {
    if (impl_->picture.empty()) {
        width = height = 0;
        return nullptr;
    }
    width = impl_->width;
    height = impl_->height;
    return impl_->picture.data();
}

}  // namespace platform
