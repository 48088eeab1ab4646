/*
 * Edits an IPv4 address in four octet fields and sends the parent EN_CHANGE when the user edits
 * one. The textEdited handler caps the octet and moves the focus on, while eventFilter() sees keys
 * before the field does and handles "." and Backspace across fields. The two share movedOnTo_,
 * which the handler sets and the next key or mouse press clears. Layout() and paintEvent() both
 * build on FieldWidth(), which keeps the dots between the fields.
 */
#include "ui/NRIPAddressCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "ui/SkinResources.h"

using namespace platform;

CNRIPAddressCtrl::CNRIPAddressCtrl(QWidget* parent, int id) : Window(parent) {
    SetDlgCtrlID(this, id);
    for (int i = 0; i < 4; ++i) {
        auto* f = new CNREdit(this, 0);
        f->setFrame(false);
        f->setAlignment(Qt::AlignCenter);
        f->setMaxLength(3);
        // Takes the place of the validator CNREdit installs. It limits only the digits, so 999
        // passes here and is capped in the handler below.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
        f->installEventFilter(this);
        // textEdited is not emitted for setText(), so neither the cap to 255 nor SetAddress() runs
        // this handler again.
        connect(f, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            // A value above 255 becomes 255; a third digit moves on to the next field.
            bool ok = false;
            int v = t.toInt(&ok);
            if (ok && v > 255) fields[static_cast<size_t>(i)]->setText(QStringLiteral("255"));
            if (t.size() == 3 && i < 3) {
                SetFieldFocus(i + 1);
                movedOnTo_ = i + 1;  // a "." typed next only ends the octet already ended
            }
            NotifyParent(this, EN_CHANGE);
        });
        fields[static_cast<size_t>(i)] = f;
    }
}

bool CNRIPAddressCtrl::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) movedOnTo_ = -1;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        for (int i = 0; i < 4; ++i) {
            if (watched != fields[static_cast<size_t>(i)]) continue;
            CNREdit* f = fields[static_cast<size_t>(i)];
            // Read before the reset, as one key press uses the mark up. Typing 192 in field 0
            // moves to field 1 and sets the mark to 1; the "." typed next arrives at field 1 and
            // must not skip it when it already holds an octet.
            const bool movedHere = movedOnTo_ == i;
            movedOnTo_ = -1;
            if (k->key() == Qt::Key_Period || k->text() == QStringLiteral(".")) {
                // The third digit already moved on: this "." belongs to that octet ("192.168...").
                if (!movedHere && i < 3 && !f->text().isEmpty()) SetFieldFocus(i + 1);
                return true;
            }
            if (k->key() == Qt::Key_Backspace && i > 0 && !f->hasSelectedText() && f->cursorPosition() == 0) {
                // Backspace goes on into the octet before, from its end, as through one text.
                CNREdit* before = fields[static_cast<size_t>(i - 1)];
                before->setFocus();
                // backspace() would delete a whole selection; without one it takes the last digit,
                // so 168 becomes 16.
                before->deselect();
                before->end(false);
                before->backspace();
                return true;
            }
        }
    }
    return Window::eventFilter(watched, e);
}

void CNRIPAddressCtrl::SetFieldFocus(int field) {
    if (field < 0 || field > 3) return;
    CNREdit* f = fields[static_cast<size_t>(field)];
    f->setFocus();
    f->selectAll();
}

int CNRIPAddressCtrl::FieldValue(int i) const {
    bool ok = false;
    // A blank field fails to parse and gives -1, which keeps it apart from a typed 0.
    int v = fields[static_cast<size_t>(i)]->text().toInt(&ok);
    return ok ? std::min(v, 255) : -1;
}

void CNRIPAddressCtrl::SetAddress(int b0, int b1, int b2, int b3) {
    const int b[4] = {b0, b1, b2, b3};
    for (int i = 0; i < 4; ++i)
        fields[static_cast<size_t>(i)]->setText(QString::number(std::clamp(b[i], 0, 255)));
}

void CNRIPAddressCtrl::SetAddress(uint32_t a) {
    SetAddress(static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF), static_cast<int>((a >> 8) & 0xFF),
               static_cast<int>(a & 0xFF));
}

int CNRIPAddressCtrl::GetAddress(int& b0, int& b1, int& b2, int& b3) const {
    int* out[4] = {&b0, &b1, &b2, &b3};
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        int v = FieldValue(i);
        *out[i] = v < 0 ? 0 : v;
        filled += v >= 0;
    }
    return filled;
}

int CNRIPAddressCtrl::GetAddress(uint32_t& a) const {
    int b0, b1, b2, b3;
    int n = GetAddress(b0, b1, b2, b3);
    // The casts come before the shifts because an octet of 128 or more, shifted by 24, exceeds a
    // signed int.
    a = (static_cast<uint32_t>(b0) << 24) | (static_cast<uint32_t>(b1) << 16) | (static_cast<uint32_t>(b2) << 8) |
        static_cast<uint32_t>(b3);
    return n;
}

bool CNRIPAddressCtrl::IsBlank() const {
    for (int i = 0; i < 4; ++i)
        if (!fields[static_cast<size_t>(i)]->text().isEmpty()) return false;
    return true;
}

void CNRIPAddressCtrl::ClearAddress() {
    for (CNREdit* f : fields) f->clear();
}

void CNRIPAddressCtrl::resizeEvent(QResizeEvent* e) {
    Window::resizeEvent(e);
    if (!ready) return;
    // These members hide QWidget's functions of the same names, hence the qualified calls.
    // Layout() reads them, so they are set first.
    width = QWidget::width();
    height = QWidget::height();
    Layout();
}

void CNRIPAddressCtrl::Layout() {
    // At width 150 each field is 30 wide, and they start at 0, 40, 80 and 120 with 10-pixel gaps.
    int c = FieldWidth();
    for (int i = 0; i < 4; ++i) fields[static_cast<size_t>(i)]->setGeometry(i * (c + 10), 2, c, height - 4);
}

void CNRIPAddressCtrl::paintEvent(QPaintEvent*) {
    if (!ready) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    dc.SelectPen(0x000000, 1);
    dc.Rectangle(Rect(0, 0, QWidget::width(), QWidget::height()), g_SkinBackBrush);
    dc.SelectFont(QApplication::font());
    dc.SetBkMode(TRANSPARENT);
    int c = FieldWidth();
    for (int k = 0; k < 3; ++k) {
        // At width 150 the dot boxes start at 30, 70 and 110, exactly the gaps Layout() leaves.
        int x = c + k * (c + 10);
        dc.DrawText(QStringLiteral("."), Rect(x, 0, x + 10, height), DT_CENTER | DT_VCENTER);
    }
}
