// The schedule grid (day-list arithmetic, editing through mouse events), the segment dialog, the day
// masks, and the schedule page's Apply as the simulator receives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiTestSupport.h"
#include "common/WindowMessages.h"
#include "pages/RecSchCtrl.h"
#include "pages/SchDlg.h"
#include "pages/ScheduleDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/SkinResources.h"

namespace {

// Segment times are seconds since midnight, so 8 * H is 08:00 and 24 * H (86400) is the end of the
// day.
constexpr int H = 3600;

// "type HH:MM-HH:MM" per segment of a day.
QString Segs(const CRecSchCtrl& g, int day) {
    // GetSchedule fills buffers that the caller has to release with Free. The texts in the list
    // are copies, so they outlive that call.
    ScheduleWeekBuffers w;
    g.GetSchedule(&w);
    QStringList out;
    for (int i = 0; i < w.count[day]; ++i) {
        const ScheduleSegment& s = w.days[day][i];
        // Splits seconds into hours and minutes: 30000 / 3600 = 8 and 30000 % 3600 / 60 = 20 give
        // 08:20. An end of 86400 prints as 24:00, not 00:00.
        out << QString::asprintf("%d %02d:%02d-%02d:%02d", s.type, s.start / H, s.start % H / 60, s.end / H,
                                 s.end % H / 60);
    }
    w.Free();
    return out.join(", ");
}

// Takes minutes and stores seconds: 480 becomes 28800 (08:00), and 1440 becomes 86400, the end of
// the day.
ScheduleSegment Seg(uint8_t type, int startMin, int endMin) { return ScheduleSegment{type, startMin * 60, endMin * 60}; }

// The week bitmap's column of a second.
int SegX(const CRecSchCtrl& g, int second) { return second / g.SecondsPerPixel(); }

// Hosts a grid of fixed size in a shown window and feeds it mouse events directly. Pixel positions
// come from the grid's own measures, except for the row positions, which RowY fixes.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(800, 300);
        ASSERT_EQ(grid.Create(&host), 1);
        grid.setGeometry(0, 0, 694, 235);
        host.show();
        // Ranges added through the dialog get this type, which is why the expected texts after a
        // drag begin with 1.
        grid.newSegmentType = 1;
    }
    // The runner is shared by all grids, and the tests install lambdas that capture their local
    // variables by reference. Putting the modal default back keeps a later test from calling into
    // variables that no longer exist.
    void TearDown() override { CRecSchCtrl::DialogRunner() = [](CSchDlg& d) { return d.DoModal(); }; }
    void Mouse(QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        // Qt reports a move with no button of its own; the buttons held down travel in the
        // separate set below. A release in turn names the left button but no longer lists it as
        // held.
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        // Without this, a plain hover would look like a drag with the left button down.
        if (type == QEvent::MouseMove && !pressed) held = Qt::NoButton;
        QMouseEvent e(type, at, grid.mapToGlobal(at), button, held, {});
        QApplication::sendEvent(&grid, &e);
    }
    // Hovers at the start before pressing, then moves by way of the midpoint and releases. With x0
    // equal to x1 it is a click on one spot. The flag affects moves alone, so it must be set
    // before the first move after the press.
    void Drag(int x0, int y, int x1) {
        Mouse(QEvent::MouseMove, x0, y);
        pressed = true;
        Mouse(QEvent::MouseButtonPress, x0, y);
        Mouse(QEvent::MouseMove, (x0 + x1) / 2, y);
        Mouse(QEvent::MouseMove, x1, y);
        Mouse(QEvent::MouseButtonRelease, x1, y);
        pressed = false;
    }
    // Rounds down to a whole pixel, so the result can stand for a moment shortly before the one
    // asked for: 8 * H gives 28800 / 133 = 216 pixels, and 216 * 133 is 07:58:48. Callers that
    // need the cell starting at that hour add a pixel or two.
    int X(int second) const { return grid.LabelWidth() + second / grid.SecondsPerPixel(); }
    // Below a 25-pixel header each day has 30 pixels, and 15 reaches the middle of the row. Day 0
    // is Sunday, at y = 40; day 2 is Tuesday, at y = 100.
    static int RowY(int day) { return 25 + 30 * day + 15; }
    platform::Window host;
    CRecSchCtrl grid;
    bool pressed = false;
};

}  // namespace

// The numbers hang together: 24 hours of 27 pixels plus one closing line make 649, the label
// column takes the remaining 45 of 694, and 3600 / 27 rounds down to 133 seconds. The drags
// elsewhere rely on them.
TEST_F(GridTest, GeometryOfTheScheduleSize) {
    EXPECT_EQ(grid.HourWidth(), 27);
    EXPECT_EQ(grid.GridWidth(), 649);
    EXPECT_EQ(grid.LabelWidth(), 45);
    EXPECT_EQ(grid.SecondsPerPixel(), 133);
}

