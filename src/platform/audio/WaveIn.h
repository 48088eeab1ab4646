#pragma once
// Wave input on an ALSA capture device, in the manner of a callback device: the owner queues
// buffers, the device fills them in order on its own thread and hands each full one back through the
// callback (WIM_DATA). The callback may queue new buffers.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio/Wave.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform {

constexpr uint32_t WIM_DATA = 0x3C0;

class WaveIn {
public:
    using Callback = void (*)(WaveIn* device, uint32_t message, void* instance, WaveHeader* header);

    WaveIn();
    WaveIn(const WaveIn&) = delete;
    WaveIn& operator=(const WaveIn&) = delete;
    // Stops, hands back the queued buffers and closes.
    ~WaveIn();

    // Opens the input device of the setting in `format` (A-law, mu-law, or 8- or 16-bit PCM). False
    // when the device cannot be opened or refuses the format; nothing stays open then.
    bool Open(const WaveFormat& format, Callback callback, void* instance);
    bool IsOpen() const { return pcm_ != nullptr; }

    bool Prepare(WaveHeader* header);
    // Refused while the buffer is queued.
    bool Unprepare(WaveHeader* header);
    // Queues a prepared buffer (any thread, the callback too).
    bool AddBuffer(WaveHeader* header);
    // Starts recording into the queued buffers.
    bool Start();
    // Stops recording and waits for a callback in progress; queued buffers stay queued.
    bool Stop();
    // Stops, then hands every queued buffer back through the callback, in order, on the calling
    // thread (bytesRecorded tells how much of each was filled).
    bool Reset();
    // False while buffers are still queued (Reset first).
    bool Close();

private:
    void Run();

    snd_pcm_t* pcm_ = nullptr;
    uint32_t frameBytes_ = 1;
    Callback callback_ = nullptr;
    void* instance_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<WaveHeader*> queue_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
