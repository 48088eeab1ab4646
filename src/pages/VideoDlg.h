#pragma once
// The "Video" camera page: the main H.264 stream, the JPEG stream and the second H.264 stream
// (resolution, frame rate, quality, GOP, bitrate mode and level), the second-stream type and the RTP
// transport of both RTSP streams. Every change goes to the camera at once; "Default" sends a built-in
// record in one request. The lists it offers follow the camera's capabilities.
#include <vector>

#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "pages/VideoPageCommon.h"

class CCgiCommand;

class CVideoDlg : public CCameraPageBase, public IVideoPage {
public:
    enum Id : int {
        kMainBoxId = 1001, kMainResLabelId, kMainResId, kMainQualityLabelId, kMainQualityId, kMainQualityValueId,
        kMainGopLabelId, kMainGopId, kMainGopValueId, kMainFpsLabelId, kMainFpsId, kMainRateBoxId, kMainModeId,
        kMainLevelId, kMainLevelValueId, kTypeLabelId, kTypeId,
        kJpegBoxId = 1020, kJpegResLabelId, kJpegResId, kJpegQualityLabelId, kJpegQualityId, kJpegQualityValueId,
        kJpegFpsLabelId, kJpegFpsId, kJpegRateBoxId, kJpegModeId, kJpegLevelId, kJpegLevelValueId,
        kDefaultId = 1035,
        kSubBoxId = 1050, kSubResLabelId, kSubResId, kSubQualityLabelId, kSubQualityId, kSubQualityValueId,
        kSubGopLabelId, kSubGopId, kSubGopValueId, kSubFpsLabelId, kSubFpsId, kSubRateBoxId, kSubModeId,
        kSubLevelId, kSubLevelValueId,
        kRtpBoxId = 1070, kRtpFirstLabelId, kRtpFirstId, kRtpSecondLabelId, kRtpSecondId,
    };

    explicit CVideoDlg(QWidget* parent = nullptr);

    int SetVideoInfo(VideoInfo video, CCgiCommand* command) override;

    const VideoInfo& Copy() const { return video_; }
    CNRComboBox* List(int id) const;
    CNRSliderCtrl* Slider(int id) const;
    QString ValueText(int sliderId) const;

protected:
    bool OnInitDialog() override;
    void OnSliderEnd(CNRSliderCtrl* slider, int pos) override;
    void OnChildCommand(int id, int code) override;

private:
    void InitControls();
    void FillFpsLists();
    void FillTypeList(int selection);
    void ShowVideoInfo();
    void ShowStream(int resId, int res, int qualityId, int quality, int gopId, int gop, int fpsId, int fps,
                    int modeId, int mode, int levelId, int level);
    void ApplyGroupVisibility();
    void LockMainResolution();
    void OnSecondStreamTypeChanged();
    void OnDefault();
    void EnableIds(std::initializer_list<int> ids, bool on);
    void ShowIds(std::initializer_list<int> ids, bool on);
    void PostTypeChanged(int type);

    CCgiCommand* command_ = nullptr;
    VideoInfo video_{};
    // The record of the last fill as handed over. The work area hands the same record again whenever
    // another group arrives; such a repeat does not send the main-resolution correction once more.
    VideoInfo lastFill_{};
    bool filled_ = false;
    bool repeatFill_ = false;
};
