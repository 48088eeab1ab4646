/*
 * Converts between QString and 8-bit UTF-8 strings, and escapes text byte by byte for a URL's
 * userinfo.
 */
#include "platform/Text.h"

namespace platform {

std::string ToAnsi(const QString& text) { return text.toStdString(); }

QString FromAnsi(const std::string& text) { return QString::fromStdString(text); }

QString FromAnsi(const char* data, size_t size) {
    return QString::fromUtf8(data, static_cast<qsizetype>(size));
}

std::string PercentEncodeUserinfo(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The byte must be unsigned: a negative char would index outside kHex. A multi-byte character
    // yields one escape per byte, so C3 A9 becomes "%C3%A9".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace platform
