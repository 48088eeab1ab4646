#pragma once
// The "PTZ Control" pop-up of the live view: hold a button to move the zoom or focus motor, release it
// to stop; two sliders set the motor speeds; one button starts a one-time focus. Every action is one
// CCgiCommand::SendPtzCommand request. A motor that is moving always gets its stop: on the release, and
// also when the press ends another way (the panel is hidden or closed, or loses the mouse).
#include <QLabel>
#include <memory>

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

class CCgiCommand;
class CNRBitmapButton;
class CNRCheckButton;
class CNRSliderCtrl;

class TwoMotorCtrlDlg : public platform::Dialog {
public:
    static constexpr int kMotorFirstId = 1307;  // 1307..1310: zoom in, zoom out, focus in, focus out
    static constexpr int kOneTimeFocusId = 1311;
    static constexpr int kZoomSliderId = 1301;
    static constexpr int kFocusSliderId = 1302;
    static constexpr int kAutoOnId = 1303;
    static constexpr int kAutoOffId = 1304;

    explicit TwoMotorCtrlDlg(platform::WindowBase* owner);
    ~TwoMotorCtrlDlg() override;

    void SetCommand(CCgiCommand* command) { command_ = command; }
    void SetAutoFocus(int on);
    void SetZoomSpeed(int value);
    void SetFocusSpeed(int value);

    int PressedButton() const { return pressed_; }
    CNRBitmapButton* MotorButton(int i) const { return motors_[i].get(); }
    CNRSliderCtrl* ZoomSlider() const { return zoomSlider_.get(); }
    CNRSliderCtrl* FocusSlider() const { return focusSlider_.get(); }
    QString ZoomValueText() const { return zoomValue_ ? zoomValue_->text() : QString(); }
    QString FocusValueText() const { return focusValue_ ? focusValue_->text() : QString(); }

    // A press at a screen point (what a motor button forwards) and a release.
    void OnPress(int screenX, int screenY);
    void OnRelease();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    int Send(int command, int value);

    CCgiCommand* command_ = nullptr;
    platform::WindowBase* owner_ = nullptr;
    int initialised_ = 0;
    int pressed_ = -1;
    platform::ImageList motorImages_, focusImages_;
    std::unique_ptr<CNRBitmapButton> motors_[4];
    std::unique_ptr<CNRBitmapButton> oneTimeFocus_;
    std::unique_ptr<CNRSliderCtrl> zoomSlider_, focusSlider_;
    std::unique_ptr<QLabel> speedLabel_, zoomLabel_, focusLabel_, zoomValue_, focusValue_, autoLabel_, oneTimeLabel_;
    std::unique_ptr<CNRCheckButton> autoOn_, autoOff_;
};
