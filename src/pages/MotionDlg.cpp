#include "pages/MotionDlg.h"

#include <QResizeEvent>
#include <algorithm>

#include "cgi/CgiCommand.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr DialogTextItem kTexts[] = {{CMotionDlg::kIdSensitivityLabel, 2215}, {CMotionDlg::kIdAlarmOnScreen, 2307}};
}  // namespace

CMotionDlg::CMotionDlg(IDispWndRequestHandler* requests, QWidget* parent) : Dialog(parent), requests_(requests) {
    setWindowFlags(Qt::Widget);
    hide();
    CreateModeless();
}

CMotionDlg::~CMotionDlg() = default;

bool CMotionDlg::OnInitDialog() {
    LoadSkinResources();
    title_ = std::make_unique<CNRStatic>(this);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(2132);
    frame_ = std::make_unique<GroupBox>(this, kIdFrame);
    alarmOnScreen_ = std::make_unique<CNRCheckButton>(this, kIdAlarmOnScreen, BS_AUTOCHECKBOX);
    separator_ = std::make_unique<QFrame>(this);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    SetDlgCtrlID(separator_.get(), kIdSeparator);
    label_ = std::make_unique<StaticText>(this, kIdSensitivityLabel);
    slider_ = std::make_unique<CNRSliderCtrl>(this, kIdSensitivity);
    slider_->SetRange(kSensitivityMin, kSensitivityMax);
    slider_->SetPos(kSensitivityMin);
    value_ = std::make_unique<StaticText>(this, kIdSensitivityValue);
    LocalizeDialogItems(this, kTexts, static_cast<int>(std::size(kTexts)));
    auto button = [this](int id, int textId, int icon) {
        QString text;
        LoadLangString(text, textId);
        auto b = std::make_unique<CNRBitmapButton2>(this, id, text);
        b->iconBase = icon;
        b->show();
        return b;
    };
    clear_ = button(kIdClear, 2034, 8);
    apply_ = button(kIdApply, 2030, 0);
    frame_->lower();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    setFont(g_SkinFont);
    initialised_ = 1;
    OnSize(width(), height());
    return true;
}

void CMotionDlg::resizeEvent(QResizeEvent* e) {
    Dialog::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CMotionDlg::OnSize(int cx, int cy) {
    width_ = cx;
    height_ = cy;
    if (!initialised_ || cx <= 0) return;
    const int x = (cx - 500) / 2;
    title_->setGeometry(cx / 2 - 80, 40, 160, 21);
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
    if (!initialised_) return;
    slider_->SetRange(kSensitivityMin, kSensitivityMax);
    slider_->SetPos(motion_.sensitivity);
    ShowValue(motion_.sensitivity, true);
    alarmOnScreen_->SetCheck(motion_.alarmOnScreen != 0);
    alarmOnScreen_->update();
}

void CMotionDlg::OnApply() {
    if (!command_) return;
    command_->SetMotionAlarmOnScreen(alarmOnScreen_->checkState ? 1 : 0);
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
    motion_.sensitivity = slider_->GetPos();
    command_->SetMotionSensitivity(static_cast<int16_t>(static_cast<uint16_t>(motion_.sensitivity)));
}

intptr_t CMotionDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_HSCROLL:
            if (FromHandle(static_cast<HWND>(msg.lParam)) == slider_.get())
                ShowValue(std::clamp(slider_->GetPos(), 1, 255), false);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(msg.wParam)) {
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

void CMotionDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width_, height_); }

const QBrush* CMotionDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}
