#pragma once
// Puts the audio devices of a test on the file device of zelk-test.conf (no sound card needed).
#include <stdlib.h>

#include <QString>

#include "platform/Settings.h"

namespace alsatest {

inline QString FileDevice(const QString& out, const QString& in) {
    return QStringLiteral("zelk_file:OUT=\"%1\",IN=\"%2\"").arg(out, in);
}

// Call before the first device is opened: ALSA reads its configuration then.
inline void UseTestConfig() { setenv("ALSA_CONFIG_PATH", ZELK_TESTS_DIR "/media/alsa/zelk-test.conf", 1); }

inline void SetOutputDevice(const QString& name) {
    platform::Settings::WriteString(QStringLiteral("Options"), QStringLiteral("Audio Output Device"), name);
}

inline void SetInputDevice(const QString& name) {
    platform::Settings::WriteString(QStringLiteral("Options"), QStringLiteral("Audio Input Device"), name);
}

}  // namespace alsatest
