#pragma once
// The "Lightening" camera page: white balance (automatic or manual red, green and blue gains), exposure
// (automatic or manual shutter step, with the "Brightness" and "BLC" values) and day/night switching
// with its threshold. Every change goes to the camera at once; "Default" restores the built-in camera
// record in one request.
#include <memory>

#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "pages/VideoPageCommon.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRCheckButton;
class CNRComboBox;
class CNRSliderCtrl;
class CNRStatic;

class CLightDlg : public CCameraPageBase, public ILightPage {
public:
    // Control ids of the page.
    static constexpr int kIdWbAuto = 1100, kIdWbManual = 1101, kIdAeAuto = 1102, kIdAeManual = 1103,
                         kIdIrMode = 1104;
    static constexpr int kIdSliderBase = 1110;  // + LightSlider
    static constexpr int kIdValueBase = 1120;   // + LightSlider: the value labels
    static constexpr int kIdLabelBase = 1130;   // the row labels
    static constexpr int kIdWbBox = 1145, kIdAeBox = 1146, kIdIrBox = 1147;
    static constexpr int kIdDefault = 1063;
    enum LightSlider : int { kRed, kGreen, kBlue, kShutter, kBrightness, kBlc, kThreshold, kSliderCount };

    explicit CLightDlg(QWidget* parent);
    ~CLightDlg() override;

    int SetLightInfo(CameraInfo camera, CCgiCommand* command) override;

    // The built-in record "Default" restores.
    static CameraInfo DefaultRecord();
    // The text beside the "Shutter" slider for a step.
    static QString ShutterText(int step);

    const CameraInfo& Record() const { return info_; }
    CNRSliderCtrl* Slider(LightSlider s) const { return sliders_[s]; }
    QString ValueText(LightSlider s) const;
    CNRCheckButton* WbAuto() const { return wbAuto_.get(); }
    CNRCheckButton* WbManual() const { return wbManual_.get(); }
    CNRCheckButton* AeAuto() const { return aeAuto_.get(); }
    CNRCheckButton* AeManual() const { return aeManual_.get(); }
    CNRComboBox* IrMode() const { return irMode_; }

protected:
    bool OnInitDialog() override;
    void OnSliderEnd(CNRSliderCtrl* slider, int pos) override;
    void OnChildCommand(int id, int code) override;

private:
    void InitControls();
    void ShowLightInfo();
    void OnRadio(int id);
    void OnIrMode();
    void OnDefault();

    CNRComboBox* irMode_ = nullptr;
    std::unique_ptr<CNRCheckButton> wbAuto_, wbManual_, aeAuto_, aeManual_;
    CNRSliderCtrl* sliders_[kSliderCount] = {};
    CCgiCommand* command_ = nullptr;
    CameraInfo info_{};
};
