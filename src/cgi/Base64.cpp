/*
 * Encodes bytes as padded Base64 and offers the same for Qt strings. Encode converts the text to
 * its 8-bit form, passes it through the member buffer work_ and hands the result back as a
 * QString. work_ and workSize_ describe one buffer and must change together.
 */
#include "cgi/Base64.h"

#include <cstring>
#include <string>

#include "platform/Text.h"

size_t Base64EncodeBuffer(const uint8_t* data, size_t length, std::unique_ptr<char[]>* text) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Four characters per started group of three bytes, plus the terminator: 4 bytes need 4 + 4 +
    // 1 = 9, and empty input needs 1.
    size_t size = length / 3 * 4 + (length % 3 ? 4 : 0) + 1;
    auto out = std::make_unique<char[]>(size);
    size_t o = 0, i = 0;
    // Written as i + 2 < length because length - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < length; i += 3) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // A single byte left over gives two characters and two pads: "M" (0x4D) becomes "TQ==".
    if (length - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (length - i == 2) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    out[o] = '\0';
    *text = std::move(out);
    // The size counts the terminator, so callers subtract one for the text length.
    return size;
}

CBase64::~CBase64() { FreeWork(); }

void CBase64::FreeWork() {
    if (work_) std::memset(work_.get(), 0, workSize_);
    work_.reset();
    workSize_ = 0;
}

int CBase64::Encode(const QString& text, QString* result) {
    FreeWork();
    // The whole 8-bit form is encoded: a cut would set another password than the one typed.
    std::string bytes = platform::ToAnsi(text);
    // The extra byte keeps the buffer non-empty for empty text; it is not encoded.
    workSize_ = bytes.size() + 1;
    work_ = std::make_unique<char[]>(workSize_);
    std::memcpy(work_.get(), bytes.data(), bytes.size());
    std::fill(bytes.begin(), bytes.end(), '\0');
    std::unique_ptr<char[]> encoded;
    size_t size = Base64EncodeBuffer(reinterpret_cast<const uint8_t*>(work_.get()), workSize_ - 1, &encoded);
    *result = QString::fromLatin1(encoded.get(), static_cast<qsizetype>(size - 1));
    std::memset(encoded.get(), 0, size);
    FreeWork();
    return 1;
}
