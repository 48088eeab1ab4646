// The date and time page: the fill from the camera's record, the running clock, the PC's UTC offset,
// and what Apply sends in each mode, against the camera simulator.
#include <cstdlib>
#include <ctime>

#include "common/LocalTime.h"
#include "pages/NetworkTestHost.h"
#include "platform/Tick.h"
#include "platform/ui/DateTimePicker.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRDateCtrl.h"
#include "ui/NREdit.h"
#include "ui/NRTimeCtrl.h"

using namespace pagetest;
using D = CDateTimeDlg;

namespace {

// Sets the process's time zone for one scope.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

std::time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    return timegm(&tm);
}

class DateTimePageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (HasFatalFailure()) return;
        page = new CDateTimeDlg(host.get());
        host->dateTime = page;
        page->setGeometry(0, 0, 1000, 700);
        page->show();
        Store(R"({"systemtime": {"curtime": "2014.1.1.12.0.0", "timezone": "-5", "gettimemode": "1",
                 "datefmt": "dmy", "timefmt": "24h", "sntpserver": "pool.ntp.org"}})");
    }
    template <class T>
    T* Item(int id) { return dynamic_cast<T*>(platform::GetDlgItem(page, id)); }
    CNRCheckButton* Radio(int mode) { return Item<CNRCheckButton>(D::kFirstModeId + mode); }
    // A user's choice in a combo: the selection, then the notification the combo sends.
    void Choose(int id, int index) {
        auto* c = Item<CNRComboBox>(id);
        c->SetCurSel(index);
        platform::NotifyParent(c, platform::CBN_SELCHANGE);
    }
    void PickDate(int y, int m, int d) {
        platform::NMDATETIMECHANGE nm;
        nm.code = platform::DTN_DATETIMECHANGE;
        nm.st.wYear = static_cast<uint16_t>(y), nm.st.wMonth = static_cast<uint16_t>(m), nm.st.wDay = static_cast<uint16_t>(d);
        auto* date = Item<CNRDateCtrl>(D::kIdDate);
        date->SetTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
        platform::SendNotifyToParent(date, nm);
    }
    void Apply() {
        const int reloads = host->reloads;
        Mark();
        Item<QAbstractButton>(D::kApplyId)->click();
        ASSERT_TRUE(platform::PumpUntil([&] { return host->reloads > reloads; }, 10000));
        Drain();
    }

    ZoneScope zone{"UTC0"};
    CDateTimeDlg* page = nullptr;  // owned by the host
};

TEST_F(DateTimePageTest, FillShowsTheCameraLocalClockAndTheMode) {
    Fill();
    // 12:00 UTC at UTC-5, day/month/year, 24 hours.
    EXPECT_EQ(page->CameraClockText(), "01 - 01 - 2014   07 : 00 : 00 ");
    EXPECT_EQ(page->Mode(), 1);
    EXPECT_TRUE(Radio(1)->checkState);
    EXPECT_FALSE(Radio(0)->checkState);
    EXPECT_EQ(Item<CNREdit>(D::kIdSntp)->text(), "pool.ntp.org");
    EXPECT_FALSE(Item<CNREdit>(D::kIdSntp)->isEnabled());
    EXPECT_FALSE(Item<CNRDateCtrl>(D::kIdDate)->isEnabled());
    EXPECT_TRUE(Item<CNRComboBox>(D::kIdZone)->isHidden());
    EXPECT_EQ(Item<CNRComboBox>(D::kIdDateFmt)->GetCurSel(), 2);
    EXPECT_EQ(Item<CNRComboBox>(D::kIdTimeFmt)->GetCurSel(), 1);
    EXPECT_EQ(Item<CNRComboBox>(D::kIdZone)->GetCurSel(), 7);
    EXPECT_EQ(Item<CNRComboBox>(D::kIdZone)->GetCount(), 26);
    EXPECT_EQ(Item<CNRComboBox>(D::kIdZone)->GetItemData(25), 13);
    // Layout around the centre (h = 500).
    EXPECT_EQ(Item<QWidget>(D::kIdSntp)->geometry(), QRect(400, 135, 295, 23));
    EXPECT_EQ(Item<QWidget>(D::kIdZone)->geometry(), QRect(400, 285, 370, 23));

    // The clock runs on the tick counter without losing the fraction of a second.
    platform::ManualTickClock clock(1000);
    Fill();
    const std::time_t base = page->ClockBase();
    platform::Message tick;
    tick.message = platform::WM_TIMER;
    tick.wParam = D::kClockTimerId;
    clock.Advance(2500);
    page->Deliver(tick);
    EXPECT_EQ(page->ClockBase(), base + 2);
    clock.Advance(600);
    page->Deliver(tick);
    EXPECT_EQ(page->ClockBase(), base + 3);
    EXPECT_EQ(page->CameraClockText(), "01 - 01 - 2014   07 : 00 : 03 ");
}

