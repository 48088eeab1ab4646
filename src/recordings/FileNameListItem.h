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
    explicit FileNameListItem(const QString& name);

    QString name;
    int64_t time = 0;  // seconds since 1970-01-01 UTC
};

class RecordingList {
public:
    // Adds an item for `name`; false (nothing added) when the name cannot make one.
    bool Add(const QString& name);
    // Removes the first item named `name`; false when there is none.
    bool Remove(const QString& name);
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
