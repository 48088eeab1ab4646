#include "net/RtspCtrl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/WindowMessages.h"
#include "net/SplitUrl.h"
#include "platform/Text.h"
#include "platform/decoder/MediaLog.h"
#include "platform/Tick.h"

namespace {

std::atomic<uint32_t> g_timeoutMs{10000};
std::atomic<uint64_t> g_nextSerial{1};
constexpr size_t kMaxComposed = 255;

// True when an Annex B buffer holds a NAL unit of type `nalType` (H.264) or a start code whose
// value byte satisfies `match` (MPEG-4 Part 2).
template <class Match>
bool HasStartCode(const uint8_t* p, int size, Match match) {
    for (int i = 0; i + 3 < size; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (match(p[i + 3])) return true;
            i += 2;
        }
    }
    return false;
}

bool IsAnnexB(const uint8_t* p, int size) {
    return (size >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) ||
           (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1);
}

// A key frame must carry the parameter sets the decoder needs; a camera that sends them only in the
// session description gets them put in front of its key frames.
bool NeedsParameterSets(uint8_t kind, const AVCodecParameters* par, const AVPacket* pkt) {
    if (!(pkt->flags & AV_PKT_FLAG_KEY) || !par->extradata || par->extradata_size <= 0) return false;
    if (!IsAnnexB(par->extradata, par->extradata_size)) return false;
    if (kind == MEDIA_H264)
        return !HasStartCode(pkt->data, pkt->size, [](uint8_t v) { return (v & 0x1F) == 7; });
    if (kind == MEDIA_MPEG4)
        return !HasStartCode(pkt->data, pkt->size, [](uint8_t v) { return v == 0xB0 || (v >= 0x20 && v <= 0x2F); });
    return false;
}

}  // namespace

size_t MaxVideoPacketBytes(uint16_t width, uint16_t height) {
    if (width == 0 || height == 0) return kMaxVideoPacketCeiling;
    return std::min(kMaxVideoPacketCeiling, size_t(width) * height * 3 + (size_t(1) << 20));
}

void RtspLibraryInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::InstallMediaLog();
        avformat_network_init();
    });
}

bool ComposeRtspAddress(const QString& address, const QString& user, const QString& password,
                        std::string* composed) {
    QString scheme, host, port, path;
    if (!SplitUrl(address, &scheme, &host, &port, &path)) return false;
    // The reader speaks RTSP only: any other scheme would have the library fetch whatever it names.
    if (scheme.compare(QLatin1String("rtsp"), Qt::CaseInsensitive) != 0) return false;
    std::string out = "rtsp://";
    out.append(platform::PercentEncodeUserinfo(platform::ToAnsi(user)));
    out.push_back(':');
    out.append(platform::PercentEncodeUserinfo(platform::ToAnsi(password)));
    out.push_back('@');
    out.append(platform::ToAnsi(host));
    if (!port.isEmpty()) {
        out.push_back(':');
        out.append(platform::ToAnsi(port));
    }
    out.push_back('/');
    out.append(platform::ToAnsi(path));
    if (out.size() > kMaxComposed) return false;
    *composed = std::move(out);
    return true;
}

CRtspCtrl::CRtspCtrl() : serial_(g_nextSerial.fetch_add(1)) {}

CRtspCtrl::~CRtspCtrl() {
    if (opened_.load()) Stop();
    // Wipe the composed address: it holds the stream password.
    std::fill(address_.begin(), address_.end(), '\0');
}

void CRtspCtrl::SetTimeoutForTesting(uint32_t ms) { g_timeoutMs.store(ms); }
uint32_t CRtspCtrl::Timeout() { return g_timeoutMs.load(); }

int CRtspCtrl::RtspInterruptCallback(void* opaque) {
    if (!opaque) return 0;
    auto* st = static_cast<InterruptState*>(opaque);
    if (st->stopRequested.load()) return 1;
    uint32_t elapsed = platform::TickElapsed(platform::TickCount(), st->lastActivity.load());
    return elapsed > st->timeoutMs.load() ? 1 : 0;
}

void CRtspCtrl::Touch() { interrupt_.lastActivity.store(platform::TickCount()); }

int CRtspCtrl::Open(const QString& address, uint16_t, const QString& user, const QString& password) {
    std::string composed;
    if (!ComposeRtspAddress(address, user, password, &composed)) return 0;
    if (opened_.load()) Stop();
    std::fill(address_.begin(), address_.end(), '\0');
    address_ = std::move(composed);
    RtspLibraryInit();

    openDoneEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::Auto);
    stopEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::Auto);
    interrupt_.stopRequested.store(false);
    opened_.store(1);
    if (!readThread_.Start([this] { ReadThread(); })) {
        openDoneEvent_.reset();
        opened_.store(0);
        return 0;
    }
    return 1;
}

void CRtspCtrl::ReportLoss() {
    if (ownerHandle_)
        platform::PostMessage(ownerHandle_, WM_STREAM_STATUS, kStreamLost, reinterpret_cast<intptr_t>(this),
                              platform::MakePayload<uint64_t>(serial_));
}

