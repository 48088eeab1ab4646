#pragma once
// Set-up page "Account": shows the user id of one of the camera's three account levels and sets that
// level's id and password on Apply. The password travels Base64-encoded twice; it is never shown
// (the two password fields are masked) and never kept beyond the fields.
#include <memory>

#include "pages/PageInterfaces.h"
#include "pages/SkinPageDlg.h"
#include "platform/ui/Controls.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRComboBox;
class CNREdit;
class CNRStatic;

class CAccountDlg : public CSkinPageDlg, public IAccountPage {
public:
    static constexpr int kLevelLabelId = 1180;
    static constexpr int kIdLabelId = 1181;
    static constexpr int kPasswordLabelId = 1182;
    static constexpr int kConfirmLabelId = 1183;
    static constexpr int kLevelId = 1184;
    static constexpr int kIdEditId = 1185;
    static constexpr int kPasswordId = 1186;
    static constexpr int kConfirmId = 1187;
    static constexpr int kApplyId = 1112;
    static constexpr int kGroupBoxId = 1001;
    static constexpr int kIdMaxChars = 15;
    static constexpr int kPasswordMaxChars = 40;

    explicit CAccountDlg(QWidget* parent = nullptr);
    ~CAccountDlg() override;

    void SetAccountInfo(AccountInfo account, CCgiCommand* command) override;
    // Shows the id of `level` (0 administrator, 1 operator, 2 viewer) and empties both password fields.
    void ShowAccount(int level);
    void OnApply();

    int Level() const { return level_; }
    CNRComboBox* LevelCombo() const { return levelCombo_.get(); }
    CNREdit* IdEdit() const { return id_.get(); }
    CNREdit* PasswordEdit() const { return password_.get(); }
    CNREdit* ConfirmEdit() const { return confirm_.get(); }
    CNRBitmapButton2* ApplyButton() const { return apply_.get(); }

protected:
    bool OnInitDialog() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void OnSize(int cx, int cy) override;

private:

    CCgiCommand* command_ = nullptr;
    AccountInfo account_{};
    int level_ = 0;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<platform::StaticText> labels_[4];
    std::unique_ptr<CNRComboBox> levelCombo_;
    std::unique_ptr<CNREdit> id_, password_, confirm_;
    std::unique_ptr<CNRBitmapButton2> apply_;
    std::unique_ptr<platform::GroupBox> frame_;
};
