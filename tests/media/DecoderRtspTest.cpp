// The decoder on the packets the RTSP reader hands over from the camera simulator's live streams: from
// the first key frame on, no packet is an error and every picture comes out at once (low delay), at the
// stream's size, in limited range. (The H.264 streams carry access unit delimiters, which the reader
// sometimes hands over as packets of their own: those give no picture.)
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <vector>

#include "DecoderTestFiles.h"
#include "net/NetUtil.h"
#include "net/RtspCtrl.h"
#include "platform/decoder/Decoder.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"

using testsupport::CamSim;

namespace {

struct Received {
    uint8_t kind, key;
    std::vector<uint8_t> data;
};

class Collector : public testsupport::MessageRecorder {
public:
    static void OnPacket(void* owner, StreamPacket* p) {
        std::unique_ptr<StreamPacket> own(p);
        if (!IsVideoKind(p->kind)) return;
        auto* self = static_cast<Collector*>(owner);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->packets.push_back({p->kind, p->key, std::vector<uint8_t>(p->data.get(), p->data.get() + p->size)});
    }
    // True once a key frame and `after` packets behind it have come.
    bool HaveKeyAnd(size_t after) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < packets.size(); ++i)
            if (packets[i].key == 1) return packets.size() - i > after;
        return false;
    }
    std::mutex mutex;
    std::vector<Received> packets;
};

struct Mount {
    const char* path;
    uint8_t kind;
    platform::DEC_T type;
    int width, height;
};

void DecodeLive(CamSim& sim, const Mount& m) {
    SCOPED_TRACE(m.path);
    Collector collector;
    {
        CNetUtil holder(0);
        ASSERT_NE(holder.Ctrl()->Init(&holder, &collector, &Collector::OnPacket), 0);
        holder.Ctrl()->useTcp = 1;
        ASSERT_EQ(holder.Ctrl()->Open(sim.RtspUrl(m.path), 554, "", ""), 1);
        ASSERT_TRUE(platform::PumpUntil([&] { return collector.HaveKeyAnd(12); }, 30000));
    }  // the reader stops here
    auto first = std::find_if(collector.packets.begin(), collector.packets.end(),
                              [](const Received& r) { return r.key == 1; });
    ASSERT_NE(first, collector.packets.end());

    platform::CDecoder decoder;
    ASSERT_NE(decoder.InitDec(m.type, platform::kDecOutputPlanar), 0);
    int pictures = 0, spread = 0;
    for (auto it = first; it != collector.packets.end(); ++it) {
        ASSERT_EQ(it->kind, m.kind);
        const int rc = decoder.Decode(0, 0, int(it->data.size()), it->data.data());
        ASSERT_GE(rc, 0) << "packet " << (it - first);
        if (rc == 0) {
            // Only a packet without a slice completes no picture.
            for (size_t i = 0; i + 3 < it->data.size(); ++i) {
                if (it->data[i] == 0 && it->data[i + 1] == 0 && it->data[i + 2] == 1) {
                    const int type = it->data[i + 3] & 0x1F;
                    ASSERT_FALSE(type >= 1 && type <= 5) << "packet " << (it - first);
                }
            }
            continue;
        }
        int w = 0, h = 0;
        const uint8_t* picture = decoder.GetDecBuf(w, h);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(w, m.width);
        ASSERT_EQ(h, m.height);
        const auto [lo, hi] = std::minmax_element(picture, picture + size_t(w) * h);
        if (m.type == platform::DEC_MJPEG) {
            // Full-range JPEG pictures come out in studio range.
            EXPECT_GE(*lo, 16);
            EXPECT_LE(*hi, 235);
        }
        spread = std::max(spread, *hi - *lo);
        ++pictures;
    }
    EXPECT_GE(pictures, 8);
    EXPECT_GT(spread, 100);  // real pictures, not flat ones
}

TEST(DecoderRtsp, LiveStreamsFromTheSimulatorDecodePacketByPacket) {
    CamSim sim;
    ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
    for (const Mount& m : {Mount{"/h264", MEDIA_H264, platform::DEC_H264, 640, 360},
                           Mount{"/jpeg", MEDIA_MJPEG, platform::DEC_MJPEG, 640, 360},
                           Mount{"/test/sdponly", MEDIA_H264, platform::DEC_H264, 320, 180}})
        DecodeLive(sim, m);
}

TEST(DecoderRtsp, AnMpeg4StreamDecodesPacketByPacket) {
    QTemporaryDir dir;
    const QString file = dir.filePath("m4.avi");
    QString error;
    ASSERT_TRUE(testfiles::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "10", "-c:v", "mpeg4",
                                      "-g", "10", "-bf", "0", file},
                                     &error))
        << error.toStdString();
    CamSim sim;
    CamSim::Options o;
    o.extraArgs = {"--mpeg4-file", file};
    ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
    DecodeLive(sim, Mount{"/test/mpeg4", MEDIA_MPEG4, platform::DEC_MPEG4, 320, 240});
}

}  // namespace
