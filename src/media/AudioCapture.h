#pragma once
// Talk-back capture: the microphone recorded as 8 kHz A-law in 1024-byte buffers; each full buffer
// is encoded to G.726 (512 bytes) and sent as one datagram while the sender is connected.
#include <atomic>
#include <cstdint>
#include <memory>

#include "media/AudioEncoder.h"
#include "media/AudioSender.h"
#include "platform/audio/WaveIn.h"

class CAudioCapture {
public:
    static constexpr int kBufferBytes = 1024;
    static constexpr int kInitialBuffers = 5;
    static constexpr int kOutputBytes = 3000;

    CAudioCapture();
    CAudioCapture(const CAudioCapture&) = delete;
    CAudioCapture& operator=(const CAudioCapture&) = delete;
    ~CAudioCapture();

    // Opens the capture device and starts recording; false when already capturing or the sender is
    // not connected. A device that cannot be opened or started posts code 512 through the sender's
    // notify message and is left closed.
    bool Start();
    // Stops recording, takes the buffers back and closes the device; false when not capturing.
    bool Stop();
    // Disconnects the sender.
    bool Disconnect();
    // Before deletion: stops, releases the sender and the encoder.
    void Release();

    CAudioSender* Sender() { return sender_.get(); }
    bool IsCapturing() const { return capturing_.load(); }
    int OutstandingBuffers() const { return outstanding_.load(); }

    // The device's callback; `instance` is the capture object.
    static void WaveInProc(platform::WaveIn* device, uint32_t message, void* instance, platform::WaveHeader* header);
    void OnWaveInData(uint32_t message, platform::WaveHeader* header);
    // Queues `count` fresh buffers with the device; gives the number queued.
    int AddBuffers(int count);

private:
    std::atomic<bool> capturing_{false};
    platform::WaveFormat format_;
    platform::WaveIn device_;
    std::atomic<int> outstanding_{0};
    std::unique_ptr<CAudioSender> sender_;
    std::unique_ptr<CAudioEncoder> encoder_;
    std::unique_ptr<uint8_t[]> output_;
};
