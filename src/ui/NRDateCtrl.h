#pragma once
// The skinned date picker: a field face, the formatted date, and a drop button that opens the skin's
// calendar popup (200 x 178) instead of a calendar of the platform's. A picked day becomes the
// control's date and goes to the parent as DTN_DATETIMECHANGE.
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Gdi.h"
#include "ui/CalendarCtrl.h"

class CNRDateCtrl : public platform::DateTimePicker {
public:
    explicit CNRDateCtrl(QWidget* parent = nullptr, int id = 0, const QString& format = {});

    bool ready = false;
    bool hover = false;
    bool pressed = false;
    int width = 0, height = 0;
    platform::Rect dropRect;
    CCalendarCtrl calendar;  // the owner may set its range and Today flag

    int TextLeft() const override;
    QFont TextFont() const override;

protected:
    intptr_t OnMessage(platform::Message& m) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void OnDatePicked();
};
