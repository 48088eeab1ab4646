#pragma once
// Set-up page "Motion Area": the motion grid is edited on the live picture beside the page (the work
// area's display 0 in its motion-area mode); the page holds the sensitivity slider, "Motion Alarm On
// Screen", Clear and Apply. Apply sends the alarm switch, the selected block (or the clear value) and
// the sensitivity; the page never reads the replies.
#include <QFrame>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "workarea/PageInterfaces.h"

class CCgiCommand;
class CNRStatic;
class CNRCheckButton;
class CNRSliderCtrl;
class CNRBitmapButton2;

class CMotionDlg : public platform::Dialog, public IMotionPage {
public:
    static constexpr int kIdFrame = 1001;
    static constexpr int kIdAlarmOnScreen = 1392;
    static constexpr int kIdSeparator = 1238;
    static constexpr int kIdSensitivityLabel = 1206;
    static constexpr int kIdSensitivity = 1205;
    static constexpr int kIdSensitivityValue = 1208;
    static constexpr int kIdClear = 1210;
    static constexpr int kIdApply = 1207;
    static constexpr int kSensitivityMin = 1;
    static constexpr int kSensitivityMax = 28;

    CMotionDlg(IDispWndRequestHandler* requests, QWidget* parent = nullptr);
    ~CMotionDlg() override;

    void SetMotionInfo(const MotionInfo& motion, CCgiCommand* command) override;

    const MotionInfo& Motion() const { return motion_; }
    CCgiCommand* Command() const { return command_; }
    QString ValueText() const;
    CNRStatic* Title() const { return title_.get(); }
    CNRCheckButton* AlarmOnScreen() const { return alarmOnScreen_.get(); }
    CNRSliderCtrl* Sensitivity() const { return slider_.get(); }
    CNRBitmapButton2* ClearButton() const { return clear_.get(); }
    CNRBitmapButton2* ApplyButton() const { return apply_.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void OnSize(int cx, int cy);
    void OnApply();
    void ShowValue(int value, bool zeroIsOff);

    IDispWndRequestHandler* requests_ = nullptr;
    CCgiCommand* command_ = nullptr;
    MotionInfo motion_{};
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<platform::GroupBox> frame_;
    std::unique_ptr<CNRCheckButton> alarmOnScreen_;
    std::unique_ptr<QFrame> separator_;
    std::unique_ptr<platform::StaticText> label_;
    std::unique_ptr<CNRSliderCtrl> slider_;
    std::unique_ptr<platform::StaticText> value_;
    std::unique_ptr<CNRBitmapButton2> clear_;
    std::unique_ptr<CNRBitmapButton2> apply_;
};
