#pragma once
// The skin's month calendar in a popup: the month and year, the weekday header from the locale's first
// day of the week, the days of the month, four navigation buttons and Today, years 1970 to 2099, and
// an optional range outside which days cannot be picked. A pick (or Today) posts WM_DATE_PICKED to the
// owner, which reads the shown date.
#include <QImage>
#include <QString>
#include <ctime>

#include "platform/ui/Gdi.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

class CCalendarCtrl : public platform::Window {
public:
    CCalendarCtrl();

    // Creates the hidden popup under `parent` (the date control). Returns 1.
    int Create(QWidget* parent, QWidget* ownerWindow);

    QWidget* owner = nullptr;
    bool created = false;
    bool rangeSet = false;
    bool navEnabled[5] = {true, true, true, true, true};  // prev year, prev month, next month, next year, Today
    bool navPressed = false;
    QImage background;
    platform::ImageList dayCells;
    platform::ImageList navIcons;
    platform::ImageList todayButton;
    platform::Rect dayRects[32];
    platform::Rect navRects[5];
    std::time_t shownDate = 0;
    std::time_t minimum = 0, maximum = 0;
    int width = 0, height = 0;
    int hotDay = 0;
    int pressedDay = 0;
    int navHover = -1;
    int daysInMonth = 0;
    int firstWeekday = 1;  // 0 Sunday .. 6 Saturday
    QString weekdayNames[7];
    QString monthNames[12];
    platform::COLORREF normalText = 0xFAFAFA;
    platform::COLORREF darkText = 0x32302B;
    // Days outside the range: dim, yet apart from the calendar's body (which has the dark colour).
    platform::COLORREF unavailableText = 0x5A5853;

    // Applies `t` as the shown date (ignored outside the range when it is set).
    void SetDate(std::time_t t);
    // 0 previous year, 1 previous month, 2 next month, 3 next year, 4 Today.
    void Navigate(int code);
    int HitTestDay(int x, int y) const;
    void LayoutDays();

    static int DaysInMonth(int year, int month);  // month 1..12
    // The first weekday from the locale's first-day character ('0' Monday .. '6' Sunday).
    static int FirstWeekdayFromLocale(const QString& iFirstDayOfWeek);
    // The same from the default QLocale.
    static int LocaleFirstWeekday();
    // Local midnight of a date; -1 when it cannot be represented.
    static std::time_t LocalMidnight(int year, int month, int day);
    // The cell drawn for day d, -1 for none.
    int DayCell(int d) const;
    bool InRange(int day) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ShownYmd(int& y, int& m, int& d) const;
    void InvalidateDay(int d);
    void InvalidateNav(int i);
    void PostPicked();
    bool IsToday(int d) const;
};
