#pragma once
// Text: UTF-16 (QString) inside, UTF-8 where the system speaks 8-bit text ("the ANSI code page").
#include <QString>
#include <string>

namespace platform {

std::string ToAnsi(const QString& text);
QString FromAnsi(const std::string& text);
QString FromAnsi(const char* data, size_t size);

// Percent-encodes `text` (UTF-8) for use inside a URL's userinfo: everything outside the unreserved set.
std::string PercentEncodeUserinfo(const std::string& text);

}  // namespace platform
