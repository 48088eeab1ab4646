// The motion-area editor on a live display window and the motion page against the simulator.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "cgi/CgiTestSupport.h"
#include "pages/AreaEditorTestSupport.h"
#include "pages/MotionAreaHandler.h"
#include "pages/MotionDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"

using areatest::Display;
using areatest::Rgb;
using platform::Rect;

namespace {

// A display window with the motion editor installed as mouse mode 1 and switched on, so mouse
// events sent to the window reach the editor.
struct MotionDisplay : Display {
    MotionDisplay(int w, int h) : Display(w, h) {
        auto handler = std::make_unique<MotionAreaHandler>(&wnd);
        // The raw pointer is taken before the move. From then on the window owns the editor, so
        // the pointer is good only while wnd keeps that handler.
        editor = handler.get();
        wnd.SetMouseActionHandler(1, std::move(handler));
        wnd.SetMouseActionMode(1);
    }
    // Order is first column, first row, last column, last row, both ends included; four times -1
    // means no selection.
    std::vector<int> Cells() const {
        std::vector<int> v(4);
        editor->GetCells(&v[0], &v[1], &v[2], &v[3]);
        return v;
    }
    MotionAreaHandler* editor = nullptr;
};

using Cells = std::vector<int>;

TEST(MotionArea, DragsSnapToWholeCells) {
    MotionDisplay d(480, 312);  // cells 48 x 39
    EXPECT_EQ(d.Cells(), (Cells{-1, -1, -1, -1}));
    // Cells come from dividing the pixel by the cell size, and the rectangle ends where the last
    // cell ends. For the first drag 100 / 48 = 2 and 80 / 39 = 2, so the right edge is 3 * 48 =
    // 144 and the bottom 3 * 39 = 117. Points outside are first pulled to the nearest pixel
    // inside: 700, 900 becomes 479, 311, which is cell 9, 7.
    struct Case {
        QPoint from, to;
        Cells cells;
        Rect rect;
    } cases[] = {
        {{10, 10}, {100, 80}, {0, 0, 2, 2}, Rect(0, 0, 144, 117)},
        {{100, 80}, {10, 10}, {0, 0, 2, 2}, Rect(0, 0, 144, 117)},    // the reverse drag
        {{200, 150}, {700, 900}, {4, 3, 9, 7}, Rect(192, 117, 480, 312)},  // ends outside: the last pixel
        {{300, 200}, {-50, -20}, {0, 0, 6, 5}, Rect(0, 0, 336, 234)},
        {{50, 40}, {50, 40}, {1, 1, 1, 1}, Rect(48, 39, 96, 78)},     // a click selects one cell
    };
    for (const Case& c : cases) {
        d.Drag(c.from, c.to);
        EXPECT_EQ(d.Cells(), c.cells) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(d.editor->SelectionRect(), c.rect) << c.from.x() << "," << c.from.y();
        EXPECT_FALSE(d.editor->Dragging());
    }
    d.RightClick({5, 5});
    EXPECT_EQ(d.Cells(), (Cells{-1, -1, -1, -1}));

    // A client size that is not a multiple of the grid: the strip at the edge belongs to the last cells.
    MotionDisplay odd(485, 317);
    // Cells are still 48 x 39, as 485 / 10 and 317 / 8 are rounded down. Pixel 484 would fall in
    // column 10 and 316 in row 8, so both are limited to 9 and 7. The rectangle stops at 480, 312,
    // without the strip.
    odd.Drag({470, 300}, {484, 316});
    EXPECT_EQ(odd.Cells(), (Cells{9, 7, 9, 7}));
    EXPECT_EQ(odd.editor->SelectionRect(), Rect(432, 273, 480, 312));
}

TEST(MotionArea, SetAreaAndTheCameraText) {
    MotionDisplay d(480, 312);
    // The cells are stored as given, without limiting them to the grid, so GetCells returns row 9
    // unchanged.
    d.editor->SetArea(0, 2, 7, 9);
    EXPECT_EQ(d.Cells(), (Cells{0, 2, 7, 9}));
    // row 9 is outside the grid: its edges count as 0
    EXPECT_EQ(d.editor->SelectionRect(), Rect(0, 78, 0, 0));
    // One digit per value, in the order of GetCells. Columns 1 to 5 span 48 to 6 * 48 = 288, rows
    // 3 to 7 span 117 to 8 * 39 = 312.
    d.editor->SetAreaFromString("1357");
    EXPECT_EQ(d.Cells(), (Cells{1, 3, 5, 7}));
    EXPECT_EQ(d.editor->SelectionRect(), Rect(48, 117, 288, 312));
    // A character that is not a digit reads as 0 here, while aaaa below is the camera's text for
    // no selection.
    d.editor->SetAreaFromString("1x5?");
    EXPECT_EQ(d.Cells(), (Cells{1, 0, 5, 0}));
    d.editor->SetAreaFromString("aaaa");
    EXPECT_EQ(d.Cells(), (Cells{-1, -1, -1, -1}));
    EXPECT_EQ(d.editor->SelectionRect(), Rect());
}

TEST(MotionArea, GridSelectionAndDragAreDrawnOnThePicture) {
    MotionDisplay d(480, 312);
    const QColor grey(40, 40, 40), green = Rgb(MotionAreaHandler::kGridColour),
                 mark = Rgb(MotionAreaHandler::kSelectionColour);
    QImage shown = d.Frame();
    ASSERT_EQ(shown.size(), QSize(480, 312));
    EXPECT_EQ(QColor(shown.pixel(48 * 3, 200)), green);   // a column line
    EXPECT_EQ(QColor(shown.pixel(300, 39 * 5)), green);   // a row line
    EXPECT_EQ(QColor(shown.pixel(479, 150)), green);      // the window's outline
    EXPECT_EQ(QColor(shown.pixel(20, 20)), grey);
    EXPECT_EQ(QColor(shown.pixel(100, 60)), grey);

    d.Drag({10, 10}, {100, 80});
    shown = d.Frame();
    // The border is centred on the cell edge: 5 px around x = 144 cover 142 to 146, and 147 is
    // picture again.
    EXPECT_EQ(QColor(shown.pixel(144, 60)), mark);  // the selection's right edge
    EXPECT_EQ(QColor(shown.pixel(146, 60)), mark);  // 5 px wide
    EXPECT_EQ(QColor(shown.pixel(147, 60)), grey);
    EXPECT_EQ(QColor(shown.pixel(100, 117)), mark);  // its bottom edge
    EXPECT_EQ(QColor(shown.pixel(100, 60)), grey);   // inside

    // while dragging, the rectangle under the mouse is drawn as well
    d.Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {300, 200});
    // The events are sent one by one instead of through Drag, so that a frame can be taken before
    // the release. A move names no button of its own, but the left one is still held.
    d.Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {400, 260});
    EXPECT_TRUE(d.editor->Dragging());
    shown = d.Frame();
    // The drag rectangle follows the mouse and is not snapped: 400 is no column edge (384 and 432
    // are) and 200 is no row edge.
    EXPECT_EQ(QColor(shown.pixel(400, 230)), mark);
    EXPECT_EQ(QColor(shown.pixel(350, 200)), mark);
    EXPECT_EQ(QColor(shown.pixel(144, 60)), mark);  // the old selection stays until the release
    d.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {400, 260});
    d.RightClick({1, 1});
    shown = d.Frame();
    // Both points lie off the grid lines, so grey here shows that the selection and the drag
    // rectangle are gone.
    EXPECT_EQ(QColor(shown.pixel(400, 230)), grey);
    EXPECT_EQ(QColor(shown.pixel(146, 60)), grey);

    // A camera block beyond the grid is drawn at the grid's edge.
    d.editor->SetAreaFromString("0279");
    shown = d.Frame();
    // Row 9 is limited to the bottom edge at 312 for drawing, although SelectionRect counts its
    // edges as 0. The 5 px line there reaches up to 310; column 7 ends at 8 * 48 = 384.
    EXPECT_EQ(QColor(shown.pixel(200, 310)), mark);
    EXPECT_EQ(QColor(shown.pixel(384, 200)), mark);

    // The default editor of mode 0 draws nothing.
    d.wnd.SetMouseActionMode(0);
    EXPECT_EQ(QColor(d.Frame().pixel(48 * 3, 200)), grey);
}

