/*
 * Draws a month calendar popup and turns mouse input into a chosen date. Everything hangs on
 * shownDate: ShownYmd splits it into year, month and day, LayoutDays places that month's day
 * cells, and painting and hit testing read the resulting rectangles. Clicking a day writes
 * shownDate directly, while the arrows and Today go through Navigate and SetDate, which lay out
 * the month again and refresh which arrows are enabled. Create must run before sizing, painting or
 * mouse input has any effect. Day 0 and button -1 mean nothing is under the mouse.
 */
#include "ui/CalendarCtrl.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "common/WindowMessages.h"
#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

std::tm LocalTm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Keeps at most 15 characters of each name. A list with fewer parts than count leaves the
// remaining entries as they were.
void SplitNames(const QString& list, QString* out, int count) {
    QStringList parts = list.split(u',');
    for (int i = 0; i < count && i < parts.size(); ++i) out[i] = parts[i].left(15);
}

}  // namespace

CCalendarCtrl::CCalendarCtrl() {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Without tracking, move events arrive only while a button is held, and the hover highlights
    // would not work.
    setMouseTracking(true);
    shownDate = GetDateOnly(std::time(nullptr));
}

int CCalendarCtrl::Create(QWidget* parent, QWidget* ownerWindow) {
    owner = ownerWindow;
    // The flags are passed again because setParent with a parent alone resets them, which would
    // turn the popup into an ordinary child widget.
    if (parent) setParent(parent, windowFlags());
    setCursor(ArrowCursor());
    hide();
    // The window's creation: images, names, the first weekday.
    background = LoadSkinBitmap(251);
    dayCells.Create(g_SkinButtonStrip, 28, 18, 0x000000, false);
    navIcons.Create(LoadSkinBitmap(253), 24, 18, 0x000000, false);
    todayButton.Create(LoadSkinBitmap(252), 43, 18, 0x000000, false);
    QString names;
    if (LoadLangString(names, 2001)) SplitNames(names, weekdayNames, 7);
    // A failed load leaves names holding the weekday list, so the split has to depend on the
    // result; otherwise weekdays would end up as month names.
    if (LoadLangString(names, 2007)) SplitNames(names, monthNames, 12);
    firstWeekday = LocaleFirstWeekday();
    created = true;
    LayoutDays();
    return 1;
}

int CCalendarCtrl::DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
    return days[month - 1];
}

// The character 0 has code 48, so Monday gives 48 - 47 = 1, and 6 (code 54) gives 7 % 7 = 0,
// Sunday. An empty string or a character below the slash falls back to Monday.
int CCalendarCtrl::FirstWeekdayFromLocale(const QString& v) {
    if (v.isEmpty()) return 1;
    int r = (v[0].unicode() - 47) % 7;
    return r < 0 ? 1 : r;
}

int CCalendarCtrl::LocaleFirstWeekday() {
    // Qt numbers Monday 1 .. Sunday 7; the locale character counts '0' Monday .. '6' Sunday.
    int qt = static_cast<int>(QLocale().firstDayOfWeek());
    return FirstWeekdayFromLocale(QString(QChar(u'0' + (qt - 1))));
}

// The -1 in tm_isdst lets mktime work out whether daylight saving applies on that date; a fixed
// value could shift the result by an hour.
std::time_t CCalendarCtrl::LocalMidnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void CCalendarCtrl::ShownYmd(int& y, int& m, int& d) const {
    std::tm tm = LocalTm(shownDate);
    y = tm.tm_year + 1900;
    m = tm.tm_mon + 1;
    d = tm.tm_mday;
}

// Needs firstWeekday and shownDate to be set, and must run again whenever the shown month changes.
// Clearing all the rectangles first keeps days 29 to 31 of a longer month from lingering.
void CCalendarCtrl::LayoutDays() {
    int y, m, d;
    ShownYmd(y, m, d);
    daysInMonth = DaysInMonth(y, m);
    for (Rect& r : dayRects) r = Rect();
    // Day by day from the calendar (a day of 23 or 25 hours is still one day).
    int top = 44;
    for (int day = 1; day <= daysInMonth; ++day) {
        std::time_t t = LocalMidnight(y, m, day);
        std::tm tm = LocalTm(t);
        // f is the column, 1 to 7. With Monday first (1), a Sunday gives 0 + 1 - 1 = 0, which
        // wraps to 7, so its cell spans x 170 to 198 and the next day starts a new row 18 pixels
        // down.
        int f = (tm.tm_wday + 1) - firstWeekday;
        if (f <= 0) f += 7;
        dayRects[day] = Rect(28 * f - 26, top, 28 * f + 2, top + 18);
        if (f == 7) top += 18;
    }
}

