#include "platform/ui/Dialog.h"

#include <QCloseEvent>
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

}  // namespace platform