// The display requests of the motion page, answered by an editor on a real display window.
class Requests : public IDispWndRequestHandler {
public:
    // The editor is only borrowed and must outlive this object.
    explicit Requests(MotionAreaHandler* editor) : editor_(editor) {}
    int GetMotionArea(int* c1, int* r1, int* c2, int* r2) override {
        int v[4];
        editor_->GetCells(&v[0], &v[1], &v[2], &v[3]);
        // With no selection the outputs stay untouched, and the 0 tells the caller not to read
        // them.
        if (v[0] == -1) return 0;
        *c1 = v[0], *r1 = v[1], *c2 = v[2], *r2 = v[3];
        return 1;
    }
    int ClearMotionArea() override {
        editor_->SetAreaFromString("aaaa");
        return 1;
    }
    int GetPrivacyArea(int*, int*, int*, int*) override { return 0; }
    int ClearPrivacyArea() override { return 0; }
    int SetPrivacyColor(const QString&) override { return 0; }

private:
    MotionAreaHandler* editor_;
};

// The page asks Requests for the selection, which reads the editor on a separate display window;
// Apply then sends the settings to the simulator through cgi.
class MotionPageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs; resetting the empty
        // page pointer is then harmless.
        ASSERT_FALSE(SignIn().isEmpty());
        display = std::make_unique<MotionDisplay>(480, 312);
        requests = std::make_unique<Requests>(display->editor);
        pageHost.resize(800, 560);
        pageHost.show();
        page = std::make_unique<CMotionDlg>(requests.get(), &pageHost);
        page->setGeometry(0, 0, 700, 520);
        page->show();
    }
    void TearDown() override {
        page.reset();
        SimFixture::TearDown();
    }
    MotionInfo Fetch(const QJsonObject& motion) {
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", QJsonObject{{"motion", motion}}}}).toJson());
        const size_t before = owner.Count(CGI_MOTION);
        cgi->GetMotionList();
        // A function that returns a value cannot use ASSERT, so a missing reply is recorded as a
        // failure and an empty record is returned instead of reading through null.
        EXPECT_TRUE(WaitKind(CGI_MOTION, before + 1));
        const MotionInfo* m = owner.Last<MotionInfo>(CGI_MOTION);
        return m ? *m : MotionInfo{};
    }
    QStringList Apply() {
        // The log length before the click limits the result to the requests this click caused;
        // Settle must come before the log is read.
        const int mark = sim.LogLines().size();
        areatest::Click(page->ApplyButton());
        EXPECT_TRUE(Settle());
        return areatest::CgiTargets(sim, mark);
    }
    void Slide(int pos, int code) {
        page->Sensitivity()->SetPos(pos);
        // The page is told as a trackbar tells its parent: the code in the low word, the position
        // in the high word and the slider's handle as the last argument. The position is set first
        // so that both agree.
        platform::SendMessageNow(page->Handle(), platform::WM_HSCROLL, platform::MAKEWPARAM(code, pos),
                                 static_cast<intptr_t>(page->Sensitivity()->Handle()));
    }

    // The order matters: members are destroyed from the last to the first, so the page goes before
    // the requests it uses, and those before the display with the editor.
    platform::Window pageHost;
    std::unique_ptr<MotionDisplay> display;
    std::unique_ptr<Requests> requests;
    std::unique_ptr<CMotionDlg> page;
};

