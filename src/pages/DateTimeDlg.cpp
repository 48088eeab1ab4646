/*
 * Shows the camera's clock beside the PC's and sends the camera a time source, time, zone and
 * display formats. SetSystemTimeInfo copies in the camera's record, fills the controls and starts
 * a timer, after which the camera clock is advanced locally from tick counts. User changes arrive
 * in OnMessage and collect in working_ and the manual date fields; nothing goes to the camera
 * until Apply. Modes are 0 for an SNTP server, 1 for the PC's time and 2 for a date and time set
 * by hand.
 */
#include "pages/DateTimeDlg.h"

#include <QFrame>
#include <QPainter>
#include <QRegularExpression>

#include "cgi/CgiCommand.h"
#include "common/LocalTime.h"
#include "common/WindowMessages.h"
#include "pages/RequestNotSent.h"
#include "platform/Tick.h"
#include "platform/ui/DateTimePicker.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRDateCtrl.h"
#include "ui/NREdit.h"
#include "ui/NRStatic.h"
#include "ui/NRTimeCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

// The hour offset becomes the combo row's item data, so a selection yields its offset without
// parsing the text.
struct Zone {
    int hours;
    const char* text;
};
// Rows must rise by one hour from -12 without a gap, because SetSystemTimeInfo computes the row as
// zone + 12: zone 9 is row 21. The null text ends the fill loop in InitPage.
const Zone kZones[] = {
    {-12, "GMT-12 Eniwetok, Kwajalein"},
    {-11, "GMT-11 Midway Island, Samoa"},
    {-10, "GMT-10 Hawaii"},
    {-9, "GMT-09 Alaska"},
    {-8, "GMT-08 Pacific Time (US & Canada), Tijuana"},
    {-7, "GMT-07 Mountain Time (US & Canada), Arizona"},
    {-6, "GMT-06 Central Time (US & Canada), Mexico City"},
    {-5, "GMT-05 Eastern Time (US & Canada), Indiana(East)"},
    {-4, "GMT-04 Atlantic Time (Canada), Caracas, La Paz"},
    {-3, "GMT-03 Brasilia, Buenos Aires, Georgetown"},
    {-2, "GMT-02 Mid-Atlantic"},
    {-1, "GMT-01 Azores, Cape Verdes Is."},
    {0, "GMT+00 GMT, Dublin, Edinburgh, London, Lisbon"},
    {1, "GMT+01 Berlin, Stockholm, Rome,Vienna, Paris,Budapest"},
    {2, "GMT+02 Athens, Helsinki, Istanbul, Cairo, Eastern Europe"},
    {3, "GMT+03 Baghdad, Kuwait, Nairobi, Riyadh, Moscow"},
    {4, "GMT+04 Abu Dhabi, Muscat, Tbilisi"},
    {5, "GMT+05 Islamabad, Karachi, Ekaterinburg, Tashkent"},
    {6, "GMT+06 Alma Ata, Dhaka"},
    {7, "GMT+07 Bangkok, Jakarta, Hanoi"},
    {8, "GMT+08 Beijing, Urumqi, Hong Kong, Perth, Singapore"},
    {9, "GMT+09 Seoul, Tokyo, Yakutsk"},
    {10, "GMT+10 Melbourne, Sydney, Port Moresby, Vladivostok"},
    {11, "GMT+11 Magadan, Solomon Is., New Caledonia"},
    {12, "GMT+12 Fiji, Kamchatka, Wellington, Auckland"},
    {13, "GMT+13 Tonga, Samoa"},
    {0, nullptr},
};

// One placed item: x relative to the page's centre, then y, width and height. The combos get the
// face height of a row: their lists drop down as far as they need on their own.
struct Place {
    int id, dx, y, w, h;
};
using D = CDateTimeDlg;
// Layout finds each widget by id, so the order of rows is free, but a control without a row is
// never positioned. The mode buttons' ids are kFirstModeId plus the mode number.
const Place kPlaces[] = {
    {D::kIdTitle, -30, 40, 110, 21},
    {D::kIdFrame, -280, 80, 570, 280},
    {D::kIdCameraLabel, -260, 109, 150, 15},
    {D::kIdCameraClock, -100, 105, 295, 23},
    {D::kFirstModeId + 0, -260, 139, 150, 15},
    {D::kIdSntp, -100, 135, 295, 23},
    {D::kFirstModeId + 1, -260, 169, 150, 15},
    {D::kIdPcClock, -100, 165, 295, 23},
    {D::kFirstModeId + 2, -260, 199, 150, 15},
    {D::kIdDate, -100, 195, 180, 21},
    {D::kIdTime, 85, 195, 110, 21},
    {D::kIdDateFmtLabel, -260, 225, 120, 23},
    {D::kIdDateFmt, -100, 225, 120, 23},
    {D::kIdTimeFmtLabel, -260, 255, 120, 23},
    {D::kIdTimeFmt, -100, 255, 120, 23},
    {D::kIdZoneLabel, -260, 285, 120, 23},
    {D::kIdZone, -100, 285, 370, 23},
    {D::kApplyId, -30, 325, 110, 21},
};