TEST_F(GridTest, InsertAndRemoveTable) {
    // Ranges that overlap merge if their types match; otherwise the new one wins and the old one
    // keeps what sticks out. Touching is not symmetric: a new range that begins where an old one
    // of its type ends merges with it, while one that ends where the old one begins stays
    // separate.
    const struct {
        const char* name;
        std::vector<ScheduleSegment> before;
        ScheduleSegment add;
        // Sends the range to RemoveRange instead of AddSegment; these rows carry type 255.
        bool clear;
        const char* after;
    } rows[] = {
        {"merge same type", {Seg(1, 540, 720)}, Seg(1, 480, 600), false, "1 08:00-12:00"},
        {"other type keeps its rest", {Seg(1, 540, 720)}, Seg(0, 480, 600), false, "0 08:00-10:00, 1 10:00-12:00"},
        {"split by another type", {Seg(0, 480, 720)}, Seg(1, 600, 660), false, "0 08:00-10:00, 1 10:00-11:00, 0 11:00-12:00"},
        {"inside the same type", {Seg(1, 480, 720)}, Seg(1, 600, 660), false, "1 08:00-12:00"},
        {"touching its end stays apart", {Seg(1, 660, 720)}, Seg(1, 600, 660), false, "1 10:00-11:00, 1 11:00-12:00"},
        {"touching its start merges", {Seg(1, 600, 660)}, Seg(1, 660, 720), false, "1 10:00-12:00"},
        {"covers several", {Seg(1, 60, 120), Seg(0, 180, 240), Seg(1, 300, 360)}, Seg(1, 0, 330), false, "1 00:00-06:00"},
        {"over a tail of another type", {Seg(1, 60, 120), Seg(0, 180, 240)}, Seg(1, 90, 200), false,
         "1 01:00-03:20, 0 03:20-04:00"},
        {"clear the whole day", {Seg(1, 0, 60), Seg(1, 60, 120)}, Seg(255, 0, 1440), true, ""},
        {"clear inside splits", {Seg(1, 480, 720)}, Seg(255, 540, 600), true, "1 08:00-09:00, 1 10:00-12:00"},
        {"clear a head and a tail", {Seg(1, 0, 120), Seg(1, 180, 300)}, Seg(255, 60, 240), true, "1 00:00-01:00, 1 04:00-05:00"},
        {"clear exactly one", {Seg(1, 0, 60), Seg(1, 120, 180)}, Seg(255, 120, 180), true, "1 00:00-01:00"},
    };
    for (const auto& r : rows) {
        // All rows use day 3 of the same grid, so each must start from an empty week.
        grid.ClearSchedule();
        for (const auto& s : r.before) ASSERT_EQ(grid.AddSegment(s, 3), 1);
        EXPECT_EQ(r.clear ? grid.RemoveRange(r.add, 3) : grid.AddSegment(r.add, 3), 1) << r.name;
        EXPECT_EQ(Segs(grid, 3), r.after) << r.name;
        // The text has one comma fewer than it has segments. An empty text has to be handled
        // apart, since it would otherwise count as one.
        EXPECT_EQ(grid.DayCount(3), Segs(grid, 3).isEmpty() ? 0 : Segs(grid, 3).count(',') + 1) << r.name;
    }
    grid.ClearSchedule();
    EXPECT_EQ(grid.RemoveRange(Seg(255, 0, 60), 0), 0);  // an empty day
}

