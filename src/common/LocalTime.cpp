/*
 * Reads the leading decimal digits of a text and converts local calendar fields to epoch seconds
 * through mktime.
 */
#include "common/LocalTime.h"

#include <ctime>

int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second) {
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
        // Stops at the first non-digit: "12:30" gives 12, "-5" gives 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}
