#pragma once
#include <QString>

// Splits "scheme://host[:port]/path" into its parts. Outputs that the address does not have are left
// untouched. False for no address, for a scheme part without ':', or for a part longer than its limit
// (scheme 19, host 1023, port 7, path 1023 characters).
bool SplitUrl(const QString& address, QString* scheme, QString* host, QString* port, QString* path);

constexpr int kUrlSchemeMax = 19;
constexpr int kUrlHostMax = 1023;
constexpr int kUrlPortMax = 7;
constexpr int kUrlPathMax = 1023;
