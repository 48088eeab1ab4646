#pragma once
// G.726 at 32 kbit/s (the algorithm of the former G.721) for the talk-back road, and the G.711
// expansions shared with the audio player.
//
// The encoder takes 8 kHz A-law samples and packs two 4-bit codes per byte, the first sample of each
// pair in the high nibble. Its state runs on from one block to the next for as long as the holder
// lives; only Init resets it.
#include <cstdint>

// The encoder's state: the variables of the Recommendation's encoder, in its fixed-point forms.
struct G726State {
    int32_t yl;        // slow (locked) quantizer scale factor
    int32_t yu;        // fast (unlocked) quantizer scale factor
    int32_t dms;       // short-term average of the transition value F
    int32_t dml;       // long-term average of F
    int32_t ap;        // speed-control parameter
    int32_t a[2];      // pole coefficients a1, a2
    int32_t b[6];      // zero coefficients b1..b6
    int32_t pk[2];     // signs of the two last partial reconstructed signals
    int16_t dq[6];     // the six last quantized differences, in the floating-point form
    int32_t sr[2];     // the two last reconstructed signals, in the floating-point form
    int32_t td;        // tone detected
};

// What one input sample of G726EncodeSample is.
enum G726Coding : int {
    G726_CODING_ULAW = 1,    // one mu-law byte
    G726_CODING_ALAW = 2,    // one A-law byte
    G726_CODING_LINEAR = 3,  // a 16-bit linear sample
};

// The reset values.
void G726InitState(G726State* state);
// Encodes one sample and advances the state: the code 0..15, or -1 (state untouched) for an unknown
// coding selector.
int G726EncodeSample(int sample, int coding, G726State* state);

// G.711 expansions to 16-bit linear: A-law gives -32256..32256 (0xD5 -> 8, 0x55 -> -8), mu-law
// -32124..32124 (0xFF -> 0, 0x00 -> -32124).
int16_t ALawToLinear(uint8_t alaw);
int16_t MuLawToLinear(uint8_t ulaw);
// The same expansions as 256-entry tables, indexed by the byte.
const int16_t* ALawTable();
const int16_t* MuLawTable();

class CAudioEncoder {
public:
    CAudioEncoder();
    CAudioEncoder(const CAudioEncoder&) = delete;
    CAudioEncoder& operator=(const CAudioEncoder&) = delete;

    // Resets the encoder state; the size argument is not used.
    bool Init(int size);
    // Encodes `length` A-law bytes into ceil(length / 2) bytes at `output` and returns that count;
    // 0 for length <= 0. With an odd length the last byte's low nibble is 0.
    int Encode(const uint8_t* input, int length, uint8_t* output);
    void Release();

    const G726State& State() const { return state_; }

private:
    G726State state_{};
};
