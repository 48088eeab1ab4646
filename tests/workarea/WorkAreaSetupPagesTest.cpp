// The schedule and log pages in the work area, filled from what the camera simulator holds.
#include "pages/LogDlg.h"
#include "pages/RecSchCtrl.h"
#include "pages/ScheduleDlg.h"
#include "ui/NRListCtrl.h"
#include "ui/NRTabCtrl.h"
#include "workarea/WorkAreaTestSupport.h"

namespace {

class WorkAreaSetupPagesTest : public watest::WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        if (HasFatalFailure()) return;
        realPages = {PageSlot::Schedule, PageSlot::Log};
        Create(kGroupAdministrator);
        work->Start();
        Settle(5);
        work->TabBar()->selected = kModeSetup;
        Command(WorkAreaDialog::kIdTab);
        Settle(0);
    }
    void ShowSetupPage(int page, int requests) {
        Mark();
        platform::SendMessageNow(work->Handle(), WM_SETUP_MENU_SELECT, 0, 0,
                                 platform::MakePayload<std::pair<int, int>>(work->CurrentSetupPage(), page));
        Settle(requests);
    }
    void SetStore(const QJsonObject& store) {
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", store}}).toJson());
    }
    // The ranges of one grid row as "HH:MM-HH:MM" texts.
    static QStringList Ranges(const CRecSchCtrl& grid, int day) {
        ScheduleWeekBuffers w;
        grid.GetSchedule(&w);
        QStringList out;
        for (int i = 0; i < w.count[day]; ++i)
            out << QString::asprintf("%02d:%02d-%02d:%02d", w.days[day][i].start / 3600, w.days[day][i].start % 3600 / 60,
                                     w.days[day][i].end / 3600, w.days[day][i].end % 3600 / 60);
        w.Free();
        return out;
    }
};

// Every day of the camera's schedule reaches its row (Sunday first); a mask the camera no longer
// holds leaves its row on the next visit.
TEST_F(WorkAreaSetupPagesTest, ScheduleGridShowsTheCamerasDays) {
    const QString days[7] = {"sun", "mon", "tue", "wed", "thr", "fri", "sat"};
    QJsonObject schedule;
    for (int d = 0; d < 7; ++d) schedule[days[d] + "event"] = QString(2 * d, '0') + "C" + QString(17 - 2 * d, '0');
    SetStore({{"schedule", schedule}});
    ShowSetupPage(kSetupSchedule, 2);
    auto* page = dynamic_cast<CScheduleDlg*>(work->Page(PageSlot::Schedule));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    for (int d = 0; d < 7; ++d) {
        // "C" at digit 2d: bits 8d and 8d + 1, two 20-minute slots from 02:40 x d.
        const int start = 8 * d * 20;
        EXPECT_EQ(Ranges(*page->Grid(), d), QStringList(QString::asprintf("%02d:%02d-%02d:%02d", start / 60, start % 60,
                                                                          (start + 40) / 60, (start + 40) % 60)))
            << d;
    }
    SetStore({{"schedule", QJsonObject{{"sunevent", QString(18, '0')}, {"satevent", "F" + QString(17, '0')}}}});
    ShowSetupPage(kSetupLog, 2);
    ShowSetupPage(kSetupSchedule, 2);
    EXPECT_TRUE(Ranges(*page->Grid(), 0).isEmpty());
    EXPECT_EQ(Ranges(*page->Grid(), 6), QStringList("00:00-01:20"));
    EXPECT_EQ(Ranges(*page->Grid(), 1).size(), 1);
}

// The simulator's connection log reads as the camera's: the log-ins' addresses and "Log In".
TEST_F(WorkAreaSetupPagesTest, LogPageRowsFromTheSimulatorsLines) {
    ShowSetupPage(kSetupLog, 2);
    auto* page = dynamic_cast<CLogDlg*>(work->Page(PageSlot::Log));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List()->GetItemCount(), 2);
    const QStringList expected[2] = {{"1", "2014-01-01", "12:00:00", "Web", "  [ 127.  0.  0.  1 ] Log In"},
                                     {"2", "2014-01-01", "13:00:00", "Web", "  [ 192.168.  1.  5 ] Log In"}};
    for (int r = 0; r < 2; ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c) row << page->List()->GetItemText(r, c);
        EXPECT_EQ(row, expected[r]);
    }
    EXPECT_TRUE(page->List()->GetExtendedStyle() & LVS_EX_GRIDLINES);
}

}  // namespace
