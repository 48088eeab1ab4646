/*
 * Plays 16-bit PCM by writing each prepared buffer to a non-blocking ALSA device on the caller's
 * thread. Write loops until ALSA has taken all whole frames, sleeping in short slices while the
 * device is full. An atomic flag lets another thread end that loop, and it stays set until Open
 * reaches the point of clearing it.
 */
#include "platform/audio/WaveOut.h"

#include <alsa/asoundlib.h>

namespace platform {
namespace {

constexpr unsigned kLatencyUs = 400000;  // the device's own buffer
constexpr int kWaitSliceMs = 50;         // a blocked write looks at the abort flag this often

}  // namespace

WaveOut::WaveOut() { audio_detail::SilenceAlsaErrors(); }

WaveOut::~WaveOut() { Close(); }

bool WaveOut::Open(const WaveFormat& format) {
    Close();
    if (format.formatTag != WAVE_FORMAT_PCM || format.bitsPerSample != 16 || format.channels < 1 ||
        format.channels > 2 || format.samplesPerSec == 0)
        return false;
    // Clears an earlier Abort, which would otherwise make every Write that has frames to play
    // fail.
    aborted_.store(false);
    QByteArray name = WaveOutDeviceName().toUtf8();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.samplesPerSec, 1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    // Start playing once a tenth of a second is queued rather than when the whole buffer is full.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) == 0) {
        // The threshold counts frames, not bytes: at 8000 Hz it is 800 frames, whatever the number
        // of channels.
        snd_pcm_sw_params_set_start_threshold(pcm, sw, format.samplesPerSec / 10);
        snd_pcm_sw_params(pcm, sw);
    }
    pcm_ = pcm;
    frameBytes_ = 2u * format.channels;
    return true;
}

bool WaveOut::Prepare(WaveHeader* header) {
    if (!pcm_ || !header || (header->bufferLength > 0 && !header->data)) return false;
    header->flags |= WHDR_PREPARED;
    return true;
}

bool WaveOut::Unprepare(WaveHeader* header) {
    if (!header) return false;
    header->flags &= ~WHDR_PREPARED;
    return true;
}

bool WaveOut::Write(WaveHeader* header) {
    if (!pcm_ || !header || !(header->flags & WHDR_PREPARED)) return false;
    header->flags &= ~WHDR_DONE;
    const uint8_t* p = header->data;
    // Rounds down to whole frames, so 321 mono bytes play as 160 frames and the odd byte is
    // ignored. A length of zero skips the loop and succeeds.
    snd_pcm_uframes_t frames = header->bufferLength / frameBytes_;
    bool ok = true;
    while (frames > 0) {
        if (aborted_.load()) {
            ok = false;
            break;
        }
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, frames);
        if (n == -EAGAIN) {
            // The device is full. The wait is limited so that the abort flag is looked at again
            // even if no space appears.
            snd_pcm_wait(pcm_, kWaitSliceMs);
            continue;
        }
        if (n < 0) {
            // Underrun or suspend: start again; anything else is a lost device.
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                ok = false;
                break;
            }
            // Nothing was taken, so the same frames are offered again.
            continue;
        }
        // ALSA may accept fewer frames than offered; the next pass continues behind them.
        p += static_cast<size_t>(n) * frameBytes_;
        frames -= static_cast<snd_pcm_uframes_t>(n);
    }
    // Set after a failure too: it means that Write has finished with the buffer, and only the
    // result tells whether all of it was queued.
    header->flags |= WHDR_DONE;
    return ok;
}

void WaveOut::Pause() {
    if (pcm_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_, 1);
}

void WaveOut::Reset() {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    // A dropped device accepts no frames until it is prepared again, so without this the next
    // Write would meet an error.
    snd_pcm_prepare(pcm_);
}

void WaveOut::Close() {
    if (!pcm_) return;
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

}  // namespace platform
