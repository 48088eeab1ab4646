#pragma once
// Set-up page "Date / Time": the camera's clock (camera-local time, running once a second) beside the
// PC's, how the camera gets its time (SNTP server, the PC's clock, or a date and time typed here), its
// date and time formats and time zone. Apply sends the setters and asks the work area for a reload.
#include <QString>
#include <array>
#include <cstdint>
#include <ctime>

#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRCheckButton;
class CNRComboBox;
class CNRDateCtrl;
class CNREdit;
class CNRStatic;
class CNRTimeCtrl;

class CDateTimeDlg : public platform::Window, public IDateTimePage {
public:
    static constexpr int kApplyId = 1112;
    static constexpr int kFirstModeId = 1166;  // SNTP, PC time, set time
    static constexpr uint32_t kClockTimerId = 1;
    static constexpr uint32_t kClockPeriodMs = 1000;
    enum Id {
        kIdTitle = 1300, kIdFrame, kIdCameraLabel, kIdCameraClock, kIdSntp, kIdPcClock, kIdDate, kIdTime,
        kIdDateFmtLabel, kIdDateFmt, kIdTimeFmtLabel, kIdTimeFmt, kIdZoneLabel, kIdZone,
    };

    explicit CDateTimeDlg(QWidget* parent);
    ~CDateTimeDlg() override;

    // IDateTimePage: keeps both and fills the page.
    void SetSystemTimeInfo(SystemTimeInfo time, CCgiCommand* command) override;

    // The PC's offset from UTC in whole hours at `now`, from the hour fields of its local and UTC
    // calendar times.
    static int PcUtcOffsetHours(std::time_t now);
    // The clock text of `t` (split as local time) in date format `d` and time format `t`.
    static QString ClockText(std::time_t t, int dateFormat, int timeFormat);
    // A "y.m.d.h.m.s" time text as a local time value (missing or non-numeric parts count as 0);
    // `valid`, when given, says whether the text was a whole, plausible time.
    static std::time_t ParseCurTime(const QString& text, bool* valid = nullptr);
    // An SNTP server the page sends: an IPv4 address or a host name.
    static bool IsSntpServerName(const QString& text);
    static constexpr int kBadSntpServerText = 2345;

    int Mode() const { return mode_; }
    const SystemTimeInfo& Working() const { return working_; }
    std::time_t ClockBase() const { return clockBase_; }
    QString CameraClockText() const;
    QString PcClockText() const;
    CNRDateCtrl* DateEditor() const { return date_; }

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void InitPage();
    void Layout();
    void SelectMode(int n);
    void Apply();
    void OnClockTick();
    void ShowClocks();
    void FollowDateFormat();

    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    int mode_ = -1;
    int manualYear_ = 0, manualMonth_ = 0, manualDay_ = 0;
    CCgiCommand* command_ = nullptr;
    SystemTimeInfo working_{};
    std::time_t clockBase_ = 0;
    bool clockValid_ = false;
    bool clockTimer_ = false;
    uint32_t lastTick_ = 0;

    CNRStatic* title_ = nullptr;
    platform::StaticText* cameraClock_ = nullptr;
    platform::StaticText* pcClock_ = nullptr;
    std::array<CNRCheckButton*, 3> modes_{};
    CNREdit* sntp_ = nullptr;
    CNRDateCtrl* date_ = nullptr;
    CNRTimeCtrl* time_ = nullptr;
    CNRComboBox* dateFmt_ = nullptr;
    CNRComboBox* timeFmt_ = nullptr;
    CNRComboBox* zone_ = nullptr;
    CNRBitmapButton2* apply_ = nullptr;
};
