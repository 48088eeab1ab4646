/*
 * Edits the camera's white balance, exposure and IR settings, sending each change at once.
 * SetLightInfo stores the record and the command object, and ShowLightInfo sets the controls from
 * that record. Afterwards OnChildCommand routes radio, list and Default actions, while OnSliderEnd
 * takes the slider positions; both paths update info_ along with the matching setter. Without a
 * command object nothing is sent.
 */
#include "pages/LightDlg.h"

#include <cstring>

#include "cgi/CgiCommand.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

// Row labels, top to bottom: white-balance mode, the three gains, exposure mode, shutter, brightness,
// BLC, IR mode, threshold.
constexpr int kLabelCount = 10;
// Entry k becomes control kIdLabelBase + k, which kLayout places by the same number, so both
// tables must keep one order. The mode rows share string 2040.
constexpr int kLabelText[kLabelCount] = {2040, 2055, 2056, 2057, 2040, 2053, 2054, 2058, 2040, 2115};

struct SliderSpec {
    int minimum, maximum, initial;
};
// Indexed by LightSlider value, so the entries must follow that order. The 1 to 11 range belongs
// to the shutter, whose steps ShutterText turns into words.
constexpr SliderSpec kSliderSpec[CLightDlg::kSliderCount] = {
    {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {1, 11, 10}, {0, 255, 94}, {0, 16, 1}, {0, 255, 0}};

using L = CLightDlg;
// Each row is a control id followed by left, top, right and bottom, not a size: the first box is
// 278 wide and ends at 190, just above the next one at 196.
constexpr LayoutRow kLayout[] = {
    {L::kIdWbBox, 10, 48, 288, 190},
    {L::kIdLabelBase + 0, 20, 72, 132, 96},
    {L::kIdWbAuto, 148, 74, 200, 98},
    {L::kIdWbManual, 214, 74, 278, 98},
    {L::kIdLabelBase + 1, 20, 98, 144, 122},
    {L::kIdSliderBase + L::kRed, 148, 98, 242, 122},
    {L::kIdValueBase + L::kRed, 244, 98, 278, 122},
    {L::kIdLabelBase + 2, 20, 128, 144, 152},
    {L::kIdSliderBase + L::kGreen, 148, 128, 242, 152},
    {L::kIdValueBase + L::kGreen, 244, 128, 278, 152},
    {L::kIdLabelBase + 3, 20, 158, 144, 182},
    {L::kIdSliderBase + L::kBlue, 148, 158, 242, 182},
    {L::kIdValueBase + L::kBlue, 244, 158, 278, 182},
    {L::kIdAeBox, 10, 196, 288, 336},
    {L::kIdLabelBase + 4, 20, 218, 132, 242},
    {L::kIdAeAuto, 148, 220, 200, 244},
    {L::kIdAeManual, 214, 220, 278, 244},
    {L::kIdLabelBase + 5, 20, 244, 144, 268},
    {L::kIdSliderBase + L::kShutter, 148, 244, 242, 268},
    {L::kIdValueBase + L::kShutter, 244, 244, 278, 268},
    {L::kIdLabelBase + 6, 20, 274, 144, 298},
    {L::kIdSliderBase + L::kBrightness, 148, 274, 242, 298},
    {L::kIdValueBase + L::kBrightness, 244, 274, 278, 298},
    {L::kIdLabelBase + 7, 20, 304, 144, 328},
    {L::kIdSliderBase + L::kBlc, 148, 304, 242, 328},
    {L::kIdValueBase + L::kBlc, 244, 304, 278, 328},
    {L::kIdIrBox, 10, 342, 288, 436},
    {L::kIdLabelBase + 8, 20, 366, 132, 390},
    {L::kIdIrMode, 148, 366, 276, 387},
    {L::kIdLabelBase + 9, 20, 398, 144, 422},
    {L::kIdSliderBase + L::kThreshold, 148, 398, 242, 422},
    {L::kIdValueBase + L::kThreshold, 244, 398, 278, 422},
};

QString Lang(int id) {
    QString s;
    LoadLangString(s, id);
    return s;
}

}  // namespace

CLightDlg::CLightDlg(QWidget* parent) : CCameraPageBase(parent) {
    hide();
    CreateModeless();
}

CLightDlg::~CLightDlg() = default;

CameraInfo CLightDlg::DefaultRecord() { return CameraDefaultRecord(); }

