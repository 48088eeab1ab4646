#pragma once
// Test streams made by the ffmpeg tool, cut into the packets a camera would send (one access unit or one
// JPEG picture each), and a reference decode by libavcodec used directly. Header-only so that the
// render benchmark can use it too.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace testfiles {

using Packet = std::vector<uint8_t>;

// Runs the ffmpeg tool with `args` (after "-hide_banner -loglevel error -y"); true on exit code 0
// within the time limit. The reason goes to `error` otherwise.
inline bool RunFfmpeg(const QStringList& args, QString* error, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    if (!p.waitForStarted(10000)) {
        if (error) *error = "ffmpeg does not start: " + p.errorString();
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        if (error) *error = "ffmpeg took too long";
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = "ffmpeg failed: " + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

// The packets of an elementary stream file ("h264", "m4v" or "mjpeg"), as libavformat's parser cuts them.
inline std::vector<Packet> ReadPackets(const QString& path, const char* format) {
    std::vector<Packet> out;
    const AVInputFormat* fmt = av_find_input_format(format);
    AVFormatContext* ctx = nullptr;
    if (!fmt || avformat_open_input(&ctx, path.toUtf8().constData(), fmt, nullptr) < 0) return out;
    AVPacket* pkt = av_packet_alloc();
    while (pkt && av_read_frame(ctx, pkt) >= 0) {
        out.emplace_back(pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return out;
}

// A frame decoded by libavcodec itself (one thread, low delay), with its planes copied out tightly.
struct RefFrame {
    int width = 0, height = 0;
    int format = -1;
    int colorRange = 0;
    int chromaWidth = 0, chromaHeight = 0;
    std::vector<uint8_t> y, u, v;
};

// Decodes every packet on its own; entry i holds the frames packet i produced.
inline std::vector<std::vector<RefFrame>> ReferenceDecode(AVCodecID id, const std::vector<Packet>& packets) {
    std::vector<std::vector<RefFrame>> out(packets.size());
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (size_t i = 0; i < packets.size(); ++i) {
        std::vector<uint8_t> padded(packets[i]);
        padded.resize(padded.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        pkt->data = padded.data();
        pkt->size = int(packets[i].size());
        if (avcodec_send_packet(ctx, pkt) < 0) continue;
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            RefFrame r;
            r.width = frame->width;
            r.height = frame->height;
            r.format = frame->format;
            r.colorRange = frame->color_range;
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            const int sx = 1 << desc->log2_chroma_w, sy = 1 << desc->log2_chroma_h;
            const bool deep = desc->comp[0].depth > 8;  // 16-bit samples, taken to 8 bits here
            r.chromaWidth = (frame->width + sx - 1) / sx;
            r.chromaHeight = (frame->height + sy - 1) / sy;
            auto copy = [&](int plane, int w, int h, std::vector<uint8_t>& dst) {
                dst.resize(size_t(w) * h);
                for (int row = 0; row < h; ++row) {
                    const uint8_t* line = frame->data[plane] + size_t(row) * frame->linesize[plane];
                    for (int x = 0; x < w; ++x) {
                        const int v = deep ? reinterpret_cast<const uint16_t*>(line)[x] : line[x];
                        dst[size_t(row) * w + x] =
                            uint8_t(deep ? std::min(255, (v + (1 << (desc->comp[0].depth - 9))) >>
                                                             (desc->comp[0].depth - 8))
                                         : v);
                    }
                }
            };
            copy(0, r.width, r.height, r.y);
            copy(1, r.chromaWidth, r.chromaHeight, r.u);
            copy(2, r.chromaWidth, r.chromaHeight, r.v);
            out[i].push_back(std::move(r));
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

}  // namespace testfiles
