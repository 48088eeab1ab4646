/*
 * Reads and writes single values in one INI file and keeps no QSettings object between calls. Each
 * read or write holds g_settingsMutex from start to end; WriteValue does not lock by itself and
 * relies on its caller for that. The path is worked out anew on every call, and this step creates
 * the folder if it is absent, even for a read.
 */
#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <mutex>

namespace platform {
namespace {

std::mutex g_settingsMutex;

// The file may hold the stream password: its folder is made for this user alone (mode 0700).
QString IniPath() {
    QByteArray dir = qgetenv("ZELK_CONFIG_DIR");
    QString base = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                       QStringLiteral("/ZelkLivePlayer")
                                 : QString::fromUtf8(dir);
    // mkpath makes only the parents; the last folder is left to mkdir so that it has its mode from
    // the start. For /a/b/c, mkpath makes /a/b and mkdir makes c.
    if (!QFileInfo::exists(base) && QDir().mkpath(QFileInfo(base).absolutePath()))
        ::mkdir(QFile::encodeName(base).constData(), 0700);
    return base + QStringLiteral("/ZelkLivePlayer.ini");
}

// Writes `value` under `key` and keeps the file readable by this user alone (mode 0600), also when
// it was made before or by a rewrite under another umask.
bool WriteValue(const QString& key, const QVariant& value) {
    const QString path = IniPath();
    const QByteArray native = QFile::encodeName(path);
    // Creating the file before QSettings opens it lets a new one start with the narrow mode. A
    // failed open is passed over here; the result comes from status() below.
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, value);
    // Writes now, so that the mode check below sees the finished file and status() covers this
    // write.
    s.sync();
    struct stat st {};
    // lstat looks at a link itself and not at its target, so chmod is skipped for a symbolic link.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600)
        ::chmod(native.constData(), 0600);
    return s.status() == QSettings::NoError;
}

QString Key(const QString& section, const QString& entry) { return section + QLatin1Char('/') + entry; }

}  // namespace

QString Settings::FilePath() { return IniPath(); }

int Settings::ReadInt(const QString& section, const QString& entry, int defaultValue) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    bool ok = false;
    int v = s.value(Key(section, entry), defaultValue).toInt(&ok);
    // A missing key and a stored text that is no integer, such as "abc", both give the default.
    return ok ? v : defaultValue;
}

bool Settings::WriteInt(const QString& section, const QString& entry, int value) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return WriteValue(Key(section, entry), value);
}

QString Settings::ReadString(const QString& section, const QString& entry, const QString& defaultValue) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    QSettings s(IniPath(), QSettings::IniFormat);
    return s.value(Key(section, entry), defaultValue).toString();
}

bool Settings::WriteString(const QString& section, const QString& entry, const QString& value) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return WriteValue(Key(section, entry), value);
}

}  // namespace platform