// Steps count from 1, so step 10 reads index 9, "1/3K". Step 1 and every step outside 2..11 give
// "1/25", which keeps the index inside the table.
QString CLightDlg::ShutterText(int step) {
    static const char* const kTexts[] = {"1/25",  "1/30",  "1/50", "1/60", "1/100", "1/120",
                                         "1/250", "1/500", "1/1K", "1/3K", "1/10K"};
    return QString::fromLatin1(step >= 2 && step <= 11 ? kTexts[step - 1] : kTexts[0]);
}

bool CLightDlg::OnInitDialog() {
    AddGroup(kIdWbBox, 2113);
    AddGroup(kIdAeBox, 2114);
    // The title is set directly below, as this box takes no string id.
    GroupBox* ir = AddGroup(kIdIrBox, 0);
    ir->setTitle(QStringLiteral("IR"));
    for (int k = 0; k < kLabelCount; ++k) AddLabel(kIdLabelBase + k, kLabelText[k]);
    const QString autoText = Lang(2041), manualText = Lang(2042);
    wbAuto_ = std::make_unique<CNRCheckButton>(this, kIdWbAuto, BS_AUTORADIOBUTTON, autoText);
    wbManual_ = std::make_unique<CNRCheckButton>(this, kIdWbManual, BS_AUTORADIOBUTTON, manualText);
    aeAuto_ = std::make_unique<CNRCheckButton>(this, kIdAeAuto, BS_AUTORADIOBUTTON, autoText);
    aeManual_ = std::make_unique<CNRCheckButton>(this, kIdAeManual, BS_AUTORADIOBUTTON, manualText);
    // The shutter's value label shows an exposure time and the others a plain number. The explicit
    // std::function gives both branches of the choice a common type.
    for (int s = 0; s < kSliderCount; ++s)
        sliders_[s] = AddSlider(kIdSliderBase + s, kIdValueBase + s, kSliderSpec[s].minimum, kSliderSpec[s].maximum,
                                s == kShutter ? std::function<QString(int)>(&CLightDlg::ShutterText) : DecimalText);
    irMode_ = AddList(kIdIrMode, 3);
    CreateTitleAndDefault(2112, kIdDefault);
    InitControls();
    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    // Runs after the title and Default button are made, so that they get the skin font as well.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    FinishInit();
    return true;
}

// Gives the page a starting state for the time before a record arrives: both modes automatic and
// the sliders at their initial values.
void CLightDlg::InitControls() {
    wbAuto_->SetCheck(true);
    wbManual_->SetCheck(false);
    aeAuto_->SetCheck(true);
    aeManual_->SetCheck(false);
    for (int s = 0; s < kSliderCount; ++s) {
        sliders_[s]->SetThumbLength(20);
        ShowSlider(sliders_[s], kSliderSpec[s].initial);
    }
    // Emptied first so that a repeated call does not add the entries twice.
    irMode_->ResetContent();
    // The position in this list is the value kept in cdsMode and sent to the camera, so reordering
    // the entries would change their meaning.
    for (int id : {2041, 2059, 2060}) irMode_->AddStringID(id);
    irMode_->SetCurSel(0);
}

QString CLightDlg::ValueText(LightSlider s) const {
    const StaticText* label = SliderLabel(sliders_[s]);
    return label ? label->text() : QString();
}

// The record must be stored before ShowLightInfo, which reads only info_. An irMode of 0 disables
// the IR list and its threshold slider. A null command still shows the values, but the handlers
// then send nothing.
int CLightDlg::SetLightInfo(CameraInfo camera, CCgiCommand* command) {
    TakeFill(command);
    command_ = command;
    info_ = camera;
    ShowLightInfo();
    const bool ir = info_.irMode != 0;
    irMode_->setEnabled(ir);
    sliders_[kThreshold]->setEnabled(ir);
    return 1;
}

// The two modes are coded in opposite ways: awb 1 is automatic, while exposureMode 0 is automatic.
// Any other value shows as manual and enables the sliders that belong to it. Brightness is held in
// senseUp, BLC in colorGain and the threshold in cdsVal; OnSliderEnd must use the same pairs.
void CLightDlg::ShowLightInfo() {
    const bool wbAuto = info_.awb == 1;
    wbAuto_->SetCheck(wbAuto);
    wbManual_->SetCheck(!wbAuto);
    for (LightSlider s : {kRed, kGreen, kBlue}) sliders_[s]->setEnabled(!wbAuto);
    ShowSlider(sliders_[kRed], info_.wbr);
    ShowSlider(sliders_[kGreen], info_.wbg);
    ShowSlider(sliders_[kBlue], info_.wbb);
    const bool aeAuto = info_.exposureMode == 0;
    aeAuto_->SetCheck(aeAuto);
    aeManual_->SetCheck(!aeAuto);
    sliders_[kShutter]->setEnabled(!aeAuto);
    sliders_[kBrightness]->setEnabled(!aeAuto);
    ShowSlider(sliders_[kShutter], info_.shutterSpd);
    ShowSlider(sliders_[kBrightness], info_.senseUp);
    ShowSlider(sliders_[kBlc], info_.colorGain);
    irMode_->SetCurSel(info_.cdsMode);
    ShowSlider(sliders_[kThreshold], info_.cdsVal);
}

