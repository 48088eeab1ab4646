// Same-size picture conversions: our converters against libswscale's unscaled conversion of the same
// pictures, at 1920x1080 and 640x480. After the runs the ratio of our time to libswscale's is printed
// per case from CPU time (below 1.0: ours is faster; CPU time, as the machine may be shared).
extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "media/PixelConvert.h"

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {640, 480}};

// One conversion described in both libraries' terms. The swscale formats must name the same byte
// layout as ours, since both sides are given buffers sized by PictureBytes from ourSrc and ourDst.
struct Case {
    const char* name;
    int ourSrc, ourDst;
    AVPixelFormat swsSrc, swsDst;
    bool swapChroma;  // YV12: libswscale reads the planes through exchanged U and V pointers
};

// libswscale names packed RGB by byte order in memory, so the blue-first RGB24 and RGB32 pictures
// pair with BGR24 and BGR0.
const Case kCases[] = {
    {"I420->RGB32", FMT_I420, FMT_RGB32, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR0, false},
    {"YV12->RGB24", FMT_YV12, FMT_RGB24, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24, true},
    {"YUY2->RGB32", FMT_YUY2, FMT_RGB32, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR0, false},
    {"RGB24->RGB32", FMT_RGB24, FMT_RGB32, AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR0, false},
    {"RGB32->RGB555", FMT_RGB32, FMT_RGB555, AV_PIX_FMT_BGR0, AV_PIX_FMT_RGB555LE, false},
};

bool IsPlanar(int f) { return f == FMT_I420 || f == FMT_YV12; }

// For formats other than the YUV ones the code itself serves as bytes per pixel. At 640x480 a
// planar 4:2:0 picture takes 307200 * 3 / 2 = 460800 bytes and a YUY2 one 614400.
size_t PictureBytes(int format, int w, int h) {
    if (IsPlanar(format)) return size_t(w) * h * 3 / 2;
    if (format == FMT_YUY2) return size_t(w) * h * 2;
    return size_t(format) * w * h;
}

