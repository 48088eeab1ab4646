#pragma once
// The weekly recording schedule's values: typed time ranges of a day, the week export of the schedule
// grid, and the camera's day masks (18 upper-case hexadecimal digits, 72 bits of 20-minute slots, the
// most significant bit of the first byte first).
#include <QString>
#include <cstdint>

struct ScheduleSegment {
    // 1 for the grid's ranges; 0 a second kind the grid can hold and paint; 255 asks for a clear and is
    // never stored.
    uint8_t type = 1;
    int32_t start = 0;  // seconds since midnight
    int32_t end = 0;    // seconds since midnight, exclusive, at most 86400
};

constexpr uint8_t kScheduleClearType = 255;
constexpr int32_t kScheduleSlotSeconds = 1200;
constexpr int32_t kScheduleDaySeconds = 86400;
constexpr int kScheduleMaskBytes = 9;
constexpr int kScheduleMaxRuns = 36;

// The grid's export: per day (0 Sunday .. 6 Saturday) a count and an array of that many segments (null
// for an empty day). The receiver frees the arrays.
struct ScheduleWeekBuffers {
    uint8_t count[7] = {};
    ScheduleSegment* days[7] = {};
    void Free();
};

// The ranges of a day mask, as type-1 segments in order (`out` holds at least kScheduleMaxRuns). False (and nothing) when the text holds a
// character other than 0-9 and A-F; a shorter text leaves the missing bytes zero, digits beyond the 18th
// are ignored.
bool ScheduleMaskToRanges(const QString& mask, ScheduleSegment* out, int* count);
// The day mask of the segments of `type` among `segments`.
QString RangesToScheduleMask(uint8_t type, int count, const ScheduleSegment* segments);