void CLightDlg::OnRadio(int id) {
    if (!command_) {
        // Without a command object a click changes nothing, not even the buttons.
        ShowLightInfo();
        return;
    }
    switch (id) {
        case kIdWbAuto:
        case kIdWbManual: {
            // Only the partner of the clicked button is cleared, so the exposure pair is not
            // disturbed. The gain sliders follow the mode at once, without waiting for a reload.
            const int awb = id == kIdWbAuto ? 1 : 0;
            (awb ? wbManual_ : wbAuto_)->SetCheck(false);
            for (LightSlider s : {kRed, kGreen, kBlue}) sliders_[s]->setEnabled(!awb);
            info_.awb = awb;
            command_->SetCameraAwb(static_cast<int16_t>(awb));
            break;
        }
        case kIdAeAuto:
        case kIdAeManual: {
            // Automatic is 0 here, the reverse of awb above, so the shutter and brightness sliders
            // are enabled for a nonzero mode.
            const int mode = id == kIdAeAuto ? 0 : 1;
            (mode ? aeAuto_ : aeManual_)->SetCheck(false);
            sliders_[kShutter]->setEnabled(mode != 0);
            sliders_[kBrightness]->setEnabled(mode != 0);
            info_.exposureMode = mode;
            command_->SetCameraExposureMode(static_cast<int16_t>(mode));
            break;
        }
        default: break;
    }
}

void CLightDlg::OnIrMode() {
    if (!command_) {
        // Puts the list back to the recorded mode, since the new choice cannot be sent.
        irMode_->SetCurSel(info_.cdsMode);
        return;
    }
    info_.cdsMode = irMode_->GetCurSel();
    command_->SetCameraCdsMode(static_cast<int16_t>(info_.cdsMode));
}

// Finds the field by comparing slider pointers; the comma joins storing and sending in one branch.
// The slider ranges end at 255 or lower, so the cast to 16 bits loses nothing.
void CLightDlg::OnSliderEnd(CNRSliderCtrl* slider, int pos) {
    if (!command_) return;
    const auto v = static_cast<int16_t>(pos);
    if (slider == sliders_[kRed]) info_.wbr = pos, command_->SetCameraWbr(v);
    else if (slider == sliders_[kGreen]) info_.wbg = pos, command_->SetCameraWbg(v);
    else if (slider == sliders_[kBlue]) info_.wbb = pos, command_->SetCameraWbb(v);
    else if (slider == sliders_[kShutter]) info_.shutterSpd = pos, command_->SetCameraShutterSpeed(v);
    else if (slider == sliders_[kBrightness]) info_.senseUp = pos, command_->SetCameraSenseUp(v);
    else if (slider == sliders_[kBlc]) info_.colorGain = pos, command_->SetCameraColorGain(v);
    else if (slider == sliders_[kThreshold]) info_.cdsVal = pos, command_->SetCameraCdsValue(v);
}

void CLightDlg::OnDefault() {
    const CameraInfo def = DefaultRecord();
    // The whole record is compared byte for byte, and nothing is sent when it already equals the
    // defaults.
    if (!command_ || std::memcmp(&def, &info_, sizeof info_) == 0) return;
    info_ = def;
    // One call carries the complete record, in place of a setter for each field; the controls are
    // then redrawn from it.
    command_->SetCameraExposure(info_);
    ShowLightInfo();
}

// The radio test is a range, so the four radio ids must lie between kIdWbAuto and kIdAeManual. The
// IR list reacts only to a changed selection, not to its other notifications.
void CLightDlg::OnChildCommand(int id, int code) {
    if (id == kIdDefault) OnDefault();
    else if (id == kIdIrMode && code == CBN_SELCHANGE) OnIrMode();
    else if (id >= kIdWbAuto && id <= kIdAeManual) OnRadio(id);
}
