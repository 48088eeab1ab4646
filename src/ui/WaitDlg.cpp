#include "ui/WaitDlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

// Both conversions add half the divisor to round to the nearest pixel: 191 units across give 1148
// / 4 = 287, and 42 down give 550 / 8 = 68.
int DialogUnitsX(int dlu) { return (dlu * 6 + 2) / 4; }
int DialogUnitsY(int dlu) { return (dlu * 13 + 4) / 8; }

CWaitDlg::CWaitDlg(QWidget* parent) : Dialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(DialogUnitsX(191), DialogUnitsY(42));
    stopButton = new CNRBitmapButton2(this, kStopId, QStringLiteral("Stop"));
    stopButton->setGeometry(DialogUnitsX(70), DialogUnitsY(23), DialogUnitsX(50), DialogUnitsY(14));
    messageField = new StaticText(this, kMessageId);
    messageField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageField->setWordWrap(true);
    messageField->setGeometry(DialogUnitsX(7), DialogUnitsY(5), DialogUnitsX(177), DialogUnitsY(17));
    messageField->setFont(g_SkinFont);
    // Comes last because it moves the children that exist by now into the client area.
    ApplySkinDialogChrome(this, false);
}

namespace {
// The message as shown: the dots of "wait . . ." stay on the line of the word before them.
QString Unbroken(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral(" ."), QStringLiteral("\u00A0."));
}
}  // namespace

void CWaitDlg::SetMessage(const QString& text, bool stop) {
    // Kept as well as shown, since OnInitDialog fills the field again from it.
    message = text;
    stopOffered = stop;
    messageField->setText(Unbroken(text));
}

int CWaitDlg::RunFor(QWidget* owner, const QString& text, bool stop, CWaitDlg** current,
                     const std::function<bool()>& begin) {
    // Turns null when the owner is destroyed, which is how the code after the modal loop learns of
    // it.
    QPointer<QWidget> alive(owner);
    auto* wait = new CWaitDlg(owner);
    wait->SetMessage(text, stop);
    *current = wait;
    // The pointer is already published here, so work started by begin can reach the dialog. If
    // begin returns false, the loop is skipped and the result is IDOK.
    const bool run = !begin || begin();
    const int result = run ? wait->DoModal() : IDOK;
    if (!alive) return kOwnerGone;  // the dialog went with it
    *current = nullptr;
    delete wait;
    return result;
}

bool CWaitDlg::OnInitDialog() {
    if (!stopOffered) stopButton->hide();
    QString caption = stopButton->caption;
    if (LoadLangString(caption, 2036)) stopButton->caption = caption;
    stopButton->textAlign = 1;
    stopButton->iconBase = 4;
    stopButton->update();
    messageField->setText(Unbroken(message));
    // The caption starts right of the icon: where a language's word is longer than the rest of the
    // button, the button grows about its centre so that the word stays whole.
    QRect b = stopButton->geometry();
    const int need = CNRBitmapButton2::kCaptionIndent + QFontMetrics(g_SkinFont).horizontalAdvance(stopButton->caption) + 4;
    if (need > b.width()) b = QRect(b.center().x() + 1 - need / 2, b.y(), need, b.height());
    stopButton->setGeometry(b.x(), b.y(), b.width(), 21);
    if (!stopOffered) messageField->move(messageField->x(), messageField->y() + 20);
    // Centred on the owner, or on the screen without one.
    if (QWidget* owner = parentWidget()) {
        QPoint c = owner->mapToGlobal(owner->rect().center());
        move(c.x() - width() / 2, c.y() - height() / 2);
    }
    return true;
}

void CWaitDlg::OnOK() {
    // Enter never ends the wait.
}

void CWaitDlg::OnCancel() {
    if (stopOffered) EndDialog(IDCANCEL);
}

intptr_t CWaitDlg::OnMessage(Message& m) {
    // Goes through OnCancel so that the stopOffered check applies here too.
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == kStopId) OnCancel();
    return 0;
}

void CWaitDlg::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    // Accepted here, these keys never reach the base dialog's handling.
    if (!stopOffered && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
        e->accept();
        return;
    }
    Dialog::keyPressEvent(e);
}

const QBrush* CWaitDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    if (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    return &g_SkinBackBrush;
}

void CWaitDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintSkinDialog(p, this, QString());
}

void CWaitDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Dragged by its body as by a caption.
        dragging_ = true;
        // Screen coordinates stay valid while the window itself moves. With the press at (500,
        // 300) and the window at (400, 200), a pointer at (520, 310) puts the window at (420,
        // 210).
        dragStart_ = e->globalPosition().toPoint();
        windowStart_ = pos();
    }
    Dialog::mousePressEvent(e);
}

void CWaitDlg::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton)) move(windowStart_ + (e->globalPosition().toPoint() - dragStart_));
    Dialog::mouseMoveEvent(e);
}

void CWaitDlg::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    Dialog::mouseReleaseEvent(e);
}
