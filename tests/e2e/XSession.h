#pragma once
// The program as a user meets it: an X server of the test's own (Xvfb, 1024 x 768), the camera
// simulator, and zelk-host started as scripts/demo starts it (the default page, the camera's login
// page, against the simulator). The test drives it only with XTest input (xdotool) and reads the
// screen with screenshots (ImageMagick's import); the camera's side is the simulator's settings store
// and request log.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "support/CamSim.h"

namespace e2e {

// Places on the 1024 x 768 screen, from the control's layout at that size (the window sits at (0, 0):
// there is no window manager).
namespace at {
// The login form: 250 wide, centred, its top at the middle of the window; fields at (50, 105) and
// (50, 140), 123 x 25.
inline constexpr QRect kLogInForm{387, 384, 250, 185};
inline constexpr QPoint kUserId{498, 501};
inline constexpr QPoint kPassword{498, 536};
// Tab bar (11, 35, 434, 25): three equal tabs.
inline constexpr QPoint kLiveTab{83, 47};
inline constexpr QPoint kSetupTab{228, 47};
inline constexpr QPoint kPlaybackTab{372, 47};
inline constexpr QRect kLiveTabInside{15, 38, 130, 18};  // its caption turns orange when selected
inline constexpr QPoint kLogOut{961, 46};
// Stream toggle, Dual and PTZ at x0 + 320, x0 + 425, x0 + 530 with x0 = (1024 - 800) / 2, top 35.
inline constexpr QPoint kStreamToggle{482, 46};
inline constexpr QPoint kDual{587, 46};
inline constexpr QPoint kPtz{692, 46};
// Display rectangle (335, 70) to (1014, 758); single view (335, 100, 679, 341).
inline constexpr QRect kSingleView{335, 100, 679, 341};
inline constexpr QPoint kDigitalZoom{1004, 86};  // (R - 180, T + 5, 180, 22): its right end
// Dual view: two 16:9 views side by side in the upper part of the display rectangle.
inline constexpr QRect kLeftView{335, 124, 339, 190};
inline constexpr QRect kRightView{684, 124, 330, 190};
// Panels: PTZ below its button (642, 60, 234, 180); digital zoom below its button's right end
// (661, 100, 353, 153). Probed well inside.
inline constexpr QRect kPtzPanel{660, 150, 200, 70};
inline constexpr QRect kZoomPanel{665, 226, 340, 20};
// Set-up menu buttons: (30, 100 + 50k, 280, 45); camera-page buttons (20 + 23i, 85, 18, 21).
inline QPoint MenuEntry(int k) {
    return {170, 122 + 50 * k};
}
inline QRect MenuEntryInside(int k) {
    return {40, 105 + 50 * k, 260, 35};
}
inline QPoint CameraPageButton(int i) {
    return {29 + 23 * i, 95};
}
inline QRect CameraPageButtonInside(int i) {
    return {22 + 23 * i, 88, 14, 15};
}
// The camera pages (20, 110, 300, h - 130); the on-screen display page's title and its send button.
inline constexpr QRect kCameraPage{20, 110, 300, 620};
inline constexpr QPoint kOsdTitle{150, 190};
inline constexpr QPoint kOsdTitleSend{293, 190};
// The network page (335, 70, ...), its columns from the page's middle h = 339: the server port edit
// (h + 165, 280, 100, 23) and the ports section's Apply.
inline constexpr QPoint kServerPort{889, 361};
inline constexpr QPoint kPortsApply{618, 413};
// The live mode's background below the single view, and the page area on the right
// (335, 70, w - 345, h - 80).
inline constexpr QRect kBelowView{345, 460, 660, 280};
inline constexpr QRect kPageArea{340, 75, 670, 680};
// What a page draws itself, whatever moves beside it: its title. The set-up pages' titles stand at
// y = 40 in the page (335, 70, 679, ...), each centred near the middle h = 339; all of them cover
// h - 30 to h + 45. The camera pages' titles stand at (10, 15, w - 160, 21) in the page (20, 110, 300, ...).
inline constexpr QRect kPageTitle{644, 110, 75, 21};
inline constexpr QRect kCameraPageTitle{30, 125, 140, 21};
// The playback page (335, 70, ...): its picture and its two time labels ("00:00:00" each).
inline constexpr QPoint kFirstRecording{108, 229};
inline constexpr QRect kPlaybackPicture{350, 150, 660, 600};
inline constexpr QRect kPositionLabel{450, 121, 56, 14};
inline constexpr QRect kDurationLabel{524, 121, 56, 14};
}  // namespace at

inline constexpr QRgb kSkinBack = 0x2B3032;   // the work area's background
inline constexpr QRgb kLogInBack = 0x2D2D30;  // the login form's background

// Share (0..1) of the pixels in `r` that have the colour `rgb`.
double Share(const QImage& image, const QRect& r, QRgb rgb);
// Share (0..1) of the pixels in `r` in the skin's orange (a selected entry, a pressed button).
double OrangeShare(const QImage& image, const QRect& r);
// Pixels in `r` that are (nearly) pure white: the simulator's ball.
int WhitePixels(const QImage& image, const QRect& r);

class ProgramOnX : public ::testing::Test {
  protected:
    static constexpr const char* kPassword = "Pass1234x";

    void SetUp() override;
    void TearDown() override;

    // Starts the simulator (with `recordingsDir` as its SD card when given) and the program; returns
    // once the login form is on the screen.
    void StartProgram(const QString& recordingsDir = QString());
    // Ends the program and the simulator that StartProgram started (if any).
    void StopProgram();
    // Types the account into the login form and presses Enter; returns once the live picture moves.
    void LogIn();

    // XTest input through xdotool, e.g. X({"mousemove", "10", "20", "click", "1"}).
    void X(const QStringList& args);
    void Click(QPoint p, int times = 1);
    void Type(const QString& text);
    void Keys(const QStringList& keys);

    QImage Shot();
    // The program's window holds the X server's keyboard focus.
    bool HasInputFocus();
    // The X server's windows, for a failure's message.
    QString WindowTree();
    // How many visible windows of this name are on the screen (asked of the X server).
    int Windows(const QString& name);
    // Polls `done` until it holds or `ms` pass (each poll a screenshot or a file read apart).
    bool Until(const std::function<bool()>& done, int ms = 30000);
    // Some pixel of `r` changes between two screenshots within `ms`, and the last one is kept.
    bool Moves(const QRect& r, int ms = 30000);
    bool MovesBoth(const QRect& a, const QRect& b, int ms = 30000);

    // The simulator's request log from line `from` on.
    QStringList LogSince(int from) const;
    int LogSize() const { return sim_.LogLines().size(); }
    // Waits until a request line containing `text` is logged after line `from`.
    bool Logged(int from, const QString& text, int ms = 30000);
    // The simulator's settings store: group -> key -> value.
    QJsonObject Store();
    // Changes between two stores as "group.key=value" (the new value; "<none>" for a key gone).
    static QStringList Changes(const QJsonObject& before, const QJsonObject& after);
    // The program's standard output so far.
    QString HostOutput();

    QTemporaryDir dir_;
    QString display_;
    QProcess xvfb_;
    testsupport::CamSim sim_;
    std::unique_ptr<QProcess> host_;
    QString hostOutput_;
    QProcessEnvironment env_;
    QImage last_;
};

}  // namespace e2e
