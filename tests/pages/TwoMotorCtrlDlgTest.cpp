// The PTZ panel against the camera simulator: motor presses and releases, speeds, one-time focus.
#include <gtest/gtest.h>

#include "cgi/CgiCommand.h"
#include "cgi/CgiTestSupport.h"
#include "cgi/Sha1.h"
#include "net/HttpCtrl.h"
#include "ui/NRSliderCtrl.h"
#include "pages/TwoMotorCtrlDlg.h"
#include "support/CamSim.h"
#include "ui/NRBitmapButton.h"

using testsupport::CamSim;

namespace {

// Signs a command object in to the simulator and shows a panel that uses it, so a test can press,
// release, hide or scroll and then compare PtzLog with the exact requests expected. Members are
// declared in order of dependence, so destruction runs backwards from panel to sim.
class PtzPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        cgi = std::make_unique<CCgiCommand>();
        ASSERT_TRUE(cgi->Create(&owner, 1));
        ASSERT_EQ(cgi->Connect("127.0.0.1", sim.HttpPort()), 1);
        QString hash;
        MakeLogInPasswordHash("admin1234", &hash);
        cgi->LogIn("admin", hash, 0);
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(CGI_SIGN) > 0; }, 10000));
        // The sign-in reply arrives as a message, hence the pumping above; its code is handed back
        // to the command before the panel sends anything.
        cgi->SetSignInfo(owner.Last<SignInfo>(CGI_SIGN)->otpCode.Str(), 0);

        host = std::make_unique<platform::Window>();
        host->resize(300, 300);
        panel = std::make_unique<TwoMotorCtrlDlg>(host.get());
        panel->SetCommand(cgi.get());
        panel->CreateModeless();
        panel->setGeometry(100, 100, 234, 180);
        panel->show();
    }
    void TearDown() override {
        // The panel was given a raw pointer to the command, so it goes first; the host outlives
        // both because it is released with the members.
        panel.reset();
        cgi.reset();
    }
    // The PTZ requests the simulator has seen, in order, as "key=value".
    QStringList PtzLog() {
        QStringList out;
        for (const QString& l : sim.LogLines()) {
            const int at = l.indexOf("root.ptz.");
            if (!l.startsWith("CGI ") || at < 0) continue;
            // "root.ptz." is nine characters, so at + 9 is where the key starts, and the cut at
            // the first space drops the rest of the line: "root.ptz.zoom=in HTTP" becomes
            // "zoom=in".
            out << l.mid(at + 9).section(' ', 0, 0);
        }
        return out;
    }
    // Waits for at least n requests and would not notice an extra one; the tests then wait for the
    // transport to go idle and compare the whole list.
    bool WaitPtz(int n) {
        return platform::PumpUntil([&] { return PtzLog().size() >= n; }, 10000);
    }
    QPoint Centre(int i) {
        CNRBitmapButton* b = panel->MotorButton(i);
        return b->mapToGlobal(QPoint(b->width() / 2, b->height() / 2));
    }
    void Press(const QPoint& at) { panel->OnPress(at.x(), at.y()); }

    CamSim sim;
    cgitest::Owner owner;
    std::unique_ptr<CCgiCommand> cgi;
    std::unique_ptr<platform::Window> host;
    std::unique_ptr<TwoMotorCtrlDlg> panel;
};

// What a motor button's face shows: the ink is what stands out from the face's colour on its row
// (the median of the row: faces change colour from top to bottom);
// read from the corners of the ink's bounding box.
std::string GlyphOf(const QImage& face) {
    const QImage img = face.convertToFormat(QImage::Format_RGB32);
    std::vector<QColor> rowFace(img.height());
    for (int y = 0; y < img.height(); ++y) {
        std::vector<int> r, g, b;
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            r.push_back(p.red());
            g.push_back(p.green());
            b.push_back(p.blue());
        }
        auto median = [](std::vector<int>& v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        rowFace[y] = QColor(median(r), median(g), median(b));
    }
    auto ink = [&](int x, int y) {
        const QColor p = img.pixelColor(x, y), back = rowFace[y];
        return std::max({std::abs(p.red() - back.red()), std::abs(p.green() - back.green()),
                         std::abs(p.blue() - back.blue())}) > 40;
    };
    // The glyph never touches the face's outer pixel, where the cells' rims and seams lie.
    QRect box;
    for (int y = 1; y + 1 < img.height(); ++y)
        for (int x = 1; x + 1 < img.width(); ++x)
            if (ink(x, y)) box |= QRect(x, y, 1, 1);
    if (box.width() < 5) return "nothing";
    if (box.height() * 3 <= box.width()) return "minus";
    // Ink in a corner fifth of the box.
    auto corner = [&](bool right, bool bottom) {
        const int w = std::max(1, box.width() / 5), h = std::max(1, box.height() / 5);
        const int x0 = right ? box.right() - w + 1 : box.left();
        const int y0 = bottom ? box.bottom() - h + 1 : box.top();
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (ink(x, y)) return true;
        return false;
    };
    const bool tl = corner(false, false), tr = corner(true, false), bl = corner(false, true),
               br = corner(true, true);
    if (!tl && !tr && !bl && !br) return "plus";
    if (tr && br && !tl && !bl) return "arrow left";
    if (tl && bl && !tr && !br) return "arrow right";
    return "unknown";
}

}  // namespace