TEST(ScheduleMask, ReadAndWriteTable) {
    // A mask has 18 hex digits of 4 bits, 72 steps of 20 minutes, with the highest bit of the
    // first digit at midnight. "A5" is 1010 0101: steps 0, 2, 5 and 7 are on, which gives 00:00,
    // 00:40, 01:40 and 02:20. Steps missing from a short mask count as off, and lower-case digits
    // are refused.
    const struct {
        QString mask;
        bool ok;
        const char* ranges;
    } reads[] = {
        {QString(18, 'F'), true, "00:00-24:00"},
        {QString(17, '0') + "1", true, "23:40-24:00"},
        {"8" + QString(17, '0'), true, "00:00-00:20"},
        {"ff" + QString(16, '0'), false, ""},
        {"", true, ""},
        {"C", true, "00:00-00:40"},
        {"00000E" + QString(12, '0') + "FFFF", true, "06:40-07:40"},  // digits past the 18th are ignored
        {"A5", true, "00:00-00:20 00:40-01:00 01:40-02:00 02:20-02:40"},
    };
    for (const auto& r : reads) {
        // Neighbouring steps join into one run, so the 72 steps yield at most 36 runs, reached
        // when every second step is on.
        ScheduleSegment out[kScheduleMaxRuns];
        int n = -1;
        EXPECT_EQ(ScheduleMaskToRanges(r.mask, out, &n), r.ok) << r.mask.toStdString();
        QStringList got;
        for (int i = 0; i < n; ++i)
            got << QString::asprintf("%02d:%02d-%02d:%02d", out[i].start / H, out[i].start % H / 60, out[i].end / H,
                                     out[i].end % H / 60);
        EXPECT_EQ(got.join(' '), r.ranges) << r.mask.toStdString();
    }
    const ScheduleSegment day[] = {Seg(1, 480, 540), Seg(0, 0, 1440)};
    // The first argument picks the type, so the whole-day range of type 0 is left out here.
    // 08:00-09:00 covers steps 24 to 26, the first three bits of the seventh digit: 1110, or E.
    EXPECT_EQ(RangesToScheduleMask(1, 2, day), "000000E00000000000");
    EXPECT_EQ(RangesToScheduleMask(0, 2, day), QString(18, 'F'));
    // With a count of 0 no range is needed, and a null array gives a mask with every step off.
    EXPECT_EQ(RangesToScheduleMask(1, 0, nullptr), QString(18, '0'));
    // The first range is cut to 00:00-00:20, which sets the highest bit of the first digit (8).
    // The second starts at step 85200 / 1200 = 71, the last of the day, which sets the lowest bit
    // of the last digit (1).
    const ScheduleSegment wild[] = {ScheduleSegment{1, -2400, 1200}, ScheduleSegment{1, 85200, 99999}};
    EXPECT_EQ(RangesToScheduleMask(1, 2, wild), "800000000000000001");  // kept within the day
}

// A drag across Tuesday opens the dialog with the snapped range; OK adds it. A press and release
// within 3 pixels opens nothing. Label clicks open the whole day, "ALL" every day.
TEST_F(GridTest, MouseEditingOpensTheDialog) {
    std::vector<QString> seen;
    int answer = platform::IDOK;
    // Stands in for the modal run: the dialog's controls are created without an event loop, so
    // their contents can be recorded and OK clicked before control returns to the grid.
    CRecSchCtrl::DialogRunner() = [&](CSchDlg& d) {
        d.CreateModeless();
        QString days;
        for (int i = 0; i < 7; ++i) days += d.days[i] ? '1' : '0';
        // Records the range, one digit per day from Sunday on, and " edit" when Clear is offered.
        // isVisibleTo asks whether the button would show along with the dialog, so it does not
        // matter whether the dialog itself is on screen.
        seen.push_back(d.RangeText() + " " + days + (d.ClearButton()->isVisibleTo(&d) ? " edit" : ""));
        if (answer == platform::IDOK) d.OkButton()->click();
        return answer == platform::IDOK ? d.result() : answer;
    };
    // The ends lie at 218 and 272 pixels into the grid, or 08:03:14 and 10:02:56, and both snap
    // back to the 20-minute step they fall in.
    Drag(X(8 * H) + 2, RowY(2), X(10 * H) + 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "08:00-10:00 0010000");
    EXPECT_EQ(Segs(grid, 2), "1 08:00-10:00");
    EXPECT_EQ(grid.TipText(), "08:00 ~ 10:00");  // the drag's range, earlier end first
    Mouse(QEvent::MouseMove, X(9 * H), RowY(2));
    EXPECT_EQ(grid.TipText(), "08:00 ~ 10:00");  // the hovered segment
    // Away from any range the tip shows the snapped time under the mouse: 353 pixels * 133 is
    // 13:02:29, so 13:00.
    Mouse(QEvent::MouseMove, X(13 * H) + 2, RowY(2));
    EXPECT_EQ(grid.TipText(), "13:00");

    Drag(X(12 * H), RowY(2), X(12 * H) + 3);
    EXPECT_EQ(seen.size(), 1u);

    // Pixels 325 and 330 stand for 12:00:25 and 12:11:30. Both snap to 12:00, so the dialog is
    // offered a range of no length.
    Drag(X(12 * H) + 1, RowY(4), X(12 * H) + 6);  // more than 3 pixels inside one cell
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "12:00-12:00 0000100");

    // x = 20 lies inside the 45-pixel label column, where a click without movement is enough to
    // open the dialog.
    Drag(20, RowY(5), 20);  // Friday's label
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], "00:00-24:00 0000010");
    answer = platform::IDCANCEL;
    // y = 10 lies in the 25-pixel header above the rows, so the click means every day.
    Drag(20, 10, 20);  // "ALL"
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3], "00:00-24:00 1111111");
    // Cancel adds nothing to Sunday, and Friday keeps the whole day accepted before.
    EXPECT_EQ(Segs(grid, 0), "");
    EXPECT_EQ(Segs(grid, 5), "1 00:00-24:00");
    Drag(X(23 * H) + 1, RowY(6), 900);  // dragged past the grid's end: the day ends at 24:00
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4], "23:00-24:00 0000001");
}

