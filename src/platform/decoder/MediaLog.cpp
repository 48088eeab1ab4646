#include "platform/decoder/MediaLog.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct Repeat {
    int64_t windowStart = 0;  // ms
    int shown = 0;            // lines let through in this window
    long dropped = 0;         // lines held back in this window
    std::string sample;       // the first line held back, for the count's line
};

std::mutex g_logMutex;
std::map<std::string, Repeat> g_repeats;  // by the library's format string
constexpr size_t kMaxTracked = 256;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every byte that is not printable ASCII becomes '?'; a trailing line end is dropped.
std::string Printable(const char* line) {
    std::string out(line);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) c = '?';
    }
    return out;
}

void ReportDropped(const Repeat& r) {
    std::fprintf(stderr, "media: %ld more like \"%s\" dropped\n", r.dropped, r.sample.c_str());
}

// Called with g_logMutex held: the counts of windows that are over are logged and forgotten.
void FlushOverWindows(int64_t now) {
    for (auto it = g_repeats.begin(); it != g_repeats.end();) {
        if (now - it->second.windowStart >= 1000) {
            if (it->second.dropped > 0) ReportDropped(it->second);
            it = g_repeats.erase(it);
        } else {
            ++it;
        }
    }
}

void LogCallback(void*, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    vsnprintf(line, sizeof line, fmt, args);
    if (std::strstr(line, "://") || std::strchr(line, '@')) return;
    const std::string text = Printable(line);
    const int64_t now = NowMs();

    std::lock_guard<std::mutex> lock(g_logMutex);
    FlushOverWindows(now);
    const std::string key = fmt ? fmt : "";
    auto it = g_repeats.find(key);
    if (it == g_repeats.end()) {
        if (g_repeats.size() >= kMaxTracked) {
            for (const auto& [k, r] : g_repeats)
                if (r.dropped > 0) ReportDropped(r);
            g_repeats.clear();
        }
        it = g_repeats.emplace(key, Repeat{now, 0, 0, {}}).first;
    }
    Repeat& r = it->second;
    if (r.shown >= kMediaLogBurst) {
        if (r.dropped++ == 0) r.sample = text;
        return;
    }
    ++r.shown;
    std::fprintf(stderr, "media: %s\n", text.c_str());
}

// At load: the decoder's first messages come before any stream is opened.
const bool g_installedAtLoad = (InstallMediaLog(), true);

}  // namespace

void InstallMediaLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_max_alloc(kMediaMaxAlloc);
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(LogCallback);
    });
}

}  // namespace platform
