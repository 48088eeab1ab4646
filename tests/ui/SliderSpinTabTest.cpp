#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "Recorder.h"
#include "TestSkin.h"
#include "ui/LangString.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRSpinCtrl.h"
#include "ui/NRTabCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;
using testskin::CellAt;
using testskin::Grab;

namespace {
// The trackbar codes the parent received, in order.
std::vector<int> Codes(const testskin::RecordingParent& p, uint32_t msg = WM_HSCROLL) {
    std::vector<int> v;
    for (const auto& e : p.got)
        if (e.message == msg) v.push_back(LOWORD(e.wParam));
    return v;
}
void SendKey(QWidget* w, int key, QEvent::Type t) {
    QKeyEvent e(t, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(NRSliderCtrl, NotificationSequences) {
    testskin::RecordingParent parent;
    CNRSliderCtrl s(&parent, 1205);
    s.resize(110, 25);
    s.SetRange(0, 100);
    s.SetPos(40);
    EXPECT_TRUE(parent.got.empty());  // set by code: nothing

    // Drag: a move per step, then the position and one end of track.
    Rect t = s.GetThumbRect();
    testskin::MousePress(&s, t.left + 2, 12);
    testskin::MouseMove(&s, t.left + 12, 12, Qt::LeftButton);
    testskin::MouseMove(&s, t.left + 12, 12, Qt::LeftButton);  // no step: nothing
    testskin::MouseMove(&s, t.left + 22, 12, Qt::LeftButton);
    testskin::MouseRelease(&s, t.left + 22, 12);
    EXPECT_EQ(Codes(parent), (std::vector<int>{TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
    EXPECT_GT(s.GetPos(), 40);
    EXPECT_EQ(HIWORD(parent.got[2].wParam), s.GetPos());
    EXPECT_EQ(parent.got[0].lParam, static_cast<intptr_t>(s.Handle()));

    // Key step, page click, wheel step: each its code and one end of track.
    parent.got.clear();
    int before = s.GetPos();
    SendKey(&s, Qt::Key_Right, QEvent::KeyPress);
    SendKey(&s, Qt::Key_Right, QEvent::KeyRelease);
    EXPECT_EQ(s.GetPos(), before + 1);
    testskin::MousePress(&s, 105, 12);  // right of the thumb
    testskin::MouseRelease(&s, 105, 12);
    EXPECT_EQ(s.GetPos(), before + 1 + 20);
    QWheelEvent wheel(QPointF(50, 12), s.mapToGlobal(QPointF(50, 12)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&s, &wheel);
    EXPECT_EQ(s.GetPos(), before + 20);
    EXPECT_EQ(Codes(parent), (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_LINEUP,
                                               TB_ENDTRACK}));
}

TEST(NRSliderCtrl, HeldPageClickRepeatsUntilTheThumbReachesIt) {
    testskin::RecordingParent parent;
    CNRSliderCtrl s(&parent, 1205);
    s.resize(110, 25);
    s.SetRange(0, 100);
    SetTimerScale(0.01);
    testskin::MousePress(&s, 104, 12);
    ASSERT_TRUE(PumpUntil([&] { return s.GetPos() == 100; }, 5000));
    PumpFor(30);
    testskin::MouseRelease(&s, 104, 12);
    SetTimerScale(1.0);
    std::vector<int> codes = Codes(parent);
    ASSERT_EQ(codes.size(), 6u);  // five pages of 20, then one end of track
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(codes[i], TB_PAGEDOWN);
    EXPECT_EQ(codes.back(), TB_ENDTRACK);
}

TEST(NRSliderCtrl, ChannelAndThumbCells) {
    QWidget host;
    CNRSliderCtrl s(&host, 1);
    s.resize(110, 25);
    s.SetRange(0, 100);
    s.SetPos(50);
    Rect rc = s.GetChannelRect();
    Rect t = s.GetThumbRect();
    QImage img = Grab(&s);
    EXPECT_EQ(CellAt(img, rc.left, rc.top), std::pair(239, 3));     // filled left end
    EXPECT_EQ(CellAt(img, rc.left + 10, rc.top), std::pair(239, 4));
    EXPECT_EQ(CellAt(img, t.right + 4, rc.top), std::pair(239, 1));  // empty after the thumb
    EXPECT_EQ(CellAt(img, rc.right - 1, rc.top), std::pair(239, 2));
    EXPECT_EQ(CellAt(img, t.left + 5, t.top + 3), std::pair(241, 1));
    s.SetPos(100);  // at the right end: the filled right end
    img = Grab(&s);
    EXPECT_EQ(CellAt(img, rc.right - 1, rc.top), std::pair(239, 5));
    s.setEnabled(false);  // all empty, thumb cell 0
    s.SetPos(50);
    img = Grab(&s);
    t = s.GetThumbRect();
    EXPECT_EQ(CellAt(img, rc.left, rc.top), std::pair(239, 0));
    EXPECT_EQ(CellAt(img, rc.left + 10, rc.top), std::pair(239, 1));
    EXPECT_EQ(CellAt(img, rc.right - 1, rc.top), std::pair(239, 2));
    EXPECT_EQ(CellAt(img, t.left + 5, t.top + 3), std::pair(241, 0));
    // Vertical: a thumb and no channel.
    CNRSliderCtrl v(&host, 2, TBS_VERT);
    v.resize(25, 110);
    v.SetRange(0, 10);
    img = Grab(&v);
    Rect vt = v.GetThumbRect();
    EXPECT_EQ(CellAt(img, vt.left + 5, vt.top + 5), std::pair(242, 1));
    int channelCells = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) channelCells += CellAt(img, x, y).first == 240;
    EXPECT_EQ(channelCells, 0);
}

// Ticks: one every `frequency` from the minimum and single ones, the ends always counted. A fixed thumb
// length sets the thumb's size across the channel, which stays centred under the drawn thumb cell.
TEST(NRSliderCtrl, TicksAndThumbLength) {
    QWidget host;
    CNRSliderCtrl s(&host, 1);
    s.resize(110, 30);
    s.SetRange(0, 20);
    EXPECT_EQ(s.GetNumTics(), 2);
    s.SetTicFreq(5);
    EXPECT_TRUE(s.SetTic(7));
    EXPECT_TRUE(s.SetTic(10));  // already one of the frequency's
    EXPECT_TRUE(s.SetTic(20));  // an end
    EXPECT_FALSE(s.SetTic(21));
    EXPECT_EQ(s.GetTicPositions(), (std::vector<int>{5, 7, 10, 15}));
    EXPECT_EQ(s.GetNumTics(), 6);
    s.ClearTics();
    s.SetTicFreq(0);
    EXPECT_EQ(s.GetNumTics(), 2);

    const Rect wide = s.GetThumbRect();
    EXPECT_EQ(wide.Height(), 21);
    s.SetThumbLength(20);
    const Rect t = s.GetThumbRect(), rc = s.GetChannelRect();
    EXPECT_EQ(t.Height(), 20);
    EXPECT_EQ(t.top, 5);
    EXPECT_EQ(rc.top, t.top + 6);
    EXPECT_EQ(CellAt(Grab(&s), t.left + 5, t.top + 3), std::pair(241, 1));
}

TEST(NRSpinCtrl, CellsStepsAndRepeat) {
    testskin::RecordingParent parent;
    CNRSpinCtrl spin(&parent, 1280);
    spin.resize(19, 22);
    spin.SetRange(0, 59);
    spin.SetPos(10);
    spin.notifyOwner = true;
    EXPECT_EQ(spin.Cells(), std::pair(1, 5));
    testskin::MouseMove(&spin, 5, 16);
    EXPECT_EQ(spin.Cells(), std::pair(1, 6));
    testskin::MousePress(&spin, 5, 16);  // lower half
    EXPECT_EQ(spin.Cells(), std::pair(1, 7));
    QImage img = Grab(&spin);
    EXPECT_EQ(CellAt(img, 9, 2), std::pair(246, 1));
    EXPECT_EQ(CellAt(img, 9, 18), std::pair(246, 7));
    testskin::MouseRelease(&spin, 5, 16);
    EXPECT_EQ(spin.GetPos(), 9);
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_COMMAND) == 1; }, 5000));
    EXPECT_EQ(parent.got.back().wParam, 1u);
    EXPECT_EQ(parent.Count(WM_NOTIFY), 1u);
    EXPECT_EQ(parent.Count(WM_VSCROLL), 1u);

    // Held: the step repeats until the release; exactly one WM_COMMAND per press.
    SetTimerScale(0.01);
    parent.got.clear();
    testskin::MouseMove(&spin, 5, 3);
    testskin::MousePress(&spin, 5, 3);
    EXPECT_EQ(spin.GetPos(), 10);
    ASSERT_TRUE(PumpUntil([&] { return spin.GetPos() >= 14; }, 5000));
    testskin::MouseRelease(&spin, 5, 3);
    int stopped = spin.GetPos();
    PumpFor(30);
    EXPECT_EQ(spin.GetPos(), stopped);
    EXPECT_EQ(parent.Count(WM_COMMAND), 1u);
    SetTimerScale(1.0);
    spin.setEnabled(false);
    EXPECT_EQ(spin.Cells(), std::pair(0, 4));
}

TEST(NRTabCtrl, LayoutEnableHoverAndSelection) {
    testskin::RecordingParent owner;
    owner.resize(400, 60);
    g_LanguageId = 1033;
    CNRTabCtrl tab;
    ASSERT_EQ(tab.Create(0, &owner, 0), 1);
    EXPECT_FALSE(tab.isVisible());
    EXPECT_EQ(tab.captions[1], "Setup");
    tab.setGeometry(0, 0, 301, 25);
    owner.show();
    tab.show();
    EXPECT_EQ(tab.tabRects[0], Rect(0, 0, 100, 25));
    EXPECT_EQ(tab.tabRects[2], Rect(200, 0, 300, 25));
    EXPECT_EQ(tab.HitTest(300, 5), -1);  // the last column belongs to no tab

    QImage img = Grab(&tab);
    EXPECT_EQ(CellAt(img, 1, 5), std::pair(255, 3));     // selected tab 0: slices 3..5
    EXPECT_EQ(CellAt(img, 5, 20), std::pair(256, 3));     // its icon in state 3
    EXPECT_EQ(CellAt(img, 104, 20), std::pair(256, 5));   // tab 1 normal: icon 4 + 1
    EXPECT_EQ(CellAt(img, 101, 5), std::pair(255, 0));

    tab.tabEnabled[1] = false;
    testskin::MouseMove(&tab, 150, 10);
    EXPECT_EQ(tab.hoverTab, -1);
    testskin::MousePress(&tab, 150, 10);
    testskin::MouseRelease(&tab, 150, 10);
    EXPECT_EQ(tab.selected, 0);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_COMMAND) == 1; }, 5000));  // posted on every release
    EXPECT_EQ(owner.got.back().wParam, 1003u);
    EXPECT_EQ(owner.got.back().lParam, static_cast<intptr_t>(tab.Handle()));
    img = Grab(&tab);
    EXPECT_EQ(CellAt(img, 104, 20), std::pair(256, 4));  // disabled icon

    testskin::MouseMove(&tab, 250, 10);
    EXPECT_EQ(tab.hoverTab, 2);
    EXPECT_EQ(CellAt(Grab(&tab), 204, 20), std::pair(256, 10));
    testskin::MousePress(&tab, 250, 10);
    EXPECT_EQ(tab.selected, 2);
    testskin::Leave(&tab);
    EXPECT_EQ(tab.hoverTab, -1);
}

// The pointer can come to rest over a tab with no motion reaching the bar (a modal box had the input):
// the press chooses the tab under it all the same, and a press on no tab keeps the choice.
TEST(NRTabCtrl, PressWithoutAMoveChoosesTheTabUnderIt) {
    testskin::RecordingParent owner;
    owner.resize(400, 60);
    CNRTabCtrl tab;
    ASSERT_EQ(tab.Create(0, &owner, 0), 1);
    tab.setGeometry(0, 0, 301, 25);
    owner.show();
    tab.show();
    testskin::MousePress(&tab, 250, 10);
    testskin::MouseRelease(&tab, 250, 10);
    EXPECT_EQ(tab.selected, 2);
    EXPECT_EQ(tab.hoverTab, 2);
    testskin::MousePress(&tab, 300, 10);
    EXPECT_EQ(tab.selected, 2);
}
