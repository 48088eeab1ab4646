/*
 * Builds the text of one CGI request from a format and an argument list, giving the empty text
 * when the two do not match or the request is too long. FormatCgi passes each Text argument
 * through EncodeCgiValue. The recording-name check stands apart: FormatCgi does not run it, so
 * callers do.
 */
#include "cgi/CgiRequest.h"

#include <QByteArray>

bool IsPlainRecordingName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

QString EncodeCgiValue(const QString& value) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and spoil both the
        // comparisons and the kHex index. "é" is the bytes C3 A9 and gives %C3%A9.
        auto c = static_cast<unsigned char>(ch);
        bool encode = c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '%' || c == '&' || c == '<' ||
                      c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (encode) {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 15]);
        } else {
            out += QLatin1Char(static_cast<char>(c));
        }
    }
    return out;
}

QString FormatCgi(const char* format, std::initializer_list<CgiArg> args, int limit) {
    QString out;
    long long plainLength = 0;  // the request's length with every value as it stands
    auto arg = args.begin();
    for (const char* p = format; *p; ++p) {
        // The argument's kind, not the letter s or d, decides how it is written. Any other '%' is
        // copied as it stands.
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            if (arg == args.end()) return {};
            if (arg->kind == CgiArg::Kind::Number) {
                QString n = QString::number(arg->number);
                out += n;
                plainLength += n.size();
            } else if (arg->kind == CgiArg::Kind::Text) {
                out += EncodeCgiValue(arg->text);
                // A space counts 1 here, though it adds three characters to the request.
                plainLength += arg->text.size();
            } else {
                out += arg->text;
                plainLength += arg->text.size();
            }
            ++arg;
            ++p;
        } else {
            out += QLatin1Char(*p);
            ++plainLength;
        }
    }
    if (arg != args.end() || plainLength > limit) return {};
    return out;
}
