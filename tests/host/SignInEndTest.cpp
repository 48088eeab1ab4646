// The page script hears of a sign-in that the camera ended: through the real control library, the
// default page and the camera simulator, restarted under the signed-in program.
#include "CameraHostFixture.h"

namespace {

class SignInEndTest : public CameraHostFixture {
  protected:
    // Every request here with the status the camera answered.
    QStringList CgiRequests() const { return CameraHostFixture::CgiRequests(true); }
};

}  // namespace

// The camera restarts (its sign-in codes are gone) and answers the next keep-alive 401: the program
// says so once, the login form comes back, and the page script gets the end of the sign-in (event 0)
// as after an update. Nothing but the logout follows the refused keep-alive.
TEST_F(SignInEndTest, CameraThatRestartedEndsTheSignIn) {
    Host(DefaultPageScript(), &params_);
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006) && Field(1006)->isVisible(); }, 10000));
    Drive("admin", "admin1234");
    ASSERT_TRUE(platform::PumpUntil([&] { return CgiRequests().join('\n').contains("root.action.list=cmd"); }, 20000));
    ASSERT_FALSE(Field(1006)->isVisible());
    driver_.reset();

    sim_.Stop();
    const qsizetype mark = CgiRequests().size();
    ASSERT_TRUE(sim_.Restart()) << sim_.Error().toStdString();
    BoxAnswerer boxes;
    // The keep-alive leaves every 5 s.
    ASSERT_TRUE(platform::PumpUntil([&] { return !boxes.texts.isEmpty(); }, 20000)) << CgiRequests().join('\n').toStdString();
    EXPECT_EQ(boxes.texts, QStringList{"The camera has ended the sign-in. Please log in again."});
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
    EXPECT_EQ(boxes.texts.size(), 1);
}
