#include "platform/ui/Dialog.h"

#include <QCloseEvent>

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
    int r = exec();
    inModalLoop_ = false;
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
