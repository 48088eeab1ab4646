#pragma once
// The records of the media road: what one packet carries and who frees it.
#include <cstdint>
#include <memory>

// What a packet carries. Values below 4 are video; values with bit 2 set are audio.
enum MediaKind : uint8_t {
    MEDIA_NONE = 0,
    MEDIA_MJPEG = 1,
    MEDIA_H264 = 2,
    MEDIA_MPEG4 = 3,
    MEDIA_G711A = 4,
    MEDIA_G711U = 5,
};

inline bool IsVideoKind(uint8_t kind) { return kind >= 1 && kind < 4; }
inline bool IsAudioKind(uint8_t kind) { return (kind & 4) != 0; }

// One media packet, allocated by the producer and owned by the receiver from hand-over on. Deleting
// the record frees its payload.
struct StreamPacket {
    uint16_t width = 0;   // video: coded width of the stream; audio: 8 (bits per sample)
    uint16_t height = 0;  // video: coded height; audio: 8000 (samples per second)
    uint8_t key = 0;      // video: 1 for a key frame; audio: always 1
    uint8_t kind = MEDIA_NONE;
    uint16_t reserved0 = 0;
    uint32_t tick = 0;  // stamped by the receiver when it takes the packet; the producer writes 0
    uint32_t reserved1 = 0;
    int32_t size = 0;                 // payload length in bytes
    std::unique_ptr<uint8_t[]> data;  // zero-initialised block of `size` bytes

    // A record with a zeroed payload of `size` bytes; null when the memory cannot be had.
    static std::unique_ptr<StreamPacket> Create(int32_t size);
};

// Called on the producer's thread, once per packet, in stream order; the callee owns the packet. `owner`
// is the platform::MessageTarget* the reader was initialised with (cast back from that type).
using PacketCallback = void (*)(void* owner, StreamPacket* packet);