// Each motor button is drawn as what it sends, in every state of its face: zoom in "+", zoom out "-",
// focus in (near) an arrow to the left, focus out (far) an arrow to the right.
TEST_F(PtzPanelTest, EachMotorButtonShowsWhatItSends) {
    const std::pair<const char*, const char*> buttons[4] = {
        {"zoom=in", "plus"}, {"zoom=out", "minus"}, {"focus=in", "arrow left"}, {"focus=out", "arrow right"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CNRBitmapButton* b = panel->MotorButton(i);
        EXPECT_EQ(GlyphOf(b->grab().toImage()), buttons[i].second);
        for (int state = 0; state < 4; ++state) {
            const QImage* cell = b->imageList->Cell(b->baseIndex + state);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(GlyphOf(*cell), buttons[i].second) << "state " << state;
        }
        Press(Centre(i));
        panel->OnRelease();
    }
    ASSERT_TRUE(WaitPtz(8));
    EXPECT_TRUE(cgi->Transport()->WaitIdle(10000));
    const QStringList log = PtzLog();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log.value(2 * i), buttons[i].first) << i;
}

TEST_F(PtzPanelTest, MotorPressesAndReleases) {
    Press(Centre(0));
    panel->OnRelease();
    Press(Centre(1));
    panel->OnRelease();
    Press(Centre(2));
    panel->OnRelease();
    Press(Centre(3));
    panel->OnRelease();
    // Between two buttons: nothing is sent and no stop is pending.
    const QPoint a = Centre(0), b = Centre(1);
    Press(QPoint((a.x() + b.x()) / 2, a.y() - 20));
    EXPECT_EQ(panel->PressedButton(), -1);
    // Two releases with nothing held: a stop from either would make a ninth entry in the list
    // below.
    panel->OnRelease();
    panel->OnRelease();
    ASSERT_TRUE(WaitPtz(8));
    EXPECT_TRUE(cgi->Transport()->WaitIdle(10000));
    EXPECT_EQ(PtzLog(), QStringList({"zoom=in", "zoom=stop", "zoom=out", "zoom=stop", "focus=in", "focus=stop",
                                     "focus=out", "focus=stop"}));
}

TEST_F(PtzPanelTest, HidingThePanelStopsAHeldMotor) {
    Press(Centre(2));
    ASSERT_EQ(panel->PressedButton(), 2);
    // Hiding has to send the stop itself, or the motor started by button 2 would run on with no
    // button held.
    panel->hide();
    EXPECT_EQ(panel->PressedButton(), -1);
    panel->OnRelease();  // the late release sends nothing more
    ASSERT_TRUE(WaitPtz(2));
    EXPECT_TRUE(cgi->Transport()->WaitIdle(10000));
    EXPECT_EQ(PtzLog(), QStringList({"focus=in", "focus=stop"}));
}

TEST_F(PtzPanelTest, SpeedsAndOneTimeFocus) {
    // Setting a speed from code updates the slider and text without a request: neither 128 nor 7
    // is in the log compared at the end.
    panel->SetZoomSpeed(128);
    panel->SetFocusSpeed(7);
    EXPECT_EQ(panel->ZoomSlider()->GetPos(), 128);
    EXPECT_EQ(panel->ZoomValueText(), "128");
    EXPECT_EQ(panel->FocusValueText(), "7");
    // Dragging shows the value; only the end of the drag sends it.
    auto scroll = [&](CNRSliderCtrl* s, int code, int pos) {
        s->SetPos(pos);
        platform::Message m;
        m.message = platform::WM_HSCROLL;
        m.wParam = platform::MAKEWPARAM(code, pos);
        m.lParam = static_cast<intptr_t>(s->Handle());
        panel->Deliver(m);
    };
    scroll(panel->ZoomSlider(), TB_THUMBTRACK, 200);
    EXPECT_EQ(panel->ZoomValueText(), "200");
    // 201 differs from the tracked 200, so the log shows which of the two messages led to a
    // request.
    scroll(panel->ZoomSlider(), TB_ENDTRACK, 201);
    scroll(panel->FocusSlider(), TB_ENDTRACK, 9);
    platform::Message click;
    click.message = platform::WM_COMMAND;
    click.wParam = platform::MAKEWPARAM(TwoMotorCtrlDlg::kOneTimeFocusId, platform::BN_CLICKED);
    panel->Deliver(click);
    ASSERT_TRUE(WaitPtz(3));
    EXPECT_TRUE(cgi->Transport()->WaitIdle(10000));
    EXPECT_EQ(PtzLog(), QStringList({"zoomspeed=201", "focusspeed=9", "onetimeafs=on"}));
}
