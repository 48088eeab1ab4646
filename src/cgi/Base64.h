#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding, no line breaks).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// Encodes `length` bytes into a new zero-terminated text; returns the size of that allocation
// (length / 3 * 4, 4 more when length is not a multiple of 3, and the terminator).
size_t Base64EncodeBuffer(const uint8_t* data, size_t length, std::unique_ptr<char[]>* text);

class CBase64 {
public:
    CBase64() = default;
    ~CBase64();
    CBase64(const CBase64&) = delete;
    CBase64& operator=(const CBase64&) = delete;

    // The Base64 of the text's 8-bit form. Returns 1.
    int Encode(const QString& text, QString* result);

private:
    void FreeWork();
    std::unique_ptr<char[]> work_;
    size_t workSize_ = 0;
};
