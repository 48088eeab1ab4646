#pragma once
// Firmware packages for the update tests: the camera simulator takes an entry whose unused header
// bytes 72..91 name its model (16 bytes of text) and carry the checksum of the entry's data.
#include <QByteArray>
#include <cstring>
#include <string>

#include "update/NRUpdaterPackage.h"

namespace packagetest {

constexpr char kSimulatorModel[] = "ZLK-IP2000";

// The 20 bytes that make `data` an entry the simulator takes (for `model`, with `checksumDelta` added
// to the checksum: a nonzero delta makes a damaged package).
inline std::string SignatureFor(const QByteArray& data, const std::string& model = kSimulatorModel,
                                uint32_t checksumDelta = 0) {
    std::string out(20, '\0');
    std::memcpy(out.data(), model.data(), std::min<size_t>(model.size(), 16));
    const uint32_t sum =
        UploadChecksum(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())) + checksumDelta;
    for (int i = 0; i < 4; ++i) out[16 + i] = char((sum >> (8 * i)) & 0xFF);
    return out;
}

// A package of one entry `name` holding `data`, made for `model`.
inline QByteArray MakePackage(const std::string& name, const QByteArray& data, const std::string& model = kSimulatorModel) {
    const std::string signature = SignatureFor(data, model);
    QByteArray headers(int(kUpdateHeaderSize * kUpdateSlots), '\0');
    UpdatePackageHeader h;
    std::memcpy(h.name, name.data(), std::min(name.size(), sizeof h.name));
    h.tag = 0xABCD;
    std::memcpy(h.reserved, signature.data(), sizeof h.reserved);
    h.offset = uint32_t(headers.size());
    h.size = uint32_t(data.size());
    auto b = h.ToBytes();
    std::memcpy(headers.data(), b.data(), b.size());
    return headers + data;
}

}  // namespace packagetest