// In the segment dialog as the grid runs it (modal), Enter is OK from the control that has the focus,
// keypad Enter too; Escape cancels.
TEST_F(GridTest, EnterInTheSegmentDialogIsOk) {
    // The runner reads these three through references, so changing them between drags changes what
    // the next dialog receives.
    int key = Qt::Key_Return;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    int focusOn = 0;  // 0 the start hour, 1 a day box, 2 the end minute
    CRecSchCtrl::DialogRunner() = [&](CSchDlg& d) {
        // DoModal does not return until the dialog ends, so the key is queued beforehand and
        // delivered by the dialog's own event loop.
        QTimer::singleShot(0, &d, [&] {
            QWidget* to = focusOn == 0   ? static_cast<QWidget*>(d.StartHour())
                          : focusOn == 1 ? static_cast<QWidget*>(d.DayBox(4))
                                         : static_cast<QWidget*>(d.EndMinute());
            to->setFocus();
            QKeyEvent press(QEvent::KeyPress, key, mods, key == Qt::Key_Escape ? "\x1b" : "\r");
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods, key == Qt::Key_Escape ? "\x1b" : "\r");
            QApplication::sendEvent(to, &release);
        });
        // A dialog that does not end on the key ends here, as Cancel, and the check below fails.
        QTimer::singleShot(10000, &d, [&d] { d.EndDialog(platform::IDCANCEL); });
        // Runs the loop in which both timers can fire. They are tied to the dialog, so the long
        // one is dropped if the dialog is destroyed first.
        return d.DoModal();
    };
    Drag(X(8 * H) + 2, RowY(2), X(10 * H) + 2);
    EXPECT_EQ(Segs(grid, 2), "1 08:00-10:00");
    focusOn = 1;
    Drag(X(1 * H) + 2, RowY(3), X(2 * H) + 2);
    EXPECT_EQ(Segs(grid, 3), "1 01:00-02:00");
    focusOn = 2;
    // Qt gives the keypad's Enter a key code of its own, different from Key_Return, along with the
    // keypad modifier.
    key = Qt::Key_Enter;
    mods = Qt::KeypadModifier;
    Drag(X(3 * H) + 2, RowY(4), X(4 * H) + 2);
    EXPECT_EQ(Segs(grid, 4), "1 03:00-04:00");
    focusOn = 0;
    key = Qt::Key_Escape;
    mods = Qt::NoModifier;
    Drag(X(5 * H) + 2, RowY(5), X(6 * H) + 2);
    EXPECT_EQ(Segs(grid, 5), "");
}

// A double-click on a range opens it for editing; "Clear" removes it; a changed range replaces it.
TEST_F(GridTest, DoubleClickEditsARange) {
    grid.AddDaySegment(Seg(1, 480, 600), 1);
    int step = 0;
    CRecSchCtrl::DialogRunner() = [&](CSchDlg& d) {
        d.CreateModeless();
        EXPECT_TRUE(d.ClearButton()->isVisibleTo(&d));
        EXPECT_EQ(d.RangeText(), step == 0 ? "08:00-10:00" : "07:00-11:00");  // the range clicked on
        // Chooses by the number of dialogs opened before this one: the first edits the range, the
        // second clears it.
        if (step++ == 0) {
            d.EndHour()->setText("9");  // 08:00-09:00
            d.OkButton()->click();
        } else {
            d.ClearButton()->click();
        }
        return d.result();
    };
    const int x = X(9 * H), y = RowY(1);
    // A double-click acts on the range found by the last move, so a hover has to come first.
    Mouse(QEvent::MouseMove, x, y);
    Mouse(QEvent::MouseButtonDblClick, x, y);
    // The edit has to take the old range out before adding the new one. Merely adding 08:00-09:00
    // to 08:00-10:00 would merge them and leave 08:00-10:00.
    EXPECT_EQ(Segs(grid, 1), "1 08:00-09:00");
    grid.ClearSchedule();
    grid.AddDaySegment(Seg(1, 420, 660), 1);
    // Clearing and refilling dropped the hover, so the mouse has to move again before a
    // double-click can find the new range.
    Mouse(QEvent::MouseMove, x + 1, y);
    Mouse(QEvent::MouseMove, x, y);
    Mouse(QEvent::MouseButtonDblClick, x, y);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(Segs(grid, 1), "");
}

