#include "net/SplitUrl.h"

bool SplitUrl(const QString& address, QString* scheme, QString* host, QString* port, QString* path) {
    if (address.isNull() || address.isEmpty()) return false;
    QString rest = address;
    qsizetype slashes = rest.indexOf(QStringLiteral("//"));
    if (slashes >= 0) {
        QString before = rest.left(slashes);
        if (before.size() > kUrlSchemeMax) return false;
        qsizetype colon = before.indexOf(QLatin1Char(':'));
        if (colon < 0) return false;
        if (scheme) *scheme = before.left(colon);
        rest = rest.mid(slashes + 2);
    }
    QString hostPart;
    qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        QString p = rest.mid(slash + 1);
        if (p.size() > kUrlPathMax) return false;
        if (path) *path = p;
        hostPart = rest.left(slash);
    } else {
        hostPart = rest;
    }
    qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString p = hostPart.mid(colon + 1);
        if (p.size() > kUrlPortMax) return false;
        if (port) *port = p;
        hostPart = hostPart.left(colon);
    }
    if (hostPart.size() > kUrlHostMax) return false;
    if (host) *host = hostPart;
    return true;
}