TEST_F(MotionPageTest, FillsFromTheRecordAndAppliesTheSelection) {
    EXPECT_EQ(page->Title()->text, "Motion Area");
    EXPECT_EQ(page->AlarmOnScreen()->text(), "Motion Alarm On Screen");
    EXPECT_EQ(page->Sensitivity()->GetRangeMin(), 1);
    EXPECT_EQ(page->Sensitivity()->GetRangeMax(), 28);
    // Layout of a 700-px page: X = 100.
    EXPECT_EQ(page->Title()->geometry(), QRect(270, 40, 160, 21));
    EXPECT_EQ(platform::GetDlgItem(page.get(), CMotionDlg::kIdFrame)->geometry(), QRect(90, 80, 540, 417));
    EXPECT_EQ(page->AlarmOnScreen()->geometry(), QRect(122, 100, 200, 21));
    EXPECT_EQ(page->Sensitivity()->geometry(), QRect(235, 457, 110, 25));
    EXPECT_EQ(page->ClearButton()->geometry(), QRect(380, 462, 110, 21));
    EXPECT_EQ(page->ApplyButton()->geometry(), QRect(495, 462, 110, 21));
    EXPECT_EQ(page->ApplyButton()->caption, "Apply");
    EXPECT_EQ(page->ClearButton()->iconBase, 8);

    // Apply before the page was filled sends nothing.
    EXPECT_TRUE(Apply().isEmpty());

    page->SetMotionInfo(Fetch({{"alarmonscreen", "off"}, {"blocks", "0279"}, {"sensitivity", "12"}}), cgi.get());
    EXPECT_EQ(page->Sensitivity()->GetPos(), 12);
    EXPECT_EQ(page->ValueText(), "12");
    EXPECT_FALSE(page->AlarmOnScreen()->checkState);

    // This drag selects cells 0, 0 to 2, 2, so Apply must send 0022 from the editor and not the
    // 0279 of the fetched record.
    display->Drag({10, 10}, {100, 80});
    areatest::Click(page->AlarmOnScreen());
    EXPECT_TRUE(page->AlarmOnScreen()->checkState);
    // Thumb tracking is a move still in progress, so the label has to follow before the thumb is
    // released.
    Slide(20, TB_THUMBTRACK);
    EXPECT_EQ(page->ValueText(), "20");
    EXPECT_EQ(Apply(), (QStringList{"/Basic.cgi?root.motion.alarmonscreen=on", "/Basic.cgi?root.motion.blocks=0022",
                                    "/Basic.cgi?root.motion.sensitivity=20"}));
    // Apply also writes the sent values into the page's own record; block[2] is the last column.
    EXPECT_EQ(page->Motion().block[2], 2);
    EXPECT_EQ(page->Motion().sensitivity, 20);
    const QJsonObject stored = Store()["store"].toObject()["motion"].toObject();
    EXPECT_EQ(stored["blocks"].toString(), "0022");
    EXPECT_EQ(stored["sensitivity"].toString(), "20");

    // A right click removes the selection: Apply sends the clear value. So does Clear.
    display->Drag({200, 100}, {300, 200});
    display->RightClick({5, 5});
    // Index 1 is the blocks request, the second of the three that Apply sends.
    EXPECT_EQ(Apply()[1], "/Basic.cgi?root.motion.blocks=aaaa");
    display->Drag({200, 100}, {300, 200});
    areatest::Click(page->ClearButton());
    // Clear empties the editor at once through ClearMotionArea, before anything is sent.
    EXPECT_EQ(display->Cells(), (Cells{-1, -1, -1, -1}));
    EXPECT_EQ(Apply()[1], "/Basic.cgi?root.motion.blocks=aaaa");
    EXPECT_EQ(page->Motion().block[0], -1);
}

