/*
 * Paints a time picker in the skin's look and turns clicks and spin steps into changes of one time
 * field. The base picker holds the time and the selected token; focusedField mirrors that
 * selection through OnSelectionChanged, so code here changes field by calling FocusField. The
 * layout arrays filled by UpdateFieldLayout depend on the format and the height, so it runs again
 * after either changes. Painting, hit testing and GetFieldText then read those arrays.
 */
#include "ui/NRTimeCtrl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

using namespace platform;

namespace {
// DrawPickerFace ends its text 19 px before the right edge, so the two widths must change
// together.
constexpr int kSpinWidth = 19;
}

CNRTimeCtrl::CNRTimeCtrl(QWidget* parent, int id)
    : DateTimePicker(parent, id, QStringLiteral("''tt' 'hh':'mm':'ss'")),
      format(QStringLiteral("''tt' 'hh':'mm':'ss'")),
      spin(new CNRSpinCtrl(this, 0)) {
    // Each press then posts the WM_COMMAND that OnMessage answers by repainting the focused field.
    spin->notifyOwner = true;
    // OnMessage cancels the spin's steps by answering 1, so the range only has to leave room on
    // both sides of 0.
    spin->SetRange(-1000000, 1000000);
    ready = true;
}

QFont CNRTimeCtrl::TextFont() const { return g_SkinFont; }

void CNRTimeCtrl::SetTimeFormat(const QString& f) {
    // Read first, so that a selection change while the format is replaced cannot lose it. It is a
    // field number and not a token index, so it still has a meaning in the new format.
    const int field = focusedField;
    format = f;
    if (ready) UpdateFieldLayout();
    SetFormat(f);
    FocusField(field);
}

