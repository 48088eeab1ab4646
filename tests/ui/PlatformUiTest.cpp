/*
 * Tests the platform UI layer: window lookup and notifications, control colours, modal dialogs,
 * drawing, image lists and the group box. Helper windows record what reaches them or answer colour
 * queries, and a dialog turns a posted message into its modal result. The drawing tests paint into
 * an image filled with a known colour, end the painter by closing its block, and then compare
 * single pixels, so a pixel still holding the fill colour shows that nothing was drawn there.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <thread>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

class Parent : public Window {
public:
    std::vector<Message> got;
    bool colour = true;
    QBrush brush{ToQColor(0x112233)};
    // A null return means no answer. The brush is a member, so the returned pointer stays valid
    // after the handler has returned.
    const QBrush* OnCtlColor(CtlColorDC& dc, QWidget*, int kind) override {
        if (!colour || kind != CTLCOLOR_STATIC) return nullptr;
        dc.SetTextColor(0x0000FF);
        return &brush;
    }

protected:
    intptr_t OnMessage(Message& m) override {
        Message copy;
        copy.message = m.message, copy.wParam = m.wParam, copy.lParam = m.lParam;
        got.push_back(std::move(copy));
        return 0;
    }
};

class Child : public Window {
public:
    using Window::Window;
    bool reflect = false;
    QBrush brush{ToQColor(0x445566)};
    // Sets the background but not the text colour, which lets the test tell this answer from the
    // parent's.
    const QBrush* CtlColorReflect(CtlColorDC& dc, int) override {
        if (!reflect) return nullptr;
        dc.SetBkColor(0x010203);
        return &brush;
    }
};

QImage Blank(int w, int h, QRgb c = qRgb(9, 9, 9)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

}  // namespace

TEST(Window, ChildLookupNotificationsAndColourOrder) {
    Parent parent;
    auto* child = new Child(&parent);
    SetDlgCtrlID(child, 1112);
    // Gets no id, which the lookup of id 0 below depends on. Qt deletes it together with its
    // parent.
    auto* plain = new QWidget(&parent);
    EXPECT_EQ(GetDlgItem(&parent, 1112), child);
    EXPECT_EQ(GetDlgItem(&parent, 0), nullptr);  // a widget without an id is not id 0
    EXPECT_EQ(GetDlgItem(&parent, 5), nullptr);
    EXPECT_EQ(ParentWindow(plain), &parent);
    EXPECT_EQ(FromHandle(child->Handle()), child);

    ASSERT_TRUE(NotifyParent(child, BN_CLICKED));
    ASSERT_EQ(parent.got.size(), 1u);  // delivered at once
    EXPECT_EQ(parent.got[0].message, WM_COMMAND);
    // The low word carries the control's id, the high word the notification code.
    EXPECT_EQ(parent.got[0].wParam, MAKEWPARAM(1112, BN_CLICKED));
    EXPECT_EQ(parent.got[0].lParam, static_cast<intptr_t>(child->Handle()));
    // A posted notification waits in the queue, so the count stays at 1 until the pump runs. The
    // assertion on the pump also guards the read of got[1].
    ASSERT_TRUE(PostNotifyParent(child, CBN_SELCHANGE));
    EXPECT_EQ(parent.got.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return parent.got.size() == 2; }, 5000));
    EXPECT_EQ(HIWORD(parent.got[1].wParam), CBN_SELCHANGE);
    EXPECT_FALSE(NotifyParent(&parent, BN_CLICKED));  // no parent window

    // The control's own handler first, then its parent's, else nothing.
    CtlColorResult r = QueryCtlColor(child, CTLCOLOR_STATIC);
    // The child declines while reflect is false, so this answer comes from the parent.
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.dc.text, 0x0000FFu);
    EXPECT_EQ(r.brush.color(), ToQColor(0x112233));
    child->reflect = true;
    r = QueryCtlColor(child, CTLCOLOR_STATIC);
    EXPECT_EQ(r.brush.color(), ToQColor(0x445566));
    // The parent's handler would have set the text colour, so this shows it did not contribute.
    EXPECT_FALSE(r.dc.textSet);
    EXPECT_EQ(r.dc.back, 0x010203u);
    child->reflect = false;
    EXPECT_FALSE(QueryCtlColor(child, CTLCOLOR_EDIT).valid);
    // Colours hold red in the low byte: 0x1EB1FF is blue 0x1E = 30, green 0xB1 = 177, red 0xFF =
    // 255.
    EXPECT_EQ(ToQColor(0x1EB1FF), QColor(255, 177, 30));
    EXPECT_EQ(RGB(0x2B, 0x30, 0x32), 0x32302Bu);
}

namespace {
class EchoDialog : public Dialog {
public:
    int inits = 0;
    bool refuseCancel = false;

protected:
    bool OnInitDialog() override {
        ++inits;
        return true;
    }
    void OnCancel() override {
        // Skipping the base handler is what keeps the dialog open.
        if (!refuseCancel) Dialog::OnCancel();
    }
    intptr_t OnMessage(Message& m) override {
        if (m.message == WM_USER + 7) EndDialog(static_cast<int>(m.wParam));
        return 0;
    }
};
}  // namespace

TEST(Dialog, ModalLoopReceivesPostedMessagesAndTimers) {
    EchoDialog dlg;
    // Taken on the UI thread, so that the worker handles just this value and not the widget.
    HWND h = dlg.Handle();
    // A worker thread posts the result while the dialog runs modally.
    QTimer::singleShot(0, [h] {
        std::thread t([h] { PostMessage(h, WM_USER + 7, 42); });
        // Blocks the UI thread until the worker has posted, which works because posting does not
        // wait for the message to be handled.
        t.join();
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.inits, 1);

    // Escape and the window manager's close both go through OnCancel.
    EchoDialog dlg2;
    dlg2.refuseCancel = true;
    // A zero timer fires once an event loop runs, here the one inside DoModal, so both closes hit
    // a running dialog.
    QTimer::singleShot(0, [&] {
        dlg2.close();
        EXPECT_TRUE(dlg2.isVisible());
        dlg2.refuseCancel = false;
        dlg2.close();
    });
    EXPECT_EQ(dlg2.DoModal(), IDCANCEL);
}

TEST(DrawContext, GdiTextRulesEdgesAndLines) {
    QImage img = Blank(60, 40);
    {
        QPainter p(&img);
        DrawContext dc(p);
        QFont f;
        f.setPixelSize(13);
        dc.SelectFont(f);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        Rect calc(0, 0, 0, 0);
        // DT_CALCRECT measures without drawing and grows the rectangle. With top at 0, bottom
        // equals the returned height.
        int h = dc.DrawText("Hg", calc, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_GT(calc.right, 0);
        EXPECT_EQ(calc.bottom, h);
        // DT_VCENTER without DT_SINGLELINE starts at the top; with it the line is centred.
        dc.DrawText("I", Rect(0, 0, 20, 40), DT_VCENTER);
        dc.DrawText("I", Rect(30, 0, 50, 40), DT_VCENTER | DT_SINGLELINE);
    }
    // Returns the first and last row with a changed pixel in columns x0 up to but not including
    // x1, or -1 for both if there is none.
    auto inkRows = [&](int x0, int x1) {
        int first = -1, last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixel(x, y) != qRgb(9, 9, 9)) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::pair{first, last};
    };
    auto [t0, b0] = inkRows(0, 20);
    auto [t1, b1] = inkRows(30, 50);
    ASSERT_GE(t0, 0);
    ASSERT_GE(t1, 0);
    EXPECT_LT(b0, 16);
    // The middle of the ink should lie near row 20, half of the 40-pixel rectangle; the tolerance
    // allows for font metrics.
    EXPECT_NEAR((t1 + b1) / 2.0, 20.0, 3.0);

    QImage e = Blank(10, 10);
    {
        QPainter p(&e);
        DrawContext dc(p);
        // The edge is two rings deep, and right and bottom are exclusive, so the outer ring ends
        // at pixel 9 and the inner one at 8.
        dc.DrawEdge(Rect(0, 0, 10, 10), EDGE_SUNKEN, BF_RECT);
        dc.SelectPen(0x0000FF);
        dc.MoveTo(3, 5);
        dc.LineTo(7, 5);  // the end point is not drawn
    }
    EXPECT_EQ(FromQRgb(e.pixel(0, 0)), kColor3DShadow);
    EXPECT_EQ(FromQRgb(e.pixel(9, 9)), kColor3DHighlight);
    EXPECT_EQ(FromQRgb(e.pixel(1, 1)), kColor3DDarkShadow);
    EXPECT_EQ(FromQRgb(e.pixel(8, 8)), kColor3DLight);
    EXPECT_EQ(e.pixel(4, 4), qRgb(9, 9, 9));
    EXPECT_EQ(FromQRgb(e.pixel(3, 5)), 0x0000FFu);
    EXPECT_EQ(FromQRgb(e.pixel(6, 5)), 0x0000FFu);
    EXPECT_EQ(e.pixel(7, 5), qRgb(9, 9, 9));
}

TEST(ImageList, CellsFromAStripAndTheMaskRules) {
    QImage strip(25, 3, QImage::Format_RGB32);
    strip.fill(qRgb(10, 20, 30));
    // With cells 4 wide, x = 6 is column 2 of cell 1. It lands at x = 2 when drawn at 0 and at x =
    // 6 when drawn at 4.
    strip.setPixel(6, 1, qRgb(255, 0, 255));  // cell 1
    strip.setPixel(1, 1, qRgb(0, 0, 0));
    ImageList opaque, masked;
    ASSERT_TRUE(opaque.Create(strip, 4, 3, RGB(255, 0, 255), false));
    EXPECT_EQ(opaque.Count(), 6);  // 25 / 4
    ASSERT_TRUE(masked.Create(strip, 4, 3, RGB(255, 0, 255), true));

    QImage out = Blank(8, 3, qRgb(200, 200, 200));
    {
        QPainter p(&out);
        opaque.Draw(p, 1, 0, 0);
        masked.Draw(p, 1, 4, 0);
        opaque.Draw(p, 99, 0, 0);  // outside the list: nothing
    }
    EXPECT_EQ(out.pixel(2, 1), qRgb(0, 0, 0));          // mask colour stored as black, drawn opaque
    EXPECT_EQ(out.pixel(6, 1), qRgb(200, 200, 200));    // transparent with a mask
    EXPECT_EQ(out.pixel(5, 1), qRgb(10, 20, 30));
    ImageList empty;
    EXPECT_FALSE(empty.Create(QImage(), 4, 3, 0, false));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(GroupBox, FrameLineThroughTheTitleAndTitleOnTheBackground) {
    QWidget page;
    auto* box = new platform::GroupBox(&page, 10, QStringLiteral("Alarm Input/Output"));
    box->setGeometry(0, 0, 200, 80);
    QImage img(box->size(), QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    // DrawChildren alone leaves out the widget's own background, so untouched pixels keep the fill
    // colour.
    box->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const int line = QFontMetrics(box->font()).height() / 2;
    // Left edge: the frame's line starts at the middle of the title, nothing above it.
    EXPECT_NE(img.pixel(0, line + 5), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(0, line - 2), qRgb(1, 2, 3));
    // The top line runs at that height right of the title, and the interior below it is left alone.
    EXPECT_NE(img.pixel(195, line), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(100, line + 20), qRgb(1, 2, 3));
    // Untitled: the line is the box's top edge.
    box->setTitle(QString());
    // Wipes the titled frame, which would otherwise remain in the image.
    img.fill(qRgb(1, 2, 3));
    box->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(img.pixel(100, 0), qRgb(1, 2, 3));
}
