/*
 * Links the mask colour and rectangle between the camera settings and the live picture.
 * SetPrivacyInfo supplies the settings and the command object and preselects the colour. A change
 * in the list, or Clear, goes straight to requests_ without touching command_. OnApply then
 * gathers the listed colour and the drawn rectangle, keeps them in privacy_ and sends both through
 * command_.
 */
#include "pages/PrivacyDlg.h"

#include "cgi/CgiCommand.h"
#include "ui/LangString.h"
#include "ui/NRComboBox.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr DialogTextItem kTexts[] = {{CPrivacyDlg::kIdColourLabel, 2216}};
// The mask colours, the same in every language.
const char* const kColourNames[] = {"NONE", "BLACK", "GRAY", "WHITE"};
}  // namespace

CPrivacyDlg::CPrivacyDlg(IDispWndRequestHandler* requests, QWidget* parent)
    : CAreaPage(requests, parent, 2133, kIdApply) {
    CreateModeless();
}

CPrivacyDlg::~CPrivacyDlg() = default;

void CPrivacyDlg::CreateControls() {
    label_ = std::make_unique<StaticText>(this, kIdColourLabel);
    LocalizeDialogItems(this, kTexts, static_cast<int>(std::size(kTexts)));
    colour_ = std::make_unique<CNRComboBox>(this, kIdColour);
    colour_->Setup();
    for (const char* name : kColourNames) colour_->AddString(QString::fromLatin1(name));
    colour_->SetCurSel(0);
}

void CPrivacyDlg::Layout(int cx) {
    // Centres a 500 px block: cx = 800 gives x = 150, and the frame runs from 140 to 660.
    const int x = (cx - 500) / 2;
    title_->setGeometry(cx / 2 - 90, 40, 180, 21);
    const LayoutRow rows[] = {
        {kIdFrame, x - 10, 90, x + 510, 507},
        {kIdSeparator, x + 10, 447, x + 485, 449},
        {kIdColourLabel, x + 10, 462, x + 140, 483},
        {kIdClear, x + 265, 462, x + 375, 483},
        {kIdApply, x + 380, 462, x + 490, 483},
    };
    ApplyLayoutTable(this, rows, static_cast<int>(std::size(rows)));
    // The list's face is one item high; its drop-down holds 200 px of 15-px items.
    colour_->setGeometry(x + 140, 462, 120, 21);
    colour_->setMaxVisibleItems(200 / 15);
}

// Gives an empty string when there is no list or no selection, and cuts the name at 19 characters.
QString CPrivacyDlg::SelectedColour() const {
    const int sel = colour_ ? colour_->GetCurSel() : -1;
    return sel >= 0 ? colour_->GetLBText(sel).left(19) : QString();
}

void CPrivacyDlg::SetPrivacyInfo(const PrivacyInfo& privacy, CCgiCommand* command) {
    privacy_ = privacy;
    command_ = command;
    if (!colour_) return;
    const QString name = privacy_.color.Str();
    // Case is ignored because the list names are upper case while OnApply stores them in lower
    // case. A name that is not in the list leaves the selection as it was.
    for (int i = 0; i < colour_->GetCount(); ++i)
        if (colour_->GetLBText(i).compare(name, Qt::CaseInsensitive) == 0) {
            colour_->SetCurSel(i);
            break;
        }
}

void CPrivacyDlg::OnApply() {
    if (!command_) return;
    const QString colour = SelectedColour().toLower();
    int a = 0, b = 0, c = 0, d = 0;
    // Without a request handler the four values stay 0 and an all-zero rectangle is sent.
    if (requests_) requests_->GetPrivacyArea(&a, &b, &c, &d);
    privacy_.size[0] = a;
    privacy_.size[1] = b;
    privacy_.size[2] = c;
    privacy_.size[3] = d;
    privacy_.color.Set(colour);
    command_->SetPrivacyColor(colour);
    command_->SetPrivacySize(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
                             static_cast<int16_t>(d));
}

intptr_t CPrivacyDlg::OnMessage(Message& msg) {
    if (msg.message != WM_COMMAND) return 0;
    const int id = LOWORD(msg.wParam);
    if (id == kIdColour && HIWORD(msg.wParam) == CBN_SELCHANGE) {
        if (requests_) requests_->SetPrivacyColor(SelectedColour());
    } else if (id == kIdClear) {
        if (requests_) requests_->ClearPrivacyArea();
    } else if (id == kIdApply) {
        OnApply();
    }
    return 0;
}
