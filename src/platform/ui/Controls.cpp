#include "platform/ui/Controls.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "platform/ui/Gdi.h"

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
    const bool rich =
        textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    const bool plain =
        !shown.isEmpty() && !rich && pixmap().isNull() && indent() <= 0 && frameShape() == QFrame::NoFrame;
    if (plain && wordWrap() && PaintWrappedByInk(box)) return;
    if (!plain || fm.height() <= box.height() || shown.contains(u'\n') || wordWrap())
        return QLabel::paintEvent(e);
    QPainter p(this);
    const int top = ShortBoxBaseline(fm, shown, box.top(), box.height()) - fm.ascent();
    const QRect line(box.left(), top, box.width(), fm.height());
    style()->drawItemText(
        &p, line,
        static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
        palette(), isEnabled(), shown, foregroundRole());
}

bool StaticText::PaintWrappedByInk(const QRect& box) {
    // Wrapped text whose lines do not fit the label at the font's line height (a text a little longer
    // than the label was made for) keeps every line whole: the lines are stacked by their ink, with the
    // room left spread evenly above, between and below them. Text that fits is the label's own.
    QTextLayout layout(text(), font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<QTextLine> lines;
    qreal natural = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, natural));
        natural += line.height();
        lines.push_back(line);
    }
    layout.endLayout();
    if (lines.size() < 2 || natural <= box.height()) return false;
    // Each line's ink above and below its baseline, from the glyphs' outlines.
    std::vector<int> above(lines.size()), below(lines.size());
    int inkHeight = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const qreal baseline = lines[i].y() + lines[i].ascent();
        QRectF ink;
        for (const QGlyphRun& run : lines[i].glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < at.size(); ++g)
                ink |= raw.pathForGlyph(glyphs[g]).boundingRect().translated(at[g]);
        }
        above[i] = ink.isEmpty() ? qCeil(lines[i].ascent()) : qCeil(baseline - ink.top());
        below[i] = ink.isEmpty() ? 0 : qCeil(ink.bottom() - baseline);
        inkHeight += above[i] + below[i];
    }
    const int gap = std::max(0, (box.height() - inkHeight) / static_cast<int>(lines.size() + 1));
    QPainter p(this);
    p.setClipRect(box);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    int top = box.top();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int baseline = top + gap + above[i];
        lines[i].draw(&p, QPointF(box.left(), baseline - (lines[i].y() + lines[i].ascent())));
        top = baseline + below[i];
    }
    return true;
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
