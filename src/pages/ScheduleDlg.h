#pragma once
// The "Event Schedule" set-up page: how the camera records to its SD card (recording type, maximum
// event time, record at all, overwrite, the second H.264 stream) and the weekly event schedule on the
// grid. Changes are collected and sent together with "Apply"; "Format" clears the card after a question.
#include <memory>

#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "pages/RecSchCtrl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRCheckButton;
class CNREdit;
class CNRStatic;

class CScheduleDlg : public platform::Window, public ISchedulePage {
public:
    static constexpr int kIdContinue = 1300, kIdMotion = 1301, kIdSensor = 1302, kIdRecord = 1303,
                         kIdOverwrite = 1304, kIdH264Sub = 1305, kIdMaxTime = 1306, kIdMaxLabel = 1307,
                         kIdCapacity = 1308, kIdCaution = 1309, kIdFrame = 1310;
    static constexpr int kIdApply = 1112, kIdClear = 1229, kIdFormat = 1267, kIdRefresh = 1117;
    static constexpr uint32_t kFormatTimer = 1000;
    // The largest card size shown, in MB: 2 TB, the largest card there is for a camera's slot.
    static constexpr int32_t kMaxCardMB = 2 * 1024 * 1024;

    explicit CScheduleDlg(QWidget* parent);
    ~CScheduleDlg() override;

    void SetScheduleInfo(ScheduleInfo schedule, CmdInfo cmd, CCgiCommand* command) override;
    void EnableSdControls(int sdCard) override;

    CRecSchCtrl* Grid() const { return grid_.get(); }
    CNRCheckButton* TypeRadio(int type) const { return types_[type].get(); }
    CNRCheckButton* RecordBox() const { return record_.get(); }
    CNRCheckButton* OverwriteBox() const { return overwrite_.get(); }
    CNRCheckButton* H264SubBox() const { return h264Sub_.get(); }
    CNREdit* MaxTime() const { return maxTime_.get(); }
    CNRBitmapButton2* Button(int id) const;
    QString CapacityText() const { return capacity_->text(); }
    int RecordType() const { return recordType_; }

    // The maximum-time field's digits as seconds within 3..60 (any longer number gives 60); false
    // when the text holds no number.
    static bool ReadMaxTime(const QString& text, int* seconds);

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void InitDialog();
    void ShowScheduleInfo();
    void SelectType(int type);
    void OnApply();
    void OnClear();
    void OnFormat();
    void PostReload();

    int initialised_ = 0;
    int recordType_ = 0;
    int width_ = 0, height_ = 0;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<CNRCheckButton> types_[3], record_, overwrite_, h264Sub_;
    std::unique_ptr<CRecSchCtrl> grid_;
    std::unique_ptr<CNRBitmapButton2> apply_, clear_, format_, refresh_;
    CCgiCommand* command_ = nullptr;
    ScheduleInfo schedule_{};
    CmdInfo cmd_{};
    int sdPresent_ = 0;
    std::unique_ptr<CNREdit> maxTime_;
    platform::StaticText* capacity_ = nullptr;
    platform::StaticText* caution_ = nullptr;
};
