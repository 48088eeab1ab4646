// The G.726 32 kbit/s talk-back encoder and the G.711 expansions, against the Recommendation's
// vectors and against spandsp as an independent implementation.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "media/AudioEncoder.h"

namespace {

std::vector<uint8_t> EncodeAll(CAudioEncoder& enc, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out((in.size() + 1) / 2 + 8, 0xA5);
    int n = enc.Encode(in.data(), static_cast<int>(in.size()), out.data());
    out.resize(static_cast<size_t>(n));
    return out;
}

// spandsp's encoding of A-law bytes, packed two codes a byte with the first in the high nibble.
std::vector<uint8_t> SpandspALaw(const std::vector<uint8_t>& in) {
    g726_state_t* s = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_LEFT);
    std::vector<uint8_t> out(in.size() / 2 + 8);
    // With A-law interworking spandsp reads the sample array as bytes.
    int n = g726_encode(s, out.data(), reinterpret_cast<const int16_t*>(in.data()), static_cast<int>(in.size()));
    g726_free(s);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<uint8_t> RandomALaw(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// A 10 s tone swept over the telephone band, its level moving between silence and full scale, with
// a few full-scale square bursts: reaches the quantizer's extremes, the tone detector and the
// transition reset.
std::vector<uint8_t> SweptALaw() {
    const int n = 80000;
    std::vector<uint8_t> v(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / 8000.0;
        double f = 50.0 + (3900.0 - 50.0) * t / 10.0;
        phase += 2 * M_PI * f / 8000.0;
        double level = 0.5 - 0.5 * std::cos(2 * M_PI * t / 2.5);
        double x = 32767.0 * level * std::sin(phase);
        if ((i / 4000) % 5 == 3) x = (i / 20) % 2 ? 32767 : -32768;
        v[i] = linear_to_alaw(static_cast<int>(x));
    }
    return v;
}

}  // namespace

TEST(G726Encoder, ReferenceVectorsFromReset) {
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {std::vector<uint8_t>(8, 0xD5), {0x11, 0x11, 0x11, 0x11}},
        {std::vector<uint8_t>(8, 0x55), {0xEE, 0xEE, 0xEE, 0xEE}},
        {{0x55, 0x83, 0x8A, 0x83, 0x55, 0x03, 0x0A, 0x03, 0x55, 0x83, 0x8A, 0x83, 0x55, 0x03, 0x0A, 0x03},
         {0xE7, 0x77, 0xF8, 0x88, 0xF7, 0x74, 0xFA, 0x9C}},
    };
    for (const auto& c : cases) {
        CAudioEncoder enc;
        ASSERT_TRUE(enc.Init(3000));
        EXPECT_EQ(EncodeAll(enc, c.in), c.out);
    }
}

TEST(G726Encoder, InitResetsWhateverTheArgumentAndLengthsGiveTheirByteCounts) {
    CAudioEncoder a, b;
    a.Init(3000);
    std::vector<uint8_t> noise = RandomALaw(1024, 7);
    std::vector<uint8_t> out(600, 0xA5);
    EXPECT_EQ(a.Encode(noise.data(), 1024, out.data()), 512);
    EXPECT_EQ(a.Encode(noise.data(), 0, out.data()), 0);
    EXPECT_EQ(a.Encode(noise.data(), -5, out.data()), 0);
    a.Init(-1);
    b.Init(0);
    EXPECT_EQ(0, std::memcmp(&a.State(), &b.State(), sizeof(G726State)));
    EXPECT_EQ(a.State().yl, 34816);
    EXPECT_EQ(a.State().yu, 544);

    // An odd length: the last code in the high nibble, nothing written past ceil(n / 2).
    std::fill(out.begin(), out.end(), 0xA5);
    EXPECT_EQ(a.Encode(noise.data(), 5, out.data()), 3);
    EXPECT_EQ(out[2] & 0x0F, 0);
    EXPECT_EQ(out[3], 0xA5);
    CAudioEncoder c;
    c.Init(3000);
    std::vector<uint8_t> even(6, 0);
    c.Encode(noise.data(), 6, even.data());
    EXPECT_EQ(out[2] >> 4, even[2] >> 4);
}