// Pads to two digits but never cuts, so a year can pass through as well: 7 gives 07, 2024 stays
// 2024.
QString Two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// Breaks the time down in the PC's own zone. Callers that want another zone shift the seconds
// first.
std::tm LocalFields(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}


// Builds the six-part form that ParseCurTime reads, without padding, as in 2024.3.5.7.8.9. A tm
// counts years from 1900 and months from 0, hence the two additions.
QString TimeText(const std::tm& tm) {
    return QStringLiteral("%1.%2.%3.%4.%5.%6")
        .arg(tm.tm_year + 1900)
        .arg(tm.tm_mon + 1)
        .arg(tm.tm_mday)
        .arg(tm.tm_hour)
        .arg(tm.tm_min)
        .arg(tm.tm_sec);
}

}  // namespace

CDateTimeDlg::CDateTimeDlg(QWidget* parent) : Window(parent) {
    hide();
    InitPage();
}

CDateTimeDlg::~CDateTimeDlg() { KillTimer(kClockTimerId); }

// Runs once, from the constructor. The skin resources are loaded before g_SkinFont is first used,
// and the controls are created with this page as their Qt parent.
void CDateTimeDlg::InitPage() {
    LoadSkinResources();
    setFont(g_SkinFont);
    auto label = [this](int id, int stringId) {
        QString text;
        LoadLangString(text, stringId);
        auto* l = new StaticText(this, id, text);
        l->setFont(g_SkinFont);
        return l;
    };
    auto clock = [this](int id) {
        auto* c = new StaticText(this, id);
        c->setFont(g_SkinFont);
        c->setAlignment(Qt::AlignCenter);
        c->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return c;
    };
    auto combo = [this](int id) {
        auto* c = new CNRComboBox(this, id);
        c->Setup();
        c->setFont(g_SkinFont);
        return c;
    };

    title_ = new CNRStatic(this);
    // This constructor takes no id, and Layout could not find the title without one.
    SetDlgCtrlID(title_, kIdTitle);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(2005);
    new GroupBox(this, kIdFrame);
    label(kIdCameraLabel, 2164);
    cameraClock_ = clock(kIdCameraClock);
    pcClock_ = clock(kIdPcClock);
    const int modeTexts[3] = {2165, 2170, 2166};
    for (int i = 0; i < 3; ++i) {
        QString text;
        LoadLangString(text, modeTexts[i]);
        modes_[static_cast<size_t>(i)] = new CNRCheckButton(this, kFirstModeId + i, BS_RADIOBUTTON, text);
    }
    sntp_ = new CNREdit(this, kIdSntp);
    sntp_->setFont(g_SkinFont);
    sntp_->setAlignment(Qt::AlignCenter);
    // The same limit as in IsSntpServerName and in the cut made by Apply.
    sntp_->SetLimitText(253);
    date_ = new CNRDateCtrl(this, kIdDate);
    time_ = new CNRTimeCtrl(this, kIdTime);
    time_->SetTimeFormat(QStringLiteral("' 'HH' : 'mm' : 'ss"));
    label(kIdDateFmtLabel, 2167);
    label(kIdTimeFmtLabel, 2168);
    label(kIdZoneLabel, 2171);
    dateFmt_ = combo(kIdDateFmt);
    for (const char* t : {"YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"}) dateFmt_->AddString(QString::fromLatin1(t));
    timeFmt_ = combo(kIdTimeFmt);
    for (const char* t : {"12H", "24H"}) timeFmt_->AddString(QString::fromLatin1(t));
    zone_ = combo(kIdZone);
    for (const Zone* z = kZones; z->text; ++z) {
        const int i = zone_->AddString(QString::fromLatin1(z->text));
        zone_->SetItemData(i, z->hours);
    }
    for (CNRComboBox* c : {dateFmt_, timeFmt_, zone_}) c->SetCurSel(0);
    QString apply = QStringLiteral("Apply");
    LoadLangString(apply, 2030);
    apply_ = new CNRBitmapButton2(this, kApplyId, apply);
    apply_->iconBase = 0;
    apply_->setFont(g_SkinFont);

    // Until the date picker reports a change, Apply in mode 2 sends this date, so it starts as
    // today on the PC.
    const std::tm today = LocalFields(std::time(nullptr));
    manualYear_ = today.tm_year + 1900;
    manualMonth_ = today.tm_mon + 1;
    manualDay_ = today.tm_mday;
    // Set last, since Layout, painting and resizing test it before they rely on the finished page.
    initialised_ = 1;
}