// Hover a range, drag a little inside it and widen it in the dialog so that it swallows its
// neighbour: the lists change under the hover. A double-click at the same spot then finds no hovered
// range (a pointer into the lists would be freed memory); the next move finds the merged one.
TEST_F(GridTest, HoverIsDroppedWhenTheListsChange) {
    grid.AddDaySegment(Seg(1, 480, 540), 1);
    grid.AddDaySegment(Seg(1, 600, 660), 1);
    std::vector<QString> seen;
    CRecSchCtrl::DialogRunner() = [&](CSchDlg& d) {
        d.CreateModeless();
        seen.push_back(d.RangeText());
        // Typing the hour leaves the minute at 20. The resulting 08:20-10:40 overlaps 08:00-09:00
        // and 10:00-11:00, and all three merge into 08:00-11:00.
        if (seen.size() == 1) d.StartHour()->setText("8");  // the dragged 10:20-10:40 widened to 08:20
        d.OkButton()->click();
        return d.result();
    };
    const int x = X(10 * H + 1800), y = RowY(1);
    Mouse(QEvent::MouseMove, x, y);
    EXPECT_EQ(grid.TipText(), "10:00 ~ 11:00");
    // Five pixels exceed the click limit of 3 and cross a step: pixels 284 and 289 stand for
    // 10:29:32 and 10:40:37, which snap to 10:20 and 10:40.
    Drag(x, y, x + 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Segs(grid, 1), "1 08:00-11:00");
    Mouse(QEvent::MouseButtonDblClick, x + 5, y);
    EXPECT_EQ(seen.size(), 1u);
    Mouse(QEvent::MouseMove, x, y);
    Mouse(QEvent::MouseButtonDblClick, x, y);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "08:00-11:00");
    // A refill and a clear drop the hover too.
    Mouse(QEvent::MouseMove, x, y);
    grid.AddDaySegment(Seg(1, 0, 1440), 1);
    Mouse(QEvent::MouseButtonDblClick, x, y);
    EXPECT_EQ(seen.size(), 2u);
    Mouse(QEvent::MouseMove, x + 1, y);
    grid.ClearSchedule();
    Mouse(QEvent::MouseButtonDblClick, x + 1, y);
    EXPECT_EQ(seen.size(), 2u);
}

// A new size gives new bitmaps that still show the ranges the lists hold.
TEST_F(GridTest, ResizeRedrawsTheRanges) {
    grid.AddDaySegment(Seg(1, 480, 540), 3);
    const QColor brush = g_ScheduleBrushes[1].color();
    // The bitmap has neither the label column nor the header, so its rows start at 0. The scale is
    // read at each call, so the same second is found again after the resize.
    auto at = [&](int second, int day) { return grid.WeekBitmap().pixelColor(second / grid.SecondsPerPixel(), day * 30 + 15); };
    EXPECT_EQ(at(8 * H + 1800, 3), brush);
    grid.setGeometry(0, 0, 500, 235);
    EXPECT_EQ(grid.HourWidth(), 18);
    EXPECT_EQ(at(8 * H + 1800, 3), brush);
    EXPECT_NE(at(10 * H, 3), brush);
    EXPECT_NE(at(8 * H + 1800, 2), brush);
}

