#include "platform/ui/Controls.h"

#include "platform/ui/Gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>

namespace platform {

StaticText::StaticText(QWidget* parent, int id, const QString& text) : WindowT<QLabel>(parent) {
    SetDlgCtrlID(this, id);
    // Camera values and typed text are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setAutoFillBackground(true);
}

void StaticText::paintEvent(QPaintEvent* e) {
    ApplyCtlColor(this, QueryCtlColor(this, CTLCOLOR_STATIC));
    // One line of plain text in a label lower than the font's line is placed by its ink, as DrawText
    // places it: centring the font's nominal line would cut the descenders at the bottom.
    const QString shown = text();
    const QFontMetrics fm(font());
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    if (fm.height() <= box.height() || shown.isEmpty() || shown.contains(u'\n') || wordWrap() || rich ||
        !pixmap().isNull() || indent() > 0 || frameShape() != QFrame::NoFrame)
        return QLabel::paintEvent(e);
    QPainter p(this);
    const int top = ShortBoxBaseline(fm, shown, box.top(), box.height()) - fm.ascent();
    const QRect line(box.left(), top, box.width(), fm.height());
    style()->drawItemText(&p, line, static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                          palette(), isEnabled(), shown, foregroundRole());
}

GroupBox::GroupBox(QWidget* parent, int id, const QString& title) : WindowT<QGroupBox>(parent) {
    SetDlgCtrlID(this, id);
    setTitle(title);
}

void GroupBox::paintEvent(QPaintEvent*) {
    // A dialog group box: an etched frame whose top line runs through the middle of the title, the
    // title on the owner's background colour a little in from the left, the interior left as it is.
    const CtlColorResult c = QueryCtlColor(this, CTLCOLOR_STATIC);
    ApplyCtlColor(this, c);
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = title().isEmpty() ? 0 : fm.height() / 2;
    const QRect r = rect().adjusted(0, top, -1, -1);
    if (r.width() < 2 || r.height() < 2) return;
    p.setPen(QColor(0x1C, 0x1A, 0x18));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x5A, 0x5E, 0x61));
    p.drawRect(r.adjusted(1, 1, 0, 0));
    if (title().isEmpty()) return;
    const int textWidth = std::min(fm.horizontalAdvance(title()), width() - 18);
    const QRect text(8, 0, textWidth + 4, fm.height());
    p.fillRect(text, c.valid ? c.brush : palette().window());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

}  // namespace platform
