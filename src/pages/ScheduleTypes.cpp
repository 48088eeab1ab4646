/*
 * Converts a day's schedule between the camera's hexadecimal mask and lists of time segments, one
 * bit for each 20-minute slot, and frees the arrays of a week export.
 */
#include "pages/ScheduleTypes.h"

#include <algorithm>

void ScheduleWeekBuffers::Free() {
    for (int d = 0; d < 7; ++d) {
        delete[] days[d];
        days[d] = nullptr;
        count[d] = 0;
    }
}

namespace {
int HexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}
}  // namespace

bool ScheduleMaskToRanges(const QString& mask, ScheduleSegment* out, int* count) {
    *count = 0;
    uint8_t bytes[kScheduleMaskBytes] = {};
    const int digits = std::min<int>(static_cast<int>(mask.size()), 2 * kScheduleMaskBytes);
    for (int i = 0; i < digits; ++i) {
        const int v = HexDigit(mask[i]);
        if (v < 0) return false;
        bytes[i / 2] |= static_cast<uint8_t>(i % 2 ? v : v << 4);
    }
    int first = -1;
    // Goes one step past the last bit, where `set` is false, so that a run lasting until midnight
    // is closed at 86400. Runs need a clear bit between them, so 72 bits hold at most 36.
    for (int k = 0; k <= 8 * kScheduleMaskBytes; ++k) {
        const bool set = k < 8 * kScheduleMaskBytes && (bytes[k / 8] & (0x80 >> (k % 8)));
        if (set && first < 0) first = k;
        if (!set && first >= 0) {
            out[(*count)++] = ScheduleSegment{1, first * kScheduleSlotSeconds, k * kScheduleSlotSeconds};
            first = -1;
        }
    }
    return true;
}

QString RangesToScheduleMask(uint8_t type, int count, const ScheduleSegment* segments) {
    uint8_t bytes[kScheduleMaskBytes] = {};
    for (int i = 0; i < count; ++i) {
        const ScheduleSegment& s = segments[i];
        if (s.type != type) continue;
        // A byte covers 8 slots, or 9600 seconds: t = 30000 is slot 25, which sets bit 0x40 of
        // byte 3.
        for (int32_t t = std::max(s.start, 0); t < s.end && t < kScheduleDaySeconds; t += kScheduleSlotSeconds)
            bytes[t / 9600] |= static_cast<uint8_t>(0x80 >> ((t / kScheduleSlotSeconds) % 8));
    }
    QString text;
    for (uint8_t b : bytes) text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
