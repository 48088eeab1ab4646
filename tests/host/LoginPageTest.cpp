// The default page (the camera's login page) through the real control library and the camera
// simulator: the form filled with the object's address, the event until Open, a login typed by the
// host's driver, "LogIn Fail" for a wrong password; and the driver's picture checks.
#include "CameraHostFixture.h"

namespace {

using LoginPageTest = CameraHostFixture;

}  // namespace

TEST_F(LoginPageTest, FormFilledWithTheAddressAndALoginTypedIntoIt) {
    Host(DefaultPageScript(), &params_);
    // The null check comes first because the poll may run before the form's field exists, and
    // isVisible() needs an object.
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006) && Field(1006)->isVisible(); }, 10000));
    EXPECT_EQ(CountLines("event ZelkLivePlayerCommand(1)"), 1) << "Open at the first event ends the event";
    EXPECT_EQ(Field(1002)->text(), "127.0.0.1");
    EXPECT_EQ(Field(1003)->text(), QString::number(sim_.HttpPort()));
    EXPECT_EQ(Field(1006)->echoMode(), QLineEdit::Password);

    Drive("admin", "admin1234");
    // Four requests end the wait, but the comparison below takes the whole list, so a fifth
    // request already logged or a different order also fails the test.
    ASSERT_TRUE(platform::PumpUntil([&] { return CgiRequests().size() >= 4; }, 15000));
    EXPECT_EQ(
        CgiRequests(),
        (QStringList{"GET /Account.cgi?id=admin&pw=***&encrypt=0", "GET /Basic.cgi?root.action.list=network",
                     "GET /Basic.cgi?root.action.list=info", "GET /Basic.cgi?root.action.list=video"}));
    EXPECT_FALSE(Field(1006)->isVisible()) << "the form gives way to the loading animation";
    // The typed password must not stay in the hidden field after the login.
    EXPECT_TRUE(Field(1006)->text().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(lines_.join('\n').contains("script error")) << lines_.join('\n').toStdString();
}

TEST_F(LoginPageTest, WrongPasswordShowsLogInFail) {
    Host(DefaultPageScript(), &params_);
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006) && Field(1006)->isVisible(); }, 10000));
    Drive("admin", "wrong");
    BoxAnswerer boxes;
    ASSERT_TRUE(platform::PumpUntil([&] { return !boxes.texts.isEmpty(); }, 15000));
    EXPECT_EQ(boxes.texts, QStringList{"LogIn Fail"});
    ASSERT_TRUE(platform::PumpUntil([&] { return Field(1006)->isVisible(); }, 5000));
    // A refused login stops the sequence: none of the Basic.cgi queries that follow a good login
    // may appear.
    EXPECT_EQ(CgiRequests(), QStringList{"GET /Account.cgi?id=admin&pw=***&encrypt=0"});
}

TEST(HostDriverTest, PictureChecks) {
    QImage black(64, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    // QImage shares its pixels until one copy is written; setPixel then detaches this copy, so
    // black stays all black for the later checks.
    QImage ball = black;
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) ball.setPixel(x, y, qRgb(255, 255, 255));
    // The same 10 x 10 square, shifted by 4 across and 2 down. The two squares overlap in 6 x 8 =
    // 48 pixels, so 52 + 52 = 104 of the 3072 pixels differ, about 3.4 %: above the 0.01 passed
    // below and under the 0.5.
    QImage moved = black;
    for (int y = 12; y < 22; ++y)
        for (int x = 14; x < 24; ++x) moved.setPixel(x, y, qRgb(255, 255, 255));
    EXPECT_FALSE(HostDriver::HasPicture(black));
    EXPECT_TRUE(HostDriver::HasPicture(ball));
    EXPECT_TRUE(HostDriver::Moving(ball, moved, 0.01));
    EXPECT_FALSE(HostDriver::Moving(ball, ball, 0.001));
    EXPECT_FALSE(HostDriver::Moving(ball, moved, 0.5));
    // A null image, as from a failed grab or load, must not count as movement.
    EXPECT_FALSE(HostDriver::Moving(ball, QImage(), 0.001));
}
