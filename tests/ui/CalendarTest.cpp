/*
 * Drives the calendar popup, the date field, the date-time picker and the time field with
 * synthetic mouse and key events, then checks their public fields, the pixels they paint and the
 * messages their parents receive. A pick travels from a day cell through the calendar's message to
 * its owner, and from the date field on to its parent as WM_NOTIFY. The message queue is pumped
 * before picks are counted. Time zone and default locale are process-wide state, so tests that
 * change them do it before building a control and put the old value back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <cstdlib>

#include "Recorder.h"
#include "TestSkin.h"
#include "common/WindowMessages.h"
#include "ui/CalendarCtrl.h"
#include "ui/LangString.h"
#include "ui/NRDateCtrl.h"
#include "ui/NRTimeCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;
using testskin::CellAt;
using testskin::Grab;

namespace {

// The largest difference in one channel, not a sum, with alpha ignored: (0x2B, 0x30, 0x32) against
// (0x4B, 0x38, 0x32) gives 0x20.
int ColourDistance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Switches the whole process to time zone `tz` for the object's life. Declare it before a
// calendar, so that the calendar is built, used and destroyed in that zone.
class TzScope {
public:
    explicit TzScope(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The text is copied before setenv, which may invalidate the pointer getenv returned.
        if (old) saved_ = old;
        setenv("TZ", tz, 1);
        // localtime_r need not look at TZ again by itself; tzset makes the C library take up the
        // new zone. The destructor needs it for the same reason.
        tzset();
    }
    ~TzScope() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one: the first must be removed again, the second set back to
    // empty text.
    bool had_ = false;
    std::string saved_;
};

// Broken-down local time in the zone in force at the call, so a TzScope changes the result.
std::tm Tm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// A calendar shown at the size the date field gives its popup. `owner` is declared first and
// therefore outlives `cal`, which is created with pointers to it.
struct Cal {
    testskin::RecordingParent owner;
    CCalendarCtrl cal;
    Cal() {
        g_LanguageId = 1033;
        cal.Create(&owner, &owner);
        cal.resize(200, 178);
        cal.show();
    }
    // Goes through SetDate, so a range set on the calendar applies: a date outside it leaves the
    // shown date as it was.
    void Shown(int y, int m, int d) { cal.SetDate(CCalendarCtrl::LocalMidnight(y, m, d)); }
    // tm_year counts from 1900 and tm_mon from 0: 124, 1, 29 becomes 2024, 2, 29.
    std::tuple<int, int, int> Ymd() const {
        std::tm tm = Tm(cal.shownDate);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    }
    // Pumps messages briefly first, so that a notification still waiting in the queue is counted
    // too.
    size_t Picked() {
        PumpFor(5);
        return owner.Count(WM_DATE_PICKED);
    }
};

}  // namespace

TEST(CCalendarCtrl, WeekStartFromTheLocale) {
    // The locale text counts days from Monday as 0, while the result indexes weekdayNames, where
    // Sunday is 0. So "0" gives 1 and "6" wraps to 0; empty text falls back to Monday.
    EXPECT_EQ(CCalendarCtrl::FirstWeekdayFromLocale("0"), 1);
    EXPECT_EQ(CCalendarCtrl::FirstWeekdayFromLocale("6"), 0);
    EXPECT_EQ(CCalendarCtrl::FirstWeekdayFromLocale(""), 1);
    // A default-constructed QLocale is a copy of the current default, which the last line of the
    // test restores.
    QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Cal c;
        EXPECT_EQ(c.cal.firstWeekday, 1);
        EXPECT_EQ(c.cal.weekdayNames[(c.cal.firstWeekday + 0) % 7], "Mon.");
        EXPECT_EQ(c.cal.weekdayNames[(c.cal.firstWeekday + 6) % 7], "Sun.");
        c.Shown(2024, 9, 10);  // 1 September 2024 is a Sunday
        // With Monday first, a Sunday falls in the seventh column: 2 + 6 * 28 = 170, the same as
        // 28 * 7 - 26. The 2nd then opens the second row, 18 pixels further down at 62.
        EXPECT_EQ(c.cal.dayRects[1].left, 28 * 7 - 26);
        EXPECT_EQ(c.cal.dayRects[2], Rect(2, 62, 30, 80));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        Cal c;
        EXPECT_EQ(c.cal.firstWeekday, 0);
        c.Shown(2024, 9, 10);
        // With Sunday first, the same day takes the first cell of the first row.
        EXPECT_EQ(c.cal.dayRects[1], Rect(2, 44, 30, 62));
        EXPECT_EQ(c.cal.daysInMonth, 30);
    }
    QLocale::setDefault(saved);
}

TEST(CCalendarCtrl, NavigationMonthEndsLeapYearsAndLimits) {
    Cal c;
    // Start date, navigation code and expected date. Codes: 0 previous year, 1 previous month, 2
    // next month, 3 next year. A day the target month lacks becomes its last day, as 31 March 2024
    // with code 1 gives 29 February. A step that would leave 1970 to 2099 changes nothing.
    struct Case {
        int y, m, d, code, ey, em, ed;
    } cases[] = {
        {2024, 3, 31, 1, 2024, 2, 29}, {2000, 3, 31, 1, 2000, 2, 29}, {2023, 3, 31, 1, 2023, 2, 28},
        {1900 + 124, 1, 15, 1, 2023, 12, 15}, {2023, 12, 31, 2, 2024, 1, 31}, {2024, 2, 29, 3, 2025, 2, 28},
        {2099, 12, 5, 3, 2099, 12, 5}, {2099, 12, 5, 2, 2099, 12, 5}, {1970, 1, 20, 1, 1970, 1, 20},
        {1970, 6, 20, 0, 1970, 6, 20},
    };
    for (const Case& k : cases) {
        c.Shown(k.y, k.m, k.d);
        c.cal.Navigate(k.code);
        EXPECT_EQ(c.Ymd(), std::make_tuple(k.ey, k.em, k.ed)) << k.y << "-" << k.m << "-" << k.d << " code " << k.code;
    }
    EXPECT_EQ(CCalendarCtrl::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(CCalendarCtrl::DaysInMonth(2000, 2), 29);
    // Neither setting a date nor moving by month or year counts as a pick.
    EXPECT_EQ(c.Picked(), 0u);
    // A button drawn disabled still navigates.
    c.Shown(2024, 5, 10);
    c.cal.navEnabled[0] = false;
    c.cal.Navigate(0);
    EXPECT_EQ(c.Ymd(), std::make_tuple(2023, 5, 10));
    // Today reports in every case that passed the year check.
    c.cal.Navigate(4);
    EXPECT_EQ(c.Picked(), 1u);
    EXPECT_EQ(c.cal.shownDate, GetDateOnly(std::time(nullptr)));
}

TEST(CCalendarCtrl, RangeLimitsPicksAndNavigation) {
    Cal c;
    c.Shown(2024, 5, 10);
    c.cal.rangeSet = true;
    c.cal.minimum = CCalendarCtrl::LocalMidnight(2024, 5, 3);
    c.cal.maximum = CCalendarCtrl::LocalMidnight(2024, 5, 17);
    // The limits were written straight into the fields, so the date is set once more to let the
    // calendar bring its button states up to date.
    c.Shown(2024, 5, 10);
    // The whole range lies inside May 2024, so no step by a month or year can keep within it.
    // Navigate still acts below, and stops at the limits.
    EXPECT_FALSE(c.cal.navEnabled[2]);
    EXPECT_FALSE(c.cal.navEnabled[3]);
    EXPECT_FALSE(c.cal.navEnabled[0]);
    for (int d : {1, 2, 18, 31}) {
        const Rect& r = c.cal.dayRects[d];
        // 0 means no day was hit. The offset of 3 lies well inside the cell, so the range is what
        // rejects it.
        EXPECT_EQ(c.cal.HitTestDay(r.left + 3, r.top + 3), 0) << d;
    }
    const Rect& r3 = c.cal.dayRects[3];
    EXPECT_EQ(c.cal.HitTestDay(r3.left + 3, r3.top + 3), 3);
    // 10 June is past the maximum, which gives 17 May.
    c.cal.Navigate(2);  // next month: no further than the maximum
    EXPECT_EQ(c.Ymd(), std::make_tuple(2024, 5, 17));
    // 17 May 2023 lies before the minimum, which gives 3 May 2024.
    c.cal.Navigate(0);  // previous year: raised to the minimum
    EXPECT_EQ(c.Ymd(), std::make_tuple(2024, 5, 3));
    c.cal.SetDate(CCalendarCtrl::LocalMidnight(2024, 6, 1));  // outside: ignored
    EXPECT_EQ(c.Ymd(), std::make_tuple(2024, 5, 3));
    // Today outside the range: the shown date stays, and the owner is still told.
    c.cal.Navigate(4);
    EXPECT_EQ(c.Ymd(), std::make_tuple(2024, 5, 3));
    EXPECT_EQ(c.Picked(), 1u);
    // Days outside the range are drawn in the dim colour: no cell, a dim number; days inside keep the
    // light one. Ink is told from the background (bitmap 251: much red, little green) by its channels.
    QImage img = Grab(&c.cal);
    EXPECT_EQ(CellAt(img, c.cal.dayRects[3].left + 1, c.cal.dayRects[3].top + 1), std::pair(236, 3));  // shown
    // Gathers two flags over the whole cell: (true, false) is a dim number alone, (false, true) a
    // light one, and (false, false) would mean that no number was drawn.
    auto ink = [&](int day) {
        const Rect& r = c.cal.dayRects[day];
        bool dark = false, light = false;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const QRgb p = img.pixel(x, y);
                dark |= qRed(p) < 0x80;
                light |= qGreen(p) > 0x80;
            }
        return std::pair(dark, light);
    };
    for (int d : {1, 2, 18, 31}) {
        EXPECT_EQ(CellAt(img, c.cal.dayRects[d].left + 1, c.cal.dayRects[d].top + 1).first, 251) << d;
        EXPECT_EQ(ink(d), std::pair(true, false)) << d;
    }
    for (int d : {4, 10, 17}) EXPECT_EQ(ink(d), std::pair(false, true)) << d;

    // On the calendar's own background the numbers of those days stand apart from its body, dimmer
    // than the days that can be picked.
    c.cal.background = QImage(QStringLiteral(ZELK_TESTS_DIR "/../res/skin/251.png"));
    // Stops here if the image did not load, since the colour checks below depend on it.
    ASSERT_FALSE(c.cal.background.isNull());
    img = Grab(&c.cal);
    // The strongest ink of a day's number: its pixel farthest from the body colour under it.
    auto strongest = [&](int day, QColor body) {
        const Rect& r = c.cal.dayRects[day];
        // Starts at distance 0, so a cell without a number returns the body colour itself and
        // fails the minimum distance below.
        QColor best = body;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (ColourDistance(img.pixelColor(x, y), body) > ColourDistance(best, body))
                    best = img.pixelColor(x, y);
        return best;
    };
    for (int d : {1, 2, 18, 31}) {
        SCOPED_TRACE(d);
        const Rect& r = c.cal.dayRects[d];
        const QColor body = img.pixelColor(r.left + 1, r.top + 1);
        EXPECT_EQ(body, QColor(0x2B, 0x30, 0x32));
        // Day 12 is inside the range and is not the shown day, so it serves as the reference for a
        // normal number.
        const QColor dim = strongest(d, body), bright = strongest(12, body);
        EXPECT_GE(ColourDistance(dim, body), 0x20) << dim.name().toStdString();
        // Together with the lower bound this leaves a band: if the bright number is 0xA0 from the
        // body, the dim one must be 0x20 to 0x50 away.
        EXPECT_LE(ColourDistance(dim, body), ColourDistance(bright, body) / 2) << dim.name().toStdString();
    }
}

TEST(CCalendarCtrl, DayClicksHoverAndLeave) {
    Cal c;
    c.Shown(2023, 8, 10);
    const Rect& r = c.cal.dayRects[10];
    testskin::MousePress(&c.cal, r.left + 5, r.top + 5);  // the shown day: nothing
    testskin::MouseRelease(&c.cal, r.left + 5, r.top + 5);
    EXPECT_EQ(c.Picked(), 0u);
    const Rect& r20 = c.cal.dayRects[20];
    testskin::MouseMove(&c.cal, r20.left + 5, r20.top + 5);
    EXPECT_EQ(c.cal.hotDay, 20);
    QImage img = Grab(&c.cal);
    EXPECT_EQ(CellAt(img, r20.left + 1, r20.top + 1), std::pair(236, 1));  // hover
    EXPECT_EQ(CellAt(img, r.left + 1, r.top + 1), std::pair(236, 3));      // shown
    EXPECT_EQ(CellAt(img, c.cal.dayRects[11].left + 1, c.cal.dayRects[11].top + 1).first, 251);  // background
    testskin::MousePress(&c.cal, r20.left + 5, r20.top + 5);
    // The pick is already reported on the press; no release has been sent yet.
    EXPECT_EQ(c.Picked(), 1u);
    EXPECT_EQ(c.Ymd(), std::make_tuple(2023, 8, 20));
    // Leaving over the previous-year button clears its hover look.
    testskin::MouseMove(&c.cal, 10, 10);
    testskin::MouseMove(&c.cal, 12, 10);
    EXPECT_EQ(c.cal.navHover, 0);
    EXPECT_EQ(CellAt(Grab(&c.cal), 10, 10), std::pair(253, 2));
    testskin::Leave(&c.cal);
    EXPECT_EQ(c.cal.navHover, -1);
    EXPECT_EQ(CellAt(Grab(&c.cal), 10, 10), std::pair(253, 1));
    // A navigation press and release navigates.
    testskin::MouseMove(&c.cal, 30, 10);
    testskin::MouseMove(&c.cal, 31, 10);
    testskin::MousePress(&c.cal, 31, 10);
    EXPECT_EQ(CellAt(Grab(&c.cal), 30, 10), std::pair(253, 7));
    testskin::MouseRelease(&c.cal, 31, 10);
    // Button 1 is the previous month, the same number as the Navigate code, so 20 August becomes
    // 20 July.
    EXPECT_EQ(c.Ymd(), std::make_tuple(2023, 7, 20));
}

TEST(CCalendarCtrl, DaylightSavingMonthsAreLaidOutDayByDay) {
    // Zones whose clock changes differ: Berlin shifts at night, Sao Paulo shifted at midnight in
    // 2018, and Lord Howe shifts by half an hour. A layout that added 24 hours per day could
    // repeat a date there: 17 February 2018 had 25 hours in Sao Paulo.
    for (const char* tz : {"Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe"}) {
        TzScope scope(tz);
        Cal c;
        for (auto [y, m] : {std::pair{2024, 3}, std::pair{2024, 10}, std::pair{2018, 11}, std::pair{2018, 2}}) {
            c.Shown(y, m, 1);
            // An ASSERT, because daysInMonth bounds the index into dayRects below.
            ASSERT_EQ(c.cal.daysInMonth, CCalendarCtrl::DaysInMonth(y, m));
            // Every day once, in consecutive cells.
            for (int d = 2; d <= c.cal.daysInMonth; ++d) {
                const Rect& a = c.cal.dayRects[d - 1];
                const Rect& b = c.cal.dayRects[d];
                // Either 28 pixels to the right in the same row, or from the last column (170) to
                // the first (2) one row down.
                bool next = (b.top == a.top && b.left == a.left + 28) || (b.top == a.top + 18 && b.left == 2 && a.left == 170);
                EXPECT_TRUE(next) << tz << " " << y << "-" << m << "-" << d;
            }
        }
    }
}

namespace {
// `parent` is declared before `date`, so it exists when the field is built and outlives it. 1252
// is the control id, which comes back as wParam of the notification.
struct DateHost {
    testskin::RecordingParent parent;
    CNRDateCtrl date{&parent, 1252};
    DateHost() {
        parent.resize(300, 100);
        date.setGeometry(20, 10, 110, 21);
        parent.show();
    }
    const NMDATETIMECHANGE* lastChange = nullptr;
};
}  // namespace

TEST(CNRDateCtrl, DropButtonOpensTheCalendarAndAPickNotifies) {
    DateHost h;
    CNRDateCtrl& d = h.date;
    d.SetTime(QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    // Puts the popup on the same month as the field, so that dayRects[10] and dayRects[21] below
    // are days of May 2024.
    d.calendar.SetDate(CCalendarCtrl::LocalMidnight(2024, 5, 10));
    EXPECT_EQ(d.Text(), "2024-05-10");
    QImage img = Grab(&d);
    EXPECT_EQ(CellAt(img, 0, 0), std::pair(232, 0));
    // Looks of the drop button in this test: 0 disabled, 1 normal, 2 hover, 3 while the popup is
    // open.
    EXPECT_EQ(CellAt(img, 100, 0), std::pair(245, 1));
    testskin::MouseMove(&d, 50, 10);  // the face: no hover
    EXPECT_FALSE(d.hover);
    testskin::MouseMove(&d, 100, 10);
    EXPECT_TRUE(d.hover);
    EXPECT_EQ(CellAt(Grab(&d), 100, 0), std::pair(245, 2));
    testskin::MouseMove(&d, 60, 10);  // back on the face: re-tested on every move
    EXPECT_FALSE(d.hover);
    EXPECT_EQ(CellAt(Grab(&d), 100, 0), std::pair(245, 1));
    testskin::MousePress(&d, 60, 10);  // a press on the face opens nothing
    EXPECT_FALSE(d.calendar.isVisible());
    testskin::MouseRelease(&d, 60, 10);
    testskin::MouseMove(&d, 100, 10);
    testskin::MousePress(&d, 100, 10);
    EXPECT_TRUE(d.calendar.isVisible());
    QPoint origin = d.mapToGlobal(QPoint(0, 0));
    // The popup is wider than the field, so their right edges are aligned: it starts 90 pixels
    // left of the field. It overlaps the field's bottom row by one pixel.
    EXPECT_EQ(d.calendar.geometry(), QRect(origin.x() + 110 - 200, origin.y() + 21 - 1, 200, 178));
    EXPECT_EQ(CellAt(Grab(&d), 100, 0), std::pair(245, 3));
    testskin::MouseRelease(&d, 100, 10);

    // The shown day: the popup stays and nothing is sent.
    const Rect& r10 = d.calendar.dayRects[10];
    testskin::MousePress(&d.calendar, r10.left + 5, r10.top + 5);
    PumpFor(10);
    EXPECT_TRUE(d.calendar.isVisible());
    EXPECT_EQ(h.parent.Count(WM_NOTIFY), 0u);
    // Another day: the popup closes, the control takes the date at 00:00:00, the parent is told.
    const Rect& r = d.calendar.dayRects[21];
    testskin::MousePress(&d.calendar, r.left + 5, r.top + 5);
    // An ASSERT, because got.back() below needs a recorded message.
    ASSERT_TRUE(PumpUntil([&] { return h.parent.Count(WM_NOTIFY) == 1; }, 5000));
    EXPECT_FALSE(d.calendar.isVisible());
    EXPECT_EQ(d.GetDateTime(), QDateTime(QDate(2024, 5, 21), QTime(0, 0, 0)));
    EXPECT_EQ(h.parent.got.back().wParam, 1252u);
    d.setEnabled(false);
    EXPECT_EQ(CellAt(Grab(&d), 100, 0), std::pair(245, 0));
}

namespace {
// Keeps the date of each change notification. The structure is copied while the message is
// handled, so the test does not rely on the sender's memory afterwards.
class ChangeRecorder : public Window {
public:
    std::vector<SYSTEMTIME> changes;

protected:
    intptr_t OnMessage(Message& m) override {
        if (m.message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(m.lParam);
            // The code is checked before the cast, since other notifications may carry only the
            // NMHDR part.
            if (nm->code == DTN_DATETIMECHANGE) changes.push_back(static_cast<NMDATETIMECHANGE*>(nm)->st);
        }
        return 0;
    }
};
// Sends the press alone, straight to `w`, so the widget needs no keyboard focus. Digits may come
// with key 0, in which case only the text identifies them.
void Type(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(DateTimePicker, ArrowKeysTypedDigitsAndRange) {
    ChangeRecorder parent;
    DateTimePicker p(&parent, 7, "yyyy'/'MM'/'dd");
    p.SetTime(QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
    EXPECT_TRUE(parent.changes.empty());  // by code: no notification
    // Arrow keys and digits act on the selected part, so everything after this depends on the
    // month being selected.
    ASSERT_TRUE(p.SelectLetter(u'M'));
    Type(&p, Qt::Key_Up);  // February: the day is limited to the month
    EXPECT_EQ(p.Text(), "2024/02/29");
    // One key press gives one notification, although both month and day changed.
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].wMonth, 2);
    EXPECT_EQ(parent.changes[0].wDay, 29);
    Type(&p, Qt::Key_Right);
    Type(&p, Qt::Key_1, "1");
    Type(&p, Qt::Key_5, "5");
    EXPECT_EQ(p.Text(), "2024/02/15");
    // Two steps left lead from the day over the month to the year.
    Type(&p, Qt::Key_Left);
    Type(&p, Qt::Key_Left);
    for (const char* digit : {"2", "0", "2", "3"}) Type(&p, 0, digit);
    EXPECT_EQ(p.Text(), "2023/02/15");
    Type(&p, Qt::Key_Down);
    EXPECT_EQ(p.Text(), "2022/02/15");
    p.SetRange(QDateTime(QDate(2022, 1, 1), QTime(0, 0)), QDateTime(QDate(2022, 12, 31), QTime(23, 59, 59)));
    Type(&p, Qt::Key_Down);  // below the range: kept at the minimum
    // 15 February 2021 would be too early; the whole date becomes the minimum, not just its year.
    EXPECT_EQ(p.Text(), "2022/01/01");
    // Setting by code is stricter than the keys: a date outside the range is refused, not moved to
    // the limit.
    EXPECT_FALSE(p.SetTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0))));
}

TEST(CNRTimeCtrl, TwelveAndTwentyFourHourFields) {
    ChangeRecorder parent;
    parent.resize(200, 40);
    CNRTimeCtrl t(&parent, 1170);
    t.setGeometry(0, 0, 110, 21);
    parent.show();
    t.SetTime(QDateTime(QDate(2024, 5, 10), QTime(15, 4, 5)));
    EXPECT_FALSE(t.clock24);
    EXPECT_EQ(t.fieldLength[0], 2);
    EXPECT_EQ(t.fieldLength[1], 2);
    // Field 0 is the AM/PM text, 1 the hour, 2 the minute and 3 the second. 15 o'clock shows as 03
    // on the 12-hour clock.
    EXPECT_EQ(t.GetFieldText(1), "03");
    EXPECT_EQ(t.GetFieldText(0), AmPmDesignator(15));
    EXPECT_EQ(t.GetFieldText(2), "04");
    EXPECT_LT(t.fieldEnd[0], t.fieldEnd[1]);
    EXPECT_LT(t.fieldEnd[1], t.fieldEnd[2]);
    // A click in the hour field focuses it; its rectangle is painted in the selected-field colour.
    const Rect hour = t.fieldRects[1];
    testskin::MousePress(&t, hour.left + 2, 10);
    EXPECT_EQ(t.focusedField, 1);
    QImage img = Grab(&t);
    EXPECT_EQ(FromQRgb(img.pixel(hour.left, hour.top)), SkinColor::SelectedField);
    // The spin steps the focused field and the parent hears of it.
    testskin::MouseMove(t.spin, 5, 3);
    testskin::MousePress(t.spin, 5, 3);
    testskin::MouseRelease(t.spin, 5, 3);
    EXPECT_EQ(t.GetDateTime().time(), QTime(16, 4, 5));
    // Only the spin step is reported; the SetTime call above sent nothing.
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].wHour, 16);

    t.SetTimeFormat(" ' 'HH' : 'mm' : 'ss' ");
    EXPECT_TRUE(t.clock24);
    EXPECT_EQ(t.fieldLength[0], 0);
    EXPECT_EQ(t.GetFieldText(1), "16");
    // A plain and a quoted space make the two leading blanks. The last quote is never closed, and
    // its single space still appears at the end.
    EXPECT_EQ(t.Text(), "  16 : 04 : 05 ");
    // The seconds keep index 3 although the AM/PM field is now empty.
    testskin::MousePress(&t, t.fieldRects[3].left + 2, 10);
    EXPECT_EQ(t.focusedField, 3);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    // The event is sent directly, so the result does not depend on which window is active.
    QApplication::sendEvent(&t, &out);
    EXPECT_EQ(t.focusedField, -1);
}
