#include "pages/AccountDlg.h"

#include "cgi/Base64.h"
#include "cgi/CgiCommand.h"
#include "pages/RequestNotSent.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr DialogTextItem kLabelTexts[] = {{1180, 2187}, {1181, 2188}, {1182, 2189}, {1183, 2190}};
}  // namespace

CAccountDlg::CAccountDlg(QWidget* parent) : CSkinPageDlg(parent) {
    CreateModeless();
}

CAccountDlg::~CAccountDlg() = default;

bool CAccountDlg::OnInitDialog() {
    // Relies on the four label ids being consecutive, 1180 to 1183; the labels must exist before
    // the next line gives them their texts.
    for (int n = 0; n < 4; ++n) labels_[n] = std::make_unique<StaticText>(this, kLevelLabelId + n);
    LocalizeDialogItems(this, kLabelTexts, static_cast<int>(std::size(kLabelTexts)));
    title_ = MakeTitle(2129, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    levelCombo_ = std::make_unique<CNRComboBox>(this, kLevelId);
    // The order fixes the meaning of the index: 0, 1 and 2 select the id in ShowAccount and the
    // setter in OnApply.
    for (const char* name : {"ADMIN", "OPERATOR", "VIEWER"}) levelCombo_->AddString(QString::fromLatin1(name));
    levelCombo_->SetCurSel(0);
    level_ = 0;
    id_ = std::make_unique<CNREdit>(this, kIdEditId);
    password_ = std::make_unique<CNREdit>(this, kPasswordId);
    confirm_ = std::make_unique<CNREdit>(this, kConfirmId);
    for (CNREdit* e : {password_.get(), confirm_.get()}) e->setEchoMode(QLineEdit::Password);
    QString text;
    LoadLangString(text, 2030);
    apply_ = std::make_unique<CNRBitmapButton2>(this, kApplyId, text);
    apply_->iconList = &g_IlButtonIcons;
    apply_->iconBase = 0;
    apply_->textAlign = 1;
    frame_ = std::make_unique<GroupBox>(this, kGroupBoxId);
    frame_->lower();
    SetSkinFonts();
    for (CNREdit* e : {id_.get(), password_.get(), confirm_.get()}) e->filter = true;
    id_->SetLimitText(kIdMaxChars);
    password_->SetLimitText(kPasswordMaxChars);
    confirm_->SetLimitText(kPasswordMaxChars);
    // OnSize skips its layout while this is 0, because the controls it moves may not exist yet;
    // the call below does the first layout.
    initialised_ = 1;
    OnSize(width(), height());
    return true;
}

// The command object is kept as a plain pointer and not owned, so it must outlive its use here.
// Showing the level also empties both password fields.
void CAccountDlg::SetAccountInfo(AccountInfo account, CCgiCommand* command) {
    command_ = command;
    account_ = account;
    ShowAccount(level_);
}

void CAccountDlg::ShowAccount(int level) {
    const Text255* ids[] = {&account_.adId, &account_.opId, &account_.viId};
    if (level < 0 || level > 2 || !id_) return;
    id_->setText(ids[level]->Str());
    password_->clear();
    confirm_->clear();
}

void CAccountDlg::OnApply() {
    if (!command_) return;
    const QString id = id_->text();
    const QString password = password_->text();
    const QString confirm = confirm_->text();
    if (id.isEmpty() || password.isEmpty() || confirm.isEmpty()) {
        MessageBoxById(2185, MB_ICONERROR, this);
        return;
    }
    if (password != confirm) {
        MessageBoxById(2186, MB_ICONERROR, this);
        return;
    }
    const int level = levelCombo_->GetCurSel();
    if (level < 0 || level > 2) return;
    level_ = level;  // always the level the combo shows
    QString once, encoded;
    CBase64 base64;
    base64.Encode(password, &once);
    base64.Encode(once, &encoded);
    bool sent = false;
    switch (level_) {
        case 0:
            sent = command_->SetAdminAccount(id, encoded);
            break;
        case 1:
            sent = command_->SetOperatorAccount(id, encoded);
            break;
        case 2:
            sent = command_->SetViewerAccount(id, encoded);
            break;
        default: break;
    }
    if (!sent) ShowRequestNotSent(command_, this);
}

intptr_t CAccountDlg::OnMessage(Message& msg) {
    if (msg.message != WM_COMMAND) return CSkinPageDlg::OnMessage(msg);
    const int id = LOWORD(msg.wParam);
    const int code = HIWORD(msg.wParam);
    if (id == kLevelId && code == CBN_SELCHANGE) {
        // The level follows the combo at once, so that the first account reply shows the chosen
        // level's id and Apply acts on it.
        const int level = levelCombo_->GetCurSel();
        if (level >= 0 && level <= 2) level_ = level;
        // Without a command object no account data has come in, so there is no id to show.
        if (command_) ShowAccount(level_);
    } else if (id == kApplyId && code == BN_CLICKED) {
        OnApply();
    }
    return 0;
}

void CAccountDlg::OnSize(int cx, int cy) {
    CSkinPageDlg::OnSize(cx, cy);
    if (!initialised_ || cx <= 0) return;
    // All positions hang on the middle: a width of 400 gives 200, so labels start at 30, fields at
    // 150, and the frame spans 0 to 375.
    const int a = cx / 2;
    title_->setGeometry(a - 65, 40, 110, 21);
    labels_[0]->setGeometry(a - 170, 100, 100, 23);
    levelCombo_->setGeometry(a - 50, 100, 200, 21);
    for (int n = 0; n < 3; ++n) labels_[n + 1]->setGeometry(a - 170, 130 + 30 * n, 100, 23);
    id_->setGeometry(a - 50, 130, 200, 23);
    password_->setGeometry(a - 50, 160, 200, 23);
    confirm_->setGeometry(a - 50, 190, 200, 23);
    apply_->setGeometry(a - 65, 230, 110, 21);
    frame_->setGeometry(a - 200, 80, 375, 185);
}