TEST(SegmentDialog, KeepsTheRangeValid) {
    // The start and end are passed in the wrong order on purpose; the dialog swaps them.
    CSchDlg d(1, 10 * H, 8 * H, 3, 0);
    d.CreateModeless();
    EXPECT_EQ(d.RangeText(), "08:00-10:00");  // given reversed
    EXPECT_FALSE(d.ClearButton()->isVisibleTo(&d));
    d.EndHour()->setText("30");
    EXPECT_EQ(d.RangeText(), "08:00-24:00");
    d.EndHour()->setText("0");
    d.EndMinute()->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is raised by hand.
    emit d.EndMinute()->activated(0);
    EXPECT_EQ(d.RangeText(), "00:00-00:20");  // 00:00 becomes 00:20, and the start follows back
    // The start is held at 23:40, one 20-minute step before the end of the day, and the end moves
    // to 24:00 to stay behind it.
    d.StartHour()->setText("24");
    EXPECT_EQ(d.RangeText(), "23:40-24:00");
    d.StartHour()->setText("12");
    EXPECT_EQ(d.RangeText(), "12:40-24:00");
    // 05:00 lies before the start of 12:40, so the start is pulled to one step before the new end.
    d.EndHour()->setText("5");
    EXPECT_EQ(d.RangeText(), "04:40-05:00");
    // Ticking a day.
    EXPECT_EQ(d.days[3], 1);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(d.DayBox(0), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(d.DayBox(0), &release);
    // Delivers whatever the day box may have queued before the dialog's days are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(d.days[0], 1);
    d.OkButton()->click();
    EXPECT_EQ(d.result(), platform::IDOK);
    // 4 * 3600 + 2400 = 16800 seconds, or 04:40.
    EXPECT_EQ(d.start, 4 * H + 2400);
    EXPECT_EQ(d.end, 5 * H);
}

namespace {

// Plays the work area that holds the page and counts the reload requests sent to it. The
// comparison adds 1 for a reload and 0 for any other message.
class ReloadHost : public platform::Window {
public:
    int reloads = 0;

protected:
    intptr_t OnMessage(platform::Message& m) override {
        reloads += m.message == WM_PAGE_RELOAD;
        return 0;
    }
};

class SchedulePageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        host.resize(760, 520);
        page = std::make_unique<CScheduleDlg>(&host);
        page->setGeometry(0, 0, 760, 520);
        host.show();
        page->show();
    }
    void TearDown() override {
        // The page was handed a raw pointer to the command object, so it goes before the base
        // class takes its own setup down.
        page.reset();
        // These settings are global to the process; fixed values here keep one test's changes from
        // reaching the next.
        g_ModelType = 0;
        g_SubStreamMode = 1;
        platform::SetTimerScale(1.0);
        SimFixture::TearDown();
    }
    // Waits until traffic has settled, then keeps the target of each request about the schedule or
    // formatting, in log order. The sign-in code is cut out so that the targets can be compared as
    // plain text.
    QStringList ScheduleRequests() {
        EXPECT_TRUE(Settle());
        QStringList out;
        for (QString line : CgiLog())
            if (line.contains("root.schedule.") || line.contains("format"))
                out << line.section(' ', 2, 2).replace("root.sign.otpcode=***&", "");
        return out;
    }
    // A maximum time of 1 lies below the accepted 3, so a fill shows it as it is and Apply has to
    // correct it. The masks used here sit at 1 for Monday, 3 for Tuesday and 13 for Sunday,
    // whereas the grid counts from Sunday as 0.
    static ScheduleInfo Record() {
        ScheduleInfo s{};
        s.record = 1, s.type = 2, s.max = 1, s.overwriteMode = 1, s.h264Sub = 1;
        for (auto& m : s.dayMask) m.Set(QString(18, '0'));
        s.dayMask[13].Set("000000E00000000000");  // Sunday 08:00-09:00
        s.dayMask[1].Set(QString(17, '0') + "1");  // Monday 23:40-24:00
        s.dayMask[3].Set("ff" + QString(16, '0')); // Tuesday: refused
        return s;
    }
    // Declared before the page and therefore destroyed after it. In the reverse order the host
    // would delete the page as its child, and the pointer would delete it again.
    ReloadHost host;
    std::unique_ptr<CScheduleDlg> page;
};

// Answers message boxes with a fixed button for as long as it lives, and records their text and
// flags. Its destructor removes the handler outright and does not bring back an earlier one, so
// two of these must not overlap.
class Answer : public platform::IMessageBoxHandler {
public:
    explicit Answer(int id) : id_(id) { platform::SetMessageBoxHandler(this); }
    ~Answer() override { platform::SetMessageBoxHandler(nullptr); }
    int Show(QWidget*, const QString& text, const QString&, uint32_t f) override {
        texts << text;
        flags = f;
        return id_;
    }
    QStringList texts;
    uint32_t flags = 0;

private:
    int id_;
};

}  // namespace

// The card's sizes come from the camera's state reply: any 32-bit values, clamped before the used size
// is worked out (no negative size, no more free than the total).
TEST_F(SchedulePageTest, CapacityOfAnySizesTheCameraReports) {
    // The total is held within 0..2097152, then the free size within 0..total, and the text shows
    // total minus free. With 100 and 2147483647 the free size becomes 100, so 0 MB are used.
    struct Case {
        const char *total, *free, *text;
    } cases[] = {
        {"3800", "3680", "SD Capacity : 120 MB / 3800 MB"},
        {"2147483647", "-2147483648", "SD Capacity : 2097152 MB / 2097152 MB"},
        {"2097152", "0", "SD Capacity : 2097152 MB / 2097152 MB"},
        {"-2147483648", "2147483647", "SD Capacity : 0 MB / 0 MB"},
        {"100", "2147483647", "SD Capacity : 0 MB / 100 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim.Control("/_camsim/cgi/set", QStringLiteral(R"({"store": {"cmd": {"sdtotalsize": "%1", "sdfreesize": "%2"}}})")
                                            .arg(c.total, c.free)
                                            .toUtf8());
        // The count taken before the request makes the wait end on the new reply and not on one
        // left from the previous case.
        const size_t before = owner.Count(CGI_CMD);
        cgi->GetCmdList();
        ASSERT_TRUE(WaitKind(CGI_CMD, before + 1));
        page->SetScheduleInfo(Record(), *owner.Last<CmdInfo>(CGI_CMD), cgi.get());
        EXPECT_EQ(page->CapacityText(), c.text);
        QWidget* box = platform::GetDlgItem(page.get(), CScheduleDlg::kIdCapacity);
        ASSERT_NE(box, nullptr);
        // Even the longest text must fit the width of its field.
        EXPECT_LE(box->fontMetrics().horizontalAdvance(page->CapacityText()), box->width());
    }
}

