#pragma once
// The media library's log: errors only, to standard error with a "media: " prefix, and never a line
// that names an address (addresses can hold the stream password). Installed once when the program or
// library loads, before any decoder or stream reader can log; calling it again does nothing.
//
// A line can carry text a camera sent (a server's reason phrase, a stream's bytes): every byte that is
// not printable ASCII is shown as '?', so nothing reaches the terminal as a control sequence. A message
// that repeats (the same message of the library, whatever its numbers) is let through at most
// kMediaLogBurst times per second; the rest are counted, and the count is logged once its second is over.
//
// The same installation bounds every allocation of the media libraries to kMediaMaxAlloc bytes, so that
// what a stream or its description announces cannot make the process take more than that in one block.
#include <cstddef>

namespace platform {

constexpr int kMediaLogBurst = 3;
constexpr size_t kMediaMaxAlloc = size_t(64) << 20;

void InstallMediaLog();

}  // namespace platform
