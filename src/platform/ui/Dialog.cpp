#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace platform {

Dialog::Dialog(QWidget* parent) : WindowT<QDialog>(parent) {}

void Dialog::InitOnce() {
    if (initialised_) return;
    initialised_ = true;
    OnInitDialog();
}

int Dialog::DoModal() {
    InitOnce();
    inModalLoop_ = true;
    setResult(IDCANCEL);
    QPointer<Dialog> alive(this);
    int r = exec();
    if (alive) inModalLoop_ = false;  // a dialog deleted during its loop (with its owner) is not touched
    return r;
}

void Dialog::CreateModeless() { InitOnce(); }

void Dialog::EndDialog(int result) {
    setResult(result);
    done(result);
}

void Dialog::closeEvent(QCloseEvent* e) {
    // The window manager's close counts as Cancel; OnCancel decides whether the dialog really ends.
    e->ignore();
    OnCancel();
}

void Dialog::showEvent(QShowEvent* e) {
    InitOnce();
    QDialog::showEvent(e);
}

void Dialog::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        // Our OK buttons are skinned buttons, never Qt's default push button, so the dialog finds its
        // OK itself; the click takes the same road as a mouse click (BN_CLICKED to this dialog).
        auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(this, IDOK));
        if (ok && ok->isVisible() && ok->isEnabled()) {
            e->accept();
            ok->click();
            return;
        }
    }
    WindowT<QDialog>::keyPressEvent(e);
}

}  // namespace platform
