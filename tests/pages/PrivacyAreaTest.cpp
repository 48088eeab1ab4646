// The privacy-area editor on a live display window and the privacy page against the simulator.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include "cgi/CgiTestSupport.h"
#include "pages/AreaEditorTestSupport.h"
#include "pages/PrivacyAreaHandler.h"
#include "pages/PrivacyDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRStatic.h"

using areatest::Display;
using platform::Rect;

namespace {

struct PrivacyDisplay : Display {
    PrivacyDisplay(int w, int h) : Display(w, h) {
        auto handler = std::make_unique<PrivacyAreaHandler>(&wnd);
        editor = handler.get();
        wnd.SetMouseActionHandler(2, std::move(handler));
        wnd.SetMouseActionMode(2);
    }
    std::vector<int> Area() const {  // left, right, top, bottom in camera units
        std::vector<int> v(4, -7);
        EXPECT_EQ(editor->GetArea(&v[0], &v[1], &v[2], &v[3]), 1);
        return v;
    }
    PrivacyAreaHandler* editor = nullptr;
};

using Values = std::vector<int>;

TEST(PrivacyArea, DragsAreCutAtTheWindowAndMeasuredInCameraUnits) {
    PrivacyDisplay d(480, 270);
    EXPECT_FALSE(d.editor->MaskOff());
    EXPECT_EQ(d.Area(), (Values{0, 0, 0, 0}));
    d.Drag({48, 27}, {240, 135});
    EXPECT_EQ(d.editor->MaskRect(), Rect(48, 27, 240, 135));
    EXPECT_EQ(d.Area(), (Values{128, 640, 72, 360}));
    d.Drag({240, 135}, {48, 27});  // the reverse drag
    EXPECT_EQ(d.editor->MaskRect(), Rect(48, 27, 240, 135));
    d.Drag({300, 200}, {700, -40});  // beyond the window: cut at its edges
    EXPECT_EQ(d.editor->MaskRect(), Rect(300, 0, 480, 200));
    EXPECT_EQ(d.Area(), (Values{800, 1280, 0, 533}));
    d.Drag({500, 10}, {600, 100});  // wholly outside: empty
    EXPECT_EQ(d.editor->MaskRect(), Rect());
    d.editor->SetArea(100, 300, 200, 400);
    EXPECT_EQ(d.editor->MaskRect(), Rect(37, 75, 112, 150));
    d.RightClick({5, 5});
    EXPECT_EQ(d.editor->MaskRect(), Rect());
}

TEST(PrivacyArea, ColoursAndWhatIsPainted) {
    PrivacyDisplay d(480, 270);
    const QColor grey(40, 40, 40);
    EXPECT_EQ(QColor(d.Frame().pixel(100, 100)), grey);  // no rectangle: nothing drawn
    d.editor->SetColor("Gray");
    EXPECT_EQ(d.editor->Colour(), platform::RGB(192, 192, 192));
    d.Drag({48, 27}, {240, 135});
    QImage shown = d.Frame();
    EXPECT_EQ(QColor(shown.pixel(100, 100)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(shown.pixel(48, 60)), QColor(0, 0, 0));  // the 1-px outline
    EXPECT_EQ(QColor(shown.pixel(240, 60)), grey);
    EXPECT_EQ(QColor(shown.pixel(300, 60)), grey);

    // While dragging, the rectangle under the mouse is painted instead.
    d.editor->SetColor("WHITE");
    d.Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {300, 150});
    d.Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {400, 250});
    shown = d.Frame();
    EXPECT_EQ(QColor(shown.pixel(350, 200)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(shown.pixel(100, 100)), grey);
    d.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {400, 250});
    EXPECT_EQ(d.editor->MaskRect(), Rect(300, 150, 400, 250));

    // A name outside the table switches the mask off and keeps the rectangle; a drag then changes nothing.
    d.editor->SetColor("purple");
    EXPECT_TRUE(d.editor->MaskOff());
    EXPECT_EQ(d.editor->MaskRect(), Rect(300, 150, 400, 250));
    EXPECT_EQ(QColor(d.Frame().pixel(350, 200)), grey);
    d.Drag({10, 10}, {50, 50});
    EXPECT_EQ(d.editor->MaskRect(), Rect(300, 150, 400, 250));
    d.editor->SetColor("black");
    EXPECT_EQ(QColor(d.Frame().pixel(350, 200)), QColor(1, 1, 1));
    // "none" hides the mask and empties the rectangle.
    d.editor->SetColor("NONE");
    EXPECT_TRUE(d.editor->MaskOff());
    EXPECT_EQ(d.editor->MaskRect(), Rect());
}

// The display requests of the privacy page, answered by an editor on a real display window.
class Requests : public IDispWndRequestHandler {
public:
    explicit Requests(PrivacyAreaHandler* editor) : editor_(editor) {}
    int GetMotionArea(int*, int*, int*, int*) override { return 0; }
    int ClearMotionArea() override { return 0; }
    int GetPrivacyArea(int* a, int* b, int* c, int* d) override {
        editor_->GetArea(a, c, b, d);
        return 1;
    }
    int ClearPrivacyArea() override {
        editor_->ClearArea();
        return 1;
    }
    int SetPrivacyColor(const QString& colour) override {
        editor_->SetColor(colour);
        return 1;
    }

private:
    PrivacyAreaHandler* editor_;
};

class PrivacyPageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_FALSE(SignIn().isEmpty());
        display = std::make_unique<PrivacyDisplay>(480, 270);
        requests = std::make_unique<Requests>(display->editor);
        pageHost.resize(800, 560);
        pageHost.show();
        page = std::make_unique<CPrivacyDlg>(requests.get(), &pageHost);
        page->setGeometry(0, 0, 700, 520);
        page->show();
    }
    void TearDown() override {
        page.reset();
        SimFixture::TearDown();
    }
    PrivacyInfo Fetch(const QJsonObject& privacy) {
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", QJsonObject{{"privacy", privacy}}}}).toJson());
        const size_t before = owner.Count(CGI_PRIVACY);
        cgi->GetPrivacyList();
        EXPECT_TRUE(WaitKind(CGI_PRIVACY, before + 1));
        const PrivacyInfo* p = owner.Last<PrivacyInfo>(CGI_PRIVACY);
        return p ? *p : PrivacyInfo{};
    }
    QStringList Apply() {
        const int mark = sim.LogLines().size();
        areatest::Click(page->ApplyButton());
        EXPECT_TRUE(Settle());
        return areatest::CgiTargets(sim, mark);
    }
    // The user picks entry `index` of the colour list with the keyboard.
    void Choose(int index) {
        CNRComboBox* list = page->ColourList();
        while (list->currentIndex() != index) {
            QKeyEvent key(QEvent::KeyPress, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &key);
        }
    }

    platform::Window pageHost;
    std::unique_ptr<PrivacyDisplay> display;
    std::unique_ptr<Requests> requests;
    std::unique_ptr<CPrivacyDlg> page;
};

TEST_F(PrivacyPageTest, FillsFromTheRecordAndAppliesColourAndRectangle) {
    EXPECT_EQ(page->Title()->text, "Privacy Area");
    EXPECT_EQ(platform::GetDlgItem(page.get(), CPrivacyDlg::kIdColourLabel)->property("text").toString(), "Privacy Color");
    CNRComboBox* list = page->ColourList();
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetLBText(3), "WHITE");
    EXPECT_EQ(list->GetCurSel(), 0);
    // Layout of a 700-px page: X = 100.
    EXPECT_EQ(page->Title()->geometry(), QRect(260, 40, 180, 21));
    EXPECT_EQ(platform::GetDlgItem(page.get(), CPrivacyDlg::kIdFrame)->geometry(), QRect(90, 90, 520, 417));
    EXPECT_EQ(list->geometry().topLeft(), QPoint(240, 462));
    EXPECT_EQ(page->ClearButton()->geometry(), QRect(365, 462, 110, 21));
    EXPECT_EQ(page->ApplyButton()->geometry(), QRect(480, 462, 110, 21));

    EXPECT_TRUE(Apply().isEmpty());  // not filled yet

    // The camera's colour in another case selects the list entry.
    page->SetPrivacyInfo(Fetch({{"color", "Black"}, {"size", "100+200+300+400"}}), cgi.get());
    EXPECT_EQ(list->GetCurSel(), 1);
    // A colour outside the list leaves the selection.
    page->SetPrivacyInfo(Fetch({{"color", "pink"}}), cgi.get());
    EXPECT_EQ(list->GetCurSel(), 1);

    Choose(2);  // GRAY: the overlay follows at once, nothing is sent
    EXPECT_EQ(display->editor->Colour(), platform::RGB(192, 192, 192));
    display->Drag({48, 27}, {240, 135});
    EXPECT_EQ(Apply(), (QStringList{"/Basic.cgi?root.privacy.color=gray", "/Basic.cgi?root.privacy.size=128+72+640+360"}));
    EXPECT_EQ(page->Privacy().size[2], 640);
    const QJsonObject stored = Store()["store"].toObject()["privacy"].toObject();
    EXPECT_EQ(stored["size"].toString(), "128+72+640+360");
    EXPECT_EQ(stored["color"].toString(), "gray");

    // Clear empties the rectangle: four zeros.
    areatest::Click(page->ClearButton());
    EXPECT_EQ(display->editor->MaskRect(), Rect());
    EXPECT_EQ(Apply(), (QStringList{"/Basic.cgi?root.privacy.color=gray", "/Basic.cgi?root.privacy.size=0+0+0+0"}));

    // NONE hides the mask and empties the rectangle at once.
    display->Drag({48, 27}, {240, 135});
    Choose(0);
    EXPECT_TRUE(display->editor->MaskOff());
    EXPECT_EQ(display->editor->MaskRect(), Rect());
    EXPECT_EQ(Apply(), (QStringList{"/Basic.cgi?root.privacy.color=none", "/Basic.cgi?root.privacy.size=0+0+0+0"}));
}

}  // namespace
