// libFuzzer target: any bytes as an AVI recording. Open, read every chunk, rewind, read again and
// reopen at a noted position; the sanitizers catch any read outside what the file holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "recordings/AviFileReader.h"

namespace {

// One memory-backed file reused for every input, opened by its /proc path as a real file is.
struct MemFile {
    int fd = ::memfd_create("avi", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    bool Load(const uint8_t* data, size_t size) {
        if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
};

void Drain(AviFileReader& r, int limit) {
    std::unique_ptr<StreamPacket> p;
    for (int i = 0; i < limit && r.ReadFrame(&p); ++i) {
        if (p && p->size > 0) {
            volatile uint8_t sink = p->data[size_t(p->size) - 1];
            (void)sink;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile file;
    if (!file.Load(data, size)) return 0;
    AviFileReader r;
    if (!r.Open(file.path)) return 0;
    (void)r.FramesPerSecond();
    (void)r.Duration();
    Drain(r, 3);
    AviFilePosition at = r.CurrentPosition();
    Drain(r, 4096);
    r.Rewind();
    Drain(r, 64);
    r.CloseFileHandle();
    if (r.OpenAt(file.path, at)) Drain(r, 4096);
    r.Close();
    return 0;
}