void CDateTimeDlg::Layout() {
    if (!initialised_ || width_ <= 0) return;
    // Offsets count from the middle: at width 600, h is 300 and the frame runs from x = 20 to 590.
    const int h = width_ / 2;
    for (const Place& p : kPlaces)
        if (QWidget* w = GetDlgItem(this, p.id)) w->setGeometry(h + p.dx, p.y, p.w, p.h);
}

void CDateTimeDlg::resizeEvent(QResizeEvent*) {
    if (!initialised_) return;
    width_ = width();
    height_ = height();
    if (width_ > 0) Layout();
}

void CDateTimeDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width_, height_); }

const QBrush* CDateTimeDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}

// Parts that are missing or not numeric count as 0, and a result is returned even then, so callers
// must look at `valid` before showing it. `valid` may be null.
std::time_t CDateTimeDlg::ParseCurTime(const QString& text, bool* valid) {
    int f[6] = {0, 0, 0, 0, 0, 0};
    const QStringList parts = text.split(QLatin1Char('.'));
    bool all = parts.size() == 6;
    for (int i = 0; i < 6 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        f[i] = ok ? v : 0;
        all = all && ok;
    }
    // Exactly six numeric parts are required, each in range; second 60 is let through, as a leap
    // second has it.
    if (valid)
        *valid = all && f[0] >= 1970 && f[1] >= 1 && f[1] <= 12 && f[2] >= 1 && f[2] <= 31 && f[3] >= 0 &&
                 f[3] <= 23 && f[4] >= 0 && f[4] <= 59 && f[5] >= 0 && f[5] <= 60;
    return static_cast<std::time_t>(LocalTimeToSeconds(f[0], f[1], f[2], f[3], f[4], f[5]));
}

