/*
 * Records the microphone and sends it on through a cycle of heap buffers. Start queues the first
 * ones; the device hands each filled buffer to WaveInProc, which forwards it to OnWaveInData to be
 * encoded, sent and freed, and AddBuffers queues a replacement. The capturing_ flag steers that
 * cycle: once it is cleared, returning buffers are freed without being sent or replaced, which is
 * how Stop drains the device. A buffer belongs to the device from a successful AddBuffer until its
 * callback.
 */
#include "media/AudioCapture.h"

#include <algorithm>
#include <new>

#include "common/WindowMessages.h"

namespace {

// One capture buffer: its header and its samples in one block.
struct CaptureBuffer {
    platform::WaveHeader header;
    uint8_t data[CAudioCapture::kBufferBytes];
};

}  // namespace

CAudioCapture::CAudioCapture()
    : sender_(std::make_unique<CAudioSender>()),
      encoder_(std::make_unique<CAudioEncoder>()),
      output_(std::make_unique<uint8_t[]>(kOutputBytes)) {
    format_ = platform::MakeWaveFormat(platform::WAVE_FORMAT_ALAW, 8000, 8);
    encoder_->Init(kOutputBytes);
}

CAudioCapture::~CAudioCapture() { Release(); }

bool CAudioCapture::Start() {
    if (capturing_.load() || !sender_ || !encoder_) return false;
    // Only a connected socket is worth recording for (a connect report may arrive after the
    // microphone was switched off again).
    if (!sender_->IsConnected()) return false;
    if (!device_.Open(format_, &CAudioCapture::WaveInProc, this)) {
        sender_->Notify(kTalkWaveInFailed);
        return false;
    }
    // Set before buffers are queued, because a callback that finds the flag clear neither sends
    // its buffer nor replaces it.
    capturing_.store(true);
    if (AddBuffers(kInitialBuffers) == 0 || !device_.Start()) {
        capturing_.store(false);
        device_.Reset();
        device_.Close();
        sender_->Notify(kTalkWaveInFailed);
        return false;
    }
    return true;
}

bool CAudioCapture::Stop() {
    if (!capturing_.load()) return false;
    // Cleared before Reset, or the callbacks it triggers would queue new buffers while the device
    // is being emptied.
    capturing_.store(false);
    device_.Stop();
    // Hands every outstanding buffer back through the callback, which frees it, before returning.
    device_.Reset();
    device_.Close();
    return true;
}

bool CAudioCapture::Disconnect() {
    if (sender_) sender_->Disconnect();
    return true;
}

void CAudioCapture::Release() {
    // Comes first because the callback uses sender_, encoder_ and output_ until the device is
    // closed.
    Stop();
    if (sender_) {
        sender_->Release();
        sender_.reset();
    }
    if (encoder_) {
        encoder_->Release();
        encoder_.reset();
    }
    output_.reset();
}

void CAudioCapture::WaveInProc(platform::WaveIn*, uint32_t message, void* instance, platform::WaveHeader* header) {
    static_cast<CAudioCapture*>(instance)->OnWaveInData(message, header);
}

void CAudioCapture::OnWaveInData(uint32_t message, platform::WaveHeader* header) {
    if (message != platform::WIM_DATA || !header) return;
    auto* buffer = static_cast<CaptureBuffer*>(header->user);
    device_.Unprepare(header);
    if (capturing_.load() && sender_ && sender_->IsConnected() && header->bytesRecorded > 0) {
        int length = static_cast<int>(std::min<uint32_t>(header->bytesRecorded, kBufferBytes));
        int n = encoder_->Encode(header->data, length, output_.get());
        sender_->Send(output_.get(), n);
    }
    delete buffer;
    outstanding_.fetch_sub(1);
    if (capturing_.load()) AddBuffers(1);
}

int CAudioCapture::AddBuffers(int count) {
    int added = 0;
    for (int i = 0; i < count; ++i) {
        auto* buffer = new (std::nothrow) CaptureBuffer{};
        if (!buffer) break;
        buffer->header.data = buffer->data;
        buffer->header.bufferLength = kBufferBytes;
        // The callback receives only the header, so this pointer leads it back to the block to
        // delete.
        buffer->header.user = buffer;
        if (!device_.Prepare(&buffer->header)) {
            delete buffer;
            break;
        }
        // Counted before the hand-over, so that a callback running before AddBuffer returns has
        // something to subtract.
        outstanding_.fetch_add(1);
        if (!device_.AddBuffer(&buffer->header)) {
            outstanding_.fetch_sub(1);
            device_.Unprepare(&buffer->header);
            delete buffer;
            break;
        }
        ++added;
    }
    return added;
}
