// The live road over loopback from the camera simulator's 1920x1080 30 fps H.264 stream, shown in a
// 960x540 view:
//   - latency from the moment a packet is received to the moment its picture is presented (median and
//     99th percentile), with the process CPU time per frame next to the ffmpeg tool's decoding the same
//     stream alone (`ffmpeg -threads 1 -i URL -f null -`) right after, in the same run;
//   - the time from Connect to the first presented picture over repeated connects (median and maximum),
//     next to libavformat and libavcodec opening the same stream the way the ffmpeg tool does (open,
//     stream-information probing, one decoding thread) up to their first decoded frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "FfmpegTool.h"

#include "media/DispWnd.h"
#include "platform/Message.h"
#include "support/CamSim.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The UI thread as the program runs it: a blocking event loop (the tests' pump polls, which costs CPU).
void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The simulator with its 1080p30 stream and a display window of 960x540 that shows it.
struct LiveView {
    testsupport::CamSim sim;
    QWidget parent;
    DispWnd wnd;

    // False, with the reason given to `state`, when the simulator or the view cannot be had.
    bool Start(benchmark::State& state) {
        testsupport::CamSim::Options o;
        o.extraArgs = {"--big-size", "1920x1080"};
        if (!sim.Start(o)) {
            state.SkipWithError("camera simulator did not start");
            return false;
        }
        parent.resize(960, 540);
        wnd.Create(&parent, nullptr);
        wnd.setGeometry(0, 0, 960, 540);
        // Shown, so that the view really has its size (a hidden widget hears of its size only when shown).
        parent.show();
        if (!platform::PumpUntil([&] { return wnd.ClientSize() == QSize(960, 540); }, 5000)) {
            state.SkipWithError("the view did not get its size");
            return false;
        }
        return true;
    }
};

void BM_LiveLatency1080p30(benchmark::State& state) {
    LiveView view;
    if (!view.Start(state)) return;
    testsupport::CamSim& sim = view.sim;
    DispWnd& wnd = view.wnd;
    std::mutex m;
    std::vector<uint32_t> latencies;
    wnd.SetPresentObserver([&](uint32_t ms) {
        std::lock_guard<std::mutex> lock(m);
        latencies.push_back(ms);
    });
    wnd.Connect(0, sim.RtspUrl("/test/big"), "", "", 1);
    // let the stream settle (first key frame, encoder start-up)
    platform::PumpUntil([&] { return wnd.FramesDrawn() >= 30; }, 30000);
    {
        std::lock_guard<std::mutex> lock(m);
        latencies.clear();
    }
    uint64_t framesBefore = wnd.FramesDrawn();
    double cpuBefore = CpuSeconds();
    for (auto _ : state) RunEventLoopFor(10000);
    double cpu = CpuSeconds() - cpuBefore;
    uint64_t frames = wnd.FramesDrawn() - framesBefore;
    wnd.Disconnect(1);
    std::vector<uint32_t> l;
    {
        std::lock_guard<std::mutex> lock(m);
        l = latencies;
    }
    if (l.empty()) {
        state.SkipWithError("no picture was presented");
        return;
    }
    std::sort(l.begin(), l.end());
    double median = l[l.size() / 2];
    double p99 = l[std::min(l.size() - 1, l.size() * 99 / 100)];
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_ms_per_frame"] = frames ? cpu * 1000.0 / static_cast<double>(frames) : 0;
    const double ours = frames ? cpu * 1000.0 / static_cast<double>(frames) : 0.0;
    std::printf("live 1080p30: %zu frames, latency median %.0f ms, p99 %.0f ms (target: median < 33 ms), CPU %.2f ms/frame\n",
                l.size(), median, p99, ours);
    // The same stream decoded alone by the ffmpeg tool, for as long.
    const benchtool::FfmpegRun tool = benchtool::RunFfmpeg({"-threads", "1", "-rtsp_transport", "tcp", "-i",
                                                            sim.RtspUrl("/test/big").toStdString(), "-t", "10",
                                                            "-f", "null", "-"});
    if (!tool.ok) {
        std::printf("ffmpeg decode-only run failed:\n%s\n", tool.log.c_str());
        return;
    }
    const double reference = tool.cpuSeconds * 1000.0 / double(tool.frames);
    state.counters["ffmpeg_cpu_ms_per_frame"] = reference;
    std::printf("live 1080p30: ffmpeg decode-only %ld frames, CPU %.2f ms/frame; ours/ffmpeg %.2f (target: at most 1.5)\n",
                tool.frames, reference, ours / reference);
}
BENCHMARK(BM_LiveLatency1080p30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Opens the stream as the ffmpeg tool does and decodes up to the first picture; -1 on failure.
double FfmpegFirstFrameMs(const std::string& url) {
    const Clock::time_point start = Clock::now();
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) return -1;
    double ms = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int video = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    const AVCodec* decoder = video >= 0 ? avcodec_find_decoder(format->streams[video]->codecpar->codec_id) : nullptr;
    if (decoder && (codec = avcodec_alloc_context3(decoder)) &&
        avcodec_parameters_to_context(codec, format->streams[video]->codecpar) >= 0) {
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            while (ms < 0 && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == video && avcodec_send_packet(codec, packet) >= 0 &&
                    avcodec_receive_frame(codec, frame) >= 0)
                    ms = Milliseconds(Clock::now() - start);
                av_packet_unref(packet);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ms;
}

void BM_TimeToFirstPicture1080p30(benchmark::State& state) {
    LiveView view;
    if (!view.Start(state)) return;
    testsupport::CamSim& sim = view.sim;
    DispWnd& wnd = view.wnd;
    std::mutex m;
    std::optional<Clock::time_point> firstPresent;
    wnd.SetPresentObserver([&](uint32_t) {
        std::lock_guard<std::mutex> lock(m);
        if (!firstPresent) firstPresent = Clock::now();
    });
    const QString url = sim.RtspUrl("/test/big");
    constexpr int kConnects = 15;
    std::vector<double> ours, reference;
    for (auto _ : state) {
        for (int i = 0; i < kConnects; ++i) {  // alternating, so that both see the same load
            {
                std::lock_guard<std::mutex> lock(m);
                firstPresent.reset();
            }
            const Clock::time_point start = Clock::now();
            wnd.Connect(0, url, "", "", 1);
            const bool shown = platform::PumpUntil(
                [&] {
                    std::lock_guard<std::mutex> lock(m);
                    return firstPresent.has_value();
                },
                20000);
            wnd.Disconnect(1);
            if (shown) ours.push_back(Milliseconds(*firstPresent - start));
            const double tool = FfmpegFirstFrameMs(url.toStdString());
            if (tool >= 0) reference.push_back(tool);
        }
    }
    if (ours.empty() || reference.empty()) {
        state.SkipWithError("no first picture");
        return;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(reference.begin(), reference.end());
    state.counters["median_ms"] = ours[ours.size() / 2];
    state.counters["max_ms"] = ours.back();
    state.counters["ffmpeg_median_ms"] = reference[reference.size() / 2];
    std::printf("first picture after Connect, 1080p30, %zu connects: median %.0f ms, max %.0f ms; "
                "ffmpeg's first decoded frame (%zu opens): median %.0f ms, max %.0f ms; median ratio %.2f\n",
                ours.size(), ours[ours.size() / 2], ours.back(), reference.size(), reference[reference.size() / 2],
                reference.back(), ours[ours.size() / 2] / reference[reference.size() / 2]);
}
BENCHMARK(BM_TimeToFirstPicture1080p30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("ZELK_CONFIG_DIR", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
