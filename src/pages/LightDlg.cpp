#include "pages/LightDlg.h"

#include <QPainter>
#include <cstring>

#include "cgi/CgiCommand.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

// Row labels, top to bottom: white-balance mode, the three gains, exposure mode, shutter, brightness,
// BLC, IR mode, threshold.
constexpr int kLabelCount = 10;
constexpr int kLabelText[kLabelCount] = {2040, 2055, 2056, 2057, 2040, 2053, 2054, 2058, 2040, 2115};

struct SliderSpec {
    int minimum, maximum, initial;
};
constexpr SliderSpec kSliderSpec[CLightDlg::kSliderCount] = {
    {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {1, 11, 10}, {0, 255, 94}, {0, 16, 1}, {0, 255, 0}};

using L = CLightDlg;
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

CLightDlg::CLightDlg(QWidget* parent) : Window(parent) {
    hide();
    InitDialog();
}

CLightDlg::~CLightDlg() = default;

CameraInfo CLightDlg::DefaultRecord() {
    CameraInfo c{};
    c.flicker = 1, c.shutterSpd = 5, c.senseUp = 96, c.colorGain = 1, c.edgeGain = 16, c.contrast = 128;
    c.brightness = 120, c.doorMode = 1, c.colCorrection = 1, c.rgbGamma = 1, c.yGamma = 1, c.blc = 1;
    c.colorSupress = 180, c.edgeSupress = 180, c.awb = 1, c.wbr = 140, c.wbg = 104, c.wbb = 169;
    c.exposureMode = 0, c.yRangeMode = 1, c.cdsMode = 0, c.cdsVal = 3, c.irMode = 1;
    return c;
}

QString CLightDlg::ShutterText(int step) {
    static const char* const kTexts[] = {"1/25",  "1/30",  "1/50", "1/60", "1/100", "1/120",
                                         "1/250", "1/500", "1/1K", "1/3K", "1/10K"};
    return QString::fromLatin1(step >= 2 && step <= 11 ? kTexts[step - 1] : kTexts[0]);
}

void CLightDlg::InitDialog() {
    LoadSkinResources();
    new GroupBox(this, kIdWbBox, Lang(2113));
    new GroupBox(this, kIdAeBox, Lang(2114));
    new GroupBox(this, kIdIrBox, QStringLiteral("IR"));
    for (int k = 0; k < kLabelCount; ++k) new StaticText(this, kIdLabelBase + k, Lang(kLabelText[k]));
    const QString autoText = Lang(2041), manualText = Lang(2042);
    wbAuto_ = std::make_unique<CNRCheckButton>(this, kIdWbAuto, BS_AUTORADIOBUTTON, autoText);
    wbManual_ = std::make_unique<CNRCheckButton>(this, kIdWbManual, BS_AUTORADIOBUTTON, manualText);
    aeAuto_ = std::make_unique<CNRCheckButton>(this, kIdAeAuto, BS_AUTORADIOBUTTON, autoText);
    aeManual_ = std::make_unique<CNRCheckButton>(this, kIdAeManual, BS_AUTORADIOBUTTON, manualText);
    for (int s = 0; s < kSliderCount; ++s) {
        sliders_[s] = std::make_unique<CNRSliderCtrl>(this, kIdSliderBase + s);
        values_[s] = std::make_unique<StaticText>(this, kIdValueBase + s);
    }
    irMode_ = std::make_unique<CNRComboBox>(this, kIdIrMode);

    title_ = std::make_unique<CNRStatic>(this);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(2112);
    title_->show();
    default_ = std::make_unique<CNRBitmapButton2>(this, kIdDefault, Lang(2012));
    default_->textAlign = 1;
    default_->iconBase = 8;
    default_->show();

    InitControls();
    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    setFont(g_SkinFont);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    initialised_ = 1;
}

void CLightDlg::InitControls() {
    wbAuto_->SetCheck(true);
    wbManual_->SetCheck(false);
    aeAuto_->SetCheck(true);
    aeManual_->SetCheck(false);
    for (int s = 0; s < kSliderCount; ++s) {
        sliders_[s]->SetRange(kSliderSpec[s].minimum, kSliderSpec[s].maximum);
        ShowValue(static_cast<LightSlider>(s), kSliderSpec[s].initial);
    }
    irMode_->ResetContent();
    for (int id : {2041, 2059, 2060}) irMode_->AddStringID(id);
    irMode_->SetCurSel(0);
}

void CLightDlg::ShowValue(LightSlider s, int value) {
    sliders_[s]->SetPos(value);
    // The slider clamps; the label keeps the stored number.
    values_[s]->setText(s == kShutter ? ShutterText(value) : QString::number(value));
}

QString CLightDlg::ValueText(LightSlider s) const { return values_[s]->text(); }

void CLightDlg::SetLightInfo(CameraInfo camera, CCgiCommand* command) {
    command_ = command;
    info_ = camera;
    ShowLightInfo();
    const bool ir = info_.irMode != 0;
    irMode_->setEnabled(ir);
    sliders_[kThreshold]->setEnabled(ir);
}

void CLightDlg::ShowLightInfo() {
    const bool wbAuto = info_.awb == 1;
    wbAuto_->SetCheck(wbAuto);
    wbManual_->SetCheck(!wbAuto);
    for (LightSlider s : {kRed, kGreen, kBlue}) sliders_[s]->setEnabled(!wbAuto);
    ShowValue(kRed, info_.wbr);
    ShowValue(kGreen, info_.wbg);
    ShowValue(kBlue, info_.wbb);
    const bool aeAuto = info_.exposureMode == 0;
    aeAuto_->SetCheck(aeAuto);
    aeManual_->SetCheck(!aeAuto);
    sliders_[kShutter]->setEnabled(!aeAuto);
    sliders_[kBrightness]->setEnabled(!aeAuto);
    ShowValue(kShutter, info_.shutterSpd);
    ShowValue(kBrightness, info_.senseUp);
    ShowValue(kBlc, info_.colorGain);
    irMode_->SetCurSel(info_.cdsMode);
    ShowValue(kThreshold, info_.cdsVal);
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
            const int awb = id == kIdWbAuto ? 1 : 0;
            (awb ? wbManual_ : wbAuto_)->SetCheck(false);
            for (LightSlider s : {kRed, kGreen, kBlue}) sliders_[s]->setEnabled(!awb);
            info_.awb = awb;
            command_->SetCameraAwb(static_cast<int16_t>(awb));
            break;
        }
        case kIdAeAuto:
        case kIdAeManual: {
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
        irMode_->SetCurSel(info_.cdsMode);
        return;
    }
    info_.cdsMode = irMode_->GetCurSel();
    command_->SetCameraCdsMode(static_cast<int16_t>(info_.cdsMode));
}

