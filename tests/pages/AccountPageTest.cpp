// The accounts page against the simulator: filled from the account group, the setter each level's
// Apply sends (the camera then takes the new password), and the validation messages.
#include <gtest/gtest.h>

#include "cgi/CgiTestSupport.h"
#include "pages/AccountDlg.h"
#include "platform/ui/Window.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "support/UiInput.h"
#include "ui/NREdit.h"

namespace {

class AccountPageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_FALSE(SignIn().isEmpty());
        host.resize(900, 600);
        host.show();
        page = std::make_unique<CAccountDlg>(&host);
        page->setGeometry(0, 0, 800, 500);
        page->show();
    }
    void TearDown() override {
        page.reset();
        SimFixture::TearDown();
    }
    void Fill() {
        const size_t before = owner.Count(CGI_ACCOUNT);
        cgi->GetAccountList();
        ASSERT_TRUE(WaitKind(CGI_ACCOUNT, before + 1));
        page->SetAccountInfo(*owner.Last<AccountInfo>(CGI_ACCOUNT), cgi.get());
    }
    void Choose(int level) {
        page->LevelCombo()->setCurrentIndex(level);
        emit page->LevelCombo()->activated(level);
    }
    void Enter(const QString& id, const QString& password, const QString& confirm) {
        page->IdEdit()->setText(id);
        page->PasswordEdit()->setText(password);
        page->ConfirmEdit()->setText(confirm);
    }
    QStringList AccountSetters() {
        QStringList out;
        for (const QString& l : CgiLog())
            if (l.contains("root.account.")) out << l.section(' ', 2, 2);
        return out;
    }

    platform::Window host;
    std::unique_ptr<CAccountDlg> page;
    testsupport::MessageBoxRecorder boxes;
};

TEST_F(AccountPageTest, LevelsShowTheirIdsAndEmptyThePasswords) {
    Fill();
    EXPECT_EQ(page->IdEdit()->text(), "admin");
    EXPECT_EQ(page->PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->ConfirmEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->LevelCombo()->GetLBText(2), "VIEWER");
    page->PasswordEdit()->setText("typed");
    page->ConfirmEdit()->setText("typed");
    Choose(2);
    EXPECT_EQ(page->Level(), 2);
    EXPECT_EQ(page->IdEdit()->text(), "viewer");
    EXPECT_EQ(page->PasswordEdit()->text(), "");
    EXPECT_EQ(page->ConfirmEdit()->text(), "");
    // A new account reply refreshes the shown level's id.
    sim.Control("/_camsim/cgi/set", R"({"store": {"account": {"viid": "guest"}}})");
    Fill();
    EXPECT_EQ(page->IdEdit()->text(), "guest");
    Choose(1);
    EXPECT_EQ(page->IdEdit()->text(), "operator");
}

TEST_F(AccountPageTest, ApplySendsTheLevelsSetterAndTheCameraTakesIt) {
    Fill();
    Choose(1);
    Enter("oper2", "N3w+pass/x", "N3w+pass/x");
    emit page->ApplyButton()->clicked();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(AccountSetters(), QStringList({"/Basic.cgi?root.sign.otpcode=***&root.account.opid=oper2&root.account.oppw=***"}));
    // The fields keep what was typed.
    EXPECT_EQ(page->IdEdit()->text(), "oper2");
    EXPECT_EQ(page->PasswordEdit()->text(), "N3w+pass/x");
    // The camera decoded the double Base64: the operator signs in with the new id and password.
    EXPECT_EQ(Store()["store"].toObject()["account"].toObject()["opid"].toString(), "oper2");
    EXPECT_FALSE(SignIn("oper2", "N3w+pass/x").isEmpty());
    // No password in the clear in the simulator's log.
    for (const QString& l : sim.LogLines()) EXPECT_FALSE(l.contains("N3w")) << l.toStdString();

    // Administrator and viewer levels use their own setters.
    Choose(0);
    Enter("root", "Adm1n", "Adm1n");
    emit page->ApplyButton()->clicked();
    Choose(2);
    Enter("watch", "v", "v");
    emit page->ApplyButton()->clicked();
    ASSERT_TRUE(Settle());
    const QStringList sent = AccountSetters();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[1].endsWith("&root.account.adid=root&root.account.adpw=***"));
    EXPECT_TRUE(sent[2].endsWith("&root.account.viid=watch&root.account.vipw=***"));
    EXPECT_FALSE(SignIn("watch", "v").isEmpty());
}

TEST_F(AccountPageTest, RefusedEntriesSendNothing) {
    Fill();
    struct Case {
        const char *id, *password, *confirm, *message;
    };
    const Case cases[] = {
        {"", "abc", "abc", "Information is empty"},
        {"admin", "", "abc", "Information is empty"},
        {"admin", "abc", "", "Information is empty"},
        {"admin", "Secret", "secret", "Password is not Same"},
        {"admin", "abc", "abcd", "Password is not Same"},
    };
    for (const Case& c : cases) {
        boxes.texts.clear();
        Enter(c.id, c.password, c.confirm);
        emit page->ApplyButton()->clicked();
        ASSERT_EQ(boxes.texts.size(), 1) << c.id << "/" << c.password << "/" << c.confirm;
        EXPECT_EQ(boxes.texts[0], c.message);
        EXPECT_EQ(boxes.lastFlags & platform::MB_ICONMASK, platform::MB_ICONERROR);
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(AccountSetters().isEmpty());
}

// Before the first reply Apply does nothing, but a level chosen meanwhile is the level the reply
// shows and Apply acts on: never the administrator's behind a combo that reads "VIEWER".
TEST_F(AccountPageTest, LevelChosenBeforeTheFirstReplyHolds) {
    Choose(2);
    EXPECT_EQ(page->Level(), 2);
    Enter("x", "", "");
    emit page->ApplyButton()->clicked();
    EXPECT_TRUE(boxes.texts.isEmpty());
    Fill();
    EXPECT_EQ(page->IdEdit()->text(), "viewer");
    Enter("watch", "v1", "v1");
    emit page->ApplyButton()->clicked();
    ASSERT_TRUE(Settle());
    const QStringList sent = AccountSetters();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith("&root.account.viid=watch&root.account.vipw=***")) << sent[0].toStdString();
    EXPECT_EQ(Store()["store"].toObject()["account"].toObject()["adid"].toString(), "admin");
}

TEST_F(AccountPageTest, TypingLimitsAndFilter) {
    testsupport::TypeText(page->IdEdit(), "abcdefghijklmnopq");
    EXPECT_EQ(page->IdEdit()->text(), "abcdefghijklmno");
    for (CNREdit* e : {page->IdEdit(), page->PasswordEdit(), page->ConfirmEdit()}) {
        e->clear();
        testsupport::TypeText(e, "a&b~}");
        EXPECT_EQ(e->text(), "ab}");
    }
    testsupport::TypeText(page->PasswordEdit(), QString(50, 'x'));
    EXPECT_EQ(page->PasswordEdit()->text().size(), 40);
}

}  // namespace
