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

}  // namespace packagetest
