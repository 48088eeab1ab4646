#pragma once
// What wave-out and wave-in share: the format record, the buffer header and the device settings.
// Devices are ALSA PCMs named by a setting ("Options", "Audio Output Device" / "Audio Input Device",
// "default" when unset), so any ALSA device or definition can be chosen, and tests run on a file
// device without a sound card.
#include <QString>
#include <cstdint>

namespace platform {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_ALAW = 6;
constexpr uint16_t WAVE_FORMAT_MULAW = 7;

struct WaveFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 8000;
    uint32_t avgBytesPerSec = 16000;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

// A format of `channels` x `bitsPerSample` at `samplesPerSec`, its block and byte rates worked out.
WaveFormat MakeWaveFormat(uint16_t formatTag, uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels = 1);

// Header flags.
constexpr uint32_t WHDR_DONE = 0x1;
constexpr uint32_t WHDR_PREPARED = 0x2;
constexpr uint32_t WHDR_INQUEUE = 0x10;

// One buffer handed to a device. The caller owns the header and its data.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;   // bytes of `data` (for wave-out: the bytes to play)
    uint32_t bytesRecorded = 0;  // wave-in: bytes filled
    uint32_t flags = 0;
    void* user = nullptr;
};

QString WaveOutDeviceName();
QString WaveInDeviceName();

// The process-wide output volume of device 0 in the platform's form: the low word is the left
// channel, the high word the right, 0xFFFF full. Players apply it as their own gain (the output is
// mono: the left word). Starts at full volume.
bool SetWaveOutVolume(uint32_t volume);
bool GetWaveOutVolume(uint32_t* volume);

namespace audio_detail {
// Keeps ALSA's own diagnostics off stderr (once per process).
void SilenceAlsaErrors();
}

}  // namespace platform
