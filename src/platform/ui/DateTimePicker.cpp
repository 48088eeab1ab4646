/*
 * Turns a picker format into a list of tokens, shows a local date and time through it, and lets a
 * user edit the value one field at a time. Keys and clicks choose a token by its index; steps and
 * typed digits then take the value apart, change one part, rebuild it with Make and pass it to
 * UserSet, which clamps it, stores it and tells the parent. SetTime and SetRange store a value
 * without that notice. Half-typed digits belong to the selected token, so a new selection or
 * format drops them.
 */
#include "platform/ui/DateTimePicker.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <ctime>

namespace platform {
namespace {

bool IsFieldLetter(QChar c) { return QStringLiteral("dMyhHmst").contains(c); }

int DaysIn(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

// Cuts the day to the month's length, since a new month or year can leave a day that does not
// exist: 31 March stepped to April gives 30 April. Milliseconds become zero.
QDateTime Make(int y, int mo, int d, int h, int mi, int s) {
    d = std::min(d, DaysIn(y, mo));
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

QString AmPmDesignator(int hour) {
    char buf[32];
    std::tm tm{};
    tm.tm_hour = hour;
    size_t n = std::strftime(buf, sizeof buf, "%p", &tm);
    // strftime returns 0 when the locale has no such designator, so that case falls back to the
    // English one. Otherwise the bytes are in the locale's own encoding, hence fromLocal8Bit.
    if (n == 0) return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return QString::fromLocal8Bit(buf, static_cast<qsizetype>(n));
}

SYSTEMTIME ToSystemTime(const QDateTime& v) {
    SYSTEMTIME st;
    QDate d = v.date();
    QTime t = v.time();
    st.wYear = static_cast<uint16_t>(d.year());
    st.wMonth = static_cast<uint16_t>(d.month());
    // QDate counts Monday as 1 to Sunday as 7, SYSTEMTIME Sunday as 0, so 7 % 7 gives 0 and the
    // other days keep their number.
    st.wDayOfWeek = static_cast<uint16_t>(d.dayOfWeek() % 7);
    st.wDay = static_cast<uint16_t>(d.day());
    st.wHour = static_cast<uint16_t>(t.hour());
    st.wMinute = static_cast<uint16_t>(t.minute());
    st.wSecond = static_cast<uint16_t>(t.second());
    st.wMilliseconds = 0;
    return st;
}

DateTimePicker::DateTimePicker(QWidget* parent, int id, const QString& format) : Window(parent) {
    SetDlgCtrlID(this, id);
    setFocusPolicy(Qt::StrongFocus);
    value_ = QDateTime::currentDateTime();
    // Drops the milliseconds, as Make does, so that an edit ending on the same second compares
    // equal in UserSet and is not reported as a change.
    value_.setTime(QTime(value_.time().hour(), value_.time().minute(), value_.time().second()));
    SetFormat(format.isEmpty() ? QStringLiteral("yyyy'-'MM'-'dd") : format);
}

// Each run of one field letter becomes a field token with its count; other characters gather in
// literal until a field or the end flushes them as one token. The format yyyy'-'MM gives three
// tokens: year with count 4, a hyphen, month with count 2.
void DateTimePicker::SetFormat(const QString& format) {
    format_ = format;
    tokens_.clear();
    QString literal;
    auto flush = [&] {
        if (literal.isEmpty()) return;
        Token t;
        t.literal = literal;
        tokens_.push_back(t);
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size();) {
        QChar c = format[i];
        // Inside quotes letters lose their meaning and a doubled quote stands for one, so
        // 'o''clock' yields o'clock. A quote left open takes the rest of the format as literal.
        if (c == u'\'') {
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format[i++];
            }
            continue;
        }
        if (IsFieldLetter(c)) {
            flush();
            Token t;
            t.field = true;
            t.letter = c;
            while (i < format.size() && format[i] == c) ++t.count, ++i;
            tokens_.push_back(t);
            continue;
        }
        literal += c;
        ++i;
    }
    flush();
    // The old index points into the token list just replaced, so the selection is cleared before
    // the hook runs. In the constructor selected_ is still -1 and the hook is not called.
    const bool changed = selected_ != -1;
    selected_ = -1;
    pending_.clear();
    update();
    if (changed) OnSelectionChanged();
}

QString DateTimePicker::FormatToken(const Token& t, const QDateTime& v) {
    if (!t.field) return t.literal;
    const QLocale c = QLocale::c();
    const QDate d = v.date();
    const QTime tm = v.time();
    auto num = [&](int n, int count) {
        return count >= 2 ? QString::asprintf("%02d", n) : QString::number(n);
    };
    switch (t.letter.unicode()) {
        case 'd':
            if (t.count >= 4) return c.dayName(d.dayOfWeek(), QLocale::LongFormat);
            if (t.count == 3) return c.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            return num(d.day(), t.count);
        case 'M':
            if (t.count >= 4) return c.monthName(d.month(), QLocale::LongFormat);
            if (t.count == 3) return c.monthName(d.month(), QLocale::ShortFormat);
            return num(d.month(), t.count);
        case 'y':
            if (t.count == 1) return QString::number(d.year() % 10);
            if (t.count == 2) return QString::asprintf("%02d", d.year() % 100);
            return QString::asprintf("%04d", d.year());
        case 'h': {
            int h = tm.hour() % 12;
            return num(h == 0 ? 12 : h, t.count);
        }
        case 'H': return num(tm.hour(), t.count);
        case 'm': return num(tm.minute(), t.count);
        case 's': return num(tm.second(), t.count);
        case 't': {
            QString ap = AmPmDesignator(tm.hour());
            return t.count >= 2 ? ap : ap.left(1);
        }
        default: return {};
    }
}

QString DateTimePicker::Text() const {
    QString out;
    for (const Token& t : tokens_) out += FormatToken(t, value_);
    return out;
}

QDateTime DateTimePicker::Clamp(const QDateTime& v) const {
    if (min_ && v < *min_) return *min_;
    if (max_ && v > *max_) return *max_;
    return v;
}

// Refuses an invalid or out-of-range time instead of clamping it, and then leaves the value and
// the half-typed digits as they were.
bool DateTimePicker::SetTime(const QDateTime& local) {
    if (!local.isValid()) return false;
    if ((min_ && local < *min_) || (max_ && local > *max_)) return false;
    value_ = local;
    pending_.clear();
    OnValueChanged();
    return true;
}

void DateTimePicker::SetRange(const std::optional<QDateTime>& minimum, const std::optional<QDateTime>& maximum) {
    min_ = minimum;
    max_ = maximum;
    QDateTime c = Clamp(value_);
    if (c != value_) {
        value_ = c;
        OnValueChanged();
    }
}

void DateTimePicker::SelectToken(int index) {
    if (index >= 0 && (index >= static_cast<int>(tokens_.size()) || !tokens_[static_cast<size_t>(index)].field))
        return;
    if (index == selected_) return;
    pending_.clear();
    selected_ = index;
    update();
    OnSelectionChanged();
}

bool DateTimePicker::SelectLetter(QChar letter) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
        QChar l = tokens_[i].letter;
        bool match = tokens_[i].field && (l == letter || (letter.toLower() == u'h' && l.toLower() == u'h'));
        if (match) {
            SelectToken(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// The value is stored and the hook run before the notice goes out, so a parent that reads the
// picker while handling it sees the new value. An edit that clamps back to the present value is
// dropped without a notice.
void DateTimePicker::UserSet(const QDateTime& v) {
    QDateTime c = Clamp(v);
    if (!c.isValid() || c == value_) return;
    value_ = c;
    OnValueChanged();
    NMDATETIMECHANGE nm;
    nm.code = DTN_DATETIMECHANGE;
    nm.dwFlags = GDT_VALID;
    nm.st = ToSystemTime(value_);
    SendNotifyToParent(this, nm);
}

bool DateTimePicker::StepSelected(int delta) {
    if (selected_ < 0) return false;
    const Token& t = tokens_[static_cast<size_t>(selected_)];
    const QDate d = value_.date();
    const QTime tm = value_.time();
    int y = d.year(), mo = d.month(), day = d.day(), h = tm.hour(), mi = tm.minute(), s = tm.second();
    // C++ % keeps the sign of its left operand, so n is added before the second %. Minute 0
    // stepped by -1: -1 % 60 is -1, plus 60 is 59. Nothing carries into another field, so minute
    // 59 stepped up becomes 0 in the same hour.
    auto wrap = [](int v, int lo, int hi) {
        int n = hi - lo + 1;
        return lo + (((v - lo) % n) + n) % n;
    };
    switch (t.letter.unicode()) {
        case 'd': day = wrap(day + delta, 1, DaysIn(y, mo)); break;
        case 'M': mo = wrap(mo + delta, 1, 12); break;
        case 'y': y = std::clamp(y + delta, 1601, 9999); break;
        case 'h':
        case 'H': h = wrap(h + delta, 0, 23); break;
        case 'm': mi = wrap(mi + delta, 0, 59); break;
        case 's': s = wrap(s + delta, 0, 59); break;
        // The day has two halves, so delta has no bearing here: 9 becomes 21 and 21 becomes 9.
        case 't': h = (h + 12) % 24; break;
        default: return false;
    }
    pending_.clear();
    QDateTime before = value_;
    UserSet(Make(y, mo, day, h, mi, s));
    return value_ != before;
}

// A day, month or time part is applied at every digit that fits, so 1 then 2 in a month field
// gives January and then December. When the longer number does not fit, the new digit starts a
// fresh one: 3 then 5 in a day field gives day 3 and then day 5. Fields shown as names or as AM/PM
// take no digits.
bool DateTimePicker::TypeDigit(int digit) {
    if (selected_ < 0) return false;
    const Token& t = tokens_[static_cast<size_t>(selected_)];
    const QChar l = t.letter;
    if (l == u't' || (l == u'd' && t.count >= 3) || (l == u'M' && t.count >= 3)) return false;
    const int maxDigits = l == u'y' ? 4 : 2;
    QString candidate = pending_ + QChar(u'0' + digit);
    const QDate d = value_.date();
    const QTime tm = value_.time();
    int y = d.year(), mo = d.month(), day = d.day(), h = tm.hour(), mi = tm.minute(), s = tm.second();
    auto apply = [&](int v) -> bool {
        switch (l.unicode()) {
            case 'd': if (v < 1 || v > DaysIn(y, mo)) return false; day = v; return true;
            case 'M': if (v < 1 || v > 12) return false; mo = v; return true;
            case 'y': if (v < 1) return false; y = v; return true;
            case 'H': if (v > 23) return false; h = v; return true;
            // Keeps the half of the day in force: at 15:00 a typed 4 gives 4 + 12 = 16, and 12
            // gives 0 + 12 = 12.
            case 'h': if (v < 1 || v > 12) return false; h = (v % 12) + (h >= 12 ? 12 : 0); return true;
            case 'm': if (v > 59) return false; mi = v; return true;
            case 's': if (v > 59) return false; s = v; return true;
            default: return false;
        }
    };
    int v = candidate.toInt();
    if (l == u'y' && candidate.size() < 4) {
        pending_ = candidate;  // a year is taken when its four digits are in
        return true;
    }
    if (!apply(v)) {
        candidate = QString(QChar(u'0' + digit));
        if (!apply(digit)) {
            pending_ = candidate;  // e.g. a leading 0 of a day
            return true;
        }
    }
    pending_ = candidate.size() >= maxDigits ? QString() : candidate;
    UserSet(Make(y, mo, day, h, mi, s));
    return true;
}

QFont DateTimePicker::TextFont() const { return font(); }

// Adds up the tokens' text widths from TextLeft, so a click finds the right field only if the
// painting uses the same start and font. A click on a literal goes to the next field, one past the
// text to the last; -1 means there is no such field.
int DateTimePicker::TokenAt(int x) const {
    QFontMetrics fm(TextFont());
    int pos = TextLeft();
    for (size_t i = 0; i < tokens_.size(); ++i) {
        int w = fm.horizontalAdvance(FormatToken(tokens_[i], value_));
        if (x < pos + w && tokens_[i].field) return static_cast<int>(i);
        if (x < pos + w) {
            // On a literal: the next field.
            for (size_t j = i + 1; j < tokens_.size(); ++j)
                if (tokens_[j].field) return static_cast<int>(j);
            return -1;
        }
        pos += w;
    }
    for (size_t j = tokens_.size(); j-- > 0;)
        if (tokens_[j].field) return static_cast<int>(j);
    return -1;
}

void DateTimePicker::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    int t = TokenAt(static_cast<int>(e->position().x()));
    if (t >= 0) SelectToken(t);
}

void DateTimePicker::keyPressEvent(QKeyEvent* e) {
    auto nextField = [&](int dir) {
        int n = static_cast<int>(tokens_.size());
        for (int i = selected_ + dir; i >= 0 && i < n; i += dir)
            if (tokens_[static_cast<size_t>(i)].field) {
                SelectToken(i);
                return;
            }
    };
    if (selected_ < 0) nextField(1);
    switch (e->key()) {
        case Qt::Key_Left: nextField(-1); return;
        case Qt::Key_Right: nextField(1); return;
        case Qt::Key_Up: StepSelected(1); return;
        case Qt::Key_Down: StepSelected(-1); return;
        default: break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].isDigit()) {
        TypeDigit(text[0].digitValue());
        return;
    }
    if (text.size() == 1 && selected_ >= 0 && tokens_[static_cast<size_t>(selected_)].letter == u't') {
        // A and P work whatever the locale calls its designators, and step only when the other
        // half is asked for: P at 9 gives 21, P at 21 does nothing.
        QChar c = text[0].toUpper();
        int h = value_.time().hour();
        if ((c == u'A' && h >= 12) || (c == u'P' && h < 12)) StepSelected(1);
        return;
    }
    Window::keyPressEvent(e);
}

}  // namespace platform
