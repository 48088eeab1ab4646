// libFuzzer target: any bytes as a firmware package. Read the headers and every present entry as the
// uploader does, build each entry's request and cut it into frames.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "update/NRUpdaterPackage.h"

// Each input replaces the contents of one memory file, kept for the whole process and opened by
// its /proc path. Each present slot whose data can be read then goes through body, head block and
// frames, and a size that breaks a rule traps, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = ::memfd_create("package", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Truncating first drops the tail of a longer earlier input.
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || (size && ::pwrite(fd, data, size, 0) != ssize_t(size))) return 0;

    UpdatePackageFile package;
    if (!package.Open(path)) return 0;
    const int count = package.PresentCount();
    int absentBefore = 0;
    std::vector<uint8_t> entry;
    uint8_t frame[kUploadFrameSize];
    for (int i = 0; i < kUpdateSlots; ++i) {
        const UpdatePackageHeader& h = package.Header(i);
        if (!h.Present()) {
            ++absentBefore;
            continue;
        }
        if (!package.ReadData(h.offset, h.size, &entry)) continue;
        // With slots 0 and 2 present and slot 1 absent, slot 2 gets index 2 and rank 2 - 1 = 1.
        std::vector<uint8_t> body = BuildUploadBody(h, i, i - absentBefore, count, entry.data(), entry.size());
        std::vector<uint8_t> head = UploadHeadBlock(UploadHeadText("127.0.0.1", int64_t(body.size())));
        if (head.size() < kUploadFrameSize) __builtin_trap();
        uint32_t counter = 0;
        size_t total = 0;
        for (size_t at = 0; at < body.size(); at += kUploadPieceSize) {
            size_t piece = std::min(kUploadPieceSize, body.size() - at);
            // Less 8 bytes a frame, the returned lengths must add up to the body's size.
            total += BuildUploadFrame(body.data() + at, piece, counter++, frame) - 8;
        }
        if (total != body.size()) __builtin_trap();
    }
    return 0;
}
