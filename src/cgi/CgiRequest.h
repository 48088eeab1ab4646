#pragma once
// The one place where every CGI request path is built. A format holds "%s" and "%d" directives; each
// takes the next argument. Free-text values (Text) are percent-encoded for control characters, space,
// '"', '#', '%', '&', '<', '>', '\', '^', '`', '{', '|', '}' and non-ASCII bytes (the camera decodes
// %XX); parts the client builds itself (Raw: fixed table texts, the sign-in part) go in as they stand,
// so the '&' between keys and the '+' between list items stay raw, and so do the Base64 characters.
#include <QString>
#include <initializer_list>

struct CgiArg {
    enum class Kind { Number, Text, Raw };
    Kind kind;
    long long number = 0;
    QString text;
};

inline CgiArg Num(long long n) { return {CgiArg::Kind::Number, n, {}}; }
inline CgiArg Text(const QString& s) { return {CgiArg::Kind::Text, 0, s}; }
inline CgiArg Raw(const QString& s) { return {CgiArg::Kind::Raw, 0, s}; }

// A recording name as the camera lists it: not empty, not "." or "..", no '/', '\\' or control
// character, so that it stays inside its folder wherever it is used.
bool IsPlainRecordingName(const QString& name);

// Percent-encodes a free-text value (UTF-8) as described above.
QString EncodeCgiValue(const QString& value);

// Formats `format` with `args`. The length of the request before encoding is bounded by `limit`
// characters (the request buffer less its terminator); a request that would not fit, or a format
// whose directives do not match the arguments, gives the empty text (such a request is not sent).
QString FormatCgi(const char* format, std::initializer_list<CgiArg> args, int limit = 254);
