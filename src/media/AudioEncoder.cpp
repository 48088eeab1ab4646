#include "media/AudioEncoder.h"

#include <array>
#include <cstdlib>

namespace {

// ---- G.711 ----

constexpr int16_t ExpandALaw(uint8_t alaw) {
    int a = alaw ^ 0x55;
    int t = (a & 0x0F) << 4;
    int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t = (t + 0x108) << (segment - 1);
    }
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

constexpr int16_t ExpandMuLaw(uint8_t ulaw) {
    int u = ~ulaw & 0xFF;
    int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
}

template <int16_t (*F)(uint8_t)>
constexpr std::array<int16_t, 256> MakeTable() {
    std::array<int16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = F(static_cast<uint8_t>(i));
    return t;
}

constexpr std::array<int16_t, 256> kALaw = MakeTable<ExpandALaw>();
constexpr std::array<int16_t, 256> kMuLaw = MakeTable<ExpandMuLaw>();

static_assert(kALaw[0xD5] == 8 && kALaw[0x55] == -8 && kALaw[0xAA] == 32256 && kALaw[0x2A] == -32256);
static_assert(kMuLaw[0xFF] == 0 && kMuLaw[0x00] == -32124 && kMuLaw[0x80] == 32124);

// ---- G.726, 32 kbit/s ----

// Quantizer decision levels (log domain), 32 kbit/s.
constexpr int kDecisionLevels[7] = {-124, 80, 178, 246, 300, 349, 400};
// Reconstruction levels (log domain) by code.
constexpr int kReconstruction[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
// Scale-factor multipliers W(I), already scaled by 32.
constexpr int kScaleMultiplier[16] = {-12 << 5, 18 << 5,  41 << 5,  64 << 5,  112 << 5, 198 << 5, 355 << 5, 1122 << 5,
                                      1122 << 5, 355 << 5, 198 << 5, 112 << 5, 64 << 5,  41 << 5,  18 << 5,  -12 << 5};
// Transition values F(I) of the speed control.
constexpr int kTransition[16] = {0, 0, 0, 0x200, 0x200, 0x200, 0x600, 0xE00,
                                 0xE00, 0x600, 0x200, 0x200, 0x200, 0, 0, 0};

// The number of powers of two 1, 2, 4 ... 0x4000 that are <= value: the exponent of the floating-point
// conversions.
inline int Exponent(int value) {
    if (value <= 0) return 0;
    int bits = 32 - __builtin_clz(static_cast<unsigned>(value));
    return bits > 15 ? 15 : bits;
}

// The index of the first decision level above `value`: the levels rise, so it is the count of levels
// at or below it, counted without branches.
inline int QuantizeLevel(int value) {
    int i = 0;
    for (int level : kDecisionLevels) i += value >= level;
    return i;
}

// FMULT: a predictor coefficient (at most 14 bits of magnitude) times a signal in the 4-bit exponent,
// 6-bit mantissa form. The Recommendation's two cases of the final shift (by wanexp, which is -19 or
// more) are one 64-bit shift left by wanexp + 19 and back by 19: the same bits, no data-dependent
// branch.
inline int FMult(int an, int srn) {
    int anmag = an > 0 ? an : ((-an) & 0x1FFF);
    int anexp = 32 - __builtin_clz(static_cast<unsigned>(anmag) | 1u);
    int anmant = (anmag << 6) >> anexp;
    if (anmag == 0) anmant = 32, anexp = 0;
    int wanmant = (anmant * (srn & 0x3F) + 0x30) >> 4;
    int shift = anexp + ((srn >> 6) & 0xF);
    int product = static_cast<int>((static_cast<uint64_t>(wanmant) << shift) >> 19) & 0x7FFF;
    return (an ^ srn) < 0 ? -product : product;
}

// Signal in the floating-point form (FLOAT A / FLOAT B): sign, 4-bit exponent, 6-bit mantissa.
inline int ToFloat(int value, int magnitude) {
    int e = Exponent(magnitude);
    int f = (e << 6) + ((magnitude << 6) >> e);
    return value >= 0 ? f : f - 0x400;
}

}  // namespace

int16_t ALawToLinear(uint8_t alaw) { return kALaw[alaw]; }
int16_t MuLawToLinear(uint8_t ulaw) { return kMuLaw[ulaw]; }
const int16_t* ALawTable() { return kALaw.data(); }
const int16_t* MuLawTable() { return kMuLaw.data(); }

void G726InitState(G726State* s) {
    *s = G726State{};
    s->yl = 34816;
    s->yu = 544;
    s->dms = 0;
    s->dml = 0;
    s->ap = 0;
    for (auto& v : s->dq) v = 32;
    s->sr[0] = s->sr[1] = 32;
    s->td = 0;
}

int G726EncodeSample(int sample, int coding, G726State* s) {
    int sl;
    switch (coding) {
        case G726_CODING_ULAW: sl = kMuLaw[sample & 0xFF] >> 2; break;
        case G726_CODING_ALAW: sl = kALaw[sample & 0xFF] >> 2; break;
        case G726_CODING_LINEAR: sl = static_cast<int16_t>(sample) >> 2; break;
        default: return -1;
    }

    // Signal estimate: six-zero and two-pole predictor.
    // The accumulations are 16-bit, as in the Recommendation.
    int sezi = 0;
    for (int i = 0; i < 6; ++i) sezi += FMult(s->b[i] >> 2, s->dq[i]);
    sezi = static_cast<int16_t>(sezi);
    int sei = static_cast<int16_t>(sezi + FMult(s->a[1] >> 2, s->sr[1]) + FMult(s->a[0] >> 2, s->sr[0]));
    int sez = sezi >> 1;
    int se = sei >> 1;

    // Scale factor: mix of the fast and slow factors by the speed control.
    int y;
    if (s->ap >= 256) {
        y = s->yu;
    } else {
        y = s->yl >> 6;
        int dif = s->yu - y;
        int al = s->ap >> 2;
        if (dif > 0)
            y += (dif * al) >> 6;
        else if (dif < 0)
            y += (dif * al + 0x3F) >> 6;
    }

    // Adaptive quantizer.
    int d = sl - se;
    int dqm = std::abs(d);
    int e = Exponent(dqm >> 1);
    int dln = (e << 7) + (((dqm << 7) >> e) & 0x7F) - (y >> 2);
    int level = QuantizeLevel(dln);
    int code;
    if (d < 0)
        code = 15 - level;
    else
        code = level == 0 ? 15 : level;

    // Inverse quantizer.
    int dq;
    int dql = kReconstruction[code] + (y >> 2);
    bool negative = (code & 8) != 0;
    if (dql < 0) {
        dq = negative ? -0x8000 : 0;
    } else {
        int dex = (dql >> 7) & 15;
        int dqt = 128 + (dql & 127);
        dq = (dqt << 7) >> (14 - dex);
        if (negative) dq -= 0x8000;
    }

    // Reconstructed signal and the partial signal of the zero section.
    int sr = static_cast<int16_t>(dq < 0 ? se - (dq & 0x3FFF) : se + dq);
    int dqsez = static_cast<int16_t>(sr + sez - se);

    // ---- State update ----
    int wi = kScaleMultiplier[code];
    int fi = kTransition[code];
    int pk0 = dqsez < 0 ? 1 : 0;
    int mag = dq & 0x7FFF;

    // Transition detector.
    int ylint = s->yl >> 15;
    int ylfrac = (s->yl >> 10) & 0x1F;
    int thr1 = (32 + ylfrac) << ylint;
    int thr2 = ylint > 9 ? 31 << 10 : thr1;
    int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    bool tr = s->td != 0 && mag > dqthr;

    // Quantizer scale factor adaptation.
    int yu = y + ((wi - y) >> 5);
    if (yu < 544)
        yu = 544;
    else if (yu > 5120)
        yu = 5120;
    s->yu = yu;
    s->yl += yu + ((-s->yl) >> 6);

    // Predictor coefficients.
    int a2p = 0;
    if (tr) {
        s->a[0] = s->a[1] = 0;
        for (auto& b : s->b) b = 0;
    } else {
        int pks1 = pk0 ^ s->pk[0];
        a2p = s->a[1] - (s->a[1] >> 7);
        if (dqsez != 0) {
            int fa1 = pks1 ? s->a[0] : -s->a[0];
            if (fa1 < -8191)
                a2p -= 0x100;
            else if (fa1 > 8191)
                a2p += 0xFF;
            else
                a2p += fa1 >> 5;
            if (pk0 ^ s->pk[1]) {
                if (a2p <= -12160)
                    a2p = -12288;
                else if (a2p >= 12416)
                    a2p = 12288;
                else
                    a2p -= 0x80;
            } else if (a2p <= -12416) {
                a2p = -12288;
            } else if (a2p >= 12160) {
                a2p = 12288;
            } else {
                a2p += 0x80;
            }
        }
        s->a[1] = a2p;

        s->a[0] -= s->a[0] >> 8;
        if (dqsez != 0) s->a[0] += pks1 == 0 ? 192 : -192;
        int a1ul = 15360 - a2p;
        if (s->a[0] < -a1ul)
            s->a[0] = -a1ul;
        else if (s->a[0] > a1ul)
            s->a[0] = a1ul;

        for (int i = 0; i < 6; ++i) {
            s->b[i] -= s->b[i] >> 8;  // leak of the 32 kbit/s rate
            if (mag != 0) s->b[i] += (dq ^ s->dq[i]) >= 0 ? 128 : -128;
        }
    }

    for (int i = 5; i > 0; --i) s->dq[i] = s->dq[i - 1];
    if (mag == 0)
        s->dq[0] = static_cast<int16_t>(dq >= 0 ? 0x20 : -992);  // 0xFC20
    else
        s->dq[0] = static_cast<int16_t>(ToFloat(dq, mag));

    s->sr[1] = s->sr[0];
    if (sr == 0)
        s->sr[0] = 0x20;
    else if (sr > 0)
        s->sr[0] = ToFloat(sr, sr);
    else if (sr > -32768)
        s->sr[0] = ToFloat(sr, -sr);
    else
        s->sr[0] = -992;  // 0xFC20

    s->pk[1] = s->pk[0];
    s->pk[0] = pk0;

    // Tone detector.
    s->td = !tr && a2p < -11776 ? 1 : 0;

    // Adaptation speed control.
    s->dms += (fi - s->dms) >> 5;
    s->dml += ((fi << 2) - s->dml) >> 7;
    if (tr)
        s->ap = 256;
    else if (y < 1536 || s->td == 1 || std::abs((s->dms << 2) - s->dml) >= (s->dml >> 3))
        s->ap += (0x200 - s->ap) >> 4;
    else
        s->ap += (-s->ap) >> 4;

    return code;
}

CAudioEncoder::CAudioEncoder() { G726InitState(&state_); }

bool CAudioEncoder::Init(int /*size*/) {
    G726InitState(&state_);
    return true;
}

int CAudioEncoder::Encode(const uint8_t* input, int length, uint8_t* output) {
    if (length <= 0 || !input || !output) return 0;
    int pairs = length / 2;
    for (int k = 0; k < pairs; ++k) {
        int hi = G726EncodeSample(input[2 * k], G726_CODING_ALAW, &state_);
        int lo = G726EncodeSample(input[2 * k + 1], G726_CODING_ALAW, &state_);
        output[k] = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
    }
    if (length & 1) {
        output[pairs] = static_cast<uint8_t>(G726EncodeSample(input[length - 1], G726_CODING_ALAW, &state_) << 4);
        return pairs + 1;
    }
    return pairs;
}

void CAudioEncoder::Release() {}
