/*
 * Drives skinned push, check, radio and picture buttons with synthetic mouse events, then checks
 * two results: the cell each state paints and the messages the parent gets. Grab turns a widget
 * into an image, and CellAt maps a pixel of it back to a pair of bitmap number and cell, so a
 * wrong state shows as a wrong number. The recording parent keeps messages in arrival order. Where
 * a control posts its message, a test has to pump the event loop before counting; where it reports
 * at once, the count is read straight after the release.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestSkin.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/SkinButton.h"
#include "ui/SkinResources.h"

using namespace platform;
using testskin::CellAt;
using testskin::Grab;

TEST(NRBitmapButton, FaceCellByStateAndLatch) {
    testskin::RecordingParent parent;
    CNRBitmapButton b;
    ASSERT_EQ(b.Create(WS_CHILD | WS_VISIBLE, &parent, 1015), 1);
    EXPECT_EQ(CNRBitmapButton().Create(0, nullptr, 1), 0);
    b.imageList = &g_IlToolButtons;
    // Cells run from the base by state: 0 disabled, 1 normal, 2 hover, 3 pressed or latched. With
    // base 4, a latched button shows 4 + 3 = 7. Disabled wins over both latch and hover, as the
    // two cases expecting 4 show.
    b.baseIndex = 4;
    b.setGeometry(0, 0, 27, 23);
    struct Case {
        bool enabled, latched, hover, down;
        int cell;
    } cases[] = {
        {true, false, false, false, 5},  {true, false, true, false, 6}, {true, true, false, false, 7},
        {true, false, true, true, 7},    {false, true, false, false, 4}, {false, false, true, false, 4},
    };
    for (const Case& c : cases) {
        b.setEnabled(c.enabled);
        b.latched = c.latched;
        b.hover = c.hover;
        b.setDown(c.down);
        EXPECT_EQ(CellAt(Grab(&b), 10, 10), std::pair(249, c.cell)) << c.cell;
    }
    // The last case leaves the button disabled with hover set. Both must be undone, since Qt gives
    // a disabled widget no mouse input and a stale hover would let the next check pass without the
    // move.
    b.setDown(false);
    b.setEnabled(true);
    b.latched = false;
    b.hover = false;
    testskin::MouseMove(&b, 3, 3);
    EXPECT_TRUE(b.hover);
    testskin::Leave(&b);
    EXPECT_FALSE(b.hover);
    // An ordinary click reaches the parent as BN_CLICKED.
    testskin::MousePress(&b, 3, 3);
    testskin::MouseRelease(&b, 3, 3);
    ASSERT_EQ(parent.Count(WM_COMMAND), 1u);
    EXPECT_EQ(parent.got.back().wParam, MAKEWPARAM(1015, BN_CLICKED));
    EXPECT_EQ(parent.got.back().lParam, static_cast<intptr_t>(b.Handle()));
}

TEST(NRBitmapButton, ForwardingButtonPostsScreenPointsAndNeverClicks) {
    testskin::RecordingParent parent;
    parent.setGeometry(100, 200, 80, 60);
    CNRBitmapButton b;
    b.Create(WS_VISIBLE, &parent, 1300);
    b.forwardMouse = true;
    b.setGeometry(0, 0, 26, 26);
    testskin::MousePress(&b, 3, 4);
    testskin::MouseRelease(&b, 3, 4);
    ASSERT_TRUE(PumpUntil([&] { return parent.got.size() >= 2; }, 5000));
    // Two messages are already there; the further 20 ms give an unwanted third one, such as a
    // click, time to arrive before the exact count.
    PumpFor(20);
    ASSERT_EQ(parent.got.size(), 2u);
    QPoint screen = b.mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(parent.got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(parent.got[0].lParam, MAKELPARAM(screen.x(), screen.y()));
    EXPECT_EQ(parent.got[0].wParam, MK_LBUTTON);
    EXPECT_EQ(parent.got[1].message, WM_LBUTTONUP);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0u);
}

TEST(NRBitmapButton2, SlicesIconAndCaps) {
    QWidget host;
    CNRBitmapButton2 b(&host, 1112, "Apply");
    EXPECT_EQ(b.caption, "Apply");
    b.setGeometry(0, 0, 60, 21);
    // The icon uses the same base and state sum: 4 + 1 = 5 while enabled, 4 + 0 = 4 once disabled.
    b.iconBase = 4;
    QImage img = Grab(&b);
    EXPECT_EQ(CellAt(img, 1, 20), std::pair(223, 1));   // normal slice
    EXPECT_EQ(CellAt(img, 59, 20), std::pair(223, 1));
    EXPECT_EQ(CellAt(img, 5, 0), std::pair(225, 5));    // icon at (5, 0), cell base + state
    EXPECT_EQ(CellAt(img, 25, 20), std::pair(225, 5));
    b.setEnabled(false);
    img = Grab(&b);
    EXPECT_EQ(CellAt(img, 1, 20), std::pair(223, 0));
    EXPECT_EQ(CellAt(img, 6, 1), std::pair(225, 4));

    // Three-part slices: left cap 3s, middles 3s + 1, right cap 3s + 2 drawn last.
    b.setEnabled(true);
    b.sliceList = &g_IlWorkAreaSlices;
    b.sliceWidth = 3;
    b.sliceHeight = 22;
    // Without icon and caption nothing covers the slices, so the sampled pixels show slice cells
    // alone.
    b.iconList = nullptr;
    b.latched = true;
    b.caption.clear();
    // Latched is state 3, so the cells are 9, 10 and 11. At width 20 the last middle covers x = 15
    // to 17 and the right cap starts at 20 - 3 = 17; pixel 17 showing 11 proves that the cap is
    // painted over the middle.
    b.resize(20, 22);
    img = Grab(&b);
    EXPECT_EQ(CellAt(img, 0, 5), std::pair(229, 9));
    EXPECT_EQ(CellAt(img, 3, 5), std::pair(229, 10));
    EXPECT_EQ(CellAt(img, 15, 5), std::pair(229, 10));  // k = 1 .. 20 / 3 - 1 = 5
    EXPECT_EQ(CellAt(img, 17, 5), std::pair(229, 11));
    // The right cap starts at 5 - 3 = 2 and covers the last column of the left cap.
    b.resize(5, 22);  // narrower than two slices: caps only
    img = Grab(&b);
    EXPECT_EQ(CellAt(img, 0, 5), std::pair(229, 9));
    EXPECT_EQ(CellAt(img, 2, 5), std::pair(229, 11));
    EXPECT_EQ(CellAt(img, 4, 5), std::pair(229, 11));
}

namespace {
// Samples a pixel inside the check or radio glyph and drops the bitmap number. The cell is the
// state, plus 4 when checked, plus 8 for a radio: a checked, enabled radio gives 1 + 4 + 8 = 13.
int GlyphCell(CNRCheckButton& b) { return CellAt(Grab(&b), 7, 7).second; }
}  // namespace

TEST(NRCheckButton, CheckBoxTogglesOnPressAndReportsOnRelease) {
    testskin::RecordingParent parent;
    CNRCheckButton box(&parent, 1201, BS_AUTOCHECKBOX, "Overwrite");
    box.setGeometry(0, 0, 120, 20);
    EXPECT_FALSE(box.radio);
    EXPECT_EQ(GlyphCell(box), 1);
    testskin::MousePress(&box, 5, 5);
    EXPECT_TRUE(box.checkState);
    // The press has already changed the state, but the parent hears of it after the release,
    // through the event loop.
    EXPECT_EQ(parent.Count(WM_COMMAND), 0u);
    testskin::MouseRelease(&box, 500, 500);  // released outside: still reported
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_COMMAND) == 1; }, 5000));
    EXPECT_EQ(parent.got.back().wParam, 1201u);
    EXPECT_EQ(parent.got.back().lParam, static_cast<intptr_t>(box.Handle()));
    testskin::MousePress(&box, 5, 5);
    testskin::MouseRelease(&box, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_COMMAND) == 2; }, 5000));
    EXPECT_FALSE(box.checkState);

    // Look: sunken edge on an enabled box; disabled: cell 0 or 4, no edge.
    QImage img = Grab(&box);
    EXPECT_EQ(FromQRgb(img.pixel(0, 0)), kColor3DShadow);
    box.SetCheck(true);
    EXPECT_EQ(GlyphCell(box), 5);
    testskin::MouseMove(&box, 30, 5);
    EXPECT_EQ(GlyphCell(box), 6);
    testskin::Leave(&box);
    box.setEnabled(false);
    img = Grab(&box);
    // With no edge drawn, the glyph bitmap reaches the corner pixel, where the enabled box showed
    // the shadow colour.
    EXPECT_EQ(CellAt(img, 0, 0), std::pair(243, 4));
    box.SetCheck(false);
    EXPECT_EQ(GlyphCell(box), 0);
}

TEST(NRCheckButton, TextFromTheTableOrKeptWhenMissing) {
    QWidget host;
    CNRCheckButton b(&host, 1, BS_AUTOCHECKBOX, "old");
    g_LanguageId = 1042;
    b.SetTextID(2308);  // not in the Korean table
    EXPECT_EQ(b.text(), "old");
    b.SetTextID(2140);
    EXPECT_EQ(b.text(), QString::fromUtf8("덮어쓰기"));
    // The language is a global shared by the tests in this process, so it goes back to English.
    // The checks above are EXPECTs, which do not leave the test early, so this line is reached.
    g_LanguageId = 1033;
}

TEST(NRCheckButton, RadioSetsOnceAndNeverClearsItself) {
    testskin::RecordingParent parent;
    CNRCheckButton on(&parent, 1300, BS_AUTORADIOBUTTON, "On");
    on.setGeometry(0, 0, 60, 20);
    EXPECT_TRUE(on.radio);
    EXPECT_EQ(GlyphCell(on), 9);
    testskin::MousePress(&on, 5, 5);
    testskin::MouseRelease(&on, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_COMMAND) == 1; }, 5000));
    EXPECT_TRUE(on.checkState);
    EXPECT_EQ(GlyphCell(on), 13);
    EXPECT_EQ(CellAt(Grab(&on), 0, 0), std::pair(243, 13));  // no sunken edge on a radio
    testskin::MousePress(&on, 5, 5);
    testskin::MouseRelease(&on, 5, 5);
    // There is no message to wait for here, so the loop runs for a fixed time before the unchanged
    // count is checked.
    PumpFor(30);
    EXPECT_EQ(parent.Count(WM_COMMAND), 1u);
    EXPECT_TRUE(on.checkState);
}

TEST(SkinButton, PicturesByMouseAndThePressedPictureStays) {
    testskin::RecordingParent parent;
    CSkinButton b(&parent, 1007);
    b.move(30, 40);
    ASSERT_EQ(b.LoadSkin(), 1);
    // LoadSkin sets the size to 52 x 60 and keeps the position given by the earlier move.
    EXPECT_EQ(b.geometry(), QRect(30, 40, 52, 60));
    EXPECT_EQ(CellAt(Grab(&b), 5, 5).first, 133);
    testskin::MouseMove(&b, 5, 5);
    EXPECT_EQ(CellAt(Grab(&b), 5, 5).first, 134);
    testskin::MousePress(&b, 5, 5);
    testskin::MouseRelease(&b, 5, 5);
    // The button is up again, yet the pressed picture (132) remains until the mouse leaves; it
    // does not fall back to the hover picture (134).
    EXPECT_EQ(b.Current(), CSkinButton::kPressed);
    EXPECT_EQ(CellAt(Grab(&b), 5, 5).first, 132);
    EXPECT_EQ(parent.Count(WM_COMMAND), 1u);
    testskin::Leave(&b);
    EXPECT_EQ(b.Current(), CSkinButton::kNormal);
}
