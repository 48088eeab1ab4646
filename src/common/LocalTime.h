#pragma once
// Small helpers for the camera's date and time texts, shared by the date-and-time page and the
// recording list.
#include <QString>
#include <cstdint>

// The decimal number at the start of `text` (0 when it starts with no digit).
int LeadingNumber(const QString& text);

// Local date and time to seconds since 1970 with the system deciding daylight saving (days beyond the
// month's end carry over into the next month).
int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second);
