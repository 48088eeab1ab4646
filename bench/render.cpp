// Per-frame CPU time of the live picture path: decoding alone, decoding plus the software (GDI) path
// (decode, convert, stretch, present and paint into a 960x540 view), and decoding plus the accelerated
// (OpenGL) path, for 1280x720 and 1920x1080 H.264. CPU time is the whole process's (the OpenGL driver's
// threads included). The reference, in the same run: the ffmpeg tool decoding the same stream alone
// with one thread (`ffmpeg -threads 1 -i stream -f null -`, the stream looped so that its start-up
// hardly counts). Needs an X display for the accelerated path: without DISPLAY an Xvfb of its own is
// started (Mesa's software OpenGL there).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "../tests/media/DecoderTestFiles.h"
#include "FfmpegTool.h"
#include "../tests/media/DrawTestSupport.h"
#include "media/DisplayProbe.h"
#include "media/DrawDisp.h"
#include "platform/Message.h"
#include "platform/decoder/Decoder.h"
#include "platform/render/GlVideoView.h"
#include "platform/render/VideoWindow.h"

namespace {

struct Stream {
    int width = 0, height = 0;
    std::vector<testfiles::Packet> packets;
};

std::map<int, Stream> g_streams;
platform::VideoWindow* g_window = nullptr;
int g_probedCaps = 0;

bool MakeStream(const QTemporaryDir& dir, int width, int height) {
    const QString path = dir.filePath(QString("s%1.h264").arg(height));
    // Moving test patterns with a little noise, at the bit rates of a camera's main stream.
    const QString source = QString("testsrc2=size=%1x%2:rate=25,noise=alls=4:allf=t").arg(width).arg(height);
    const char* rate = height >= 1080 ? "6M" : "3M";
    QString error;
    if (!testfiles::RunFfmpeg({"-f",      "lavfi",    "-i",      source,       "-frames:v", "100", "-c:v",
                               "libx264", "-preset",  "fast",    "-profile:v", "main",      "-bf", "0",
                               "-g",      "50",       "-b:v",    rate,         "-maxrate",  rate,  "-bufsize",
                               rate,      "-pix_fmt", "yuv420p", "-f",         "h264",      path},
                              &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    Stream s{width, height, testfiles::ReadPackets(path, "h264")};
    if (s.packets.empty()) return false;
    g_streams[height] = std::move(s);
    return true;
}

enum class Path { DecodeOnly, Gdi, Accelerated };

void Run(benchmark::State& state, Path path) {
    const Stream& stream = g_streams[int(state.range(0))];
    platform::CDecoder decoder;
    if (!decoder.InitDec(platform::DEC_H264, platform::kDecOutputPlanar)) {
        state.SkipWithError("no H.264 decoder");
        return;
    }
    std::unique_ptr<CDrawDisp> front;
    if (path != Path::DecodeOnly) {
        DirectDrawCaps = g_probedCaps;
        if (path == Path::Accelerated && g_probedCaps == 0) {
            state.SkipWithError(qPrintable("no OpenGL: " + platform::ProbeOpenGl().reason));
            return;
        }
        front = std::make_unique<CDrawDisp>();
        if (!front->Create(g_window, stream.width, stream.height, FMT_YV12, path == Path::Gdi) ||
            front->IsGdi() != (path == Path::Gdi)) {
            state.SkipWithError("renderer cannot be made");
            return;
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        const testfiles::Packet& p = stream.packets[next];
        next = (next + 1) % stream.packets.size();
        if (decoder.Decode(0, 0, int(p.size()), p.data()) <= 0) {
            state.SkipWithError("decode failed");
            break;
        }
        if (!front) continue;
        int w = 0, h = 0;
        const uint8_t* picture = decoder.GetDecBuf(w, h);
        front->DrawFrame(0, 0, picture, 0);
        front->BackEnd()->Present();
        // The UI thread's part: the window (or its OpenGL view) paints the presented picture.
        const int before = path == Path::Gdi ? g_window->ImagesPainted()
                                             : (g_window->GlView() ? g_window->GlView()->FramesPainted() : 0);
        const bool painted = platform::PumpUntil(
            [&] {
                return path == Path::Gdi ? g_window->ImagesPainted() > before
                                         : g_window->GlView() && g_window->GlView()->FramesPainted() > before;
            },
            5000);
        if (!painted) {
            state.SkipWithError("the window did not paint");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Decode(benchmark::State& state) {
    Run(state, Path::DecodeOnly);
}
void BM_DecodeGdi(benchmark::State& state) {
    Run(state, Path::Gdi);
}
void BM_DecodeAccelerated(benchmark::State& state) {
    Run(state, Path::Accelerated);
}

BENCHMARK(BM_Decode)->Arg(720)->Arg(1080)->MeasureProcessCPUTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGdi)
    ->Arg(720)
    ->Arg(1080)
    ->MeasureProcessCPUTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAccelerated)
    ->Arg(720)
    ->Arg(1080)
    ->MeasureProcessCPUTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

// Keeps every run's CPU time per frame so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0) cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time per frame of the ffmpeg tool decoding the stream of that height alone.
    std::map<std::string, double> ffmpegMs;

    void PrintRatios() const {
        for (const char* size : {"720", "1080"}) {
            auto get = [&](const char* name) {
                const std::string prefix = std::string(name) + "/" + size + "/";
                for (const auto& [run, cpu] : cpu_)
                    if (run.compare(0, prefix.size(), prefix) == 0) return cpu;
                return 0.0;
            };
            const double decode = get("BM_Decode"), gdi = get("BM_DecodeGdi"),
                         gl = get("BM_DecodeAccelerated");
            if (decode == 0 && gdi == 0 && gl == 0) continue;
            std::printf("%sp: decode %.2f ms, decode+GDI %.2f ms, decode+OpenGL %.2f ms per frame", size,
                        decode, gdi, gl);
            if (decode > 0 && gdi > 0) std::printf("; GDI/decode %.2f", gdi / decode);
            if (decode > 0 && gl > 0) std::printf("; OpenGL/decode %.2f", gl / decode);
            if (gdi > 0 && gl > 0) std::printf("; OpenGL/GDI %.2f", gl / gdi);
            std::printf("\n");
            const auto tool = ffmpegMs.find(size);
            if (tool != ffmpegMs.end() && tool->second > 0 && gdi > 0)
                std::printf("%sp: ffmpeg decode-only %.2f ms per frame; ours (decode+GDI)/ffmpeg %.2f, our decode/ffmpeg %.2f\n",
                            size, tool->second, gdi / tool->second, decode / tool->second);
        }
    }

private:
    std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
    drawtest::Xvfb xvfb;
    if (qgetenv("DISPLAY").isEmpty()) {
        if (xvfb.Start())
            qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
        else
            std::fprintf(stderr, "no X display (%s): the accelerated path is skipped\n",
                         xvfb.Error().c_str());
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", qgetenv("DISPLAY").isEmpty() ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    if (!MakeStream(dir, 1280, 720) || !MakeStream(dir, 1920, 1080)) return 1;
    platform::VideoWindow window;
    window.resize(960, 540);
    window.show();
    platform::PumpFor(200);
    // On a virtual display the OpenGL path runs on Mesa's software rasterizer: measured all the same.
    platform::SetSoftwareOpenGlAccepted(true);
    ProbeDisplayCaps(&window);
    g_window = &window;
    g_probedCaps = DirectDrawCaps;
    std::printf("display %d bits per pixel, accelerated surfaces 0x%02x, OpenGL renderer \"%s\"%s\n",
                int(DisplayBitsPerPixel), g_probedCaps, qPrintable(platform::ProbeOpenGl().renderer),
                g_probedCaps ? "" : qPrintable(" (" + platform::ProbeOpenGl().reason + ")"));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [height, stream] : g_streams) {
        const int loops = 5;
        const benchtool::FfmpegRun run = benchtool::RunFfmpeg(
            {"-threads", "1", "-stream_loop", std::to_string(loops - 1), "-f", "h264", "-i",
             dir.filePath(QString("s%1.h264").arg(height)).toStdString(), "-f", "null", "-"});
        if (run.ok)
            reporter.ffmpegMs[std::to_string(height)] = run.cpuSeconds * 1000.0 / double(run.frames);
        else
            std::fprintf(stderr, "ffmpeg decode-only run failed:\n%s\n", run.log.c_str());
    }
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