void CLightDlg::OnSlider(LightSlider s, int code) {
    const int pos = sliders_[s]->GetPos();
    values_[s]->setText(s == kShutter ? ShutterText(pos) : QString::number(pos));
    if (code != TB_ENDTRACK || !command_) return;
    const auto v = static_cast<int16_t>(pos);
    switch (s) {
        case kRed: info_.wbr = pos, command_->SetCameraWbr(v); break;
        case kGreen: info_.wbg = pos, command_->SetCameraWbg(v); break;
        case kBlue: info_.wbb = pos, command_->SetCameraWbb(v); break;
        case kShutter: info_.shutterSpd = pos, command_->SetCameraShutterSpeed(v); break;
        case kBrightness: info_.senseUp = pos, command_->SetCameraSenseUp(v); break;
        case kBlc: info_.colorGain = pos, command_->SetCameraColorGain(v); break;
        case kThreshold: info_.cdsVal = pos, command_->SetCameraCdsValue(v); break;
        default: break;
    }
}

void CLightDlg::OnDefault() {
    const CameraInfo def = DefaultRecord();
    if (!command_ || std::memcmp(&def, &info_, sizeof info_) == 0) return;
    info_ = def;
    command_->SetCameraExposure(info_);
    ShowLightInfo();
}

intptr_t CLightDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            if (id == kIdDefault) OnDefault();
            else if (id == kIdIrMode && HIWORD(msg.wParam) == CBN_SELCHANGE) OnIrMode();
            else if (id >= kIdWbAuto && id <= kIdAeManual) OnRadio(id);
            return 0;
        }
        case WM_HSCROLL: {
            WindowBase* from = FromHandle(static_cast<HWND>(msg.lParam));
            for (int s = 0; s < kSliderCount; ++s)
                if (from == sliders_[s].get()) OnSlider(static_cast<LightSlider>(s), LOWORD(msg.wParam));
            return 0;
        }
        default: return 0;
    }
}

void CLightDlg::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    if (!initialised_ || width_ <= 0) return;
    title_->setGeometry(10, 15, width_ - 160, 21);
    default_->setGeometry(width_ - 140, 15, 130, 21);
}

void CLightDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width(), height()); }

const QBrush* CLightDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}