TEST_F(DateTimePageTest, ClockTextFollowsBothFormats) {
    const std::time_t t1305 = Utc(2024, 3, 9, 13, 5, 7), t1205 = Utc(2024, 3, 9, 12, 5, 0), t0030 = Utc(2024, 3, 9, 0, 30, 0);
    EXPECT_EQ(D::ClockText(t1305, 0, 1), "2024 - 03 - 09   13 : 05 : 07 ");
    // The 12-hour clock: 12 at noon and at midnight, with the half of the day it belongs to.
    const struct {
        std::time_t t;
        const char* text;
    } twelve[] = {
        {t1305, "03 - 09 - 2024   01 : 05 : 07 (PM)"},
        {t1205, "03 - 09 - 2024   12 : 05 : 00 (PM)"},
        {t0030, "03 - 09 - 2024   12 : 30 : 00 (AM)"},
        {Utc(2024, 3, 9, 11, 59, 59), "03 - 09 - 2024   11 : 59 : 59 (AM)"},
    };
    for (const auto& c : twelve) EXPECT_EQ(D::ClockText(c.t, 1, 0), c.text);
    EXPECT_EQ(D::ClockText(t1205, 2, 1), "09 - 03 - 2024   12 : 05 : 00 ");
    EXPECT_EQ(D::ClockText(t1305, 3, 1), "0000-00-00   00 : 00 : 00");
    EXPECT_EQ(D::ParseCurTime("garbage"), D::ParseCurTime("0.0.0.0.0.0"));
    EXPECT_EQ(D::ParseCurTime("2024.3.9.13.5"), Utc(2024, 3, 9, 13, 5, 0));
    for (const char* bad : {"garbage", "", "2024.3.9.13.5", "2024.13.9.13.5.0", "2024.3.9.25.0.0"}) {
        bool valid = true;
        D::ParseCurTime(bad, &valid);
        EXPECT_FALSE(valid) << bad;
    }
    bool valid = false;
    D::ParseCurTime("2014.1.1.12.0.0", &valid);
    EXPECT_TRUE(valid);
    // Numbers at the ends of what an int holds are clamped before any arithmetic (the sanitizer build
    // stops on an overflow).
    valid = true;
    EXPECT_EQ(D::ParseCurTime("-2147483648.-2147483648.1.1.1.1", &valid), D::ParseCurTime("1900.1.1.1.1.1"));
    EXPECT_FALSE(valid);
    EXPECT_EQ(D::ParseCurTime("2147483647.2147483647.2147483647.2147483647.2147483647.2147483647"),
              D::ParseCurTime("9999.12.31.23.59.60"));
    EXPECT_EQ(LeadingNumber("2147483647x"), 2147483647);
    EXPECT_EQ(LeadingNumber("99999999999999999999"), 2147483647);
    EXPECT_EQ(LeadingNumber("0042"), 42);
}

