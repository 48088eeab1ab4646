#include "common/LocalTime.h"

#include <algorithm>
#include <climits>
#include <ctime>

int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second) {
    // A camera can send any number: each field is first brought into its range.
    year = std::clamp(year, 1900, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 60);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

int LeadingNumber(const QString& text) {
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        const int digit = c.unicode() - '0';
        if (v > (INT_MAX - digit) / 10) return INT_MAX;  // more digits than an int holds
        v = v * 10 + digit;
    }
    return v;
}
