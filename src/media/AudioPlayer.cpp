/*
 * Plays G.711 packets on a thread of its own, so that the caller of Play does not wait while
 * samples are written. Play opens and prepares the device for the first accepted packet, copies
 * the packet into the ring and sets wakeUp_; ThreadProc then drains the ring, and WritePacket
 * expands the bytes through volume-scaled tables into rotating device buffers. Packets are
 * accepted only after Start has succeeded and SetEnabled(true) has been called. Close ends the
 * thread, which tears the device down itself on its way out.
 */
#include "media/AudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "media/AudioEncoder.h"

// ---- CAudioRing ----

CAudioRing::CAudioRing() = default;

bool CAudioRing::PushPacket(const uint8_t* data, int length, uint8_t kind) {
    std::lock_guard<std::mutex> lock(lock_);
    if (count_ >= kEntries) {
        dropped_.fetch_add(1);
        return false;
    }
    Entry& e = ring_[write_];
    try {
        e.block.assign(data, data + length);  // reuses the block when it is big enough
    } catch (const std::bad_alloc&) {
        dropped_.fetch_add(1);
        return false;
    }
    e.kind = kind;
    // Moved on only after the copy has succeeded, so a failed allocation leaves the queue as it
    // was.
    ++count_;
    write_ = (write_ + 1) % kEntries;
    return true;
}

bool CAudioRing::PopPacket(std::vector<uint8_t>* block, uint8_t* kind) {
    std::lock_guard<std::mutex> lock(lock_);
    if (count_ == 0) return false;
    Entry& e = ring_[read_];
    block->swap(e.block);
    *kind = e.kind;
    read_ = (read_ + 1) % kEntries;
    --count_;
    return true;
}

void CAudioRing::Discard() {
    std::lock_guard<std::mutex> lock(lock_);
    write_ = read_ = count_ = 0;
}

void CAudioRing::ClearQueue() {
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& e : ring_) std::vector<uint8_t>().swap(e.block);
    write_ = read_ = count_ = 0;
}

int CAudioRing::Count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return count_;
}

// ---- CWaveOutPlayer ----

CWaveOutPlayer::CWaveOutPlayer()
    // The stream's G.711 is expanded here, so the device plays 16-bit linear.
    : format_(platform::MakeWaveFormat(platform::WAVE_FORMAT_PCM, 8000, 16)) {}

CWaveOutPlayer::~CWaveOutPlayer() { Close(); }

bool CWaveOutPlayer::Start() {
    if (started_.load()) return true;
    // Set before the thread starts, because ThreadProc leaves its loop as soon as it sees the flag
    // clear.
    running_.store(true);
    if (!thread_.Start([this] { ThreadProc(); })) {
        running_.store(false);
        return false;
    }
    started_.store(true);
    return true;
}

void CWaveOutPlayer::SetEnabled(bool on) {
    enabled_.store(on);
    if (!on) wakeUp_.Set();  // let the thread drop what is queued
}

void CWaveOutPlayer::Play(const uint8_t* data, int length, uint8_t kind) {
    if (!running_.load() || !enabled_.load()) return;
    if (!data || length <= 0 || (kind != MEDIA_G711A && kind != MEDIA_G711U)) return;
    // Once prepared, packets skip the lock; the acquire load pairs with the release store in
    // PrepareBuffers, which makes blockSize_ and buffers_ visible here.
    if (!prepared_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(deviceLock_);
        // Keeps a late packet from reopening a device that the player thread has torn down.
        if (closed_) return;
        if (!prepared_.load()) {
            if (!deviceOpen_.load() && !OpenDevice()) return;
            if (!PrepareBuffers(length)) return;
        }
    }
    ring_.PushPacket(data, length, kind);
    if (ring_.Count() >= 1) wakeUp_.Set();
}

void CWaveOutPlayer::Close() {
    if (started_.load()) {
        // Cleared first, so that the thread, once the abort or the event releases it, finds the
        // flag down and leaves its loops.
        running_.store(false);
        device_.Abort();  // a write blocked on a full device returns at once
        wakeUp_.Set();
        thread_.Join();
        started_.store(false);
    }
    ring_.ClearQueue();
}

bool CWaveOutPlayer::WaitIdle(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(idleLock_);
    // An empty ring alone is not enough: it is already empty while the last popped packet is still
    // being written, and busy_ covers that time.
    return idleCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !busy_ && ring_.Count() == 0; });
}

bool CWaveOutPlayer::OpenDevice() {
    if (!device_.Open(format_)) return false;
    deviceOpen_.store(true);
    return true;
}