// A camera time that does not read shows the zero form, whatever the zone; the date editor reads in
// the order of the date type.
TEST_F(DateTimePageTest, UnreadableCameraTimeShowsTheZeroForm) {
    Store(R"({"systemtime": {"curtime": "not.a.time"}})");
    Fill();
    EXPECT_EQ(page->CameraClockText(), "0000-00-00   00 : 00 : 00");
    Click(Radio(2));
    Choose(D::kIdZone, 9 + 12);
    EXPECT_EQ(page->CameraClockText(), "0000-00-00   00 : 00 : 00");
    auto* date = Item<CNRDateCtrl>(D::kIdDate);
    date->SetTime(QDateTime(QDate(2026, 12, 26), QTime(0, 0)));
    EXPECT_EQ(date->Text(), "26/12/2026");  // DD/MM/YYYY from the camera
    Choose(D::kIdDateFmt, 1);
    EXPECT_EQ(date->Text(), "12/26/2026");
    Choose(D::kIdDateFmt, 0);
    EXPECT_EQ(date->Text(), "2026/12/26");
}

TEST_F(DateTimePageTest, PcOffsetComesFromTheHourFieldsAcrossMidnight) {
    struct Case {
        const char* tz;
        std::time_t at;
        int offset;
    };
    const Case cases[] = {
        {"JST-9", Utc(2026, 12, 31, 16, 0, 0), 9},  // 01:00 local on the next day (and year)
        {"EST5", Utc(2026, 3, 1, 2, 0, 0), -5},     // 21:00 local on the previous day
        {"UTC0", Utc(2026, 3, 1, 2, 0, 0), 0},
        {"IST-5:30", Utc(2026, 3, 1, 16, 0, 0), 5},  // 21:30 local: the hour fields give 5
    };
    for (const Case& c : cases) {
        ZoneScope z(c.tz);
        EXPECT_EQ(D::PcUtcOffsetHours(c.at), c.offset) << c.tz;
    }
}

TEST_F(DateTimePageTest, SntpApplySendsTheServerAndThePcZone) {
    ZoneScope jst("JST-9");
    Fill();
    Click(Radio(0));
    EXPECT_EQ(page->Mode(), 0);
    EXPECT_TRUE(Item<CNREdit>(D::kIdSntp)->isEnabled());
    EXPECT_FALSE(Radio(1)->checkState);
    Choose(D::kIdDateFmt, 0);
    Choose(D::kIdTimeFmt, 0);
    // Neither a host name nor an address: a clear message, and nothing is sent.
    {
        ScriptedBoxes boxes;
        for (const char* bad : {"", "  ", "ntp server", "pool..ntp.org", "-pool.ntp.org", "256.1.1.1", "1.2.3",
                                "ntp.example.org&x=1"}) {
            Item<CNREdit>(D::kIdSntp)->setText(QString::fromUtf8(bad));
            Mark();
            Item<QAbstractButton>(D::kApplyId)->click();
            Drain();
            EXPECT_TRUE(Requests().isEmpty()) << bad;
        }
        EXPECT_EQ(boxes.texts, QStringList(8, "The SNTP server must be a host name or an IP address"));
        EXPECT_EQ(host->reloads, 0);
    }
    // Good names go through Apply as typed and come back with the reload: an address, a 203-character
    // name of four 50-letter labels and a 253-character one (the field's limit), these beside a
    // 120-character sign-in code too.
    const QString four50 = QStringList(4, QString(50, 'n')).join('.');
    const QString longest = QStringList(3, QString(63, 'm')).join('.') + "." + QString(61, 'k');
    ASSERT_EQ(four50.size(), 203);
    ASSERT_EQ(longest.size(), 253);
    for (const QString& good : {QString("10.0.0.1"), four50, longest}) {
        SCOPED_TRACE(good.toStdString());
        for (int codeLength : {5, 120}) {
            ASSERT_EQ(
                sim.Control("/_camsim/cgi/set", QString(R"({"otp_length": %1})").arg(codeLength).toUtf8()),
                "ok");
            host->arrived &= ~(1u << CGI_SIGN);
            ASSERT_EQ(SignIn().size(), codeLength);
            Item<CNREdit>(D::kIdSntp)->setText(good);
            ASSERT_EQ(Item<CNREdit>(D::kIdSntp)->text(), good);
            Apply();
            EXPECT_TRUE(Setters().contains("root.systemtime.sntpserver=" + good))
                << Setters().join(' ').toStdString();
            EXPECT_EQ(StoreGroup("systemtime")["sntpserver"].toString(), good);
            ASSERT_TRUE(platform::PumpUntil([&] { return !host->awaitingFill; }, 10000));
            EXPECT_EQ(Item<CNREdit>(D::kIdSntp)->text(), good);
        }
    }
    Item<CNREdit>(D::kIdSntp)->setText("time-1.example.org");
    Apply();
    EXPECT_EQ(Setters(), (QStringList{"root.systemtime.gettimemode=0", "root.systemtime.sntpserver=time-1.example.org",
                                      "root.systemtime.timezone=9", "root.systemtime.datefmt=ymd",
                                      "root.systemtime.timefmt=12h"}));
    // The reload brings the camera's new values back.
    EXPECT_EQ(Requests().last(), "list=systemtimestatus");
    EXPECT_EQ(page->Working().timeZone, 9);
    EXPECT_EQ(page->Working().getTimeMode, 0);
}

