#pragma once
// The media library's log: errors only, to standard error with a "media: " prefix, and never a line
// that names an address (addresses can hold the stream password). Installed once when the program or
// library loads, before any decoder or stream reader can log; calling it again does nothing.

namespace platform {

void InstallMediaLog();

}  // namespace platform
