#pragma once
// The display window's audio output: G.711 packets from the stream (A-law or mu-law at 8 kHz, by the
// packet's MediaKind) are copied into a 16-entry ring by the reader thread and played by the player's
// own thread through 16 device buffers, expanded to 16-bit and scaled by the output volume.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/StreamPacket.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/audio/WaveOut.h"

// The packet ring between the reader thread and the player thread. A full ring drops the new
// packet; a popped packet is swapped out of the ring, so the writer never touches a block that the
// player is still reading. Blocks keep their capacity: no allocation once they have grown.
class CAudioRing {
public:
    static constexpr int kEntries = 16;

    CAudioRing();
    // Copies the packet in; false when it was dropped (ring full, or no memory).
    bool PushPacket(const uint8_t* data, int length, uint8_t kind);
    // Moves the oldest packet into `block` (whose old contents go back to the ring for reuse);
    // false when the ring is empty.
    bool PopPacket(std::vector<uint8_t>* block, uint8_t* kind);
    // Forgets the queued packets, keeping the blocks for reuse.
    void Discard();
    // Frees every block.
    void ClearQueue();
    int Count() const;
    uint64_t Dropped() const { return dropped_.load(); }

private:
    struct Entry {
        std::vector<uint8_t> block;
        uint8_t kind = MEDIA_NONE;
    };
    mutable std::mutex lock_;
    Entry ring_[kEntries];
    int write_ = 0;
    int read_ = 0;
    int count_ = 0;
    std::atomic<uint64_t> dropped_{0};
};

class CWaveOutPlayer {
public:
    static constexpr int kDeviceBuffers = 16;

    // Sets up the ring, the event and the format (the device is opened by the first packet).
    CWaveOutPlayer();
    CWaveOutPlayer(const CWaveOutPlayer&) = delete;
    CWaveOutPlayer& operator=(const CWaveOutPlayer&) = delete;
    ~CWaveOutPlayer();

    // Creates the player thread.
    bool Start();
    // Queues one G.711 packet (kind MEDIA_G711A or MEDIA_G711U). Dropped while not running or not
    // enabled, or when the device cannot be opened; the next packet tries again.
    void Play(const uint8_t* data, int length, uint8_t kind = MEDIA_G711U);
    // Stops the thread (waiting for it), closes the device and frees the ring.
    void Close();

    // Written by the display window under its audio mutex.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled_.load(); }
    bool IsRunning() const { return running_.load(); }
    bool IsDeviceOpen() const { return deviceOpen_.load(); }
    // Waits until every queued packet has gone to the device; false on time-out.
    bool WaitIdle(uint32_t timeoutMs);

private:
    bool OpenDevice();
    bool PrepareBuffers(int length);
    void UnprepareBuffers();
    void ThreadProc();
    void WritePacket(const std::vector<uint8_t>& block, uint8_t kind, int* headerIndex);
    void SetIdle(bool busy);
    void UpdateGain();

    // Samples per device buffer: 3 x the length of the first packet played.
    int blockSize_ = 0;
    std::atomic<bool> prepared_{false};
    platform::WaveOut device_;
    struct Buffer {
        platform::WaveHeader header;
        std::vector<int16_t> samples;
    };
    Buffer buffers_[kDeviceBuffers];
    platform::Event wakeUp_{platform::Event::Reset::Auto};
    platform::WaveFormat format_;  // what the device is opened with: 16-bit mono at 8 kHz
    platform::Thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> enabled_{false};
    std::atomic<bool> deviceOpen_{false};
    std::mutex deviceLock_;  // opening and preparing (reader thread) against the teardown (player thread)
    bool closed_ = false;    // under deviceLock_: the thread has torn the device down for good
    CAudioRing ring_;

    // Expansion tables with the volume applied, rebuilt when the volume changes (player thread).
    uint32_t gainVolume_ = 0;
    bool gainValid_ = false;
    int16_t alaw_[256];
    int16_t ulaw_[256];

    // Idle tracking for WaitIdle.
    std::mutex idleLock_;
    std::condition_variable idleCv_;
    bool busy_ = false;
};