bool CWaveOutPlayer::PrepareBuffers(int length) {
    if (!deviceOpen_.load()) return false;
    // A first packet of 160 bytes gives 480 samples, or 960 bytes, per buffer; a later packet of
    // 500 bytes is then split into 480 and 20.
    int blockSize = 3 * length;
    try {
        for (auto& b : buffers_) b.samples.assign(static_cast<size_t>(blockSize), 0);
    } catch (const std::bad_alloc&) {
        for (auto& b : buffers_) std::vector<int16_t>().swap(b.samples);
        return false;
    }
    blockSize_ = blockSize;
    for (auto& b : buffers_) {
        b.header = platform::WaveHeader{};
        b.header.data = reinterpret_cast<uint8_t*>(b.samples.data());
        b.header.bufferLength = static_cast<uint32_t>(blockSize) * 2u;
        b.header.flags = platform::WHDR_DONE;
        device_.Prepare(&b.header);
        // Prepared at full size, then zeroed; WritePacket sets the real byte count for each write.
        b.header.bufferLength = 0;
    }
    prepared_.store(true, std::memory_order_release);
    return true;
}

void CWaveOutPlayer::UnprepareBuffers() {
    for (auto& b : buffers_) {
        device_.Unprepare(&b.header);
        b.header = platform::WaveHeader{};
        std::vector<int16_t>().swap(b.samples);
    }
    blockSize_ = 0;
    prepared_.store(false);
}

void CWaveOutPlayer::UpdateGain() {
    uint32_t volume = 0xFFFFFFFFu;
    platform::GetWaveOutVolume(&volume);
    // gainValid_ forces the first build: a volume of 0 would otherwise match the initial
    // gainVolume_ and leave the tables unfilled.
    if (gainValid_ && volume == gainVolume_) return;
    // Mono output: the left channel's word is the gain, 0xFFFF playing the samples unchanged.
    int64_t gain = volume & 0xFFFF;
    for (int i = 0; i < 256; ++i) {
        // With gain 0x8000, A-law byte 0xAA goes from 32256 to 32256 * 32768 / 65535 = 16128.
        alaw_[i] = static_cast<int16_t>(ALawTable()[i] * gain / 0xFFFF);
        ulaw_[i] = static_cast<int16_t>(MuLawTable()[i] * gain / 0xFFFF);
    }
    gainVolume_ = volume;
    gainValid_ = true;
}

void CWaveOutPlayer::WritePacket(const std::vector<uint8_t>& block, uint8_t kind, int* headerIndex) {
    const int16_t* table = kind == MEDIA_G711A ? alaw_ : ulaw_;
    size_t pos = 0;
    // A packet longer than a device buffer continues in the next one.
    while (pos < block.size() && running_.load()) {
        Buffer& b = buffers_[*headerIndex];
        size_t n = std::min(block.size() - pos, static_cast<size_t>(blockSize_));
        for (size_t i = 0; i < n; ++i) b.samples[i] = table[block[pos + i]];
        b.header.bufferLength = static_cast<uint32_t>(n * 2);
        device_.Write(&b.header);
        *headerIndex = (*headerIndex + 1) % kDeviceBuffers;
        pos += n;
    }
}

void CWaveOutPlayer::SetIdle(bool busy) {
    {
        std::lock_guard<std::mutex> lock(idleLock_);
        busy_ = busy;
    }
    if (!busy) idleCv_.notify_all();
}

void CWaveOutPlayer::ThreadProc() {
    int headerIndex = 0;
    std::vector<uint8_t> block;
    uint8_t kind = MEDIA_NONE;
    while (running_.load()) {
        // The auto-reset event can merge several Set calls into one wake, so a wake drains the
        // ring rather than taking one packet.
        wakeUp_.Wait();
        if (!running_.load()) break;
        if (!enabled_.load()) {
            if (prepared_.load(std::memory_order_acquire))
                for (auto& b : buffers_) b.header.bufferLength = 0;
            headerIndex = 0;
            ring_.Discard();  // nothing queued while off is played late
            SetIdle(false);
            continue;
        }
        if (!prepared_.load(std::memory_order_acquire)) continue;
        UpdateGain();
        // True means busy here; it is raised before the first pop, or WaitIdle could return with a
        // packet still in hand.
        SetIdle(true);
        while (running_.load() && ring_.PopPacket(&block, &kind)) WritePacket(block, kind, &headerIndex);
        SetIdle(false);
    }

    {
        std::lock_guard<std::mutex> lock(deviceLock_);
        closed_ = true;
        if (deviceOpen_.load()) {
            device_.Pause();
            UnprepareBuffers();
            device_.Reset();
            device_.Close();
            deviceOpen_.store(false);
        }
    }
    // Drops packets left after the last drain, so that a caller blocked in WaitIdle finds the ring
    // empty when it is notified next.
    ring_.ClearQueue();
    SetIdle(false);
}
