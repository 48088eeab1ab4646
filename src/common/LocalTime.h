#pragma once
// Small helpers for the camera's date and time texts, shared by the date-and-time page and the
// recording list.
#include <QString>
#include <cstdint>

// The decimal number at the start of `text` (0 when it starts with no digit, INT_MAX when larger).
int LeadingNumber(const QString& text);

// Local date and time to seconds since 1970 with the system deciding daylight saving (days beyond the
// month's end carry over into the next month). Each field is clamped first: the year to 1900-9999, the
// month to 1-12, the day to 1-31, the hour to 0-23, the minute to 0-59 and the second to 0-60.
int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second);
