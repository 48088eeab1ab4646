/*
 * Checks the SHA-1 and Base64 code against published vectors and against two independent
 * implementations, OpenSSL and Python. The helpers feed a message to CSha1 in pieces of a chosen
 * size and turn the digest into hex text, so that results can be compared as strings. The login
 * hash and the double Base64 encoding are then rebuilt in Python from the same password.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

#include "CgiTestSupport.h"
#include "cgi/Base64.h"
#include "cgi/Sha1.h"

using cgitest::Python;

namespace {

// Writes the high four bits first and in lower case, so 0xa9 becomes "a9", the form that the
// expected digests use.
std::string Hex(const uint8_t* d, size_t n) {
    static const char k[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += k[d[i] >> 4];
        s += k[d[i] & 15];
    }
    return s;
}

// The last piece is cut to what remains: 130 bytes in pieces of 63 go in as 63, 63 and 4. The
// piece size must not be 0, or the loop would not advance. Empty data makes no Update call, so
// Final alone has to give the digest of the empty message.
std::string Digest(const std::string& data, size_t piece) {
    CSha1 sha;
    for (size_t at = 0; at < data.size(); at += piece)
        sha.Update(reinterpret_cast<const uint8_t*>(data.data()) + at, std::min(piece, data.size() - at));
    uint8_t d[20];
    sha.Final(d);
    return Hex(d, 20);
}

}  // namespace

// The FIPS 180 test messages, fed whole and in awkward pieces.
TEST(Sha1, FipsVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        // The sizes lie around the 64-byte block: 63 leaves a partly filled buffer between calls,
        // 64 fills it exactly and 1000 spans several blocks. Size plus one feeds the message in
        // one call and is still 1 for the empty message.
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(1000), c.message.size() + 1}) {
            if (piece == 1 && c.message.size() > 100000) continue;
            EXPECT_EQ(Digest(c.message, piece), c.digest) << c.message.size() << " bytes in pieces of " << piece;
        }
    }
    QString hex;
    EXPECT_EQ(Sha1HexString("abc", &hex), 1);
    EXPECT_EQ(hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
    Sha1HexString("", &hex);
    EXPECT_EQ(hex, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Every length around the block and padding boundaries agrees with OpenSSL.
TEST(Sha1, AgreesWithOpenSsl) {
    // The fixed seed gives the same bytes on each run, so a failing length can be repeated.
    std::mt19937 rng(7);
    for (size_t len = 0; len <= 300; ++len) {
        std::string data(len, '\0');
        for (auto& ch : data) ch = static_cast<char>(rng());
        uint8_t ref[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), ref);
        // The piece size runs from 1 to 70 along with the length: length 69 goes in whole, length
        // 70 byte by byte.
        ASSERT_EQ(Digest(data, 1 + len % 70), Hex(ref, sizeof ref)) << "length " << len;
    }
}

// The login hash and Sha1HexString of texts beyond ASCII, against Python's hashlib.
TEST(Sha1, LogInHashAgreesWithPython) {
    const QStringList passwords = {"", "admin1234", "p@ss w0rd&=+", QString::fromUtf8("пароль-비밀번호"),
                                   QString(40, 'x')};
    for (const QString& pw : passwords) {
        // The password travels to Python as Base64, so quotes, spaces and letters outside ASCII
        // cannot disturb the script text.
        QString b64 = QString::fromLatin1(pw.toUtf8().toBase64());
        // The hash has two steps: the salt's digest as hex text, followed by the password's UTF-8
        // bytes, is hashed again. If Python does not finish, the expected text is empty and the
        // comparison fails.
        QString expected = Python(
            "import hashlib,base64\n"
            "s=lambda b: hashlib.sha1(b).hexdigest()\n"
            "pw=base64.b64decode('" + b64 + "')\n"
            "print(s(s(b'Ropeq').encode()+pw))");
        QString hash;
        MakeLogInPasswordHash(pw, &hash);
        EXPECT_EQ(hash, expected) << pw.toStdString();
        EXPECT_EQ(hash.size(), 40);
        QString direct, viaPython = Python("import hashlib,base64\nprint(hashlib.sha1(base64.b64decode('" + b64 +
                                           "')).hexdigest())");
        Sha1HexString(pw, &direct);
        EXPECT_EQ(direct, viaPython);
    }
    // The empty password hashes the salt's hex text alone.
    QString salt, empty, again;
    Sha1HexString("Ropeq", &salt);
    Sha1HexString(salt, &empty);
    MakeLogInPasswordHash("", &again);
    EXPECT_EQ(again, empty);
}

// RFC 4648 vectors, the size of the allocation, and the double encoding against Python's base64.
TEST(Base64, RfcVectorsAndDoubleEncoding) {
    const char* cases[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::unique_ptr<char[]> text;
        size_t len = strlen(c[0]);
        size_t size = Base64EncodeBuffer(reinterpret_cast<const uint8_t*>(c[0]), len, &text);
        EXPECT_STREQ(text.get(), c[1]);
        // The size counts the closing zero byte: for the 4 letters of "foob" it is 4 + 4 + 1 = 9,
        // and for empty input 1.
        EXPECT_EQ(size, len / 3 * 4 + (len % 3 ? 4 : 0) + 1);
        CBase64 b;
        QString out;
        EXPECT_EQ(b.Encode(QString::fromLatin1(c[0]), &out), 1);
        EXPECT_EQ(out, QString::fromLatin1(c[1]));
    }
    // The long password has 1503 bytes, which become 2004 characters after the first pass and 2672
    // after the second, so the output must not be limited to a short buffer.
    const QStringList passwords = {"admin1234", "a", QString::fromUtf8("Пароль 1"), QString(1500, 'z') + "end"};
    for (const QString& pw : passwords) {
        QString once, twice;
        CBase64 b;
        b.Encode(pw, &once);
        b.Encode(once, &twice);
        QString b64 = QString::fromLatin1(pw.toUtf8().toBase64());
        QString expected = Python("import base64\nraw=base64.b64decode('" + b64 +
                                  "')\nprint(base64.b64encode(base64.b64encode(raw)).decode())");
        EXPECT_EQ(twice, expected) << pw.left(20).toStdString();
    }
}
