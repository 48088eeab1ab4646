#pragma once
// SHA-1 (FIPS 180-1), its lower-case hexadecimal text form, and the login password hash.
#include <QString>
#include <cstddef>
#include <cstdint>

class CSha1 {
public:
    CSha1() { Reset(); }
    ~CSha1();
    void Reset();
    void Update(const uint8_t* data, size_t count);
    // Pads, writes the 20-byte digest and wipes the context.
    void Final(uint8_t digest[20]);

private:
    void Transform(const uint8_t block[64]);

    uint32_t state_[5];
    uint32_t countLow_ = 0, countHigh_ = 0;  // message length in bits
    uint8_t buffer_[64];
};

// The SHA-1 of the text's 8-bit form as 40 lower-case hexadecimal digits. Returns 1.
int Sha1HexString(const QString& text, QString* result);

// The hash the camera expects as the login password: Sha1HexString(Sha1HexString(salt) + password).
void MakeLogInPasswordHash(const QString& password, QString* hash);

// The camera's fixed login salt.
extern const char* const kLogInSalt;
