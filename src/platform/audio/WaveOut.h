#pragma once
// Wave output on an ALSA playback device: 16-bit PCM written a buffer at a time, without callbacks.
#include <atomic>
#include <cstdint>

#include "platform/audio/Wave.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform {

class WaveOut {
public:
    WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;
    ~WaveOut();

    // Opens the output device of the setting for `format` (16-bit PCM). False when the device cannot
    // be opened or refuses the format; nothing stays open then.
    bool Open(const WaveFormat& format);
    bool IsOpen() const { return pcm_ != nullptr; }

    bool Prepare(WaveHeader* header);
    bool Unprepare(WaveHeader* header);
    // Queues header->bufferLength bytes on the device; blocks while the device's own buffer is full.
    // The header's data may be reused as soon as it returns. False on a device error or after Abort.
    bool Write(WaveHeader* header);
    void Pause();
    // Drops whatever the device still holds.
    void Reset();
    void Close();
    // Any thread: a blocked Write returns at once, and later ones fail, until the next Open.
    void Abort() { aborted_.store(true); }

private:
    snd_pcm_t* pcm_ = nullptr;
    uint32_t frameBytes_ = 2;
    std::atomic<bool> aborted_{false};
};

}  // namespace platform
