#pragma once
// The recordings the camera listed: one item per name of the form YYYYMMDD-HHMMSS[.ext], with the time
// the name stands for (local time, daylight saving decided by the system), and the list of them with
// the part that falls into a chosen span.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/LocalTime.h"

class FileNameListItem {
public:
    struct FileNameListItemException {};

    // Throws FileNameListItemException when the date part is not 8 characters or the time part not 6.
    explicit FileNameListItem(const QString& name, int type = 0);

    // The date check of a name: YYYYMMDD-HHMMSS (the extension not looked at), from December 1970 to
    // the year 3000; the day is not compared with the month's length.
    static bool IsValidName(const QString& name);
    // The one rule for a recording name from the camera, applied where the camera's list is read and
    // again before a name reaches a path or a request: YYYYMMDD-HHMMSS.avi (the extension in any case),
    // digits only, and a date IsValidName accepts.
    static bool IsRecordingFileName(const QString& name);

    QString name;
    int64_t time = 0;  // seconds since 1970-01-01 UTC
    int type = 0;      // the type it was listed under: 0 continuous, 1 event
};

class RecordingList {
public:
    // Adds an item for `name` listed under `type`; false (nothing added) when the name cannot make one.
    bool Add(const QString& name, int type = 0);
    // Removes every item named `name` listed under `type`; the number removed.
    int Remove(const QString& name, int type);
    void Clear();
    // Ascending by name (UTF-16 code units).
    void Sort();
    // Shown items := every item with start <= time <= end (swapped when start is later), in order.
    void Filter(int64_t start, int64_t end);

    const std::vector<std::unique_ptr<FileNameListItem>>& All() const { return all_; }
    const std::vector<const FileNameListItem*>& Shown() const { return shown_; }

private:
    std::vector<std::unique_ptr<FileNameListItem>> all_;
    std::vector<const FileNameListItem*> shown_;
};
