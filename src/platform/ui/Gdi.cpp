/*
 * Draws by the rules of Windows GDI on top of a QPainter. The colours, font, pen and current point
 * live in state_, which the setters change; the drawing calls read it, hand the painter what they
 * need and put back the painter settings they alter. Rectangles exclude their right and bottom
 * edges, and frames, edges and straight lines are made of filled rectangles, so they land on exact
 * pixels. SaveDC and RestoreDC stack state_ alone, not the painter's clip or transform.
 */
#include "platform/ui/Gdi.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace platform {
namespace {

// GDI's mnemonic prefix: a single '&' disappears, "&&" stands for one '&'.
QString StripPrefix(const QString& text) {
    // The text "Save && &Exit" becomes "Save & Exit"; a lone & at the very end is dropped too.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// The painter is held by reference and must outlive this object. Its font is read once, so later
// changes to the painter's own font do not show.
DrawContext::DrawContext(QPainter& painter) : painter_(painter) {
    state_.font = painter.font();
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

COLORREF DrawContext::SetTextColor(COLORREF c) { return std::exchange(state_.text, c); }
COLORREF DrawContext::SetBkColor(COLORREF c) { return std::exchange(state_.back, c); }
int DrawContext::SetBkMode(int mode) { return std::exchange(state_.bkMode, mode); }
void DrawContext::SelectFont(const QFont& font) { state_.font = font; }
void DrawContext::SelectPen(COLORREF colour, int width) {
    state_.pen = colour;
    state_.penWidth = width < 1 ? 1 : width;
}

void DrawContext::FillRect(const Rect& r, COLORREF c) {
    if (r.IsEmpty()) return;
    painter_.fillRect(r.ToQRect(), ToQColor(c));
}

void DrawContext::FillRect(const Rect& r, const QBrush& brush) {
    if (r.IsEmpty() || brush.style() == Qt::NoBrush) return;
    // Pattern brushes are aligned to the device origin, as GDI's are by default.
    painter_.save();
    painter_.setBrushOrigin(0, 0);
    painter_.fillRect(r.ToQRect(), brush);
    painter_.restore();
}

void DrawContext::FrameRect(const Rect& r, COLORREF c) {
    if (r.IsEmpty()) return;
    FillRect(Rect(r.left, r.top, r.right, r.top + 1), c);
    FillRect(Rect(r.left, r.bottom - 1, r.right, r.bottom), c);
    FillRect(Rect(r.left, r.top, r.left + 1, r.bottom), c);
    FillRect(Rect(r.right - 1, r.top, r.right, r.bottom), c);
}

void DrawContext::Rectangle(const Rect& r, const QBrush& brush) {
    if (r.IsEmpty()) return;
    // The pen lies wholly inside r and is capped to stay there: a pen of 5 on a tall rectangle 4
    // wide is cut to 4 / 2 + 1 = 3, and the two overlapping side strips cover all four columns.
    int w = std::min({state_.penWidth, r.Width() / 2 + 1, r.Height() / 2 + 1});
    Rect inner = r.Deflated(w, w);
    if (!inner.IsEmpty()) FillRect(inner, brush);
    FillRect(Rect(r.left, r.top, r.right, r.top + w), state_.pen);
    FillRect(Rect(r.left, r.bottom - w, r.right, r.bottom), state_.pen);
    FillRect(Rect(r.left, r.top, r.left + w, r.bottom), state_.pen);
    FillRect(Rect(r.right - w, r.top, r.right, r.bottom), state_.pen);
}

void DrawContext::MoveTo(int x, int y) {
    state_.x = x;
    state_.y = y;
}

void DrawContext::Line(int x0, int y0, int x1, int y1) {
    // Only the straight lines the skin needs are exact; others go through QPainter.
    int w = state_.penWidth;
    // A pen of 3 gives 1, one pixel on each side of the line; a pen of 2 gives 0, so the extra
    // pixel goes below or to the right.
    int off = (w - 1) / 2;
    if (y0 == y1) {
        int a = std::min(x0, x1), b = std::max(x0, x1);
        if (x1 < x0) ++a, ++b;  // the end point is excluded on either side
        FillRect(Rect(a, y0 - off, b, y0 - off + w), state_.pen);
    } else if (x0 == x1) {
        int a = std::min(y0, y1), b = std::max(y0, y1);
        if (y1 < y0) ++a, ++b;
        FillRect(Rect(x0 - off, a, x0 - off + w, b), state_.pen);
    } else {
        painter_.save();
        painter_.setPen(QPen(ToQColor(state_.pen), w));
        painter_.drawLine(x0, y0, x1, y1);
        painter_.restore();
    }
}

// A straight line leaves out its end point, so the next one starts on that pixel and the last
// point of a chain stays unpainted.
void DrawContext::LineTo(int x, int y) {
    Line(state_.x, state_.y, x, y);
    MoveTo(x, y);
}

// Centres the ink of a fixed sample with capitals and descenders, so that different texts in boxes
// of one height share a baseline, and moves it only if this text's own ink would leave the box. A
// band with top -10 and height 14 in a box of 16 at 0 gives (16 - 14) / 2 + 10 = 11. The top is
// checked last, so ink taller than the box loses its bottom, not its top.
int ShortBoxBaseline(const QFontMetrics& fm, const QString& text, int top, int height) {
    const QRect band = fm.tightBoundingRect(QStringLiteral("Hdgpy\u0414\u0440\u0443"));
    int baseline = top + (height - band.height()) / 2 - band.top();
    const QRect ink = fm.tightBoundingRect(text);
    if (ink.isEmpty()) return baseline;
    if (baseline + ink.bottom() > top + height - 1) baseline = top + height - 1 - ink.bottom();
    if (baseline + ink.top() < top) baseline = top - ink.top();
    return baseline;
}

int DrawContext::DrawText(const QString& raw, Rect& r, uint32_t format) {
    QString text = (format & DT_NOPREFIX) ? raw : StripPrefix(raw);
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = text;
        one.remove(u'\r');
        one.replace(u'\n', u' ');
        lines << one;
    } else {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines = t.split(u'\n');
    }
    QFontMetrics fm(state_.font);
    int lineHeight = fm.height();
    if (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) {
        QStringList wrapped;
        int avail = r.Width();
        for (const QString& line : lines) {
            QStringList words = line.split(u' ');
            QString cur;
            // Words are added while they fit; one wider than the rectangle gets a line of its own
            // and is not split. An empty line stays as a blank line.
            for (const QString& word : words) {
                QString candidate = cur.isEmpty() ? word : cur + u' ' + word;
                if (!cur.isEmpty() && fm.horizontalAdvance(candidate) > avail) {
                    wrapped << cur;
                    cur = word;
                } else {
                    cur = candidate;
                }
            }
            wrapped << cur;
        }
        lines = wrapped;
    }
    int textHeight = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    for (const QString& line : lines) maxWidth = std::max(maxWidth, fm.horizontalAdvance(line));

    // Measures only: r is resized from its top-left corner and nothing is drawn. No other path
    // changes r.
    if (format & DT_CALCRECT) {
        r.right = r.left + maxWidth;
        r.bottom = r.top + textHeight;
        return textHeight;
    }

    int y = r.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.top + (r.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }
    QRect clip = r.ToQRect();
    // A single line higher than the rectangle is placed by its ink. The clip grows to the full
    // line height, since the line's box reaches past r; IntersectClip still respects a clip the
    // painter already had.
    if (lines.size() == 1 && lineHeight > r.Height()) {
        y = ShortBoxBaseline(fm, lines[0], r.top, r.Height()) - fm.ascent();
        clip = clip.united(QRect(r.left, y, r.Width(), lineHeight));
    }
    painter_.save();
    painter_.setClipRect(clip, Qt::IntersectClip);
    painter_.setFont(state_.font);
    painter_.setPen(ToQColor(state_.text));
    for (const QString& line : lines) {
        int w = fm.horizontalAdvance(line);
        int x = r.left;
        if (format & DT_CENTER)
            x = r.left + (r.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = r.right - w;
        if (state_.bkMode == OPAQUE) painter_.fillRect(QRect(x, y, w, lineHeight), ToQColor(state_.back));
        painter_.drawText(x, y + fm.ascent(), line);
        y += lineHeight;
    }
    painter_.restore();
    return textHeight;
}

void DrawContext::DrawEdge(const Rect& r, uint32_t edge, uint32_t flags) {
    // Outer pair first, then the inner pair one pixel inside; each pair lights the top-left or the
    // bottom-right side as a raised or sunken edge asks.
    auto pair = [&](const Rect& rc, COLORREF topLeft, COLORREF bottomRight) {
        // The bottom and right strips come last and so own the corners they share with the top and
        // left ones.
        if (flags & BF_TOP) FillRect(Rect(rc.left, rc.top, rc.right, rc.top + 1), topLeft);
        if (flags & BF_LEFT) FillRect(Rect(rc.left, rc.top, rc.left + 1, rc.bottom), topLeft);
        if (flags & BF_BOTTOM) FillRect(Rect(rc.left, rc.bottom - 1, rc.right, rc.bottom), bottomRight);
        if (flags & BF_RIGHT) FillRect(Rect(rc.right - 1, rc.top, rc.right, rc.bottom), bottomRight);
    };
    if (edge & BDR_SUNKENOUTER)
        pair(r, kColor3DShadow, kColor3DHighlight);
    else if (edge & BDR_RAISEDOUTER)
        pair(r, kColor3DLight, kColor3DDarkShadow);
    // The inner pair sits one pixel in even when no outer pair is asked for.
    Rect in = r.Deflated(1, 1);
    if (edge & BDR_SUNKENINNER)
        pair(in, kColor3DDarkShadow, kColor3DLight);
    else if (edge & BDR_RAISEDINNER)
        pair(in, kColor3DHighlight, kColor3DShadow);
}

void DrawContext::SetPixel(int x, int y, COLORREF c) { FillRect(Rect(x, y, x + 1, y + 1), c); }

void DrawContext::StretchBlt(const Rect& dst, const QImage& image, const Rect& src) {
    if (image.isNull() || dst.IsEmpty() || src.IsEmpty()) return;
    painter_.save();
    // At equal size the pixels are copied unsmoothed; smoothing is on only when the cell is
    // scaled.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, dst.Width() != src.Width() || dst.Height() != src.Height());
    // The source cell is cut out first, so that smoothing never mixes in its neighbours.
    painter_.drawImage(dst.ToQRect(), image.copy(src.ToQRect()));
    painter_.restore();
}

void DrawContext::SaveDC() { saved_.push_back(state_); }

void DrawContext::RestoreDC() {
    // A restore without a matching save leaves the state as it is.
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

}  // namespace platform
