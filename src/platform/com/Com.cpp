/*
 * Converts ids between their 16 bytes and text, keeping the bytes in written order.
 */
#include "platform/com/Com.h"

#include <QByteArray>

namespace platform {

QString Guid::ToString() const {
    static const char* hex = "0123456789ABCDEF";
    QString s;
    // 32 digits, 4 dashes and 2 braces.
    s.reserve(38);
    s += QLatin1Char('{');
    for (size_t i = 0; i < 16; ++i) {
        // Dashes before these bytes split the digits into groups of 8, 4, 4, 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += QLatin1Char('-');
        s += QLatin1Char(hex[bytes[i] >> 4]);
        s += QLatin1Char(hex[bytes[i] & 15]);
    }
    s += QLatin1Char('}');
    return s;
}

Guid Guid::FromString(const QString& text) {
    QByteArray a = text.toLatin1();
    return Parse(std::string_view(a.constData(), static_cast<size_t>(a.size())));
}

}  // namespace platform