TEST_F(SchedulePageTest, FillShowsTheRecords) {
    ScheduleInfo s = Record();
    CmdInfo cmd{};
    cmd.sdCard = 1, cmd.sdTotalSize = 3800, cmd.sdFreeSize = 3680;
    page->SetScheduleInfo(s, cmd, nullptr);  // no command object: nothing changes
    EXPECT_EQ(page->RecordType(), 1);
    g_ModelType = 10;
    g_SubStreamMode = 0;
    page->SetScheduleInfo(s, cmd, cgi.get());
    EXPECT_EQ(page->RecordType(), 2);
    // The radio button keeps its checked state while hidden, so the camera's type is not lost.
    EXPECT_TRUE(page->TypeRadio(2)->checkState);
    EXPECT_FALSE(page->TypeRadio(2)->isVisibleTo(page.get()));
    EXPECT_FALSE(page->H264SubBox()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->RecordBox()->checkState);
    EXPECT_EQ(page->MaxTime()->text(), "1");
    EXPECT_EQ(page->CapacityText(), "SD Capacity : 120 MB / 3800 MB");
    EXPECT_EQ(Segs(*page->Grid(), 0), "1 08:00-09:00");
    EXPECT_EQ(Segs(*page->Grid(), 1), "1 23:40-24:00");
    EXPECT_EQ(Segs(*page->Grid(), 2), "");
    // The page has no choice for type 5 and falls back to 1. Without a card the capacity reads 0 /
    // 0, although the record still holds the earlier sizes.
    s.type = 5;
    cmd.sdCard = 0;
    // A fill shows the camera's schedule alone: a range it no longer holds goes from the grid.
    page->Grid()->AddDaySegment(Seg(1, 600, 660), 4);
    s.dayMask[13].Set(QString(18, '0'));
    s.dayMask[7].Set("000000E00000000000");  // Thursday 08:00-09:00
    page->SetScheduleInfo(s, cmd, cgi.get());
    EXPECT_EQ(page->RecordType(), 1);
    EXPECT_EQ(page->CapacityText(), "SD Capacity : 0 MB / 0 MB");
    EXPECT_EQ(Segs(*page->Grid(), 0), "");
    EXPECT_EQ(Segs(*page->Grid(), 1), "1 23:40-24:00");
    EXPECT_EQ(Segs(*page->Grid(), 4), "1 08:00-09:00");
    // The picture has to lose the old Sunday range as well as the list; y = 15 is the middle of
    // the first row.
    EXPECT_NE(page->Grid()->WeekBitmap().pixelColor(SegX(*page->Grid(), 8 * H + 1800), 15), g_ScheduleBrushes[1].color());
    EXPECT_FALSE(page->Button(CScheduleDlg::kIdFormat)->isEnabled());
    page->EnableSdControls(1);
    EXPECT_TRUE(page->Button(CScheduleDlg::kIdFormat)->isEnabled());
    EXPECT_TRUE(page->Button(CScheduleDlg::kIdRefresh)->isEnabled());
}

// Apply sends every setting in order, the corrected maximum time and the seven masks Sunday first,
// then asks the work area to reload; Clear empties the grid until the next Apply.
TEST_F(SchedulePageTest, ApplySendsEverythingInOrder) {
    ASSERT_FALSE(SignIn().isEmpty());
    g_SubStreamMode = 0;
    page->SetScheduleInfo(Record(), CmdInfo{}, cgi.get());
    page->EnableSdControls(1);
    // Added after the fill, so Saturday's E0... in the request shows that Apply reads the grid and
    // not the record. 00:00-01:00 covers the first three steps, 1110.
    page->Grid()->AddDaySegment(Seg(1, 0, 60), 6);
    page->Button(CScheduleDlg::kIdApply)->click();
    EXPECT_EQ(page->MaxTime()->text(), "3");
    EXPECT_FALSE(page->Button(CScheduleDlg::kIdRefresh)->isEnabled());
    page->MaxTime()->setText("99");
    page->Button(CScheduleDlg::kIdClear)->click();
    page->Button(CScheduleDlg::kIdApply)->click();
    const QString zero(18, '0');
    // Six requests for each Apply. The first turns the record's 1 into max=3, the second turns 99
    // into 60 and sends seven empty masks. Tuesday is empty in both because its mask was refused.
    const QStringList expected = {
        "/Basic.cgi?root.schedule.type=sensor", "/Basic.cgi?root.schedule.record=on",
        "/Basic.cgi?root.schedule.overwritemode=1", "/Basic.cgi?root.schedule.h264sub=1",
        "/Basic.cgi?root.schedule.max=3",
        "/Basic.cgi?root.schedule.sunevent=000000E00000000000&root.schedule.monevent=" + QString(17, '0') +
            "1&root.schedule.tueevent=" + zero + "&root.schedule.wedevent=" + zero + "&root.schedule.threvent=" +
            zero + "&root.schedule.frievent=" + zero + "&root.schedule.satevent=E00000000000000000",
        "/Basic.cgi?root.schedule.type=sensor", "/Basic.cgi?root.schedule.record=on",
        "/Basic.cgi?root.schedule.overwritemode=1", "/Basic.cgi?root.schedule.h264sub=1",
        "/Basic.cgi?root.schedule.max=60",
        "/Basic.cgi?root.schedule.sunevent=" + zero + "&root.schedule.monevent=" + zero + "&root.schedule.tueevent=" +
            zero + "&root.schedule.wedevent=" + zero + "&root.schedule.threvent=" + zero +
            "&root.schedule.frievent=" + zero + "&root.schedule.satevent=" + zero,
    };
    EXPECT_EQ(ScheduleRequests(), expected);
    EXPECT_EQ(host.reloads, 2);
}

