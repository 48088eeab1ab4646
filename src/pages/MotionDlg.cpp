/*
 * Shows the camera's motion settings and sends them back as three commands when Apply is pressed.
 * SetMotionInfo stores the record and the command object and fills the controls; until it has
 * supplied a command object, Apply does nothing. The selected block is not held by the controls
 * here: OnApply fetches it through the request handler at the moment of sending. The slider cannot
 * show a sensitivity of 0, so a separate flag records whether the user has moved it.
 */
#include "pages/MotionDlg.h"

#include <algorithm>

#include "cgi/CgiCommand.h"
#include "ui/LangString.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr DialogTextItem kTexts[] = {{CMotionDlg::kIdSensitivityLabel, 2215}, {CMotionDlg::kIdAlarmOnScreen, 2307}};
}  // namespace

// CreateModeless is called in this body because a virtual call made while the base constructor
// runs would not reach the CreateControls and Layout of this class.
CMotionDlg::CMotionDlg(IDispWndRequestHandler* requests, QWidget* parent)
    : CAreaPage(requests, parent, 2132, kIdApply) {
    CreateModeless();
}

CMotionDlg::~CMotionDlg() = default;

void CMotionDlg::CreateControls() {
    alarmOnScreen_ = std::make_unique<CNRCheckButton>(this, kIdAlarmOnScreen, BS_AUTOCHECKBOX);
    label_ = std::make_unique<StaticText>(this, kIdSensitivityLabel);
    slider_ = std::make_unique<CNRSliderCtrl>(this, kIdSensitivity);
    slider_->SetRange(kSensitivityMin, kSensitivityMax);
    slider_->SetPos(kSensitivityMin);
    value_ = std::make_unique<StaticText>(this, kIdSensitivityValue);
    // The texts are assigned by control id, so the controls have to exist by now.
    LocalizeDialogItems(this, kTexts, static_cast<int>(std::size(kTexts)));
}

void CMotionDlg::Layout(int cx) {
    const int x = (cx - 500) / 2;
    title_->setGeometry(cx / 2 - 80, 40, 160, 21);
    // The rows give left, top, right and bottom edges, not sizes as setGeometry takes them: the
    // slider runs from x + 135 to x + 245 and is 110 wide. At cx = 800, x is 150.
    const LayoutRow rows[] = {
        {kIdFrame, x - 10, 80, x + 530, 497},
        {kIdAlarmOnScreen, x + 22, 100, x + 222, 121},
        {kIdSeparator, x + 10, 447, x + 510, 449},
        {kIdSensitivityLabel, x + 10, 462, x + 130, 483},
        {kIdSensitivity, x + 135, 457, x + 245, 482},
        {kIdSensitivityValue, x + 250, 462, x + 275, 483},
        {kIdClear, x + 280, 462, x + 390, 483},
        {kIdApply, x + 395, 462, x + 505, 483},
    };
    ApplyLayoutTable(this, rows, static_cast<int>(std::size(rows)));
}

void CMotionDlg::ShowValue(int value, bool zeroIsOff) {
    if (!value_) return;
    value_->setText(zeroIsOff && value == 0 ? QStringLiteral("OFF") : QString::number(value));
}

QString CMotionDlg::ValueText() const { return value_ ? value_->text() : QString(); }

void CMotionDlg::SetMotionInfo(const MotionInfo& motion, CCgiCommand* command) {
    motion_ = motion;
    command_ = command;
    // The record and command are kept even when the controls do not exist yet; only the filling is
    // skipped.
    if (!initialised_) return;
    slider_->SetRange(kSensitivityMin, kSensitivityMax);
    slider_->SetPos(motion_.sensitivity);
    // Cleared after SetPos, so that filling the slider does not count as a move by the user.
    sliderMoved_ = false;
    ShowValue(motion_.sensitivity, true);
    alarmOnScreen_->SetCheck(motion_.alarmOnScreen != 0);
    alarmOnScreen_->update();
}

void CMotionDlg::OnApply() {
    if (!command_) return;
    command_->SetMotionAlarmOnScreen(alarmOnScreen_->checkState ? 1 : 0);
    // These stay -1 when there is no request handler, which leads to the clear command below just
    // as an empty selection does.
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
    if (requests_) requests_->GetMotionArea(&c1, &r1, &c2, &r2);
    motion_.block[0] = c1;
    motion_.block[1] = r1;
    motion_.block[2] = c2;
    motion_.block[3] = r2;
    if (c1 >= 0 && r1 >= 0 && c2 >= 0 && r2 >= 0)
        command_->SetMotionBlocks(c1, r1, c2, r2);
    else
        command_->ClearMotionBlocks();
    // The slider cannot show the camera's 0 ("OFF"): that stays 0 until the user moves it.
    if (sliderMoved_ || motion_.sensitivity != 0) motion_.sensitivity = slider_->GetPos();
    // An untouched camera value of 0 goes back as 0; a camera value of 12 with the slider at 20
    // sends 20.
    command_->SetMotionSensitivity(static_cast<int16_t>(static_cast<uint16_t>(motion_.sensitivity)));
}

intptr_t CMotionDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_HSCROLL:
            // Scroll messages from another control are swallowed without marking the slider as
            // moved.
            if (FromHandle(static_cast<HWND>(msg.lParam)) == slider_.get()) {
                sliderMoved_ = true;
                ShowValue(std::clamp(slider_->GetPos(), 1, 255), false);
            }
            return 0;
        case WM_COMMAND:
            switch (LOWORD(msg.wParam)) {
                // Clears only the selection on the picture; the camera learns of it at the next
                // Apply.
                case kIdClear:
                    if (requests_) requests_->ClearMotionArea();
                    break;
                case kIdApply: OnApply(); break;
                default: break;
            }
            return 0;
        default: return 0;
    }
}
