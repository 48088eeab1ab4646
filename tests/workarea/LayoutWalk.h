#pragma once
// Walks a window's visible children and reports what does not look right: a child that reaches beyond
// its parent, two siblings that overlap partly, a text wider than the room its control gives it
// (measured with the font the control draws with), and a text whose rendered ink does not lie inside
// its control and the clip the control draws it in (descenders cut at the bottom, accents at the top).
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <climits>
#include <vector>

#include "platform/ui/Window.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRStatic.h"
#include "ui/NRTabCtrl.h"
#include "ui/SkinResources.h"

namespace layoutwalk {

// "Class#id" (and the text, when there is one): how a finding names a control.
inline QString Name(QWidget* w) {
    QString text;
    if (auto* b = dynamic_cast<CNRBitmapButton2*>(w)) text = b->caption;
    else if (auto* s = dynamic_cast<CNRStatic*>(w)) text = s->text;
    else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    else if (auto* a = qobject_cast<QAbstractButton*>(w)) text = a->text();
    QString name = QStringLiteral("%1#%2").arg(QString::fromLatin1(w->metaObject()->className()))
                       .arg(platform::GetDlgCtrlID(w));
    if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text);
    return name;
}

struct TextRoom {
    QString text;
    QFont font;
    int width = 0;
};

// The text a skinned control draws on one line and the width it has for it; an empty text when the
// control draws none (or wraps it).
inline TextRoom RoomOf(QWidget* w) {
    TextRoom r;
    r.font = w->font();
    if (auto* b = dynamic_cast<CNRBitmapButton2*>(w)) {
        r.text = b->caption;
        r.font = g_SkinFont;
        // Left-aligned after the 31-px indent; centred, it must stay 2 px clear of the icon's mark (drawn
        // at 5, 4 px inside its cell) on both sides.
        const int icon = b->iconList && !b->iconList->IsEmpty() ? 5 + b->iconList->CellWidth() - 4 + 2 : 0;
        r.width = w->width() - (b->textAlign == 1 ? 31 : b->textAlign == 0 ? 2 * icon : 0);
    } else if (auto* c = dynamic_cast<CNRCheckButton*>(w)) {
        r.text = c->text();
        r.width = w->width() - 15 - 4;
    } else if (auto* s = dynamic_cast<CNRStatic*>(w)) {
        r.text = s->text;
        r.font = g_SkinFont;
        r.width = w->width() - 4;
    } else if (auto* combo = dynamic_cast<CNRComboBox*>(w)) {
        r.text = combo->currentText();
        r.width = w->width() - 19 - 3;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || !l->pixmap().isNull()) return r;
        r.text = l->text();
        r.width = l->contentsRect().width() - std::max(l->indent(), 0) - 2 * l->margin();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        r.text = g->title();
        r.width = w->width() - 18;
    }
    return r;
}

inline QString Rect(const QRect& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Heights: a paint device that keeps every text a widget's own painting draws (the text, its font, where
// its baseline starts and the painter's clip then) and draws nothing.
class TextRecorder final : public QPaintDevice {
  public:
    struct Item {
        QString text;
        QFont font;
        QPointF origin;  // the baseline's start, in the widget
        bool clipped = false;
        QRectF clip;
    };
    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Item>& Items() const { return engine_.items; }

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    struct Engine final : QPaintEngine {
        std::vector<Item> items;
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& ti) override {
            QPainter* painter = this->painter();
            Item item{ti.text(), ti.font(), p, false, {}};
            if (painter) {
                const QTransform t = painter->combinedTransform();
                item.origin = t.map(p);
                item.clipped = painter->hasClipping();
                if (item.clipped) item.clip = t.mapRect(painter->clipBoundingRect());
            }
            items.push_back(item);
        }
        Type type() const override { return QPaintEngine::User; }
    };
    QSize size_;
    mutable Engine engine_;
};

// Where the ink of `text` in `font` lies, around its baseline's start: the pixels that the rendered
// text really covers (a quarter or more), not the font's nominal line.
inline QRect InkAround(const QString& text, const QFont& font) {
    static QHash<QString, QRect> cache;
    const QString key = font.key() + QLatin1Char('\n') + text;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    const QFontMetrics fm(font);
    const int pad = fm.height() + 8;
    QImage img(fm.horizontalAdvance(text) + 2 * pad, 3 * pad, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(pad, 2 * pad, text);
    }
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(row[x]) < 64) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const QRect ink = right < 0 ? QRect() : QRect(left - pad, top - 2 * pad, right - left + 1, bottom - top + 1);
    cache.insert(key, ink);
    return ink;
}

