#include "ui/NREdit.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QValidator>

#include "common/WindowMessages.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

// Pasted text passes the same filter as typed characters: the refused ones are left out.
class FilterValidator final : public QValidator {
public:
    FilterValidator(CNREdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int& pos) const override {
        if (!edit_->filter) return Acceptable;
        QString out;
        out.reserve(input.size());
        int newPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (CNREdit::Passes(input[i]))
                out += input[i];
            else if (i < pos)
                --newPos;
        }
        input = out;
        pos = newPos;
        return Acceptable;
    }

private:
    CNREdit* edit_;
};

// Keys that edit or move within the text rather than type a character. They reach the edit with or
// without Ctrl, whatever text the platform sends with them (Delete comes as U+007F on X11 and Wayland,
// Backspace as U+0008).
bool IsEditingKey(int key) {
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

}  // namespace

CNREdit::CNREdit(QWidget* parent, int id) : WindowT<QLineEdit>(parent) {
    SetDlgCtrlID(this, id);
    setValidator(new FilterValidator(this));
    setFrame(true);
    connect(this, &QLineEdit::textChanged, this, [this] { NotifyParent(this, EN_CHANGE); });
}

bool CNREdit::Passes(QChar c) {
    ushort u = c.unicode();
    return (u >= 0x20 && u <= 0x7D && u != '&') || u == 0x08;
}

QString CNREdit::Filtered(const QString& text) {
    QString out;
    for (QChar c : text)
        if (Passes(c)) out += c;
    return out;
}

const QBrush* CNREdit::CtlColorReflect(CtlColorDC& dc, int kind) {
    if (!ready || (kind != CTLCOLOR_EDIT && kind != CTLCOLOR_STATIC)) return nullptr;
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    return &g_SkinBackBrush;
}

void CNREdit::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Home and Ctrl+End go to the start and the end of the one line, as Home and End do.
    if ((e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && (e->modifiers() & Qt::ControlModifier) &&
        !(e->modifiers() & Qt::AltModifier)) {
        const bool mark = e->modifiers() & Qt::ShiftModifier;
        if (e->key() == Qt::Key_Home)
            home(mark);
        else
            end(mark);
        e->accept();
        return;
    }
    if (filter) {
        const int key = e->key();
        const bool dialogKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                               key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (!dialogKey) {
            // The clipboard shortcuts are control characters: dropped, like the other Ctrl characters.
            if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Copy) ||
                e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
                e->matches(QKeySequence::Redo) || e->matches(QKeySequence::SelectAll)) {
                e->accept();
                return;
            }
            if (!IsEditingKey(key)) {
                if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
                    e->accept();
                    return;
                }
                // Only the printable characters are judged; a refused one is dropped silently.
                for (QChar c : e->text()) {
                    if (!Passes(c) || c.unicode() == 0x08) {
                        e->accept();
                        return;
                    }
                }
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CNREdit::dropEvent(QDropEvent* e) {
    if (filter && e->mimeData() && e->mimeData()->hasText() && Filtered(e->mimeData()->text()).isEmpty()) {
        e->ignore();
        return;
    }
    QLineEdit::dropEvent(e);  // the validator leaves out what the filter refuses
}

void CNREdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (QWidget* p = parentWidget()) {
        if (WindowBase* w = WindowOf(p))
            PostMessage(w->Handle(), WM_EDIT_FOCUSED, reinterpret_cast<uintptr_t>(this), 0);
    }
}

void CNREdit::paintEvent(QPaintEvent* e) {
    const int kind = (isReadOnly() || !isEnabled()) ? CTLCOLOR_STATIC : CTLCOLOR_EDIT;
    ApplyCtlColor(this, QueryCtlColor(this, kind));
    QLineEdit::paintEvent(e);
}
