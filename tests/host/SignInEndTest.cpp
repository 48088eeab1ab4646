// The page script hears of a sign-in that the camera ended: through the real control library, the
// default page and the camera simulator, restarted under the signed-in program.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "HostFixture.h"
#include "host/HostDriver.h"
#include "platform/Message.h"
#include "platform/ui/Window.h"
#include "support/CamSim.h"

using testsupport::CamSim;

namespace {

class SignInEndTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim_.Start(o)) << sim_.Error().toStdString();
        params_ = {{"http_address", "127.0.0.1"}, {"http_port", QString::number(sim_.HttpPort())}};
    }
    void TearDown() override {
        driver_.reset();
        HostFixture::TearDown();
    }
    QLineEdit* Field(int id) const {
        for (QLineEdit* e : session_->Window()->findChildren<QLineEdit*>())
            if (platform::GetDlgCtrlID(e) == id) return e;
        return nullptr;
    }
    QStringList CgiRequests() const {
        QStringList out;
        for (const QString& l : sim_.LogLines())
            if (l.startsWith("CGI ")) out << l.mid(4, l.indexOf(" HTTP/") - 4) + l.mid(l.lastIndexOf(" -> "));
        return out;
    }

    CamSim sim_;
    ControlSite::Params params_;
    std::unique_ptr<HostDriver> driver_;
};

}  // namespace

// The camera restarts (its sign-in codes are gone) and answers the next keep-alive 401: the program
// says so once, the login form comes back, and the page script gets the end of the sign-in (event 0)
// as after an update. Nothing but the logout follows the refused keep-alive.
TEST_F(SignInEndTest, CameraThatRestartedEndsTheSignIn) {
    Host(DefaultPageScript(), &params_);
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006) && Field(1006)->isVisible(); }, 10000));
    HostDriver::Options d;
    d.user = "admin";
    d.password = "admin1234";
    d.pollMs = 50;
    driver_ = std::make_unique<HostDriver>(session_->Window(), d, nullptr);
    ASSERT_TRUE(platform::PumpUntil([&] { return CgiRequests().join('\n').contains("root.action.list=cmd"); }, 20000));
    ASSERT_FALSE(Field(1006)->isVisible());
    driver_.reset();

    sim_.Stop();
    const qsizetype mark = CgiRequests().size();
    ASSERT_TRUE(sim_.Restart()) << sim_.Error().toStdString();
    // The message box runs its own loop: a timer answers it, as a user would.
    QStringList texts;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    answer.start(50);
    // The keep-alive leaves every 5 s.
    ASSERT_TRUE(platform::PumpUntil([&] { return !texts.isEmpty(); }, 20000)) << CgiRequests().join('\n').toStdString();
    EXPECT_EQ(texts, QStringList{"The camera has ended the sign-in. Please log in again."});
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006)->isVisible(); }, 5000));
    ASSERT_TRUE(platform::PumpUntil([&] { return CountLines("event ZelkLivePlayerCommand(0)") == 1; }, 5000));
    EXPECT_EQ(CountLines("logged out"), 1);
    ASSERT_TRUE(platform::PumpUntil([&] { return CgiRequests().mid(mark).join('\n').contains("logout"); }, 10000));
    const QStringList after = CgiRequests().mid(mark);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), "GET /Basic.cgi?root.sign.otpcode=*** -> 401");
    for (const QString& r : after.mid(1))
        EXPECT_FALSE(r.contains("otpcode")) << r.toStdString();  // no signed request after the refusal
    platform::PumpFor(200);
    EXPECT_EQ(texts.size(), 1);
}