TEST_F(DateTimePageTest, PcTimeApplySendsTheUtcWallClock) {
    ZoneScope jst("JST-9");
    Fill();
    Click(Radio(2));
    Click(Radio(1));
    const std::time_t before = std::time(nullptr);
    Apply();
    const std::time_t after = std::time(nullptr);
    const QStringList s = Setters();
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0], "root.systemtime.gettimemode=1");
    const QString sent = s[1].section('=', 1);
    bool matched = false;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm u{};
        gmtime_r(&t, &u);
        matched |= sent == QString("%1.%2.%3.%4.%5.%6").arg(u.tm_year + 1900).arg(u.tm_mon + 1).arg(u.tm_mday)
                               .arg(u.tm_hour).arg(u.tm_min).arg(u.tm_sec);
    }
    EXPECT_TRUE(matched) << sent.toStdString();
    EXPECT_EQ(s[2], "root.systemtime.timezone=9");
}

TEST_F(DateTimePageTest, SetTimeSendsTheTypedTimeInUtcAndTheChosenZone) {
    Fill();
    Click(Radio(2));
    EXPECT_TRUE(Item<CNRDateCtrl>(D::kIdDate)->isEnabled());
    EXPECT_TRUE(Item<CNRTimeCtrl>(D::kIdTime)->isEnabled());
    EXPECT_FALSE(Item<CNREdit>(D::kIdSntp)->isEnabled());
    EXPECT_FALSE(Item<CNRComboBox>(D::kIdZone)->isHidden());
    Click(Radio(2));  // the selected radio again: nothing changes
    EXPECT_EQ(page->Mode(), 2);
    EXPECT_TRUE(Radio(2)->checkState);

    // A new zone moves the camera clock at once: from UTC-5 to UTC+9 is 14 hours.
    const std::time_t base = page->ClockBase();
    Choose(D::kIdZone, 9 + 12);
    EXPECT_EQ(page->ClockBase(), base + 14 * 3600);
    EXPECT_EQ(page->CameraClockText().left(28), "01 - 01 - 2014   21 : 00 : 0");

    PickDate(2020, 2, 29);
    Item<CNRTimeCtrl>(D::kIdTime)->SetTime(QDateTime(QDate::currentDate(), QTime(3, 20, 30)));
    Apply();
    EXPECT_EQ(Setters(), (QStringList{"root.systemtime.gettimemode=2", "root.systemtime.curtime=2020.2.28.18.20.30",
                                      "root.systemtime.timezone=9", "root.systemtime.datefmt=dmy",
                                      "root.systemtime.timefmt=24h"}));
    EXPECT_EQ(StoreGroup("systemtime")["curtime"].toString(), "2020.2.28.18.20.30");
}

TEST_F(DateTimePageTest, ApplyDoesNothingBeforeTheFirstFill) {
    Mark();
    Item<QAbstractButton>(D::kApplyId)->click();
    Drain();
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(host->reloads, 0);
}

}  // namespace