bool CCalendarCtrl::InRange(int day) const {
    if (!rangeSet) return true;
    int y, m, d;
    ShownYmd(y, m, d);
    std::time_t t = LocalMidnight(y, m, day);
    // Both bounds are inclusive, but a day is judged by its midnight: a minimum of 10:00 would
    // exclude its own day, so minimum should itself be a midnight.
    return t >= minimum && t <= maximum;
}

void CCalendarCtrl::SetDate(std::time_t t) {
    if (rangeSet && (t < minimum || t > maximum)) return;
    if (t != shownDate) {
        shownDate = t;
        LayoutDays();
    }
    // Done even when the date is unchanged, so calling SetDate after altering the range also
    // refreshes the arrows. A year arrow needs the bound to lie in another year; a month arrow
    // also accepts an earlier or later month of the same year.
    if (rangeSet) {
        std::tm mn = LocalTm(minimum), mx = LocalTm(maximum), sh = LocalTm(shownDate);
        if (mn.tm_year < sh.tm_year) {
            navEnabled[0] = navEnabled[1] = true;
        } else {
            navEnabled[0] = false;
            navEnabled[1] = mn.tm_mon < sh.tm_mon;
        }
        if (sh.tm_year < mx.tm_year) {
            navEnabled[2] = navEnabled[3] = true;
        } else {
            navEnabled[3] = false;
            navEnabled[2] = sh.tm_mon < mx.tm_mon;
        }
    }
    if (created) update();
}

void CCalendarCtrl::PostPicked() {
    if (WindowBase* w = WindowOf(owner)) PostMessage(w->Handle(), WM_DATE_PICKED, 0, 0);
}

void CCalendarCtrl::Navigate(int code) {
    int y, m, d;
    ShownYmd(y, m, d);
    switch (code) {
        case 0: --y; break;
        case 1:
            if (--m < 1) m = 12, --y;
            break;
        case 2:
            if (++m > 12) m = 1, ++y;
            break;
        case 3: ++y; break;
        case 4: {
            std::tm now = LocalTm(std::time(nullptr));
            y = now.tm_year + 1900, m = now.tm_mon + 1, d = now.tm_mday;
            break;
        }
        default: return;
    }
    // A step outside 1970 to 2099 is dropped and the shown date stays.
    if (y < 1970 || y >= 2100) return;
    // Keeps the day inside the target month: one month back from 31 March 2023 gives 28 February.
    d = std::min(d, DaysInMonth(y, m));
    std::time_t candidate = LocalMidnight(y, m, d);
    if (rangeSet) {
        // A step past a bound stops on it. With a minimum of 15 March 2023, one year back from 10
        // January 2024 would be 10 January 2023 and becomes 15 March 2023.
        if ((code == 2 || code == 3) && candidate > maximum) candidate = maximum;
        if ((code == 0 || code == 1) && candidate < minimum) candidate = minimum;
    }
    if (candidate != shownDate) SetDate(candidate);
    // Today counts as a pick and notifies the owner even if the date did not change; the arrows
    // change shownDate without notifying.
    if (code == 4) PostPicked();
}

// Returns 0 when no day is hit. Days outside the range never match, so they can be neither hovered
// nor picked.
int CCalendarCtrl::HitTestDay(int x, int y) const {
    for (int d = 1; d <= daysInMonth; ++d)
        if (InRange(d) && dayRects[d].Contains(x, y)) return d;
    return 0;
}

bool CCalendarCtrl::IsToday(int d) const {
    int y, m, sd;
    ShownYmd(y, m, sd);
    std::tm now = LocalTm(std::time(nullptr));
    return now.tm_year + 1900 == y && now.tm_mon + 1 == m && now.tm_mday == d;
}

// The order sets the priority: the shown day looks selected even when it is also today, and today
// keeps its own cell under the mouse.
int CCalendarCtrl::DayCell(int d) const {
    int y, m, shown;
    ShownYmd(y, m, shown);
    if (d == hotDay && d == pressedDay) return 3;
    if (d == shown) return 3;
    if (IsToday(d)) return navEnabled[4] ? 2 : 0;
    if (d == hotDay && (pressedDay == 0 || pressedDay != d)) return 1;
    return -1;
}

void CCalendarCtrl::resizeEvent(QResizeEvent* e) {
    Window::resizeEvent(e);
    if (!created || QWidget::width() <= 0) return;
    // The members width and height hide QWidget's functions of the same name, hence the qualified
    // calls. The arrows and Today follow these sizes; the day grid has fixed positions.
    width = QWidget::width();
    height = QWidget::height();
    navRects[0] = Rect(2, 3, 26, 21);
    navRects[1] = Rect(26, 3, 50, 21);
    navRects[2] = Rect(width - 50, 3, width - 26, 21);
    navRects[3] = Rect(width - 26, 3, width - 2, 21);
    navRects[4] = Rect(width / 2 - 21, height - 20, width / 2 + 22, height - 2);
    LayoutDays();
    update();
}

