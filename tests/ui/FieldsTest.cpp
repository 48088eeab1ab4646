/*
 * Drives the skinned combo box, list, edit, address, static and progress controls through direct
 * calls and hand-made Qt events, then checks their state, the messages they send and the pixels
 * they paint. Painting is checked by grabbing the control into an image and asking CellAt for a
 * pair, the bitmap's number and the cell within it, or by comparing plain colours. Notifications
 * collect in the RecordingParent's got list, and those that are posted show up there only once the
 * event loop has been pumped. g_LanguageId is shared by the whole process, so tests that expect
 * English texts set it before they use string numbers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <string>

#include "Recorder.h"
#include "TestSkin.h"
#include "common/WindowMessages.h"
#include "ui/LangString.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRIPAddressCtrl.h"
#include "ui/NRListCtrl.h"
#include "ui/NRProgressCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;
using testskin::CellAt;
using testskin::Grab;

namespace {
// The events go straight to w, whether or not it has the focus. Key code and text are separate
// arguments so that a caller can pair them as a platform does, such as Key_Backspace with
// character 8. sendEvent delivers at once and takes no ownership, so the events can live on the
// stack.
void Key(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
}  // namespace

TEST(NRComboBox, FaceCellsTextAndNotifications) {
    testskin::RecordingParent parent;
    CNRComboBox combo(&parent, 1301);
    combo.setGeometry(0, 0, 100, 23);
    g_LanguageId = 1033;
    combo.AddStringID(2070);
    combo.AddStringID(2074);
    combo.AddStringID(2221);  // missing in English: an empty item keeps the indices
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetLBText(1), "In");
    // No selection: face and drop button, no text.
    QImage img = Grab(&combo);
    // The second number is the state cell: 0 disabled, 1 normal, 2 hover, 3 pressed, and 4 for the
    // focused face. At a width of 100, x = 80 still belongs to the face and x = 85 to 99 to the
    // drop button.
    EXPECT_EQ(CellAt(img, 1, 10), std::pair(258, 1));
    EXPECT_EQ(CellAt(img, 40, 5), std::pair(258, 1));
    EXPECT_EQ(CellAt(img, 80, 10), std::pair(258, 1));
    EXPECT_EQ(CellAt(img, 85, 10), std::pair(245, 1));
    EXPECT_EQ(CellAt(img, 99, 10), std::pair(245, 1));
    // Set by code: shown, never notified.
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.SetCurSel(7), -1);
    // Selected again because the refused index 7 came in between; the text check below needs item
    // 1 to be current.
    combo.SetCurSel(1);
    // Pumping gives a posted notification time to arrive. Without it the count could be zero just
    // because the queue had not run.
    PumpFor(10);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0u);
    img = Grab(&combo);
    // A pixel that CellAt does not assign to the face bitmap counts as text, so the check does not
    // depend on the font's exact glyph shapes.
    bool textSeen = false;
    for (int x = 3; x < 40 && !textSeen; ++x)
        for (int y = 3; y < 20; ++y) textSeen |= CellAt(img, x, y).first != 258;
    EXPECT_TRUE(textSeen);
    // Hover and pressed faces; disabled.
    combo.hover = true;
    EXPECT_EQ(CellAt(Grab(&combo), 40, 20), std::pair(258, 2));
    combo.pressed = true;
    EXPECT_EQ(CellAt(Grab(&combo), 85, 10), std::pair(245, 3));
    combo.pressed = combo.hover = false;
    combo.setEnabled(false);
    img = Grab(&combo);
    EXPECT_EQ(CellAt(img, 40, 20), std::pair(258, 0));
    EXPECT_EQ(CellAt(img, 85, 10), std::pair(245, 0));
    combo.setEnabled(true);
    // A user's choice (activation) notifies and gives the focused face while the combo has the focus.
    parent.show();
    QApplication::setActiveWindow(&parent);
    combo.setFocus();
    // Focus arrives through the event loop, and FaceCell gives 4 only while the combo has it, so
    // the test stops here if it never comes.
    ASSERT_TRUE(PumpUntil([&] { return combo.hasFocus(); }, 5000));
    emit combo.activated(2);
    ASSERT_EQ(parent.Count(WM_COMMAND), 1u);
    // The control's number is in the low word and the notification code in the high word.
    EXPECT_EQ(parent.got.back().wParam, MAKEWPARAM(1301, CBN_SELCHANGE));
    EXPECT_TRUE(combo.selectionMade);
    EXPECT_EQ(combo.FaceCell(), 4);
    EXPECT_EQ(CellAt(Grab(&combo), 40, 5), std::pair(258, 4));
    combo.clearFocus();
    EXPECT_EQ(combo.FaceCell(), 1);
    EXPECT_EQ(CellAt(Grab(&combo), 40, 5), std::pair(258, 1));
}

TEST(NRComboBox, ListItemCells) {
    // DrawListItem is static and no combo is built in this test, so the images are asked for
    // explicitly first.
    EnsureComboImages();
    QImage img(40, 15, QImage::Format_RGB32);
    img.fill(qRgb(1, 1, 1));
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&img);
        CNRComboBox::DrawListItem(p, Rect(0, 0, 25, 15), QString(), false);
    }
    // 25 px: left end, one middle (ceil(5 / 10) = 1), right end at right - 10.
    EXPECT_EQ(CellAt(img, 0, 7), std::pair(244, 0));
    EXPECT_EQ(CellAt(img, 12, 7), std::pair(244, 1));
    // The middle cell starts at 10 and is 10 wide, so it would cover x = 16. The right end starts
    // at 25 - 10 = 15 and has to be drawn after it to show here.
    EXPECT_EQ(CellAt(img, 16, 7), std::pair(244, 2));
    EXPECT_EQ(CellAt(img, 24, 7), std::pair(244, 2));
    EXPECT_EQ(img.pixel(25, 7), qRgb(1, 1, 1));
    {
        QPainter p(&img);
        CNRComboBox::DrawListItem(p, Rect(0, 0, 40, 15), "Off", true);
    }
    // The highlight reaches both outer corners of a selected item, while the cell still shows just
    // inside at (35, 13): it edges the item and does not cover it.
    EXPECT_EQ(FromQRgb(img.pixel(0, 0)), SkinColor::Highlight);
    EXPECT_EQ(FromQRgb(img.pixel(39, 14)), SkinColor::Highlight);
    EXPECT_EQ(CellAt(img, 35, 13), std::pair(244, 2));
}

TEST(NRListCtrl, RowColoursMarkedRowAndScrolledCells) {
    testskin::RecordingParent parent;
    parent.resize(300, 200);
    CNRListCtrl list(&parent, 1250);
    list.setGeometry(0, 0, 200, 150);
    list.InsertColumn(0, "No.", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Date", LVCFMT_CENTER, 90);
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, QString::number(i + 1));
        list.SetItemText(i, 1, "2024-01-01");
    }
    EXPECT_EQ(list.GetItemText(2, 1), "2024-01-01");
    // Row 9 does not exist; the call reports failure and adds no row.
    EXPECT_FALSE(list.SetItemText(9, 0, "x"));
    list.markedRow = 2;
    list.SetSelectedItem(3);
    parent.show();
    QImage img = Grab(&list);
    const int top = list.Header()->height();
    // Rows are 23 high and start below the header, so row 2 is read at y = 24 + 46 + 1 = 71. img
    // is captured by reference, so after each new grab the same lambda reads the new picture.
    auto rowColour = [&](int row, int x) { return FromQRgb(img.pixel(x, top + 23 * row + 1)); };
    EXPECT_EQ(list.Header()->height(), 24);
    EXPECT_EQ(rowColour(0, 2), 0x32302Bu);
    EXPECT_EQ(rowColour(1, 2), 0x5A5853u);
    EXPECT_EQ(rowColour(2, 2), 0x03C00Du);  // marked
    EXPECT_EQ(rowColour(3, 2), 0x1EB1FFu);  // selected wins
    EXPECT_EQ(list.GetSelectedItem(), 3);
    // Row 2 is now both marked and selected, the case that settles which colour has priority.
    list.SetSelectedItem(2);
    img = Grab(&list);
    EXPECT_EQ(rowColour(2, 2), 0x1EB1FFu);
    list.markedRow = -1;
    list.SetSelectedItem(-1);
    img = Grab(&list);
    // With neither mark nor selection, row 2 returns to the colour of row 0: the two background
    // colours alternate by row.
    EXPECT_EQ(rowColour(2, 2), 0x32302Bu);
    // Cells start one pixel right of the column edge; header cells 0, 1.., 2.
    EXPECT_EQ(rowColour(1, 60), 0x32302Bu);  // the gap at the second column's left edge
    EXPECT_EQ(rowColour(1, 61), 0x5A5853u);
    EXPECT_EQ(CellAt(img, 0, 5), std::pair(250, 0));
    EXPECT_EQ(CellAt(img, 8, 5), std::pair(250, 1));
    EXPECT_EQ(CellAt(img, 55, 5), std::pair(250, 2));

    // Many columns: the format cache grows with them.
    for (int c = 2; c < 14; ++c) list.InsertColumn(c, QString::number(c), LVCFMT_RIGHT, 40);
    list.SetItemText(0, 13, "x");
    img = Grab(&list);
    // Scrolled right by p: every cell moves left by p.
    list.horizontalScrollBar()->setValue(20);
    // The columns now add up to 60 + 90 + 12 * 40 = 630 in a list 200 wide, which is what gives
    // the scroll bar room for the value 20. Header and cells must shift together, or captions
    // would no longer stand above their columns.
    img = Grab(&list);
    EXPECT_EQ(list.Header()->offset(), 20);
    EXPECT_EQ(rowColour(1, 40), 0x32302Bu);  // 60 - 20
    EXPECT_EQ(rowColour(1, 41), 0x5A5853u);
}

TEST(NREdit, FilterGovernsTypingPasteAndDrop) {
    testskin::RecordingParent parent;
    CNREdit edit(&parent, 1005);
    edit.filter = true;
    Key(&edit, Qt::Key_A, "a");
    Key(&edit, Qt::Key_Ampersand, "&");
    Key(&edit, Qt::Key_B, "b");
    Key(&edit, Qt::Key_AsciiTilde, "~");
    // With key code 0 this is only a character to type, and it is refused. The same text sent with
    // Qt::Key_Delete is an editing key and must work, as the next test shows.
    Key(&edit, 0, QString(QChar(0x7F)));
    Key(&edit, 0, QString::fromUtf8("é"));
    EXPECT_EQ(edit.text(), "ab");
    Key(&edit, Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(edit.text(), "a");
    QApplication::clipboard()->setText("x&y");
    Key(&edit, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);  // the shortcut does nothing
    EXPECT_EQ(edit.text(), "a");
    edit.paste();  // the menu's paste: the refused characters are left out
    EXPECT_EQ(edit.text(), "axy");
    QMimeData mime;
    mime.setText("~&");
    // The event keeps only a pointer to mime, which therefore has to outlive the sendEvent call.
    // Both dropped characters are refused, so nothing is inserted.
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    EXPECT_EQ(edit.text(), "axy");
    edit.filter = false;
    Key(&edit, Qt::Key_AsciiTilde, "~");
    EXPECT_EQ(edit.text(), "axy~");
    // 0x7D and 0x7E are neighbours, which pins the upper end of the accepted characters. Passes is
    // static and gives the same answer while this edit's filter is off.
    EXPECT_TRUE(CNREdit::Passes(u'}'));
    EXPECT_FALSE(CNREdit::Passes(u'~'));

    // Dark colours for a read-only edit; one WM_EDIT_FOCUSED with the edit's pointer on focus.
    edit.setReadOnly(true);
    CtlColorResult r = QueryCtlColor(&edit, CTLCOLOR_STATIC);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.dc.back, 0x32302Bu);
    EXPECT_EQ(r.dc.text, 0xFAFAFAu);
    EXPECT_FALSE(QueryCtlColor(&edit, CTLCOLOR_BTN).valid);
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &focus);
    // Cleared after the focus event was delivered, so the message counted below must come from the
    // queue and not from inside sendEvent. The further pump afterwards would reveal a second copy.
    parent.got.clear();
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_EDIT_FOCUSED) == 1; }, 5000));
    PumpFor(10);
    EXPECT_EQ(parent.Count(WM_EDIT_FOCUSED), 1u);
    for (const auto& e : parent.got) {
        if (e.message == WM_EDIT_FOCUSED) {
            EXPECT_EQ(e.wParam, reinterpret_cast<uintptr_t>(&edit));
        }
        if (e.message == WM_COMMAND) {
            EXPECT_NE(HIWORD(e.wParam), EN_SETFOCUS);
        }
    }
}

// Editing and navigation keys reach a filtered edit as the desktop delivers them (key code and the
// text the platform sends with it), with or without Ctrl; Ctrl with a character key types nothing.
TEST(NREdit, FilterLetsEditingAndNavigationKeysThrough) {
    const QString del(QChar(0x7F)), bs(QChar(0x08));
    // Each case starts from "abcd" with the cursor at cursor. Backspace at 2 removes the b and
    // leaves "acd" with the cursor at 1. The whole text is one word, so Ctrl+Left goes from 4 to 0
    // and Ctrl+Delete at 0 empties the edit.
    struct Case {
        const char* name;
        int cursor;
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        const char* after;
        int cursorAfter;
    } cases[] = {
        {"Delete", 1, Qt::Key_Delete, del, Qt::NoModifier, "acd", 1},
        {"Backspace", 2, Qt::Key_Backspace, bs, Qt::NoModifier, "acd", 1},
        {"Home", 3, Qt::Key_Home, "", Qt::NoModifier, "abcd", 0},
        {"End", 1, Qt::Key_End, "", Qt::NoModifier, "abcd", 4},
        {"Left", 2, Qt::Key_Left, "", Qt::NoModifier, "abcd", 1},
        {"Right", 2, Qt::Key_Right, "", Qt::NoModifier, "abcd", 3},
        {"Ctrl+Home", 3, Qt::Key_Home, "", Qt::ControlModifier, "abcd", 0},
        {"Ctrl+End", 1, Qt::Key_End, "", Qt::ControlModifier, "abcd", 4},
        {"Ctrl+Left", 4, Qt::Key_Left, "", Qt::ControlModifier, "abcd", 0},
        {"Ctrl+Right", 0, Qt::Key_Right, "", Qt::ControlModifier, "abcd", 4},
        {"Ctrl+Delete", 0, Qt::Key_Delete, del, Qt::ControlModifier, "", 0},
        {"Shift+Home", 3, Qt::Key_Home, "", Qt::ShiftModifier, "abcd", 0},
        {"Ctrl+B", 2, Qt::Key_B, QString(QChar(0x02)), Qt::ControlModifier, "abcd", 2},
        {"Ctrl+Shift+Q", 2, Qt::Key_Q, QString(QChar(0x11)), Qt::ControlModifier | Qt::ShiftModifier, "abcd", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // plain is the control sample: if Qt itself treated a key differently, both edits would
        // fail, not just the filtered one. A new pair for each case keeps a selection, such as the
        // one Shift+Home leaves, out of the next.
        CNREdit edit, plain;
        edit.filter = true;
        for (CNREdit* e : {&edit, &plain}) {
            e->setText("abcd");
            e->setCursorPosition(c.cursor);
            Key(e, c.key, c.text, c.mods);
        }
        EXPECT_EQ(edit.text(), c.after);
        EXPECT_EQ(edit.cursorPosition(), c.cursorAfter);
        EXPECT_EQ(plain.text(), c.after);  // the same as without the filter
        EXPECT_EQ(plain.cursorPosition(), c.cursorAfter);
    }
    // The road a user takes: type, go home, delete twice.
    CNREdit edit;
    edit.filter = true;
    // Key codes of letters are consecutive, so 'c' gives Qt::Key_A + 2, which is Qt::Key_C; the
    // text stays lower case.
    for (char ch : std::string("abcd")) Key(&edit, Qt::Key_A + (ch - 'a'), QString(QChar(ch)));
    Key(&edit, Qt::Key_Home, "");
    Key(&edit, Qt::Key_Delete, del);
    Key(&edit, Qt::Key_Delete, del);
    EXPECT_EQ(edit.text(), "cd");
}

TEST(NRIPAddressCtrl, FieldLayoutAndAddress) {
    QWidget host;
    CNRIPAddressCtrl ip(&host, 1002);
    ip.resize(130, 24);
    host.show();
    // Four fields of 25 and three gaps of 10 make up the width of 130, so the fields start 35
    // apart.
    EXPECT_EQ(ip.FieldWidth(), 25);
    const int xs[4] = {0, 35, 70, 105};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ip.fields[i]->geometry(), QRect(xs[i], 2, 25, 20)) << i;
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(0xC0A80164u);
    uint32_t a = 0;
    // The return value counts the fields that are not blank. The first field is the highest byte,
    // so 0xC0 goes to field 0 and 0x01 to field 2.
    EXPECT_EQ(ip.GetAddress(a), 4);
    EXPECT_EQ(a, 0xC0A80164u);
    EXPECT_EQ(ip.fields[2]->text(), "1");
    ip.ClearAddress();
    int b0, b1, b2, b3;
    EXPECT_EQ(ip.GetAddress(b0, b1, b2, b3), 0);
    QImage img = Grab(&ip);
    EXPECT_EQ(FromQRgb(img.pixel(0, 0)), 0u);  // black frame
    EXPECT_EQ(FromQRgb(img.pixel(27, 1)), 0x32302Bu);
}

// Keys typed into a filled control, each to the field that has the focus as the keys go: the address
// read back is the one typed.
TEST(NRIPAddressCtrl, TypedAddressComesOutWhole) {
    struct Case {
        const char* typed;  // digits, '.', and 'B' for Backspace, after the first octet is selected
        int filled;         // fields that are not blank
        uint32_t address;
    } cases[] = {
        {"192.168.100.200", 4, 0xC0A864C8u},
        {"1.2.3.4", 4, 0x01020304u},
        {"10..1", 4, 0x0A010103u},  // the second "." ends the empty second octet; "1" goes into the third
        {"255.255.255.255", 4, 0xFFFFFFFFu},
        {"999.7", 4, 0xFF070203u},  // a value above 255 is 255
        // Backspace runs back across the octets, one digit at a time, from the end.
        {"192.168.100.200BBBBB5", 3, 0xC0A80F00u},
        {"1.2.3.4BB9", 3, 0x01020900u},
        {"1.2.3.4BBBBBBB7", 1, 0x07000000u},
    };
    // In the first Backspace case three strokes empty "200" and two more cut "100" to "1"; the 5
    // then makes 15, or 0x0F. In the last case four strokes empty all the fields, three more
    // change nothing, and the 7 lands in the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget host;
        CNRIPAddressCtrl ip(&host, 1002);
        ip.resize(130, 24);
        host.show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        // Known starting values show which octets were never typed into: "999.7" ends in 2 and 3
        // from here, and in "10..1" the second octet still reads 1.
        ip.SetAddress(10, 1, 2, 3);
        // Click into the first octet, End, Shift+Home.
        ip.fields[0]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), ip.fields[0]);
        Key(ip.fields[0], Qt::Key_End, {});
        Key(ip.fields[0], Qt::Key_Home, {}, Qt::ShiftModifier);
        // The first octet must be selected in full, so that the first digit replaces the "10" and
        // is not added to it.
        ASSERT_EQ(ip.fields[0]->selectedText(), "10");
        for (const char* p = c.typed; *p; ++p) {
            // Looked up again for every key, because the control moves the focus between octets on
            // '.' and on Backspace. A pointer kept from the start would send everything to the
            // first field.
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            if (*p == 'B')
                Key(to, Qt::Key_Backspace, QString(QChar(8)));
            else if (*p == '.')
                Key(to, Qt::Key_Period, ".");
            else
                Key(to, Qt::Key_0 + (*p - '0'), QString(QChar(*p)));
        }
        uint32_t a = 0;
        // A blank field adds 0 to the address but is left out of the count, which is how a caller
        // can tell it from a typed 0.
        EXPECT_EQ(ip.GetAddress(a), c.filled);
        EXPECT_EQ(a, c.address) << std::hex << a;
    }
}

TEST(NRStatic, TitleAndFieldLooks) {
    QWidget host;
    CNRStatic s(&host);
    EXPECT_EQ(GetDlgCtrlID(&s), -2);
    s.SetText("stored before the size", false);
    s.resize(45, 21);
    host.show();
    // The text was set before the control had this size, so the rectangle has to follow the
    // resize: 45 - 2 = 43 and 21 - 2 = 19 for the right and bottom edges.
    EXPECT_EQ(s.textRect, Rect(2, 3, 43, 19));
    QImage img = Grab(&s);
    EXPECT_EQ(CellAt(img, 0, 0), std::pair(232, 0));
    EXPECT_EQ(CellAt(img, 12, 0), std::pair(232, 1));
    EXPECT_EQ(CellAt(img, 25, 0), std::pair(232, 1));  // the extra middle at width - 20
    EXPECT_EQ(CellAt(img, 44, 0), std::pair(232, 2));
    g_LanguageId = 1033;
    s.SetTextID(2116);
    EXPECT_EQ(s.text, "Camera");
    EXPECT_TRUE(s.titleLook);
    s.SetTextID(2221);  // missing: the text stays
    EXPECT_EQ(s.text, "Camera");
    img = Grab(&s);
    // SetTextID has switched the control to the title look, so the same grab now shows bitmap 257
    // where SetText with false gave 232.
    EXPECT_EQ(CellAt(img, 1, 0), std::pair(257, 0));
}

TEST(NRProgressCtrl, PercentTextsAndBar) {
    CNRProgressCtrl p;
    // The small ranges give whole numbers with a space before the sign; the larger ones give two
    // decimals with the space after it. 1 of 100000 is 0.001 per cent, yet the text is 0.01, the
    // smallest value above zero that two decimals can show.
    struct Case {
        int lo, hi, pos;
        const char* text;
    } cases[] = {
        {0, 100, 0, "0 %"},      {0, 1000, 1, "0.10% "}, {0, 100, 37, "37 %"},
        {0, 1000, 500, "50.00% "}, {5, 5, 5, "0 %"},     {0, 100000, 1, "0.01% "},
    };
    for (const Case& c : cases) {
        p.SetRange(c.lo, c.hi);
        p.SetPos(c.pos);
        EXPECT_EQ(p.Text(), QString::fromLatin1(c.text)) << c.lo << " " << c.hi << " " << c.pos;
    }
    p.SetRange(0, 100);
    p.SetPos(50);
    p.resize(104, 20);
    QImage img = Grab(&p);
    EXPECT_EQ(FromQRgb(img.pixel(0, 0)), 0x646464u);
    EXPECT_EQ(FromQRgb(img.pixel(1, 1)), 0xB2B2B2u);
    // Two border pixels on each side leave 104 - 4 = 100 for the bar. Half of that fills x = 2 to
    // 51, and 52 is the first empty column.
    EXPECT_EQ(FromQRgb(img.pixel(2, 10)), 0x00FF00u);
    EXPECT_EQ(FromQRgb(img.pixel(51, 10)), 0x00FF00u);
    EXPECT_EQ(FromQRgb(img.pixel(52, 10)), 0x808080u);
    p.SetRange(3, 3);  // empty range: no bar, no division by zero
    img = Grab(&p);
    EXPECT_EQ(FromQRgb(img.pixel(2, 10)), 0x808080u);
}
