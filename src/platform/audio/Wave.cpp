/*
 * Builds format records, reads the device names from the settings and holds the state shared by
 * the whole process: the output volume and ALSA's error handler. Setting the volume only stores
 * the number, and no device is touched here.
 */
#include "platform/audio/Wave.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "platform/Settings.h"

namespace platform {
namespace {

std::atomic<uint32_t> g_volume{0xFFFFFFFFu};

void QuietHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

WaveFormat MakeWaveFormat(uint16_t formatTag, uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels) {
    WaveFormat f;
    f.formatTag = formatTag;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, which at 8000 frames a
    // second makes 32000 bytes a second.
    f.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    f.extraSize = 0;
    return f;
}

QString WaveOutDeviceName() {
    return Settings::ReadString(QStringLiteral("Options"), QStringLiteral("Audio Output Device"),
                                QStringLiteral("default"));
}

QString WaveInDeviceName() {
    return Settings::ReadString(QStringLiteral("Options"), QStringLiteral("Audio Input Device"),
                                QStringLiteral("default"));
}

bool SetWaveOutVolume(uint32_t volume) {
    g_volume.store(volume);
    return true;
}

bool GetWaveOutVolume(uint32_t* volume) {
    if (!volume) return false;
    *volume = g_volume.load();
    return true;
}

namespace audio_detail {
void SilenceAlsaErrors() {
    static std::once_flag once;
    // The handler is global to the ALSA library, so one installation serves every device object.
    std::call_once(once, [] { snd_lib_error_set_handler(QuietHandler); });
}
}  // namespace audio_detail

}  // namespace platform