// The maximum time is read as a number of any length (clamped to 3..60); a field with no number in
// it sends no time, and shows the camera's again.
TEST_F(SchedulePageTest, MaxTimeIsReadAsANumber) {
    // A result of -1 marks a text that must be refused; the value read is compared for accepted
    // texts alone.
    const std::pair<const char*, int> reads[] = {{"1", 3}, {"3", 3}, {"45", 45}, {"60", 60}, {"61", 60},
                                                 {"99999999999", 60}, {"000007", 7}, {"", -1}, {"4x", -1}};
    for (const auto& [text, seconds] : reads) {
        int got = -1;
        EXPECT_EQ(CScheduleDlg::ReadMaxTime(text, &got), seconds >= 0) << text;
        if (seconds >= 0) {
            EXPECT_EQ(got, seconds) << text;
        }
    }
    ASSERT_FALSE(SignIn().isEmpty());
    ScheduleInfo s = Record();
    // 20 differs from both limits, so when it reappears in the field it can have come from the
    // record alone.
    s.max = 20;
    page->SetScheduleInfo(s, CmdInfo{}, cgi.get());
    page->MaxTime()->setText("99999999999");
    page->Button(CScheduleDlg::kIdApply)->click();
    EXPECT_EQ(page->MaxTime()->text(), "60");
    page->MaxTime()->setText("");
    page->Button(CScheduleDlg::kIdApply)->click();
    EXPECT_EQ(page->MaxTime()->text(), "20");
    QStringList maxes;
    for (const QString& r : ScheduleRequests())
        if (r.contains("schedule.max")) maxes << r;
    // Two Applies but one max request: the one with the empty field left it out.
    EXPECT_EQ(maxes, QStringList({"/Basic.cgi?root.schedule.max=60"}));
}

// "Format" asks first: No sends nothing; Yes formats the card and keeps the page busy until its timer.
// "Refresh" only asks the work area to reload.
TEST_F(SchedulePageTest, FormatAndRefresh) {
    ASSERT_FALSE(SignIn().isEmpty());
    page->SetScheduleInfo(Record(), CmdInfo{}, cgi.get());
    page->EnableSdControls(1);
    {
        // The block ends the handler's life before the next one registers itself.
        Answer no(platform::IDNO);
        page->Button(CScheduleDlg::kIdFormat)->click();
        ASSERT_EQ(no.texts, QStringList({"SD card will be clear, Proceed?"}));
        EXPECT_EQ(no.flags, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    }
    EXPECT_TRUE(ScheduleRequests().isEmpty());
    EXPECT_FALSE(IsWaiting(page.get()));
    // Set before the click so that the busy timer is started at a hundredth of its length.
    platform::SetTimerScale(0.01);
    {
        Answer yes(platform::IDYES);
        page->Button(CScheduleDlg::kIdFormat)->click();
    }
    // Checked before anything waits on the event loop, since the shortened timer could end the
    // busy state there.
    EXPECT_TRUE(IsWaiting(page.get()));
    EXPECT_EQ(ScheduleRequests(), QStringList({"/Basic.cgi?root.cmd.sdcard=format"}));
    EXPECT_TRUE(platform::PumpUntil([&] { return !IsWaiting(page.get()); }, 10000));
    platform::SetTimerScale(1.0);
    page->Button(CScheduleDlg::kIdRefresh)->click();
    EXPECT_FALSE(page->Button(CScheduleDlg::kIdRefresh)->isEnabled());
    // The reload may arrive by way of the event loop, so the count is polled instead of read
    // straight after the click.
    EXPECT_TRUE(platform::PumpUntil([&] { return host.reloads == 1; }, 5000));
    // Still the format request alone: Refresh sent nothing to the camera itself.
    EXPECT_EQ(ScheduleRequests().size(), 1);
}
