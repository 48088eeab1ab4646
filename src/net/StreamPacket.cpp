/*
 * Builds a packet and its zeroed payload without throwing: a negative size or a failed allocation
 * gives null, never a half-built record.
 */
#include "net/StreamPacket.h"

#include <new>

std::unique_ptr<StreamPacket> StreamPacket::Create(int32_t size) {
    if (size < 0) return nullptr;
    std::unique_ptr<StreamPacket> p(new (std::nothrow) StreamPacket);
    if (!p) return nullptr;
    p->size = size;
    p->data.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]());
    if (!p->data) return nullptr;
    return p;
}
