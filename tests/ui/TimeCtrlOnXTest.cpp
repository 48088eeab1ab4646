// The time control on a real X server, driven by XTest input (xdotool): a click, the arrow keys and the
// spin. What the screen shows of the control must be what a control set to the expected value, with the
// expected field highlighted, paints: the highlighted field is the field the keys and the spin change,
// and every change reaches the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include "TestSkin.h"
#include "platform/Message.h"
#include "support/XServer.h"
#include "ui/NRTimeCtrl.h"

namespace {

constexpr const char* kOnXVariable = "ZELK_TIME_CTRL_ON_X";
const QString k24Hour = QStringLiteral(" ' 'HH' : 'mm' : 'ss' ");
const QString k12Hour = QStringLiteral("''tt' 'hh':'mm':'ss'");

class TimeCtrlOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (qgetenv(kOnXVariable).isEmpty()) GTEST_SKIP() << "runs under TimeCtrlOnXServer.KeysAndSpin";
        window.setGeometry(0, 0, 240, 60);
        control = new CNRTimeCtrl(&window, 1170);
        control->setGeometry(40, 20, 110, 21);
        // In a window of its own, so that the synthetic clicks that highlight its fields leave the
        // keyboard focus where it is.
        referenceWindow.setGeometry(300, 0, 240, 60);
        reference = new CNRTimeCtrl(&referenceWindow, 1171);
        reference->setGeometry(40, 20, 110, 21);
        referenceWindow.show();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(platform::PumpUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
    }

    // XTest input, with the events delivered while xdotool runs.
    void X(const QStringList& args) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(platform::PumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(xdotool.exitCode(), 0) << args.join(' ').toStdString();
    }
    void Click(QPoint inControl) {
        const QPoint p = control->mapToGlobal(inControl);
        X({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }
    void Key(const QString& key) { X({"key", key}); }

    // The control's face without the spin (which shows the mouse over it) as the X server shows it.
    QRect Face() const { return QRect(0, 0, control->size().width() - 19, control->size().height()); }
    QImage OnScreen() {
        const QRect r = Face().translated(control->mapToGlobal(QPoint(0, 0)));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Waits until the screen shows `time` with `field` highlighted (as a control of that value and
    // field paints itself) and the control holds that value.
    void ExpectShown(const QTime& time, int field) {
        reference->SetTimeFormat(control->format);
        reference->SetTime(QDateTime(QDate(2024, 5, 10), time));
        if (field >= 0) testskin::MousePress(reference, reference->fieldRects[field].left + 2, 10);
        ASSERT_EQ(reference->focusedField, field);
        const QImage want = testskin::Grab(reference).copy(Face());
        QImage shown;
        const bool same = platform::PumpUntil([&] { return (shown = OnScreen()) == want; }, 10000);
        EXPECT_EQ(control->GetDateTime().time(), time);
        EXPECT_EQ(control->focusedField, field);
        if (!same) {
            const QString dir = QDir::tempPath();
            want.save(dir + "/zelk-time-want.png");
            shown.save(dir + "/zelk-time-shown.png");
            ADD_FAILURE() << "the screen does not show " << time.toString().toStdString() << " with field "
                          << field << " highlighted (see " << dir.toStdString() << "/zelk-time-*.png)";
        }
    }

    platform::Window window, referenceWindow;
    CNRTimeCtrl* control = nullptr;
    CNRTimeCtrl* reference = nullptr;
};

TEST_F(TimeCtrlOnX, Child) {
    const QDate day(2024, 5, 10);
    control->SetTimeFormat(k24Hour);
    control->SetTime(QDateTime(day, QTime(10, 58, 30)));
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 58, 30), -1));
    // The hour clicked, then Right: the minutes are highlighted, and Up and the spin change them.
    Click(QPoint(control->fieldRects[1].left + 3, 10));
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 58, 30), 1));
    Key("Right");
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 58, 30), 2));
    Key("Up");
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 59, 30), 2));
    Click(QPoint(control->size().width() - 19 + 5, 3));  // the spin's upper half
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 0, 30), 2));
    Key("Right");
    Key("Down");
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(10, 0, 29), 3));
    Key("Left");
    Key("Left");
    Click(QPoint(control->size().width() - 19 + 5, control->size().height() - 3));  // the spin's lower half
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(9, 0, 29), 1));

    // 12-hour clock: the hour stepped past 11 changes the AM/PM designator beside it as well.
    control->SetTimeFormat(k12Hour);
    control->SetTime(QDateTime(day, QTime(11, 59, 0)));
    Click(QPoint(control->fieldRects[1].left + 3, 10));
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(11, 59, 0), 1));
    Key("Up");
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(12, 59, 0), 1));
    // Left from the hour reaches the designator; Up turns the afternoon back into the morning.
    Key("Left");
    Key("Up");
    ASSERT_NO_FATAL_FAILURE(ExpectShown(QTime(0, 59, 0), 0));
}

}  // namespace

// Runs the test above in a program of its own on an X server of its own.
TEST(TimeCtrlOnXServer, KeysAndSpin) {
    if (!qgetenv(kOnXVariable).isEmpty()) GTEST_SKIP();
    for (const char* tool : {"Xvfb", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: scripts/setup installs it";
    QProcess xvfb;
    const QString display = testsupport::StartXServer(&xvfb, QStringLiteral("640x480x24"));
    ASSERT_FALSE(display.isEmpty()) << "Xvfb reported no display";
    QProcessEnvironment onX;
    onX.insert(kOnXVariable, "1");
    const testsupport::ChildRun child =
        testsupport::RunTestsOnXServer(&xvfb, display, QStringLiteral("TimeCtrlOnX.Child"), onX, 180000);
    const QString& out = child.output;
    ASSERT_TRUE(child.finished) << out.toStdString();
    EXPECT_EQ(child.exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
