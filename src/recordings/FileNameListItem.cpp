/*
 * Turns recording names into items with a time, and keeps a list of them with a filtered view. The
 * list owns its items in one vector, while the view holds plain pointers into them, so removal has
 * to touch both. Adding or sorting leaves the view as it was until Filter runs again.
 */
#include "recordings/FileNameListItem.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <ctime>

FileNameListItem::FileNameListItem(const QString& n, int t) : name(n), type(t) {
    const QString base = n.section(QLatin1Char('.'), 0, 0);
    const QString date = base.section(QLatin1Char('-'), 0, 0);
    const QString clock = base.section(QLatin1Char('-'), 1, 1);
    // Only the lengths are checked here, not the ranges. "20240131-235959.avi" gives date
    // "20240131" and clock "235959", hence 2024, 1, 31, 23, 59, 59.
    if (date.size() != 8 || clock.size() != 6) throw FileNameListItemException{};
    time = LocalTimeToSeconds(LeadingNumber(date.left(4)), LeadingNumber(date.mid(4, 2)), LeadingNumber(date.mid(6, 2)),
                              LeadingNumber(clock.left(2)), LeadingNumber(clock.mid(2, 2)),
                              LeadingNumber(clock.mid(4, 2)));
}

bool FileNameListItem::IsValidName(const QString& name) {
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    const QString date = base.section(QLatin1Char('-'), 0, 0);
    const QString clock = base.section(QLatin1Char('-'), 1, 1);
    if (date.size() != 8 || clock.size() != 6) return false;
    const int year = LeadingNumber(date.left(4)), month = LeadingNumber(date.mid(4, 2)),
              day = LeadingNumber(date.mid(6, 2));
    const int hour = LeadingNumber(clock.left(2)), minute = LeadingNumber(clock.mid(2, 2)),
              second = LeadingNumber(clock.mid(4, 2));
    // QDate::isValid knows month lengths and leap years, so 20230229 is refused and 20240229
    // accepted.
    if (year < 1970 || year > 3000 || !QDate::isValid(year, month, day)) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    // In 1970 only December passes: 19701201 is accepted, 19701130 is not.
    return year != 1970 || month == 12;
}

bool FileNameListItem::IsRecordingFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{8}-[0-9]{6}\\.avi$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The pattern alone would accept 20241301-000000.avi; IsValidName then refuses month 13.
    return pattern.match(name).hasMatch() && IsValidName(name);
}

bool RecordingList::Add(const QString& name, int type) {
    try {
        // A throwing constructor runs before push_back, so the list stays unchanged. Duplicates
        // are kept.
        all_.push_back(std::make_unique<FileNameListItem>(name, type));
        return true;
    } catch (const FileNameListItem::FileNameListItemException&) {
        return false;
    }
}

int RecordingList::Remove(const QString& name, int type) {
    auto gone = [&](const FileNameListItem* p) { return p->name == name && p->type == type; };
    // The view goes first because the predicate dereferences its pointers, which erasing from all_
    // would leave dangling.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), gone), shown_.end());
    const auto before = all_.size();
    all_.erase(std::remove_if(all_.begin(), all_.end(), [&](const auto& p) { return gone(p.get()); }), all_.end());
    return static_cast<int>(before - all_.size());
}

void RecordingList::Clear() {
    shown_.clear();
    all_.clear();
}

void RecordingList::Sort() {
    // Sorting moves the owning pointers, not the items, so pointers in shown_ stay valid. Equal
    // names keep their order.
    std::stable_sort(all_.begin(), all_.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
}

void RecordingList::Filter(int64_t start, int64_t end) {
    if (start > end) std::swap(start, end);
    shown_.clear();
    for (const auto& p : all_)
        if (p->time >= start && p->time <= end) shown_.push_back(p.get());
}
