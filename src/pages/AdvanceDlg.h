#pragma once
// Camera page "Advanced": door mode, HLC, LSC, colour correction and the two gammas, the external
// audio switches, the alarm input and output, and the language of this control's user interface.
// Every control sends its setter at once; Default restores the built-in values in one batch. The
// audio and alarm sections are shown only when the camera reports them; the sections below move up.
// The noise-filter sliders are kept, filled and handled, but never shown.
#include <QString>
#include <memory>

#include "pages/PageInterfaces.h"
#include "pages/SkinPageDlg.h"
#include "platform/ui/Controls.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRCheckButton;
class CNRComboBox;
class CNREdit;
class CNRSliderCtrl;
class CNRStatic;

class CAdvanceDlg : public CSkinPageDlg, public IAdvancePage {
public:
    // Control ids.
    enum : int {
        kDefaultId = 1401,
        kAdvancedFrameId = 1410, kDoorLabelId, kDoorComboId,
        kHlcLabelId, kHlcOnId, kHlcOffId, kLscLabelId, kLscOnId, kLscOffId,
        kColorFrameId = 1420, kModeLabelId, kModeOnId, kModeOffId, kRgbLabelId, kRgbOnId, kRgbOffId,
        kYLabelId, kYOnId, kYOffId,
        kNoiseFrameId = 1430, kEdgeLabelId, kEdgeSliderId, kEdgeValueId, kColorLabelId, kColorSliderId, kColorValueId,
        kAudioFrameId = 1440, kAudioInputId, kAudioOutputId,
        kAlarmFrameId = 1450, kAlarmInputId, kAlarmInputModeId, kAlarmOutputId, kAlarmOutputModeId,
        kDurationButtonId, kDurationEditId, kTestStartId, kTestStopId,
        kEtcFrameId = 1460, kLanguageLabelId, kLanguageComboId,
    };
    // The On/Off pairs: HLC, LSC, colour correction, RGB gamma, Y gamma.
    static constexpr int kPairCount = 5;
    // One On/Off pair: its controls, label text, record field and setter.
    struct Pair;

    explicit CAdvanceDlg(QWidget* parent = nullptr);
    ~CAdvanceDlg() override;

    void SetAdvanceInfo(const CameraInfo& camera, const AudioInfo& audio, const AlarmIoInfo& alarmIo,
                        CCgiCommand* command) override;
    void OnDefault();
    void OnLanguage();
    void OnDuration();

    static CameraInfo DefaultCamera();

    const CameraInfo& Camera() const { return camera_; }
    const AudioInfo& Audio() const { return audio_; }
    const AlarmIoInfo& AlarmIo() const { return alarmIo_; }
    int SectionTop() const { return sectionTop_; }
    QWidget* Item(int id) const;
    CNRCheckButton* Check(int id) const;
    CNRComboBox* Combo(int id) const;
    CNRSliderCtrl* Slider(int id) const;
    CNREdit* DurationEdit() const { return durationEdit_.get(); }

protected:
    bool OnInitDialog() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void OnSize(int cx, int cy) override;

private:
    void Fill();
    void SetPair(int pair, int value);
    void OnPair(int pair, bool on);
    void OnSlider(platform::Message& msg);
    void LayOutAlarm();
    void LayOutEtc();

    CCgiCommand* command_ = nullptr;
    CameraInfo camera_{};
    AudioInfo audio_;
    AlarmIoInfo alarmIo_{};
    int sectionTop_ = 0;

    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<CNRBitmapButton2> default_, durationButton_, testStart_, testStop_;
    std::unique_ptr<platform::GroupBox> advancedFrame_, colorFrame_, noiseFrame_, audioFrame_, alarmFrame_, etcFrame_;
    std::unique_ptr<platform::StaticText> doorLabel_, pairLabels_[kPairCount], edgeLabel_, edgeValue_, colorLabel_,
        colorValue_, languageLabel_;
    std::unique_ptr<CNRComboBox> door_, inputMode_, outputMode_, language_;
    std::unique_ptr<CNRCheckButton> on_[kPairCount], off_[kPairCount];
    std::unique_ptr<CNRCheckButton> audioInput_, audioOutput_, alarmInput_, alarmOutput_;
    std::unique_ptr<CNRSliderCtrl> edgeSlider_, colorSlider_;
    std::unique_ptr<CNREdit> durationEdit_;
};
