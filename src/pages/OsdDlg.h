#pragma once
// The "OSD" camera page: the title text with its top-corner position, and the date-and-time stamp with
// its bottom-corner position. Each change goes to the camera at once; the text only with its apply
// button. The page's copy is what the camera last reported, changed by what the page sent since.
#include "cgi/SettingsRecords.h"
#include "pages/PageInterfaces.h"
#include "pages/VideoPageCommon.h"

class CCgiCommand;
class CNRBitmapButton;
class CNREdit;

class COsdDlg : public CCameraPageBase, public IOsdPage {
public:
    static constexpr int kApplyId = 1040, kTitlePosId = 1041, kDateTimePosId = 1042, kDefaultId = 1043;
    static constexpr int kTitleTextId = 1039, kTitleBoxId = 1044, kTitlePosLabelId = 1045, kDateTimeBoxId = 1046,
                         kDateTimePosLabelId = 1047;
    static constexpr int kMaxTitleChars = 29;

    explicit COsdDlg(QWidget* parent = nullptr);

    int SetOsdInfo(OsdInfo osd, CCgiCommand* command) override;
    static OsdInfo DefaultRecord();

    const OsdInfo& Copy() const { return osd_; }
    CNREdit* TitleText() const { return titleText_; }
    CNRComboBox* TitlePosition() const { return titlePos_; }
    CNRComboBox* DateTimePosition() const { return dateTimePos_; }
    CNRBitmapButton* ApplyButton() const { return apply_; }

protected:
    bool OnInitDialog() override;
    void OnSliderEnd(CNRSliderCtrl*, int) override {}
    void OnChildCommand(int id, int code) override;
    void PlaceExtra(int cx) override;

private:
    void ShowOsdInfo();
    void OnDefault();

    CNRBitmapButton* apply_ = nullptr;
    CNRComboBox* titlePos_ = nullptr;
    CNRComboBox* dateTimePos_ = nullptr;
    CNREdit* titleText_ = nullptr;
    QString typed_;  // the field's text before the last edit
    CCgiCommand* command_ = nullptr;
    OsdInfo osd_{};
};
