// Latency of the live road: from the moment a packet of a 1920x1080 30 fps H.264 stream is received to
// the moment its picture is presented, over loopback from the camera simulator, with the process CPU
// time per frame. Prints the median and the 99th percentile.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <mutex>
#include <vector>

#include "media/DispWnd.h"
#include "platform/Message.h"
#include "support/CamSim.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_LiveLatency1080p30(benchmark::State& state) {
    testsupport::CamSim sim;
    testsupport::CamSim::Options o;
    o.extraArgs = {"--big-size", "1920x1080"};
    if (!sim.Start(o)) {
        state.SkipWithError("camera simulator did not start");
        return;
    }
    QWidget parent;
    parent.resize(960, 540);
    DispWnd wnd;
    wnd.Create(&parent, nullptr);
    wnd.setGeometry(0, 0, 960, 540);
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
    for (auto _ : state) platform::PumpFor(10000);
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
    std::printf("live 1080p30: %zu frames, latency median %.0f ms, p99 %.0f ms (target: median < 33 ms), CPU %.2f ms/frame\n",
                l.size(), median, p99, frames ? cpu * 1000.0 / static_cast<double>(frames) : 0.0);
}
BENCHMARK(BM_LiveLatency1080p30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