TEST(G726Encoder, UnknownCodingIsRefusedAndLeavesTheState) {
    G726State s, before;
    G726InitState(&s);
    G726EncodeSample(0x12, G726_CODING_ALAW, &s);
    before = s;
    EXPECT_EQ(G726EncodeSample(0x12, 0, &s), -1);
    EXPECT_EQ(G726EncodeSample(0x12, 4, &s), -1);
    EXPECT_EQ(0, std::memcmp(&s, &before, sizeof s));
}

// Long inputs fed in blocks of the capture size (and of odd even sizes), compared byte for byte with
// spandsp over the whole stream: the state must run on across calls.
TEST(G726Encoder, MatchesSpandspOverLongInputInBlocks) {
    struct Input {
        const char* name;
        std::vector<uint8_t> data;
    } inputs[] = {{"random", RandomALaw(80000, 1)}, {"swept", SweptALaw()}};
    for (const auto& input : inputs) {
        std::vector<uint8_t> expected = SpandspALaw(input.data);
        for (int block : {1024, 2, 338}) {
            CAudioEncoder enc;
            enc.Init(3000);
            std::vector<uint8_t> got;
            std::vector<uint8_t> out(block / 2);
            for (size_t pos = 0; pos < input.data.size(); pos += static_cast<size_t>(block)) {
                int len = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), input.data.size() - pos));
                int n = enc.Encode(input.data.data() + pos, len, out.data());
                got.insert(got.end(), out.begin(), out.begin() + n);
            }
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << input.name << " block " << block << " byte " << i;
        }
    }
}

// The other two input codings, sample by sample against spandsp (one code per byte).
TEST(G726Encoder, MuLawAndLinearCodingsMatchSpandsp) {
    std::mt19937 rng(3);
    for (int coding : {G726_CODING_ULAW, G726_CODING_LINEAR}) {
        const int n = 40000;
        std::vector<int16_t> samples(n);
        std::vector<uint8_t> bytes(n);
        for (int i = 0; i < n; ++i) {
            // Random linear samples with bursts of quiet and of full scale.
            int v = static_cast<int16_t>(rng());
            if ((i / 2000) % 3 == 1) v /= 256;
            samples[i] = static_cast<int16_t>(v);
            bytes[i] = static_cast<uint8_t>(rng());
        }
        g726_state_t* sp = g726_init(nullptr, 32000, coding == G726_CODING_ULAW ? G726_ENCODING_ULAW : G726_ENCODING_LINEAR,
                                     G726_PACKING_NONE);
        std::vector<uint8_t> expected(n);
        const int16_t* in = coding == G726_CODING_ULAW ? reinterpret_cast<const int16_t*>(bytes.data()) : samples.data();
        ASSERT_EQ(g726_encode(sp, expected.data(), in, n), n);
        g726_free(sp);
        G726State s;
        G726InitState(&s);
        for (int i = 0; i < n; ++i) {
            int sample = coding == G726_CODING_ULAW ? bytes[i] : samples[i];
            ASSERT_EQ(G726EncodeSample(sample, coding, &s), expected[i]) << "coding " << coding << " sample " << i;
        }
    }
}

TEST(G711, ExpansionsMatchSpandspForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(ALawToLinear(static_cast<uint8_t>(b)), alaw_to_linear(static_cast<uint8_t>(b))) << b;
        EXPECT_EQ(MuLawToLinear(static_cast<uint8_t>(b)), ulaw_to_linear(static_cast<uint8_t>(b))) << b;
        EXPECT_EQ(ALawTable()[b], ALawToLinear(static_cast<uint8_t>(b)));
        EXPECT_EQ(MuLawTable()[b], MuLawToLinear(static_cast<uint8_t>(b)));
    }
}