void CNRTimeCtrl::UpdateFieldLayout() {
    // A one-pixel image supplies a painter for measuring text outside a paint event.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    DrawContext dc(p);
    dc.SelectFont(g_SkinFont);
    auto measure = [&](const QString& s) {
        Rect r;
        dc.DrawText(s, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return std::pair(r.Width(), r.Height());
    };
    for (int i = 0; i < 4; ++i) fieldLength[i] = 0, fieldEnd[i] = 0, fieldRects[i] = Rect();
    // The constructor's format splits into "", "", "tt", " ", "hh", ":", "mm", ":", "ss", "":
    // letter groups at the even indexes from 2, each followed by its literal.
    const QStringList pieces = format.split(u'\'');
    // pieces: before the first quote, the first literal, then field letters and literals in turn.
    int x = measure(pieces.value(0) + pieces.value(1)).first;
    int test = 0;  // 0 AM/PM, 1 12-hour, 2 24-hour, 3 minute, 4 second
    for (qsizetype i = 2; i < pieces.size() && test < 5; i += 2) {
        const QString letters = pieces[i];
        const QString literal = pieces.value(i + 1);
        // test carries over from group to group, so groups are matched in the order AM/PM, hour,
        // minute, second. After tt, hh matches at test 1 and mm then starts at test 2. A group
        // that matches nothing uses up the remaining tests and ends the layout.
        while (test < 5) {
            static const char* kLetters[5] = {"t", "h", "H", "m", "s"};
            const QChar want = QLatin1Char(kLetters[test][0]);
            const bool match = (letters == QString(want) || letters == QString(2, want));
            const int cur = test++;
            if (!match) continue;
            if (cur == 1) clock24 = false;
            if (cur == 2) clock24 = true;
            // Both hour tests share field 1, so tests 3 and 4 become fields 2 and 3.
            const int field = cur == 0 ? 0 : cur <= 2 ? 1 : cur - 1;
            fieldLength[field] = static_cast<int>(letters.size());
            // Fixed samples keep the rectangles independent of the time being shown.
            QString sample = cur == 0 ? (letters.size() == 1 ? QStringLiteral("A") : QStringLiteral("AM"))
                                      : QStringLiteral("00");
            auto [tw, th] = measure(sample);
            const int top = (height - th) / 2;
            // One extra pixel on each side of the text: x = 20 and tw = 14 give a rectangle from
            // 19 to 35.
            fieldRects[field] = Rect(x - 1, top, x - 1 + tw + 2, top + th);
            x += tw;
            x += measure(literal).first;
            // The end includes the literal, so a click on a separator picks the field before it.
            fieldEnd[field] = x;
            break;
        }
    }
}

QString CNRTimeCtrl::GetFieldText(int field) const {
    const QTime t = GetDateTime().time();
    // A one-letter field is padded with a space: 7 gives " 7", while a two-letter field gives
    // "07".
    auto num = [&](int v) { return fieldLength[field] == 2 ? QString::asprintf("%02d", v) : QString::asprintf("%2d", v); };
    switch (field) {
        case 0: return AmPmDesignator(t.hour()).left(fieldLength[0]);
        case 1: {
            int h = t.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (!clock24) h = (h == 0 || h == 12) ? 12 : h % 12;
            return num(h);
        }
        case 2: return num(t.minute());
        case 3: return num(t.second());
        default: return {};
    }
}

void CNRTimeCtrl::resizeEvent(QResizeEvent* e) {
    DateTimePicker::resizeEvent(e);
    if (!ready || QWidget::width() <= 0) return;
    width = QWidget::width();
    height = QWidget::height();
    spin->setGeometry(width - kSpinWidth, 0, kSpinWidth, height);
    UpdateFieldLayout();
}

void CNRTimeCtrl::paintEvent(QPaintEvent*) {
    if (!ready || width <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    DrawPickerFace(dc, width, height, Text(), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, isEnabled());
    if (isEnabled() && focusedField >= 0 && focusedField < 4) {
        // The focused field is painted again over the full text, with the font and light colour
        // that DrawPickerFace left selected.
        Rect r = fieldRects[focusedField];
        dc.FillRect(r, SkinColor::SelectedField);
        Rect tr = r;
        // Takes back the extra left pixel, so the text lands exactly on its first drawing.
        tr.left += 1;
        dc.DrawText(GetFieldText(focusedField), tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

void CNRTimeCtrl::FocusField(int field) {
    static const QChar letters[4] = {u't', u'h', u'm', u's'};
    // The picker's selection follows, and through it the focused field (none for a field the format
    // does not have).
    if (!(field >= 0 && field < 4 && SelectLetter(letters[field]))) SelectToken(-1);
    // Called directly so that focusedField is right on return; if the field is already current,
    // the call does nothing.
    OnSelectionChanged();
}

void CNRTimeCtrl::OnSelectionChanged() {
    int field = -1;
    const int token = SelectedToken();
    if (token >= 0) {
        switch (Tokens()[static_cast<size_t>(token)].letter.unicode()) {
            case 't': field = 0; break;
            case 'h':
            case 'H': field = 1; break;
            case 'm': field = 2; break;
            case 's': field = 3; break;
            default: break;
        }
    }
    if (field == focusedField) return;
    focusedField = field;
    update();
}

void CNRTimeCtrl::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (!ready) return;
    const int x = static_cast<int>(e->position().x());
    int chosen = focusedField;
    // The first field ending right of the click wins; a click beyond the last end keeps the
    // current field.
    for (int i = 0; i < 4; ++i)
        if (fieldLength[i] > 0 && fieldEnd[i] > x) {
            chosen = i;
            break;
        }
    if (chosen != focusedField) FocusField(chosen);
}

void CNRTimeCtrl::focusOutEvent(QFocusEvent* e) {
    // The spin is part of the control: the focus going there keeps the field.
    QWidget* next = QApplication::focusWidget();
    if (focusedField != -1 && !(next && next != this && isAncestorOf(next))) FocusField(-1);
    (void)e;
}

void CNRTimeCtrl::OnValueChanged() {
    // A step may change more than its own field (the AM/PM designator with the hour): the whole text.
    update();
}

intptr_t CNRTimeCtrl::OnMessage(Message& m) {
    if (m.message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(m.lParam);
        // The code is checked before the cast because only this notification carries an NMUPDOWN.
        if (nm && nm->code == UDN_DELTAPOS && nm->hwndFrom == spin->Handle()) {
            auto* ud = static_cast<NMUPDOWN*>(nm);
            // With no field chosen, the step goes to the hour. Only the sign of iDelta counts.
            if (focusedField < 0) FocusField(1);
            StepSelected(ud->iDelta > 0 ? 1 : -1);
            return 1;  // the spin keeps no position of its own
        }
        return 0;
    }
    if (m.message == WM_COMMAND && m.wParam == 1 && ready) {
        if (focusedField >= 0 && focusedField < 4) update(fieldRects[focusedField].ToQRect());
        return 0;
    }
    return DateTimePicker::OnMessage(m);
}
