/*
 * Records from a non-blocking ALSA device into a queue of caller-owned buffers. The usual order is
 * Open, Prepare, AddBuffer and Start, then Reset and Close. A worker thread fills the front
 * buffer, takes it off the queue when full and passes it to the callback. The mutex guards the
 * queue and the stop request, and it is released before each callback so that the callback can
 * queue buffers again.
 */
#include "platform/audio/WaveIn.h"

#include <alsa/asoundlib.h>

namespace platform {
namespace {

constexpr unsigned kLatencyUs = 500000;
constexpr int kWaitSliceMs = 50;  // a waiting read looks at the stop request this often

bool AlsaFormat(const WaveFormat& f, snd_pcm_format_t* out) {
    switch (f.formatTag) {
        case WAVE_FORMAT_ALAW: *out = SND_PCM_FORMAT_A_LAW; return f.bitsPerSample == 8;
        case WAVE_FORMAT_MULAW: *out = SND_PCM_FORMAT_MU_LAW; return f.bitsPerSample == 8;
        case WAVE_FORMAT_PCM:
            if (f.bitsPerSample == 8) *out = SND_PCM_FORMAT_U8;
            else if (f.bitsPerSample == 16) *out = SND_PCM_FORMAT_S16_LE;
            else return false;
            return true;
        default: return false;
    }
}

}  // namespace

WaveIn::WaveIn() { audio_detail::SilenceAlsaErrors(); }

WaveIn::~WaveIn() {
    // Reset comes first because Close refuses while the thread is attached or buffers are queued.
    Reset();
    Close();
}

bool WaveIn::Open(const WaveFormat& format, Callback callback, void* instance) {
    if (pcm_) return false;
    snd_pcm_format_t alsaFormat;
    if (!callback || !AlsaFormat(format, &alsaFormat) || format.channels < 1 || format.channels > 2 ||
        format.samplesPerSec == 0)
        return false;
    QByteArray name = WaveInDeviceName().toUtf8();
    snd_pcm_t* pcm = nullptr;
    // In non-blocking mode a read without data returns -EAGAIN instead of holding the thread where
    // it could not see a stop request.
    if (snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
    // The 1 lets ALSA resample when the hardware lacks the requested rate.
    if (snd_pcm_set_params(pcm, alsaFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.samplesPerSec,
                           1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    pcm_ = pcm;
    frameBytes_ = static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
    callback_ = callback;
    instance_ = instance;
    return true;
}

bool WaveIn::Prepare(WaveHeader* header) {
    // The buffer must hold at least one frame; with less, Run would ask for zero frames for ever
    // and never complete it.
    if (!pcm_ || !header || !header->data || header->bufferLength < frameBytes_) return false;
    header->flags = (header->flags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
    return true;
}

bool WaveIn::Unprepare(WaveHeader* header) {
    if (!header) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A queued header is still in use by the worker, which may be writing into its data.
    if (header->flags & WHDR_INQUEUE) return false;
    header->flags &= ~WHDR_PREPARED;
    return true;
}

bool WaveIn::AddBuffer(WaveHeader* header) {
    if (!pcm_ || !header || !(header->flags & WHDR_PREPARED)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps a header from standing in the queue twice.
    if (header->flags & WHDR_INQUEUE) return false;
    // A reused buffer is filled from its beginning again.
    header->bytesRecorded = 0;
    header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    queue_.push_back(header);
    cv_.notify_all();
    return true;
}

bool WaveIn::Start() {
    if (!pcm_) return false;
    if (thread_.joinable()) return true;
    snd_pcm_state_t state = snd_pcm_state(pcm_);
    // Stop leaves the device dropped, which ALSA does not start from directly, so a restart has to
    // prepare it again. After Open it is already prepared.
    if (state != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) return false;
    if (snd_pcm_start(pcm_) < 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An earlier Stop left the flag set; the new thread would return at once if it were not
        // cleared before the thread exists.
        stop_ = false;
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        snd_pcm_drop(pcm_);
        return false;
    }
    return true;
}

bool WaveIn::Stop() {
    if (!pcm_) return false;
    if (thread_.joinable()) {
        // A thread cannot join itself.
        if (thread_.get_id() == std::this_thread::get_id()) return false;  // not from the callback
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            cv_.notify_all();
        }
        // Joined without the mutex, which Run needs in order to see the request, and before the
        // drop, so that no read is in progress on the device.
        thread_.join();
    }
    snd_pcm_drop(pcm_);
    return true;
}

bool WaveIn::Reset() {
    if (!pcm_) return false;
    if (!Stop()) return false;
    // The worker is gone by now, so popping here cannot take a buffer that is being filled. The
    // loop ends only when the queue is empty, so a callback must not keep queueing buffers during
    // a Reset.
    for (;;) {
        WaveHeader* header;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) break;
            header = queue_.front();
            queue_.pop_front();
            header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        callback_(this, WIM_DATA, instance_, header);
    }
    return true;
}

bool WaveIn::Close() {
    if (!pcm_) return true;
    // A worker that ended by itself also counts until Stop has joined it.
    if (thread_.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) return false;
    }
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return true;
}

void WaveIn::Run() {
    for (;;) {
        WaveHeader* header;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            // The buffer stays at the front while it is filled, so it keeps its queued flag. If
            // Stop interrupts it, bytesRecorded remains and the next Start continues at that
            // point.
            header = queue_.front();
        }
        // Only this thread touches the front buffer's data until it is handed back.
        uint32_t room = (header->bufferLength - header->bytesRecorded) / frameBytes_;
        // Reads only whole frames into the space left: 320 bytes with 100 filled and 2-byte frames
        // ask for 110 frames at offset 100.
        snd_pcm_sframes_t n = snd_pcm_readi(pcm_, header->data + header->bytesRecorded, room);
        if (n == -EAGAIN || n == 0) {
            // The wait is bounded so that the loop soon gets back to the stop check.
            snd_pcm_wait(pcm_, kWaitSliceMs);
            continue;
        }
        if (n < 0) {
            // Overrun or suspend: start again. A device that is gone ends the recording.
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 || snd_pcm_start(pcm_) < 0) {
                // Leaving here keeps the front buffer queued, for Reset to hand back with what it
                // holds.
                if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return;
            }
            continue;
        }
        header->bytesRecorded += static_cast<uint32_t>(n) * frameBytes_;
        // Full means that no further whole frame fits: with 2-byte frames, a buffer of 321 bytes
        // is complete at 320.
        if (header->bytesRecorded + frameBytes_ > header->bufferLength) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The front is still this header, since AddBuffer appends at the back and Reset
                // pops only after joining this thread.
                queue_.pop_front();
                header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
            }
            callback_(this, WIM_DATA, instance_, header);
        }
    }
}

}  // namespace platform
