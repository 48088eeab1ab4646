/*
 * Computes SHA-1 digests over data fed in pieces and builds the salted login hash from them.
 * Update gathers bytes in a 64-byte buffer and passes each full block to Transform, which folds it
 * into the five state words; Final pads through Update and writes out the digest. Final leaves the
 * state words zeroed, so an object needs Reset before it can hash another message.
 */
#include "cgi/Sha1.h"

#include <cstring>
#include <string>

#include "platform/Text.h"

namespace {
inline uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

const char* const kLogInSalt = "Ropeq";

CSha1::~CSha1() {
    // Wipe what the context may still hold of a secret.
    volatile uint8_t* p = buffer_;
    // Stores through a volatile pointer can't be dropped as dead writes, although nothing reads
    // the buffer afterwards.
    for (size_t i = 0; i < sizeof buffer_; ++i) p[i] = 0;
}

void CSha1::Reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    countLow_ = countHigh_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
}

void CSha1::Transform(const uint8_t block[64]) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    // Adding to the earlier state, not replacing it, chains each block to those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void CSha1::Update(const uint8_t* data, size_t count) {
    size_t used = (countLow_ >> 3) & 63;
    uint64_t bits = (uint64_t(countHigh_) << 32 | countLow_) + (uint64_t(count) << 3);
    countLow_ = static_cast<uint32_t>(bits);
    countHigh_ = static_cast<uint32_t>(bits >> 32);
    size_t i = 0;
    if (used + count >= 64) {
        // Tops up the partly filled block first. With 60 bytes held and 10 arriving, i becomes 4,
        // one block is transformed and the last 6 bytes start the next one.
        i = 64 - used;
        std::memcpy(buffer_ + used, data, i);
        Transform(buffer_);
        for (; i + 63 < count; i += 64) Transform(data + i);
        used = 0;
    }
    if (count > i) std::memcpy(buffer_ + used, data + i, count - i);
}

void CSha1::Final(uint8_t digest[20]) {
    uint8_t length[8];
    // The bit length is saved big-endian before padding, because the Update calls below advance
    // the counters too.
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(countHigh_ >> (24 - 8 * i));
        length[4 + i] = static_cast<uint8_t>(countLow_ >> (24 - 8 * i));
    }
    const uint8_t pad80 = 0x80, zero = 0;
    // Padding must end at byte 56 to leave 8 for the length. A 3-byte message gets 0x80 and 52
    // zeros; a 60-byte one runs on into a second block.
    Update(&pad80, 1);
    while (((countLow_ >> 3) & 63) != 56) Update(&zero, 1);
    Update(length, 8);
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
    std::memset(buffer_, 0, sizeof buffer_);
    std::memset(state_, 0, sizeof state_);
    countLow_ = countHigh_ = 0;
}

int Sha1HexString(const QString& text, QString* result) {
    // The whole 8-bit form is hashed: a cut would give the digest of another text.
    std::string bytes = platform::ToAnsi(text);
    CSha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint8_t digest[20];
    sha.Final(digest);
    static const char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(40);
    for (uint8_t b : digest) {
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 15]);
    }
    std::fill(bytes.begin(), bytes.end(), '\0');
    *result = out;
    return 1;
}

void MakeLogInPasswordHash(const QString& password, QString* hash) {
    QString salted;
    Sha1HexString(QString::fromLatin1(kLogInSalt), &salted);
    // The salt's 40 hex digits, not its raw text, go before the password.
    Sha1HexString(salted + password, hash);
}