int CRtspCtrl::OpenInput(int* videoIndex, uint8_t* videoKind, int* audioIndex, uint8_t* audioKind) {
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) {
        ReportLoss();
        return 0;
    }
    interrupt_.timeoutMs.store(g_timeoutMs.load());
    ctx->interrupt_callback.callback = &CRtspCtrl::RtspInterruptCallback;
    ctx->interrupt_callback.opaque = &interrupt_;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", useTcp.load() ? "tcp" : "udp", 0);
    av_dict_set(&options, "protocol_whitelist", "rtsp,rtp,udp,tcp", 0);
    // Opened paused, so that av_read_play below sends the session's one PLAY: a second PLAY makes the
    // camera restart its stream, and the first key frame is then often lost.
    av_dict_set(&options, "initial_pause", "1", 0);
    Touch();
    int rc = avformat_open_input(&ctx, address_.c_str(), av_find_input_format("rtsp"), &options);
    av_dict_free(&options);
    if (rc != 0) {  // the context is freed by the failed open
        ReportLoss();
        return 0;
    }
    format_ = ctx;
    Touch();

    *videoIndex = -1;
    *audioIndex = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVMediaType type = ctx->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) *videoIndex = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO) *audioIndex = static_cast<int>(i);
    }
    if (*videoIndex < 0) {
        ReportLoss();
        return 0;
    }
    switch (ctx->streams[*videoIndex]->codecpar->codec_id) {
        case AV_CODEC_ID_H264: *videoKind = MEDIA_H264; break;
        case AV_CODEC_ID_MJPEG: *videoKind = MEDIA_MJPEG; break;
        case AV_CODEC_ID_MPEG4: *videoKind = MEDIA_MPEG4; break;
        default: ReportLoss(); return 0;
    }
    if (*audioIndex >= 0) {
        switch (ctx->streams[*audioIndex]->codecpar->codec_id) {
            case AV_CODEC_ID_PCM_ALAW: *audioKind = MEDIA_G711A; break;
            case AV_CODEC_ID_PCM_MULAW: *audioKind = MEDIA_G711U; break;
            default: *audioIndex = -1; break;
        }
    }
    Touch();
    av_read_play(ctx);
    return 1;
}

void CRtspCtrl::ReadThread() {
    int videoIndex = -1, audioIndex = -1;
    uint8_t videoKind = MEDIA_NONE, audioKind = MEDIA_NONE;
    reading_.store(OpenInput(&videoIndex, &videoKind, &audioIndex, &audioKind) != 0);
    openDoneEvent_->Set();
    if (!reading_.load()) return;

    AVPacket* pkt = av_packet_alloc();
    if (!pkt) {
        if (reading_.exchange(false)) ReportLoss();
        else stopEvent_->Wait();
        return;
    }
    Touch();
    interrupt_.timeoutMs.store(g_timeoutMs.load());
    const AVCodecParameters* vpar = format_->streams[videoIndex]->codecpar;
    const uint16_t width = static_cast<uint16_t>(vpar->width & 0xFFFF);
    const uint16_t height = static_cast<uint16_t>(vpar->height & 0xFFFF);
    const size_t maxVideoPacket = MaxVideoPacketBytes(width, height);

    while (reading_.load()) {
        Touch();
        if (av_read_frame(format_, pkt) < 0) break;
        std::unique_ptr<StreamPacket> sp;
        if (pkt->stream_index == videoIndex) {
            // A packet no picture of this stream can need is a stream gone wrong: it is dropped, and the
            // stream is reported lost so that its owner connects again.
            if (pkt->size < 0 || size_t(pkt->size) > maxVideoPacket) {
                av_packet_unref(pkt);
                break;
            }
            bool prefix = NeedsParameterSets(videoKind, vpar, pkt);
            int extra = prefix ? vpar->extradata_size : 0;
            sp = StreamPacket::Create(pkt->size + extra);
            if (sp) {
                sp->width = width;
                sp->height = height;
                sp->key = (pkt->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
                sp->kind = videoKind;
                if (extra) std::memcpy(sp->data.get(), vpar->extradata, extra);
                if (pkt->size > 0) std::memcpy(sp->data.get() + extra, pkt->data, pkt->size);
            }
        } else if (audioIndex >= 0 && pkt->stream_index == audioIndex) {
            sp = StreamPacket::Create(pkt->size);
            if (sp) {
                sp->width = 8;
                sp->height = 8000;
                sp->key = 1;
                sp->kind = audioKind;
                if (pkt->size > 0) std::memcpy(sp->data.get(), pkt->data, pkt->size);
            }
        }
        if (sp && callback_) callback_(owner_, sp.release());
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);

    if (reading_.exchange(false)) {
        ReportLoss();  // the stream ended or failed by itself
    } else {
        stopEvent_->Wait();
    }
}

void CRtspCtrl::Stop() {
    interrupt_.stopRequested.store(true);
    if (openDoneEvent_) openDoneEvent_->Wait();
    if (reading_.exchange(false)) {
        if (stopEvent_) stopEvent_->Set();
    }
    readThread_.Join();
    // The reader may still be inside Set or Wait until it is joined: its events go only after that.
    openDoneEvent_.reset();
    stopEvent_.reset();
    if (format_) avformat_close_input(&format_);
    CNetCtrl::Stop();
}