// The texts `w` draws itself (not its children) whose ink reaches out of the widget or out of the clip
// its painting sets for them.
inline void CheckInk(QWidget* w, const QString& where, QStringList* out) {
    if (w->inherits("QOpenGLWidget")) return;
    TextRecorder recorder(w->size());
    w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect inside = w->rect();
    for (const TextRecorder::Item& item : recorder.Items()) {
        const QRect around = InkAround(item.text, item.font);
        if (around.isNull()) continue;
        const QRect ink = around.translated(qRound(item.origin.x()), qRound(item.origin.y()));
        QRect room = inside;
        if (item.clipped) room &= item.clip.toAlignedRect();
        if (room.contains(ink)) continue;
        *out << QStringLiteral("%1: %2 (\"%3\") ink %4 outside %5")
                    .arg(where, Name(w), item.text, Rect(ink), Rect(room));
    }
}

// The findings for `root` and every visible widget below it, each prefixed with `where`.
inline void Walk(QWidget* root, const QString& where, QStringList* out) {
    QList<QWidget*> kids;
    for (QWidget* c : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && c->isVisibleTo(root) && c->width() > 0 && c->height() > 0) kids << c;
    const QRect inside = root->rect();
    for (QWidget* c : kids) {
        if (!inside.contains(c->geometry()))
            *out << QStringLiteral("%1: %2 %3 beyond its parent %4").arg(where, Name(c), Rect(c->geometry()),
                                                                            Rect(inside));
        if (auto* b = dynamic_cast<CNRBitmapButton2*>(c)) {
            // A caption left-aligned at 31 must start clear of the icon's mark.
            if (b->textAlign == 1 && !b->caption.isEmpty() && b->iconList && !b->iconList->IsEmpty() &&
                5 + b->iconList->CellWidth() - 4 + 2 > 31)
                *out << QStringLiteral("%1: %2 caption at 31 lies on its icon").arg(where, Name(c));
        }
        CheckInk(c, where, out);
        std::vector<TextRoom> rooms{RoomOf(c)};
        if (auto* tabs = dynamic_cast<CNRTabCtrl*>(c)) {
            // Each caption right of its icon, in its third of the bar.
            for (const QString& caption : tabs->captions) rooms.push_back({caption, tabs->tabFont, c->width() / 3 - 27});
        }
        for (const TextRoom& room : rooms) {
            if (room.text.isEmpty()) continue;
            const int need = QFontMetrics(room.font).horizontalAdvance(room.text);
            if (need > room.width)
                *out << QStringLiteral("%1: %2 (\"%3\") needs %4 px, has %5")
                            .arg(where, Name(c), room.text).arg(need).arg(room.width);
        }
    }
    // Siblings that overlap without one holding the other (a frame and the controls in it are fine).
    for (int i = 0; i < kids.size(); ++i) {
        for (int j = i + 1; j < kids.size(); ++j) {
            const QRect a = kids[i]->geometry(), b = kids[j]->geometry();
            if (!a.intersects(b) || a.contains(b) || b.contains(a)) continue;
            *out << QStringLiteral("%1: %2 %3 overlaps %4 %5")
                        .arg(where, Name(kids[i]), Rect(a), Name(kids[j]), Rect(b));
        }
    }
    // A control inside a frame stays below the frame's top line (drawn through the middle of the title).
    // A frame without a title may carry a check box in the title's place, at its left end, across the
    // line: the box that switches the frame's section on.
    for (QWidget* frame : kids) {
        auto* g = qobject_cast<QGroupBox*>(frame);
        if (!g) continue;
        const int line = g->y() + (g->title().isEmpty() ? 0 : QFontMetrics(g->font()).height() / 2);
        for (QWidget* c : kids) {
            if (c == frame || !g->geometry().contains(c->geometry()) || qobject_cast<QGroupBox*>(c)) continue;
            if (g->title().isEmpty() && dynamic_cast<CNRCheckButton*>(c) && c->x() - g->x() <= 12) continue;
            if (c->y() <= line && c->geometry().bottom() >= line)
                *out << QStringLiteral("%1: %2 %3 on the top line of %4").arg(where, Name(c), Rect(c->geometry()),
                                                                              Name(frame));
        }
    }
    // Into the children that hold controls of their own (pages, panels, frames), not into the inner
    // parts of a control.
    for (QWidget* c : kids) {
        if (dynamic_cast<platform::WindowBase*>(c) && !dynamic_cast<CNRComboBox*>(c) &&
            !c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            Walk(c, where + QLatin1Char('/') + Name(c), out);
    }
}

}  // namespace layoutwalk