TEST_F(MotionPageTest, SensitivityZeroShowsOffUntilTheSliderMoves) {
    page->SetMotionInfo(Fetch({{"sensitivity", "0"}, {"alarmonscreen", "on"}}), cgi.get());
    EXPECT_EQ(page->ValueText(), "OFF");
    EXPECT_TRUE(page->AlarmOnScreen()->checkState);
    EXPECT_EQ(page->Sensitivity()->GetPos(), 1);  // the slider cannot reach 0
    // The position stays at 1, yet the scroll message alone changes the label from OFF to 1.
    Slide(1, TB_ENDTRACK);
    EXPECT_EQ(page->ValueText(), "1");
    // A real drag of the thumb to the right end updates the label on the way.
    CNRSliderCtrl* s = page->Sensitivity();
    const QPoint thumb = s->GetThumbRect().ToQRect().center();
    auto send = [&](QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons bs, QPoint at) {
        QMouseEvent e(t, at, s->mapToGlobal(at), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(s, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, thumb);
    // The target is 50 px past the right end, so the position must stop at the maximum, 28. The
    // label is read before the button is released.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {s->width() + 50, thumb.y()});
    EXPECT_EQ(page->ValueText(), "28");
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {s->width() + 50, thumb.y()});
    // Nothing was selected on the display, so the clear value goes out for the blocks.
    EXPECT_EQ(Apply(), (QStringList{"/Basic.cgi?root.motion.alarmonscreen=on", "/Basic.cgi?root.motion.blocks=aaaa",
                                    "/Basic.cgi?root.motion.sensitivity=28"}));
}

}  // namespace
