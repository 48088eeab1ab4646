#pragma once
// Set-up page "Motion Area": the motion grid is edited on the live picture beside the page (the work
// area's display 0 in its motion-area mode); the page holds the sensitivity slider, "Motion Alarm On
// Screen", Clear and Apply. Apply sends the alarm switch, the selected block (or the clear value) and
// the sensitivity; the page never reads the replies.
#include <memory>

#include "pages/AreaPage.h"
#include "pages/PageInterfaces.h"

class CNRCheckButton;
class CNRSliderCtrl;

class CMotionDlg : public CAreaPage, public IMotionPage {
public:
    static constexpr int kIdAlarmOnScreen = 1392;
    static constexpr int kIdSensitivityLabel = 1206;
    static constexpr int kIdSensitivity = 1205;
    static constexpr int kIdSensitivityValue = 1208;
    static constexpr int kIdApply = 1207;
    static constexpr int kSensitivityMin = 1;
    static constexpr int kSensitivityMax = 28;

    CMotionDlg(IDispWndRequestHandler* requests, QWidget* parent = nullptr);
    ~CMotionDlg() override;

    void SetMotionInfo(const MotionInfo& motion, CCgiCommand* command) override;

    const MotionInfo& Motion() const { return motion_; }
    QString ValueText() const;
    CNRCheckButton* AlarmOnScreen() const { return alarmOnScreen_.get(); }
    CNRSliderCtrl* Sensitivity() const { return slider_.get(); }

protected:
    void CreateControls() override;
    void Layout(int cx) override;
    intptr_t OnMessage(platform::Message& msg) override;

private:
    void OnApply();
    void ShowValue(int value, bool zeroIsOff);

    MotionInfo motion_{};
    bool sliderMoved_ = false;  // since the last fill
    std::unique_ptr<CNRCheckButton> alarmOnScreen_;
    std::unique_ptr<platform::StaticText> label_;
    std::unique_ptr<CNRSliderCtrl> slider_;
    std::unique_ptr<platform::StaticText> value_;
};