// The fixed seed gives equal bytes for equal n, so both benchmarks of a case convert the same
// picture.
std::vector<uint8_t> Noise(size_t n) {
    std::mt19937 rng(12345);
    std::vector<uint8_t> b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Plane pointers and strides of a tight picture of our format, as libswscale takes them.
void Planes(int format, const uint8_t* base, int w, int h, bool swapChroma, const uint8_t* data[4], int stride[4]) {
    // libswscale takes arrays of four planes, so the entries a format does not use are set to null
    // and zero.
    for (int i = 0; i < 4; ++i) {
        data[i] = nullptr;
        stride[i] = 0;
    }
    data[0] = base;
    if (IsPlanar(format)) {
        // At 640x480 the chroma planes start at offsets 307200 and 384000. Width and height must
        // be even, or the halves would not add up to PictureBytes.
        const uint8_t* second = base + size_t(w) * h;
        const uint8_t* third = second + size_t(w / 2) * (h / 2);
        // YUV420P expects U in data[1] and V in data[2]. YV12 stores V first, so its second plane
        // has to go to data[2].
        data[1] = swapChroma ? third : second;
        data[2] = swapChroma ? second : third;
        stride[0] = w;
        stride[1] = stride[2] = w / 2;
    } else {
        stride[0] = format == FMT_YUY2 ? 2 * w : format * w;
    }
}

// Both buffers are made before the loop, which keeps allocation and noise generation out of the
// measured time.
void BenchOurs(benchmark::State& state, Case c, Size s, ConvertFunc fn) {
    const std::vector<uint8_t> src = Noise(PictureBytes(c.ourSrc, s.width, s.height));
    std::vector<uint8_t> dst(PictureBytes(c.ourDst, s.width, s.height));
    for (auto _ : state) {
        fn(dst.data(), src.data(), s.width, s.height, 0, 0);
        // These two calls make the compiler treat the output as used, so the conversion cannot be
        // dropped as dead work.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the reported rate is pixels per second and can be compared across
    // sizes.
    state.SetItemsProcessed(state.iterations() * s.width * s.height);
}

void BenchSwscale(benchmark::State& state, Case c, Size s) {
    const std::vector<uint8_t> src = Noise(PictureBytes(c.ourSrc, s.width, s.height));
    std::vector<uint8_t> dst(PictureBytes(c.ourDst, s.width, s.height));
    // Equal source and destination sizes select a conversion without scaling. The context is built
    // once, outside the timed loop.
    SwsContext* ctx =
        sws_getContext(s.width, s.height, c.swsSrc, s.width, s.height, c.swsDst, SWS_POINT, nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const uint8_t* in[4];
    int inStride[4];
    Planes(c.ourSrc, src.data(), s.width, s.height, c.swapChroma, in, inStride);
    // Only a packed destination fits here: one plane, with ourDst as bytes per pixel in the
    // stride. Each entry of kCases has an RGB destination; a planar one would need Planes for the
    // output too.
    uint8_t* out[4] = {dst.data(), nullptr, nullptr, nullptr};
    int outStride[4] = {c.ourDst * s.width, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(ctx, in, inStride, 0, s.height, out, outStride);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * s.width * s.height);
    sws_freeContext(ctx);
}

// Registration in main and the lookup in PrintRatios both build their names from this, so the two
// stay in step.
std::string CaseName(const Case& c, Size s) {
    return std::string(c.name) + "/" + std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Collects the time per iteration of every run, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Failed runs and aggregates (mean, median) are left out. With repetitions the last one
        // reported overwrites the earlier ones under the same name.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\nTime ratio ours / libswscale (below 1.0: ours is faster)\n");
        for (const Case& c : kCases) {
            for (Size s : kSizes) {
                const std::string base = CaseName(c, s);
                const auto sws = times_.find(base + "/libswscale");
                // Without a positive libswscale time, for example when a filter left that run out,
                // there is nothing to divide by and the case is skipped.
                if (sws == times_.end() || sws->second <= 0) continue;
                // A case is registered either as the simd and plain pair or as the single "/ours",
                // so missing names are expected.
                for (const char* ours : {"/ours-simd", "/ours-plain", "/ours"}) {
                    const auto it = times_.find(base + ours);
                    if (it != times_.end())
                        std::printf("  %-28s %-12s %6.3f\n", base.c_str(), ours + 1, it->second / sws->second);
                }
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    for (const Case& c : kCases) {
        for (Size s : kSizes) {
            const std::string base = CaseName(c, s);
            // Source codes above FMT_RGB32 are taken as YUV; this ordering of the FMT_ values
            // decides which converter lookup is used.
            if (c.ourSrc > FMT_RGB32) {
                benchmark::RegisterBenchmark((base + "/ours-simd").c_str(), BenchOurs, c, s,
                                             GetYuvConvertFuncMmx(c.ourDst, c.ourSrc));
                benchmark::RegisterBenchmark((base + "/ours-plain").c_str(), BenchOurs, c, s,
                                             GetYuvConvertFunc(c.ourDst, c.ourSrc));
            } else if (c.ourSrc == FMT_RGB24 && c.ourDst == FMT_RGB32) {  // the one RGB pair with a SIMD member
                benchmark::RegisterBenchmark((base + "/ours-simd").c_str(), BenchOurs, c, s, RGB24ToRGB32Mmx);
                benchmark::RegisterBenchmark((base + "/ours-plain").c_str(), BenchOurs, c, s,
                                             GetRgbConvertFunc(c.ourDst, c.ourSrc));
            } else {
                benchmark::RegisterBenchmark((base + "/ours").c_str(), BenchOurs, c, s,
                                             GetRgbConvertFunc(c.ourDst, c.ourSrc));
            }
            benchmark::RegisterBenchmark((base + "/libswscale").c_str(), BenchSwscale, c, s);
        }
    }
    // Initialize removes the flags it knows from argv, so it must run before the check for
    // unrecognized arguments.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The ratios exist only after the runs have passed through this reporter, so the same object
    // prints them afterwards.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
