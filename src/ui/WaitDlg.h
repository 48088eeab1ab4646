#pragma once
// The skin's small modal "please wait" box: a message, and optionally a Stop button that lets the user
// give up (the dialog then ends with IDCANCEL). Without the Stop button nothing but its owner's
// EndDialog closes it: not Enter, not Escape, not the window manager. It can be dragged by its body.
#include <QPoint>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "ui/NRBitmapButton.h"

class CWaitDlg : public platform::Dialog {
public:
    explicit CWaitDlg(QWidget* parent = nullptr);

    static constexpr int kMessageId = 1248;
    static constexpr int kStopId = 2;

    bool stopOffered = false;
    QString message;
    CNRBitmapButton2* stopButton;
    platform::StaticText* messageField;

    // Stores both; the text reaches the shown dialog at once (the button's visibility does not change).
    void SetMessage(const QString& text, bool stop);

    // Runs a modal wait of `owner` with `text`. The dialog belongs to the owner's widget tree, so that an
    // owner destroyed during the wait takes it along. *current names the dialog from before `begin`
    // (which starts the work and says whether there is anything to wait for) until the wait ends.
    // Returns the dialog's result, or kOwnerGone when the owner went during the wait: the caller then
    // returns at once without touching it.
    static constexpr int kOwnerGone = -1;
    static int RunFor(QWidget* owner, const QString& text, bool stop, CWaitDlg** current,
                      const std::function<bool()>& begin = {});

    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    intptr_t OnMessage(platform::Message& m) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint windowStart_;
};

// Dialog units of the skin's dialog font in pixels.
int DialogUnitsX(int dlu);
int DialogUnitsY(int dlu);
