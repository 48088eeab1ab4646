#pragma once
// Walks a window's visible children and reports what does not look right: a child that reaches beyond
// its parent, two siblings that overlap partly, and a text wider than the room its control gives it
// (measured with the font the control draws with).
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>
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
    for (QWidget* frame : kids) {
        auto* g = qobject_cast<QGroupBox*>(frame);
        if (!g) continue;
        const int line = g->y() + (g->title().isEmpty() ? 0 : QFontMetrics(g->font()).height() / 2);
        for (QWidget* c : kids) {
            if (c == frame || !g->geometry().contains(c->geometry()) || qobject_cast<QGroupBox*>(c)) continue;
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