// Expects trimmed text. Empty text fails both patterns and gives false.
bool CDateTimeDlg::IsSntpServerName(const QString& text) {
    // An IPv4 address, or a host name: dot-separated labels of letters, digits and inner hyphens.
    static const QRegularExpression address(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    // The lookahead caps the whole name at 253 characters, and each label holds 1 to 63: a first
    // character, up to 61 inner ones and a last. One trailing dot is allowed.
    static const QRegularExpression host(QStringLiteral(
        "^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    if (address.match(text).hasMatch()) return true;
    // All digits and dots is a mistyped address, not a name.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    // The numeric test is needed because digits are legal in labels: 1.2.3 is no IPv4 address, yet
    // the host pattern alone would accept it.
    return !numeric.match(text).hasMatch() && host.match(text).hasMatch();
}

// Takes the offset in force at `now`, so daylight saving time is included where it applies.
int CDateTimeDlg::PcUtcOffsetHours(std::time_t now) {
    std::tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    int offset = local.tm_hour - utc.tm_hour;
    // Compare the calendar dates: the local date may be a day after or before the UTC date.
    const long localDay = (local.tm_year * 400L + local.tm_yday);
    // A factor above 366 keeps days in order across New Year: 1 January always ranks above 31
    // December of the year before.
    const long utcDay = (utc.tm_year * 400L + utc.tm_yday);
    // With UTC at 20:00 and the PC at 05:00 the next day, the hours differ by -15, and adding 24
    // gives +9.
    if (localDay > utcDay) offset += 24;
    else if (localDay < utcDay) offset -= 24;
    return offset;
}

// `d` is the date order: 0 year first, 1 month first, 2 day first; other values give the zero
// form. `tf` 0 means the 12-hour clock, and any other value the 24-hour one.
QString CDateTimeDlg::ClockText(std::time_t t, int d, int tf) {
    if (d < 0 || d > 2) return QStringLiteral("0000-00-00   00 : 00 : 00");
    const std::tm tm = LocalFields(t);
    const QString y = Two(tm.tm_year + 1900), m = Two(tm.tm_mon + 1), day = Two(tm.tm_mday);
    int hour = tm.tm_hour;
    // The 12-hour clock runs 12, 1 .. 11 in each half of the day.
    if (tf == 0) hour = hour % 12 == 0 ? 12 : hour % 12;
    const QString a = d == 0 ? y : d == 1 ? m : day;
    const QString b = d == 0 ? m : d == 1 ? day : m;
    const QString c = d == 0 ? day : y;
    QString text = QStringLiteral("%1 - %2 - %3   %4 : %5 : %6 ")
                       .arg(a, b, c, Two(hour), Two(tm.tm_min), Two(tm.tm_sec));
    // Tests the untouched tm_hour, because `hour` has already been folded: 0 shows as 12 (AM), 12
    // as 12 (PM) and 13 as 01 (PM).
    if (tf == 0) text += tm.tm_hour >= 12 ? QStringLiteral("(PM)") : QStringLiteral("(AM)");
    return text;
}

QString CDateTimeDlg::CameraClockText() const { return cameraClock_->text(); }
QString CDateTimeDlg::PcClockText() const { return pcClock_->text(); }

// Can be called again with a fresh record: it replaces the pending edits in working_ and restarts
// the clock timer.
void CDateTimeDlg::SetSystemTimeInfo(SystemTimeInfo time, CCgiCommand* command) {
    command_ = command;
    working_ = time;
    // curTime is taken as UTC, so the zone is added for display: 10:00 with zone 9 shows as 19:00.
    // PcUtcOffsetHours plays no part here.
    clockBase_ = ParseCurTime(working_.curTime.Str(), &clockValid_) + static_cast<std::time_t>(working_.timeZone) * 3600;
    // Ticks are counted from the moment the base was set; an older value would push the clock
    // ahead at the first tick.
    lastTick_ = TickCount();
    sntp_->setText(working_.sntpServer.Str());
    KillTimer(kClockTimerId);
    clockTimer_ = SetTimer(kClockTimerId, kClockPeriodMs);
    dateFmt_->SetCurSel(working_.dateFmt);
    FollowDateFormat();
    timeFmt_->SetCurSel(working_.timeFmt);
    const int zone = working_.timeZone;
    // A zone outside the table selects -1, no row, rather than a wrong one.
    zone_->SetCurSel(zone >= -12 && zone <= 13 ? zone + 12 : -1);
    if (working_.getTimeMode >= 0 && working_.getTimeMode <= 2) SelectMode(working_.getTimeMode);
    // SelectMode returns early when the mode is unchanged and is skipped for an unknown mode, so
    // the server field is set here in any case.
    sntp_->setEnabled(mode_ == 0);
    ShowClocks();
}

// `n` must be 0 to 2, as it indexes modes_; both callers check this first. It changes the page and
// working_ only, and sends nothing.
void CDateTimeDlg::SelectMode(int n) {
    if (n == mode_) return;
    if (mode_ >= 0) modes_[static_cast<size_t>(mode_)]->SetCheck(false);
    modes_[static_cast<size_t>(n)]->SetCheck(true);
    mode_ = n;
    working_.getTimeMode = n;
    date_->setEnabled(n == 2);
    time_->setEnabled(n == 2);
    sntp_->setEnabled(n == 0);
    // The zone can be picked only in manual mode; in the other two, Apply takes the PC's offset
    // instead.
    zone_->setVisible(n == 2);
    if (QWidget* l = GetDlgItem(this, kIdZoneLabel)) l->setVisible(n == 2);
}

void CDateTimeDlg::Apply() {
    if (!command_) return;
    const std::time_t now = std::time(nullptr);
    int zone = working_.timeZone;
    // Checked ahead of the first setter, so a bad name leaves the camera untouched.
    if (mode_ == 0 && !IsSntpServerName(sntp_->text().trimmed())) {
        MessageBoxById(kBadSntpServerText, MB_OK | MB_ICONERROR, this);
        return;
    }
    command_->SetGetTimeMode(static_cast<int16_t>(mode_));
    if (mode_ == 0) {
        const QString server = sntp_->text().trimmed().left(253);
        if (!command_->SetSntpServer(server)) {
            // Not sent: no reload, so the typed name stays in the field.
            ShowRequestNotSent(command_, this);
            return;
        }
        working_.sntpServer.Set(server);
        zone = PcUtcOffsetHours(now);
    } else if (mode_ == 1) {
        zone = PcUtcOffsetHours(now);
        // Subtracting the offset before the local breakdown yields UTC fields: 19:00 on a PC at +9
        // is sent as 10:00, with the zone following below.
        command_->SetCurTime(TimeText(LocalFields(now - static_cast<std::time_t>(zone) * 3600)));
    } else if (mode_ == 2) {
        // The time is read from its control now, while the date comes from the fields kept by the
        // picker's notifications.
        const QTime t = time_->GetDateTime().time();
        const auto local = static_cast<std::time_t>(
            LocalTimeToSeconds(manualYear_, manualMonth_, manualDay_, t.hour(), t.minute(), t.second()));
        // The entered time belongs to the chosen zone, so it is shifted back to UTC: 08:00 in zone
        // 9 goes out as 23:00 of the day before.
        command_->SetCurTime(TimeText(LocalFields(local - static_cast<std::time_t>(zone) * 3600)));
    }
    working_.timeZone = zone;
    command_->SetTimeZone(static_cast<int16_t>(zone));
    command_->SetDateFormat(static_cast<int16_t>(working_.dateFmt));
    command_->SetTimeFormat(static_cast<int16_t>(working_.timeFmt));
    // The parent is told to reload only when the steps above ran through; both early returns in
    // mode 0 skip it.
    if (WindowBase* parent = ParentWindow(this)) PostMessage(parent->Handle(), WM_PAGE_RELOAD, 0, 0);
}

void CDateTimeDlg::FollowDateFormat() {
    // The date editor reads in the order of the chosen date type.
    static const char* const kFormats[] = {"yyyy'/'MM'/'dd", "MM'/'dd'/'yyyy", "dd'/'MM'/'yyyy"};
    const int d = working_.dateFmt;
    // An unknown format from the camera falls back to year first, which also keeps the array index
    // in range.
    date_->SetFormat(QString::fromLatin1(kFormats[d >= 0 && d <= 2 ? d : 0]));
    date_->update();
}

void CDateTimeDlg::OnClockTick() {
    const uint32_t now = TickCount();
    const uint32_t elapsed = TickElapsed(now, lastTick_);
    clockBase_ += elapsed / 1000;
    // The unused milliseconds are carried over: after 2300 ms the base gains 2 s and lastTick_ is
    // set 300 ms back, so late timer ticks cause no drift.
    lastTick_ = now - elapsed % 1000;
    ShowClocks();
}

void CDateTimeDlg::ShowClocks() {
    // A camera time that did not read shows the zero form.
    cameraClock_->setText(ClockText(clockValid_ ? clockBase_ : 0, clockValid_ ? working_.dateFmt : -1,
                                    working_.timeFmt));
    // The PC clock is read afresh each time and needs no base of its own.
    pcClock_->setText(ClockText(std::time(nullptr), working_.dateFmt, working_.timeFmt));
}

intptr_t CDateTimeDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_TIMER:
            if (msg.wParam == kClockTimerId) OnClockTick();
            return 0;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(msg.lParam);
            // The idFrom test keeps changes from other pickers, such as the time control, out of
            // the manual date.
            if (hdr && hdr->code == DTN_DATETIMECHANGE && static_cast<int>(hdr->idFrom) == kIdDate) {
                const auto* change = static_cast<const NMDATETIMECHANGE*>(hdr);
                manualYear_ = change->st.wYear;
                manualMonth_ = change->st.wMonth;
                manualDay_ = change->st.wDay;
            }
            return 0;
        }
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            if (id == kApplyId) {
                Apply();
            } else if (id >= kFirstModeId && id < kFirstModeId + 3) {
                SelectMode(id - kFirstModeId);
            } else if (HIWORD(msg.wParam) == CBN_SELCHANGE) {
                if (id == kIdDateFmt) {
                    working_.dateFmt = dateFmt_->GetCurSel();
                    FollowDateFormat();
                    ShowClocks();
                }
                else if (id == kIdTimeFmt) working_.timeFmt = timeFmt_->GetCurSel();
                else if (id == kIdZone && zone_->GetCurSel() >= 0) {
                    const int hours = static_cast<int>(zone_->GetItemData(zone_->GetCurSel()));
                    // Only the difference between zones is added, so this must come before
                    // timeZone is overwritten: going from 9 to 1 moves the camera clock back 8
                    // hours.
                    clockBase_ += static_cast<std::time_t>(hours - working_.timeZone) * 3600;
                    working_.timeZone = hours;
                    ShowClocks();
                }
            }
            return 0;
        }
        default: return 0;
    }
}