void CCalendarCtrl::paintEvent(QPaintEvent*) {
    if (!created || width <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(g_SkinSmallFont);
    if (!background.isNull()) p.drawImage(QRect(0, 0, width, height), background);
    int y, m, shown;
    ShownYmd(y, m, shown);
    dc.SetTextColor(normalText);
    QString title = monthNames[m - 1] + QString::asprintf(" %04d", y);
    dc.DrawText(title, Rect(50, 1, width - 50, 20), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The modulo starts the header at firstWeekday, so the weekday string must list Sunday first.
    for (int c = 0; c < 7; ++c)
        dc.DrawText(weekdayNames[(firstWeekday + c) % 7], Rect(2 + 28 * c, 21, 30 + 28 * c, 43),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int d = 1; d <= daysInMonth; ++d) {
        const Rect& r = dayRects[d];
        int cell = DayCell(d);
        if (cell >= 0) dayCells.Draw(p, cell, r.left, r.top);
        COLORREF colour = (cell == 2 || cell == 3) ? darkText : normalText;
        // Today and the shown day keep the dark text even outside the range, since they are drawn
        // on a cell of their own.
        if (cell != 2 && cell != 3 && rangeSet && !InRange(d)) colour = unavailableText;
        dc.SetTextColor(colour);
        dc.DrawText(QString::asprintf("%d", d), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    auto navState = [&](int i) {
        if (!navEnabled[i]) return 0;
        if (i == navHover) return navPressed ? 3 : 2;
        return 1;
    };
    // Each arrow owns four consecutive images: disabled, normal, hover, pressed. Next month (2)
    // under the mouse draws image 4 * 2 + 2 = 10.
    for (int i = 0; i < 4; ++i) navIcons.Draw(p, 4 * i + navState(i), navRects[i].left, navRects[i].top);
    todayButton.Draw(p, navState(4), navRects[4].left, navRects[4].top);
}

void CCalendarCtrl::InvalidateDay(int d) {
    if (d >= 1 && d <= 31) update(dayRects[d].ToQRect());
}

void CCalendarCtrl::InvalidateNav(int i) {
    if (i >= 0 && i < 5) update(navRects[i].ToQRect());
}

void CCalendarCtrl::mousePressEvent(QMouseEvent* e) {
    if (!created || e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    int d = HitTestDay(pt.x(), pt.y());
    if (d) {
        hotDay = pressedDay = d;
        int y, m, shown;
        ShownYmd(y, m, shown);
        if (d != shown) {
            InvalidateDay(shown);
            // SetDate is not needed here: HitTestDay has already checked the range, and a pick
            // stays in the same month, so layout and arrows remain valid.
            shownDate = LocalMidnight(y, m, d);
            PostPicked();
        }
        InvalidateDay(d);
        hotDay = pressedDay = 0;
        return;
    }
    if (navHover != -1) {
        navPressed = true;
        InvalidateNav(navHover);
    }
}

void CCalendarCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (!created || e->button() != Qt::LeftButton || !navPressed) return;
    navPressed = false;
    InvalidateNav(navHover);
    // If the mouse has left the buttons, navHover is -1 and Navigate ignores it.
    Navigate(navHover);
}

void CCalendarCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (!created) return;
    const QPoint pt = e->position().toPoint();
    int d = HitTestDay(pt.x(), pt.y());
    // Buttons are tested only while the day under the mouse is unchanged, normally 0 on both
    // sides.
    if (d == hotDay) {
        int hover = -1;
        for (int i = 0; i < 5; ++i)
            if (navRects[i].Contains(pt.x(), pt.y())) {
                hover = i;
                break;
            }
        if (hover != navHover) {
            InvalidateNav(navHover);
            InvalidateNav(hover);
            navHover = hover;
        }
        return;
    }
    if (hotDay && (pressedDay == 0 || pressedDay == hotDay)) InvalidateDay(hotDay);
    hotDay = d;
    if (d && (pressedDay == 0 || pressedDay == d)) InvalidateDay(d);
}

void CCalendarCtrl::leaveEvent(QEvent* e) {
    if (created) {
        if (hotDay) {
            int d = hotDay;
            // Cleared before the repaint request so that the day is drawn without its highlight.
            hotDay = 0;
            InvalidateDay(d);
        } else if (navHover != -1) {
            int i = navHover;
            navHover = -1;
            InvalidateNav(i);
        }
    }
    Window::leaveEvent(e);
}

void CCalendarCtrl::focusOutEvent(QFocusEvent*) { hide(); }
