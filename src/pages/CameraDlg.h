#pragma once
// The "Camera" page beside the live picture: edge enhancement, contrast and brightness, the video's
// mirror mode and the mains flicker frequency. Each change goes to the camera at once; "Default" sends
// the built-in picture values in one request.
#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "pages/VideoPageCommon.h"

class CCgiCommand;

class CCameraDlg : public CCameraPageBase, public ICameraImagePage {
public:
    static constexpr int kEdgeId = 1066, kContrastId = 1067, kBrightnessId = 1068, kMirrorId = 1069,
                         kFlickerId = 1070, kDefaultId = 1072;
    static constexpr int kEdgeValueId = 1073, kContrastValueId = 1074, kBrightnessValueId = 1075,
                         kImageBoxId = 1076, kFunctionBoxId = 1077, kEdgeLabelId = 1078, kContrastLabelId = 1079,
                         kBrightnessLabelId = 1080, kMirrorLabelId = 1081, kFlickerLabelId = 1082;

    explicit CCameraDlg(QWidget* parent = nullptr);

    int SetCameraInfo(VideoInfo video, CameraInfo camera, CCgiCommand* command) override;
    // The camera record that "Default" restores on this camera (flicker 0 on model class 2).
    static CameraInfo DefaultCamera();

    const CameraInfo& Camera() const { return camera_; }
    const VideoInfo& Video() const { return video_; }
    CNRSliderCtrl* Edge() const { return edge_; }
    CNRSliderCtrl* Contrast() const { return contrast_; }
    CNRSliderCtrl* Brightness() const { return brightness_; }
    CNRComboBox* Mirror() const { return mirror_; }
    CNRComboBox* Flicker() const { return flicker_; }
    QString ValueText(const CNRSliderCtrl* slider) const;

protected:
    bool OnInitDialog() override;
    void OnSliderEnd(CNRSliderCtrl* slider, int pos) override;
    void OnChildCommand(int id, int code) override;

private:
    void ShowCameraInfo();
    void ApplyFlickerRule();
    void OnDefault();

    CNRSliderCtrl* edge_ = nullptr;
    CNRSliderCtrl* contrast_ = nullptr;
    CNRSliderCtrl* brightness_ = nullptr;
    CNRComboBox* mirror_ = nullptr;
    CNRComboBox* flicker_ = nullptr;
    CCgiCommand* command_ = nullptr;
    CameraInfo camera_{};
    VideoInfo video_{};
};
