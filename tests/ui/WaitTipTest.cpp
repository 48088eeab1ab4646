#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>

#include "Recorder.h"
#include "TestSkin.h"
#include "ui/LangString.h"
#include "ui/SkinResources.h"
#include "ui/ToolTip.h"
#include "ui/WaitDlg.h"

using namespace platform;

namespace {
void PressKey(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs `dlg` modally; `during` runs inside the modal loop (from a timer), then `end` unless the dialog
// already ended. Returns the result.
int RunModal(CWaitDlg& dlg, const std::function<void()>& during) {
    QTimer::singleShot(0, &dlg, [&] { during(); });
    return dlg.DoModal();
}
}  // namespace

TEST(CWaitDlg, WithoutStopNothingButTheOwnerEndsIt) {
    testskin::RecordingParent owner;
    CWaitDlg dlg(&owner);
    dlg.SetMessage("Please Wait . . . Now Update . . .", false);
    // The dots stay on the line of the word before them when the text wraps.
    EXPECT_FALSE(dlg.messageField->text().contains(" ."));
    EXPECT_EQ(dlg.message, "Please Wait . . . Now Update . . .");
    const int templateY = dlg.messageField->y();
    int seenY = -1;
    bool stopVisible = true;
    int r = RunModal(dlg, [&] {
        seenY = dlg.messageField->y();
        stopVisible = dlg.stopButton->isVisible();
        PressKey(&dlg, Qt::Key_Escape);
        PressKey(&dlg, Qt::Key_Return);
        dlg.close();  // the window manager's close
        EXPECT_TRUE(dlg.isVisible());
        dlg.SetMessage("changed", true);  // the text at once, the button stays hidden
        EXPECT_EQ(dlg.messageField->text(), "changed");
        EXPECT_EQ(dlg.message, "changed");
        EXPECT_FALSE(dlg.stopButton->isVisible());
        // The owner's result arrives as a posted message while the dialog is modal.
        PostMessage(owner.Handle(), WM_USER + 1);
        PumpUntil([&] { return owner.Count(WM_USER + 1) == 1; }, 5000);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(seenY, templateY + 20);
    EXPECT_FALSE(stopVisible);
    EXPECT_EQ(owner.Count(WM_USER + 1), 1u);
}

TEST(CWaitDlg, StopButtonAndEscapeCancel) {
    g_LanguageId = 1033;
    CWaitDlg dlg;
    dlg.SetMessage("Now downloading wait a minutes. . .", true);
    int r = RunModal(dlg, [&] {
        EXPECT_TRUE(dlg.stopButton->isVisible());
        EXPECT_EQ(dlg.stopButton->caption, "Cancel");
        EXPECT_EQ(dlg.stopButton->iconBase, 4);
        EXPECT_EQ(dlg.stopButton->textAlign, 1);
        EXPECT_EQ(dlg.stopButton->height(), 21);
        testskin::MousePress(dlg.stopButton, 5, 5);
        testskin::MouseRelease(dlg.stopButton, 5, 5);
    });
    EXPECT_EQ(r, IDCANCEL);

    // In every language the caption fits right of the icon; a longer word widens the button about
    // its centre, English keeps the template's 75 px.
    for (uint16_t language : {1033, 1042, 1049}) {
        g_LanguageId = language;
        CWaitDlg shown;
        shown.SetMessage("x", true);
        const QRect before(shown.stopButton->geometry());
        RunModal(shown, [&] {
            const QRect b = shown.stopButton->geometry();
            EXPECT_LE(31 + QFontMetrics(g_SkinFont).horizontalAdvance(shown.stopButton->caption), b.width() - 2)
                << language;
            EXPECT_LE(std::abs(b.center().x() - before.center().x()), 1) << language;
            if (language == 1033) {
                EXPECT_EQ(b.width(), 75);
            }
            shown.EndDialog(IDOK);
        });
    }
    g_LanguageId = 1033;

    CWaitDlg dlg2;
    dlg2.SetMessage("x", true);
    EXPECT_EQ(RunModal(dlg2, [&] { PressKey(&dlg2, Qt::Key_Escape); }), IDCANCEL);
}

TEST(CWaitDlg, DraggedByItsBody) {
    CWaitDlg dlg;
    dlg.SetMessage("x", false);
    dlg.CreateModeless();
    dlg.move(100, 100);
    dlg.show();
    QPoint start = dlg.pos();
    testskin::MousePress(&dlg, 5, 5);
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 35), dlg.mapToGlobal(QPointF(25, 35)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    testskin::MouseRelease(&dlg, 25, 35);
    EXPECT_EQ(dlg.pos(), start + QPoint(20, 30));
    dlg.EndDialog(IDOK);
}

TEST(CToolTip, PlacedBesideThePointAndSizedToTheText) {
    QWidget owner;
    CToolTip tip;
    tip.Show(100, 50, "12:30");  // no window yet: nothing
    EXPECT_FALSE(tip.isVisible());
    ASSERT_EQ(tip.Create(&owner), 1);
    EXPECT_FALSE(tip.isVisible());
    QImage scratch(1, 1, QImage::Format_RGB32);
    Rect r;
    {
        QPainter p(&scratch);
        DrawContext dc(p);
        dc.SelectFont(CToolTip::Font());
        dc.DrawText("12:30", r, DT_CALCRECT | DT_SINGLELINE);
    }
    tip.Show(100, 50, "12:30");
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry(), QRect(110, 60, r.Width() + 10, r.Height() + 10));
    QImage img = testskin::Grab(&tip);
    EXPECT_EQ(FromQRgb(img.pixel(0, 0)), 0x050505u);
    EXPECT_EQ(FromQRgb(img.pixel(2, 2)), 0xDCFAFAu);
    tip.Show(10, 10, "");  // an empty text leaves the tip as it was
    EXPECT_EQ(tip.text, "12:30");
    EXPECT_EQ(tip.pos(), QPoint(110, 60));
}
