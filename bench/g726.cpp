// G.726 32 kbit/s encoding throughput of the talk-back encoder against spandsp, in the same run, on
// capture-sized blocks (1024 A-law bytes in, 512 bytes out). The "ratio" benchmark reports our
// samples per second over spandsp's (above 1: faster).
#include <benchmark/benchmark.h>
#include <spandsp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "media/AudioEncoder.h"

namespace {

constexpr int kBlock = 1024;
constexpr int kBlocks = 64;  // 8 s of audio per pass

const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> input = [] {
        // Speech-like: a random walk in the linear domain, so the predictor and the quantizer work
        // as they do on real audio, plus some plain noise.
        std::mt19937 rng(11);
        std::vector<uint8_t> v(kBlock * kBlocks);
        double x = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            x = 0.97 * x + static_cast<double>(static_cast<int>(rng() % 4001) - 2000);
            int s = (i / 8192) % 4 == 3 ? static_cast<int16_t>(rng()) : static_cast<int>(x * 3);
            v[i] = linear_to_alaw(std::clamp(s, -32768, 32767));
        }
        return v;
    }();
    return input;
}

double OursPass(CAudioEncoder& enc, uint8_t* out) {
    const auto& in = Input();
    for (int b = 0; b < kBlocks; ++b) benchmark::DoNotOptimize(enc.Encode(in.data() + b * kBlock, kBlock, out));
    benchmark::ClobberMemory();
    return 0;
}

void SpandspPass(g726_state_t* s, uint8_t* out) {
    const auto& in = Input();
    for (int b = 0; b < kBlocks; ++b)
        benchmark::DoNotOptimize(
            g726_encode(s, out, reinterpret_cast<const int16_t*>(in.data() + b * kBlock), kBlock));
    benchmark::ClobberMemory();
}

void BM_G726_Ours(benchmark::State& state) {
    CAudioEncoder enc;
    enc.Init(3000);
    std::vector<uint8_t> out(kBlock / 2);
    for (auto _ : state) OursPass(enc, out.data());
    state.SetItemsProcessed(state.iterations() * kBlock * kBlocks);
}
BENCHMARK(BM_G726_Ours);

void BM_G726_Spandsp(benchmark::State& state) {
    g726_state_t* s = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_LEFT);
    std::vector<uint8_t> out(kBlock / 2);
    for (auto _ : state) SpandspPass(s, out.data());
    state.SetItemsProcessed(state.iterations() * kBlock * kBlocks);
    g726_free(s);
}
BENCHMARK(BM_G726_Spandsp);

// Both encoders in alternation inside one benchmark, so that they share the machine's conditions;
// the counter "ratio" is spandsp's time over ours.
void BM_G726_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    CAudioEncoder enc;
    enc.Init(3000);
    g726_state_t* s = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_LEFT);
    std::vector<uint8_t> out(kBlock / 2);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        OursPass(enc, out.data());
        auto t1 = Clock::now();
        SpandspPass(s, out.data());
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    g726_free(s);
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["ours_Msamples_per_s"] = ours > 0 ? state.iterations() * kBlock * kBlocks / ours / 1e6 : 0;
    state.counters["spandsp_Msamples_per_s"] =
        theirs > 0 ? state.iterations() * kBlock * kBlocks / theirs / 1e6 : 0;
}
BENCHMARK(BM_G726_Ratio);

}  // namespace

BENCHMARK_MAIN();
