#include "recordings/FileNameListItem.h"

#include <algorithm>
#include <ctime>

FileNameListItem::FileNameListItem(const QString& n) : name(n) {
    const QString base = n.section(QLatin1Char('.'), 0, 0);
    const QString date = base.section(QLatin1Char('-'), 0, 0);
    const QString clock = base.section(QLatin1Char('-'), 1, 1);
    if (date.size() != 8 || clock.size() != 6) throw FileNameListItemException{};
    time = LocalTimeToSeconds(LeadingNumber(date.left(4)), LeadingNumber(date.mid(4, 2)), LeadingNumber(date.mid(6, 2)),
                              LeadingNumber(clock.left(2)), LeadingNumber(clock.mid(2, 2)),
                              LeadingNumber(clock.mid(4, 2)));
}

bool RecordingList::Add(const QString& name) {
    try {
        all_.push_back(std::make_unique<FileNameListItem>(name));
        return true;
    } catch (const FileNameListItem::FileNameListItemException&) {
        return false;
    }
}

bool RecordingList::Remove(const QString& name) {
    auto it = std::find_if(all_.begin(), all_.end(), [&](const auto& p) { return p->name == name; });
    if (it == all_.end()) return false;
    shown_.erase(std::remove(shown_.begin(), shown_.end(), it->get()), shown_.end());
    all_.erase(it);
    return true;
}

void RecordingList::Clear() {
    shown_.clear();
    all_.clear();
}

void RecordingList::Sort() {
    std::stable_sort(all_.begin(), all_.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
}

void RecordingList::Filter(int64_t start, int64_t end) {
    if (start > end) std::swap(start, end);
    shown_.clear();
    for (const auto& p : all_)
        if (p->time >= start && p->time <= end) shown_.push_back(p.get());
}
