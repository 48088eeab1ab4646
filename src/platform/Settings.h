#pragma once
// The user's settings store (in place of the registry's profile functions): an INI file under the
// user's config folder, or under $ZELK_CONFIG_DIR when that is set (tests use it).
#include <QString>

namespace platform {

class Settings {
public:
    static int ReadInt(const QString& section, const QString& entry, int defaultValue);
    static bool WriteInt(const QString& section, const QString& entry, int value);
    static QString ReadString(const QString& section, const QString& entry, const QString& defaultValue);
    static bool WriteString(const QString& section, const QString& entry, const QString& value);
    // Full path of the INI file in use.
    static QString FilePath();
};

}  // namespace platform
