#include "platform/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <mutex>

namespace platform {
namespace {

std::mutex g_settingsMutex;

QString IniPath() {
    QByteArray dir = qgetenv("ZELK_CONFIG_DIR");
    QString base = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                       QStringLiteral("/ZelkLivePlayer")
                                 : QString::fromUtf8(dir);
    QDir().mkpath(base);
    return base + QStringLiteral("/ZelkLivePlayer.ini");
}

QString Key(const QString& section, const QString& entry) { return section + QLatin1Char('/') + entry; }

}  // namespace

QString Settings::FilePath() { return IniPath(); }

int Settings::ReadInt(const QString& section, const QString& entry, int defaultValue) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    bool ok = false;
    int v = s.value(Key(section, entry), defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

bool Settings::WriteInt(const QString& section, const QString& entry, int value) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    s.setValue(Key(section, entry), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

QString Settings::ReadString(const QString& section, const QString& entry, const QString& defaultValue) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    return s.value(Key(section, entry), defaultValue).toString();
}

bool Settings::WriteString(const QString& section, const QString& entry, const QString& value) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    s.setValue(Key(section, entry), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace platform
