/*
 * Formats a libav message into one stack buffer, tests that same text for address marks and then
 * prints it; a namespace-scope constant runs the installer during static initialisation.
 */
#include "platform/decoder/MediaLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

void LogCallback(void*, int level, const char* fmt, va_list args) {
    // Levels grow with verbosity, and libav hands a custom callback messages of any level, so the
    // threshold has to be applied here too.
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    vsnprintf(line, sizeof line, fmt, args);
    if (std::strstr(line, "://") || std::strchr(line, '@')) return;
    std::fprintf(stderr, "media: %s", line);
    size_t n = std::strlen(line);
    if (n == 0 || line[n - 1] != '\n') std::fputc('\n', stderr);
}

// At load: the decoder's first messages come before any stream is opened.
const bool g_installedAtLoad = (InstallMediaLog(), true);

}  // namespace

void InstallMediaLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(LogCallback);
    });
}

}  // namespace platform
