/*
 * Shows one device record as label and value pairs. SetDeviceInfo keeps a copy, writes the texts,
 * decides whether the optional rows are visible and then calls OnSize again so that the frame fits
 * them. OnSize places nothing until OnInitDialog has created the controls and set initialised_.
 */
#include "pages/InformationDlg.h"

#include "ui/LangString.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
// The camera models by device name code.
constexpr const char16_t* kModelNames[CInformationDlg::kModelNameCount] = {u"ZLK HD IP Camera",
                                                                           u"ZLK HD PTZ IP Camera"};
// Checks a second copy of the longer name at compile time, so a change to that table entry must be
// repeated here.
static_assert(std::char_traits<char16_t>::length(u"ZLK HD PTZ IP Camera") <= 29);

// Pairs of control id and string id, in row order; the control ids must equal kLabelFirstId + n.
constexpr DialogTextItem kLabelTexts[] = {{1188, 2177}, {1189, 2178}, {1190, 2179}, {1191, 2180},
                                          {1192, 2181}, {1193, 2182}, {1194, 2183}, {1195, 2184}};
constexpr int kOptionalFirstRow = 4;
}  // namespace

CInformationDlg::CInformationDlg(QWidget* parent) : CSkinPageDlg(parent) {
    CreateModeless();
}

CInformationDlg::~CInformationDlg() = default;

// Codes 0 and 1 have a name; -1 or 2 gives an empty text and so a blank first row.
QString CInformationDlg::ModelName(int code) {
    if (code < 0 || code >= kModelNameCount) return {};
    return QString::fromUtf16(kModelNames[code]);
}

bool CInformationDlg::OnInitDialog() {
    title_ = MakeTitle(2128, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int n = 0; n < kRowCount; ++n) {
        labels_[n] = std::make_unique<StaticText>(this, kLabelFirstId + n);
        values_[n] = std::make_unique<StaticText>(this, kValueFirstId + n);
    }
    frame_ = std::make_unique<GroupBox>(this, kGroupBoxId);
    // Created after the rows, the frame would otherwise lie on top of them.
    frame_->lower();
    LocalizeDialogItems(this, kLabelTexts, static_cast<int>(std::size(kLabelTexts)));
    SetSkinFonts();
    initialised_ = 1;
    OnSize(width(), height());
    return true;
}

QString CInformationDlg::ValueText(int row) const {
    return row >= 0 && row < kRowCount && values_[row] ? values_[row]->text() : QString();
}

void CInformationDlg::SetDeviceInfo(DeviceInfo device) {
    device_ = device;
    // The order must match the label rows, with the four optional fields last, from
    // kOptionalFirstRow on.
    const QString texts[kRowCount] = {ModelName(device_.deviceName), device_.productName.Str(),
                                      device_.xVersion.Str(),          device_.sysVersion.Str(),
                                      device_.manufacture.Str(),       device_.contact.Str(),
                                      device_.fax.Str(),               device_.email.Str()};
    for (int n = 0; n < kRowCount; ++n)
        if (values_[n]) values_[n]->setText(texts[n]);
    // One filled field is enough to show all four rows, even those still empty.
    const bool none = device_.manufacture.Empty() && device_.contact.Empty() && device_.fax.Empty() &&
                      device_.email.Empty();
    optionalRows_ = none ? 0 : 1;
    for (int n = kOptionalFirstRow; n < kRowCount; ++n) {
        if (labels_[n]) labels_[n]->setVisible(!none);
        if (values_[n]) values_[n]->setVisible(!none);
    }
    OnSize(width_, height_);
}

void CInformationDlg::OnSize(int cx, int cy) {
    CSkinPageDlg::OnSize(cx, cy);
    if (!initialised_ || cx <= 0) return;
    // Everything is placed from the centre line: at a width of 600, labels span 135 to 300 and
    // values 335 to 495.
    const int a = cx / 2;
    title_->setGeometry(a - 50, 40, 100, 21);
    for (int n = 0; n < kRowCount; ++n) {
        labels_[n]->setGeometry(a - 165, 105 + 30 * n, 165, 21);
        values_[n]->setGeometry(a + 35, 105 + 30 * n, 160, 21);
    }
    // The frame ends at 350 below the eighth row, or at 235 below the fourth when the optional
    // rows are hidden.
    frame_->setGeometry(a - 240, 80, 500, optionalRows_ ? 270 : 155);
}

const QBrush* CInformationDlg::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    if (!initialised_ || kind != CTLCOLOR_STATIC) return nullptr;
    const int id = GetDlgCtrlID(child);
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(id >= kValueFirstId && id < kValueFirstId + kRowCount ? SkinColor::Highlight : SkinColor::Text);
    return &g_SkinBackBrush;
}
