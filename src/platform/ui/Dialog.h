#pragma once
// Dialogs. A modal dialog runs its own event loop, in which posted messages and timers keep reaching
// every window (the owner's results from worker threads among them).
#include <QDialog>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace platform {

class Dialog : public WindowT<QDialog> {
public:
    explicit Dialog(QWidget* parent = nullptr);

    // Runs OnInitDialog, shows the dialog modally and returns the code given to EndDialog (IDCANCEL when
    // it was closed another way).
    int DoModal();
    // Creates the dialog modeless: OnInitDialog runs once, before the first show.
    void CreateModeless();
    void EndDialog(int result);
    bool IsModal() const { return inModalLoop_; }

protected:
    // Dialog initialisation: once, before the dialog is first shown. The result is kept for the
    // platform's focus rule and otherwise unused.
    virtual bool OnInitDialog() { return true; }
    // Enter on the default button / IDOK.
    virtual void OnOK() { EndDialog(IDOK); }
    // Escape, the window manager's close, IDCANCEL.
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Enter is the OK command, as on the platform: it clicks the dialog's OK button (control id IDOK)
    // when that button can be used, whichever control has the focus.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void InitOnce();
    bool initialised_ = false;
    bool inModalLoop_ = false;
};

}  // namespace platform
