#pragma once
// The "Digital Zoom" panel beside the live picture of display 0: four picture-adjustment rows
// (brightness, contrast, saturation, hue: Decrease, slider -50..50, Increase, Default) and the
// digital-zoom thumbnail. While it is shown a 200 ms timer refreshes the thumbnail and repeats both
// settings on the display window.
#include <memory>

#include "pages/DZoomCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

class DispWnd;
class CNRBitmapButton;
class CNRSliderCtrl;

class CImgDlg : public platform::Dialog {
public:
    static constexpr uint32_t kPreviewTimer = 1225;
    static constexpr uint32_t kPreviewPeriodMs = 200;

    // `display` receives the settings; `owner` (the work area) is told when the panel closes.
    CImgDlg(DispWnd* display, platform::WindowBase* owner);
    ~CImgDlg() override;

    void EnablePreview(int on);
    bool RefreshPreview();
    intptr_t OnZoomRectChanged(const platform::Rect* rect);

    int Value(int row) const { return values_[row]; }
    CDZoomCtrl* ZoomCtrl() const { return zoom_.get(); }
    CNRSliderCtrl* Slider(int row) const { return sliders_[row].get(); }
    platform::Rect LastZoom() const { return platform::Rect::XYWH(zoomX_, zoomY_, zoomW_, zoomH_); }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void SendAdjust();
    void SetValue(int row, int value);
    void Layout();

    platform::WindowBase* owner_ = nullptr;
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    int zoomX_ = 0, zoomY_ = 0, zoomW_ = CDZoomCtrl::kWidth, zoomH_ = CDZoomCtrl::kHeight;
    int values_[4] = {0, 0, 0, 0};
    platform::ImageList icons_;
    std::unique_ptr<CNRSliderCtrl> sliders_[4];
    std::unique_ptr<CNRBitmapButton> buttons_[12];  // decrease 0-3, increase 4-7, default 8-11
    std::unique_ptr<CDZoomCtrl> zoom_;
    DispWnd* display_ = nullptr;
};
