/*
 * A date field that owns its calendar popup. A left press on the drop button places and shows the
 * calendar; WM_DATE_PICKED then comes back through OnMessage, and OnDatePicked copies the date
 * into the control and tells the parent. Resizing stores the size and drop rectangle that painting
 * and hit tests rely on.
 */
#include "ui/NRDateCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "common/WindowMessages.h"
#include "ui/SkinResources.h"

using namespace platform;

CNRDateCtrl::CNRDateCtrl(QWidget* parent, int id, const QString& format) : DateTimePicker(parent, id, format) {
    setMouseTracking(true);
    calendar.Create(this, this);
    calendar.resize(200, 178);
    // Set last: until then the resize, paint and mouse code leaves the calendar and the drop
    // button alone.
    ready = true;
}

int CNRDateCtrl::TextLeft() const {
    QFontMetrics fm(g_SkinFont);
    // Centres the text in the space left of the 19-px button: a width of 119 and a 60-px text give
    // 20.
    return (width - 19 - fm.horizontalAdvance(Text())) / 2;
}

QFont CNRDateCtrl::TextFont() const { return g_SkinFont; }

void CNRDateCtrl::resizeEvent(QResizeEvent* e) {
    DateTimePicker::resizeEvent(e);
    if (!ready || QWidget::width() <= 0) return;
    // The members width and height hide QWidget's functions of the same names, hence the qualified
    // calls. They stay 0 until the first resize with a real width.
    width = QWidget::width();
    height = QWidget::height();
    dropRect = Rect(width - 19, 0, width, height);
}

void CNRDateCtrl::paintEvent(QPaintEvent*) {
    if (!ready || width <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    DrawPickerFace(dc, width, height, Text(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, isEnabled());
    int cell = !isEnabled() ? 0 : (hover && pressed) ? 3 : hover ? 2 : 1;
    g_IlDropButton.Draw(p, cell, width - 19, 0);
}

void CNRDateCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // The hover is re-tested on every move: leaving the button for the face clears it.
    const bool over = ready && dropRect.Contains(pt.x(), pt.y());
    if (over != hover) {
        hover = over;
        // Sliding off the button ends the press; coming back shows hover, not pressed.
        if (!over) pressed = false;
        update(dropRect.ToQRect());
    }
    DateTimePicker::mouseMoveEvent(e);
}

void CNRDateCtrl::leaveEvent(QEvent* e) {
    if (hover) {
        hover = pressed = false;
        update(dropRect.ToQRect());
    }
    DateTimePicker::leaveEvent(e);
}

void CNRDateCtrl::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (ready && e->button() == Qt::LeftButton && dropRect.Contains(pt.x(), pt.y())) {
        // The pressed cell needs both flags, so hover is set even if no move came before the
        // press.
        hover = true;
        pressed = true;
        update(dropRect.ToQRect());
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        // The calendar's right edge lines up with the control's and its top overlaps the bottom
        // row by 1 px. A 120-px control puts it 80 px to the left of its own edge.
        calendar.setGeometry(origin.x() + width - 200, origin.y() + height - 1, 200, 178);
        calendar.show();
        calendar.raise();
        calendar.setFocus(Qt::PopupFocusReason);
        return;
    }
    DateTimePicker::mousePressEvent(e);
}

void CNRDateCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed) {
        pressed = false;
        update(dropRect.ToQRect());
    }
    DateTimePicker::mouseReleaseEvent(e);
}

intptr_t CNRDateCtrl::OnMessage(Message& m) {
    if (m.message == WM_DATE_PICKED) {
        OnDatePicked();
        return 0;
    }
    return DateTimePicker::OnMessage(m);
}

void CNRDateCtrl::OnDatePicked() {
    calendar.hide();
    // The control takes the date before the notice goes out, so a parent that reads it back gets
    // the new day. shownDate is in seconds since the epoch.
    SetTime(calendar.shownDate);
    NMDATETIMECHANGE nm;
    nm.code = DTN_DATETIMECHANGE;
    nm.dwFlags = GDT_VALID;
    nm.st = ToSystemTime(QDateTime::fromSecsSinceEpoch(calendar.shownDate));
    SendNotifyToParent(this, nm);
}
