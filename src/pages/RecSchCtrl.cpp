/*
 * Shows a week of schedule segments as seven rows over 24 hours and lets the mouse add, change and
 * clear them. Each day has a linked list, sorted by start and free of overlaps, and a node count.
 * AddSegment, RemoveRange and RemoveExactSegment change the lists, and PaintRange brings the week_
 * bitmap that paintEvent shows into line. A drag or label press only previews a range; the release
 * opens the dialog, and ApplyToDays writes its answer to the chosen days. hovered_ points into the
 * lists, so ForgetHover must run whenever nodes can change.
 */
#include "pages/RecSchCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <new>

#include "pages/SchDlg.h"
#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
// Day k takes the pixels from 25 + 30k to 55 + 30k, so the seven rows end at 235.
constexpr int kHeaderHeight = 25, kRowHeight = 30;
constexpr COLORREF kGridText = RGB(250, 250, 250), kHoverText = RGB(43, 48, 50);
}  // namespace

// Returning a reference to the one static runner lets a caller assign another function, which then
// serves every control in place of DoModal.
std::function<int(CSchDlg&)>& CRecSchCtrl::DialogRunner() {
    static std::function<int(CSchDlg&)> runner = [](CSchDlg& dlg) { return dlg.DoModal(); };
    return runner;
}

CRecSchCtrl::CRecSchCtrl() = default;

CRecSchCtrl::~CRecSchCtrl() { ClearSchedule(); }

int CRecSchCtrl::Create(QWidget* owner) {
    if (!owner) return 0;
    LoadSkinResources();
    EnsureScheduleObjects();
    owner_ = owner;
    setParent(owner);
    setObjectName(QStringLiteral("CTimeLineCtrl"));
    setMouseTracking(true);
    setCursor(ArrowCursor());
    tip_.Create(this);
    LoadLangString(allText_, 2002);
    QString days;
    LoadLangString(days, 2001);
    const QStringList names = days.split(QLatin1Char(','));
    // A list with fewer than seven names leaves the remaining days blank instead of reading past
    // its end.
    for (int d = 0; d < 7; ++d) dayNames_[d] = d < names.size() ? names[d].left(4) : QString();
    // Set before show(), because the resize event that show() can deliver builds no geometry or
    // bitmaps while created_ is 0.
    created_ = 1;
    show();
    return 1;
}

// ---- the day lists ----

void CRecSchCtrl::ForgetHover() {
    hovered_ = nullptr;
    hoveredRect_ = Rect();
    segmentPressed_ = 0;
}

// The new segment wins over what it overlaps: other types are cut back, split or removed, and the
// same type is merged. The first loop finds the place and settles the first overlap; the second
// clears later nodes that the result covers. A bad day or a failed allocation returns 0 with the
// list unchanged. A same-type neighbour that ends where the new segment starts is joined, but one
// that starts where it ends stays a separate node.
int CRecSchCtrl::AddSegment(const ScheduleSegment& n, int day) {
    if (day < 0 || day > 6) return 0;
    ForgetHover();  // nodes may merge, split or go: the hover points into the lists no more
    Node* q = new (std::nothrow) Node{n, nullptr};
    if (!q) return 0;
    Node*& head = heads_[day];
    uint8_t& count = counts_[day];
    if (!head) {
        head = q;
        ++count;
        return 1;
    }
    Node* p = nullptr;
    Node* merged = nullptr;
    for (Node* s = head; s && s->seg.start < n.end;) {
        const bool same = s->seg.type == n.type;
        // This node reaches at least to the end of the new segment, so no later node can overlap
        // it and the search ends here.
        if (s->seg.end >= n.end) {
            if (s->seg.start < n.start) {
                if (same) {
                    delete q;  // already covered
                    return 1;
                }
                // The new segment lies inside one of another type, which is split: adding
                // 09:00-10:00 to 08:00-12:00 leaves h as 08:00-09:00 and s as 10:00-12:00, and the
                // count goes from 1 to 3 once q is linked between them.
                Node* h = new (std::nothrow) Node{s->seg, s};
                if (!h) {
                    delete q;
                    return 0;
                }
                h->seg.end = n.start;
                (p ? p->next : head) = h;
                ++count;
                p = h;
                s->seg.start = n.end;
            } else if (!same) {
                s->seg.start = n.end;
            } else {
                s->seg.start = n.start;
                delete q;
                return 1;
            }
            break;
        }
        // The node ends before the new segment does. It becomes p so that q goes in after it if
        // nothing merges.
        p = s;
        if (n.start <= s->seg.end) {
            if (s->seg.start < n.start) {
                if (!same) {
                    // The overlap is only this node's tail and the type differs, so the tail is
                    // cut off and q still needs a node of its own.
                    s->seg.end = n.start;
                    break;
                }
                s->seg.end = n.end;
            } else {
                // The old node lies wholly inside the new segment, so it is reused whatever its
                // type was.
                s->seg = n;
            }
            delete q;
            q = nullptr;
            merged = s;
            break;
        }
        s = s->next;
    }
    if (!merged) {
        Node* follow = p ? p->next : head;
        // When old and new end together, moving the old start to n.end leaves nothing: 09:00-10:00
        // overlaid by 08:00-10:00 of another type becomes 10:00-10:00. Such a node goes here so
        // that the list keeps no empty segment.
        if (follow && follow->seg.start >= follow->seg.end) {
            Node* after = follow->next;
            delete follow;
            --count;
            follow = after;
        }
        q->next = follow;
        (p ? p->next : head) = q;
        ++count;
        merged = q;
    }
    // The merged or inserted node may now reach over later ones. Those inside it are deleted. One
    // that sticks out keeps its tail if the type differs, or gives its end to the merged node if
    // it is the same: 08:00-10:00 and 09:00-11:00 become 08:00-11:00.
    while (Node* f = merged->next) {
        if (f->seg.start >= merged->seg.end) break;
        if (f->seg.end > merged->seg.end) {
            if (f->seg.type != merged->seg.type) {
                f->seg.start = merged->seg.end;
            } else {
                merged->seg.end = f->seg.end;
                merged->next = f->next;
                delete f;
                --count;
            }
            break;
        }
        merged->next = f->next;
        delete f;
        --count;
    }
    return 1;
}

// Cuts r out of the day without looking at any type. A bad day, an empty list or a failed split
// returns 0 with nothing changed, and ApplyToDays then skips the painting.
int CRecSchCtrl::RemoveRange(const ScheduleSegment& r, int day) {
    if (day < 0 || day > 6 || !heads_[day]) return 0;
    ForgetHover();
    Node*& head = heads_[day];
    uint8_t& count = counts_[day];
    Node* p = nullptr;
    for (Node* s = head; s && s->seg.start < r.end;) {
        Node* next = s->next;
        // p stays where it is after an unlink, since it is now the node before next.
        auto unlink = [&] {
            (p ? p->next : head) = next;
            delete s;
            --count;
        };
        if (s->seg.end >= r.end) {
            if (s->seg.start < r.start) {
                if (r.end != s->seg.end) {
                    // A cut in the middle needs a second node: 08:00-12:00 minus 09:00-10:00 keeps
                    // 08:00-09:00 in s and puts 10:00-12:00 in c. The allocation comes first so
                    // that a failure leaves s whole.
                    Node* c = new (std::nothrow) Node{s->seg, next};
                    if (!c) return 0;
                    c->seg.start = r.end;
                    s->next = c;
                    ++count;
                }
                s->seg.end = r.start;
            } else if (s->seg.end == r.end) {
                unlink();
            } else {
                s->seg.start = r.end;
            }
            break;
        }
        if (s->seg.end >= r.start) {
            if (s->seg.start < r.start) {
                s->seg.end = r.start;
                p = s;
            } else {
                unlink();
            }
        } else {
            p = s;
        }
        s = next;
    }
    return 1;
}

void CRecSchCtrl::AddDaySegment(const ScheduleSegment& segment, int day) {
    // Painting the new range is enough, because a merge outside it joins segments of the same type
    // and changes no colour.
    if (AddSegment(segment, day)) PaintRange(day, segment.start, segment.end, segment.type);
}

void CRecSchCtrl::ApplyToDays(const ScheduleSegment& segment, const int days[7], Rect* touched) {
    for (int d = 0; d < 7; ++d) {
        if (!days[d]) continue;
        // The clear type is an instruction to remove, so it goes to RemoveRange and is not stored
        // as a segment here.
        const int ok = segment.type == kScheduleClearType ? RemoveRange(segment, d) : AddSegment(segment, d);
        if (!ok) continue;
        PaintRange(d, segment.start, segment.end, segment.type);
        if (touched) {
            const Rect r = SegmentRect(d, segment);
            // An empty rectangle has no position yet, so the first one replaces it and later ones
            // widen it.
            if (touched->IsEmpty()) *touched = r;
            else
                *touched = Rect(std::min(touched->left, r.left), std::min(touched->top, r.top),
                                std::max(touched->right, r.right), std::max(touched->bottom, r.bottom));
        }
    }
}

// Removes the first segment whose start and end both match, without comparing the type. Unlike
// RemoveRange, it leaves a partial overlap alone.
void CRecSchCtrl::RemoveExactSegment(const ScheduleSegment& segment, int day) {
    if (day < 0 || day > 6) return;
    ForgetHover();
    Node* p = nullptr;
    for (Node* s = heads_[day]; s; p = s, s = s->next) {
        if (s->seg.start != segment.start || s->seg.end != segment.end) continue;
        (p ? p->next : heads_[day]) = s->next;
        delete s;
        --counts_[day];
        PaintRange(day, segment.start, segment.end, kScheduleClearType);
        return;
    }
}

// Each day with segments gets its own new[] array of copies. This class keeps no pointer to it, so
// releasing it falls to the receiving side. Days without segments get a null pointer and count 0.
// Pointers already in out are overwritten, so it must come in without arrays of its own.
void CRecSchCtrl::GetSchedule(ScheduleWeekBuffers* out) const {
    if (!out) return;
    for (int d = 0; d < 7; ++d) {
        out->count[d] = counts_[d];
        out->days[d] = nullptr;
        if (!counts_[d]) continue;
        out->days[d] = new ScheduleSegment[counts_[d]];
        int i = 0;
        for (const Node* s = heads_[d]; s && i < counts_[d]; s = s->next) out->days[d][i++] = s->seg;
        out->count[d] = static_cast<uint8_t>(i);
    }
}

// Works on the lists alone; the pixels in week_ stay until a later PaintRange or a rebuild covers
// them.
void CRecSchCtrl::ClearSchedule() {
    for (int d = 0; d < 7; ++d) {
        for (Node* s = heads_[d]; s;) {
            Node* next = s->next;
            delete s;
            s = next;
        }
        heads_[d] = nullptr;
        counts_[d] = 0;
    }
    ForgetHover();
}

// ---- geometry and bitmaps ----

void CRecSchCtrl::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    if (!created_ || width_ <= 0) return;
    // 45 px are set aside for the labels, the rest is divided into whole-pixel hours, and the
    // remainder goes to the label column. At width 765 an hour is 30 px, a pixel is 120 s, the
    // grid is 721 px and the labels get 44 px. The lower limit of 1 keeps a narrow window from
    // making the next line divide by zero.
    hourWidth_ = std::max(1, (width_ - 45) / 24);
    secondsPerPixel_ = std::max(1, 3600 / hourWidth_);
    gridWidth_ = 24 * hourWidth_ + 1;
    labelWidth_ = width_ - gridWidth_;
    labelRects_[0] = Rect(0, 0, labelWidth_, kHeaderHeight);
    for (int k = 0; k < 7; ++k) {
        const int top = kHeaderHeight + kRowHeight * k;
        labelRects_[k + 1] = Rect(0, top, labelWidth_, top + kRowHeight);
        rowRects_[k] = Rect(labelWidth_, top, labelWidth_ + gridWidth_, top + kRowHeight);
    }
    // Has to come before the lists are replayed, because PaintRange draws into week_ at the new
    // size.
    BuildGridBitmaps();
    // The new bitmap shows the lists as they are.
    ForgetHover();
    for (int d = 0; d < 7; ++d)
        for (const Node* s = heads_[d]; s; s = s->next) PaintRange(d, s->seg.start, s->seg.end, s->seg.type);
    update();
}

// row_ is one empty day row and later serves to erase segments; week_ starts as seven copies of
// it. The skin's outer 30 px keep their width at both ends while the part between them is
// stretched.
void CRecSchCtrl::BuildGridBitmaps() {
    if (gridWidth_ <= 0) return;
    row_ = QImage(gridWidth_, kRowHeight, QImage::Format_RGB32);
    row_.fill(ToQColor(SkinColor::Back));
    {
        QPainter p(&row_);
        DrawContext dc(p);
        const QImage& b = g_SkinGridBitmapB;
        if (!b.isNull()) {
            dc.StretchBlt(Rect(0, 0, 30, kRowHeight), b, Rect(0, 0, 30, kRowHeight));
            dc.StretchBlt(Rect(30, 0, std::max(30, gridWidth_ - 30), kRowHeight), b, Rect(30, 0, 60, kRowHeight));
            dc.StretchBlt(Rect(gridWidth_ - 30, 0, gridWidth_, kRowHeight), b, Rect(33, 0, 63, kRowHeight));
        }
        for (int h = 0; h < 24; ++h) {
            const int x = h * hourWidth_;
            // Marks each third of an hour, at x + 10 and x + 20 when an hour is 30 px. The hour
            // line is drawn after them, so it wins where a very narrow hour puts both on one
            // pixel.
            p.setPen(g_SchedulePens[1]);
            p.drawLine(x + hourWidth_ / 3, 0, x + hourWidth_ / 3, kRowHeight - 1);
            p.drawLine(x + 2 * hourWidth_ / 3, 0, x + 2 * hourWidth_ / 3, kRowHeight - 1);
            p.setPen(g_SchedulePens[0]);
            p.drawLine(x, 0, x, kRowHeight - 1);
        }
    }
    week_ = QImage(gridWidth_, 7 * kRowHeight, QImage::Format_RGB32);
    QPainter p(&week_);
    for (int k = 0; k < 7; ++k) p.drawImage(0, k * kRowHeight, row_);
}

// Restores the empty row first, so an earlier segment in the range vanishes, then draws the type
// over it. With sourceX equal to the grid column, the restored hour lines meet their neighbours
// exactly.
void CRecSchCtrl::DrawSegment(QImage& target, int x1, int y1, int x2, int y2, int sourceX, uint8_t type) const {
    if (x2 <= x1 || target.isNull()) return;
    QPainter p(&target);
    DrawContext dc(p);
    dc.StretchBlt(Rect(x1, y1, x2, y2), row_, Rect(sourceX, 0, sourceX + (x2 - x1), kRowHeight));
    if (type == kScheduleClearType) return;
    // Bit 0 of the type picks the body brush, and either of the two lowest bits adds strips above
    // and below. In a 30 px row the body covers 6 to 24 and the strips 2 to 6 and 24 to 28.
    dc.FillRect(Rect(x1, y1 + 6, x2, y2 - 6), g_ScheduleBrushes[type & 1 ? 1 : 0]);
    if (type & 3) {
        dc.FillRect(Rect(x1, y1 + 2, x2, y1 + 6), g_ScheduleBrushes[2]);
        dc.FillRect(Rect(x1, y2 - 6, x2, y2 - 2), g_ScheduleBrushes[2]);
    }
}

// Before the first resize there is no bitmap; the change then rests in the lists, and resizeEvent
// draws it later.
void CRecSchCtrl::PaintRange(int day, int32_t start, int32_t end, uint8_t type) {
    if (week_.isNull()) return;
    const int x1 = SegmentX(start), x2 = SegmentX(end);
    DrawSegment(week_, x1, day * kRowHeight, x2, (day + 1) * kRowHeight, x1, type);
    update();
}

Rect CRecSchCtrl::RowRect(int day) const { return rowRects_[day]; }

Rect CRecSchCtrl::SegmentRect(int day, const ScheduleSegment& s) const {
    const Rect row = RowRect(day);
    return Rect(labelWidth_ + SegmentX(s.start), row.top, labelWidth_ + SegmentX(s.end), row.bottom);
}

// Clamping lets a drag run past either edge of the grid and still give a time within the day. The
// integer division then rounds down to the start of a slot.
int CRecSchCtrl::SnapSecond(int x) const {
    const int second = std::clamp((x - labelWidth_) * secondsPerPixel_, 0, kScheduleDaySeconds);
    return second / kScheduleSlotSeconds * kScheduleSlotSeconds;
}

// 5400 gives 01:30; leftover seconds are dropped.
QString CRecSchCtrl::TimeText(int32_t second) const {
    return QString::asprintf("%02d:%02d", second / 3600, second % 3600 / 60);
}

// ---- painting ----

void CRecSchCtrl::paintEvent(QPaintEvent*) {
    if (!created_ || width_ <= 0) return;
    QPainter p(this);
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(kGridText);
    dc.FillRect(Rect(0, 0, width_, height_), SkinColor::Back);
    const QImage& a = g_SkinGridBitmapA;
    const QImage& b = g_SkinGridBitmapB;
    const int lw = labelWidth_, half = lw / 2;
    if (!a.isNull()) {
        dc.StretchBlt(Rect(0, 0, half, kHeaderHeight), a, Rect(0, 0, 35, 30));
        dc.StretchBlt(Rect(half, 0, lw, kHeaderHeight), a, Rect(70, 0, 105, 30));
        dc.StretchBlt(Rect(lw, 0, 2 * lw, kHeaderHeight), a, Rect(0, 0, 35, 30));
        dc.StretchBlt(Rect(2 * lw, 0, gridWidth_, kHeaderHeight), a, Rect(lw, 0, std::min(2 * lw, 105), 30));
        dc.StretchBlt(Rect(gridWidth_, 0, gridWidth_ + lw, kHeaderHeight), a, Rect(70, 0, 105, 30));
    }
    for (int k = 1; k <= 7; ++k) {
        const Rect r = labelRects_[k];
        if (!b.isNull()) {
            dc.StretchBlt(Rect(0, r.top, half, r.bottom), b, Rect(0, 0, half, kRowHeight));
            dc.StretchBlt(Rect(half, r.top, lw, r.bottom), b, Rect(63 - (lw - half), 0, 63, kRowHeight));
        }
    }
    // The hovered label is left out because its button face is drawn later and would cover the
    // text.
    for (int k = 0; k < 8; ++k)
        if (k != hoveredLabel_)
            dc.DrawText(k == 0 ? allText_ : dayNames_[k - 1], labelRects_[k], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    p.drawImage(lw, kHeaderHeight, week_);
    if (hoveredLabel_ >= 0) {
        const Rect r = labelRects_[hoveredLabel_];
        const int cell = labelPressed_ ? 84 : 56;
        if (!g_SkinButtonStrip.isNull()) dc.StretchBlt(r.Deflated(2, 2), g_SkinButtonStrip, Rect(cell, 0, cell + 28, 18));
        dc.SetTextColor(kHoverText);
        dc.DrawText(hoveredLabel_ == 0 ? allText_ : dayNames_[hoveredLabel_ - 1], r,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetTextColor(kGridText);
    }
    if (dragging_ || labelPressed_) {
        // The pending range, drawn on the window only: the dragged row, or every row for "ALL".
        const int x1 = SegmentX(std::min(dragStart_, dragEnd_)), x2 = SegmentX(std::max(dragStart_, dragEnd_));
        const bool all = labelPressed_ && hoveredLabel_ == 0;
        // A single row makes one pass and a row of -1 makes none. Each band is a fresh copy of
        // row_, so week_ stays untouched and a cancelled dialog needs no undo.
        for (int d = all ? 0 : hoveredRow_; d >= 0 && d <= (all ? 6 : hoveredRow_) && d < 7; ++d) {
            QImage band = row_.copy();
            DrawSegment(band, x1, 0, x2, kRowHeight, x1, newSegmentType);
            if (x2 > x1) p.drawImage(QPoint(lw + x1, rowRects_[d].top), band, QRect(x1, 0, x2 - x1, kRowHeight));
        }
    }
    if (hoveredRow_ >= 0 && hoveredRow_ < 7) dc.DrawEdge(rowRects_[hoveredRow_].Inflated(1, 1), BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);  // etched
    if (hovered_) dc.DrawEdge(hoveredRect_, segmentPressed_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    p.setPen(g_SchedulePens[0]);
    for (int h = 1; h <= 23; ++h) {
        const int x = lw + h * hourWidth_;
        p.drawLine(x, 18, x, kHeaderHeight - 1);
        dc.DrawText(QString::asprintf("%2d ", h), Rect(x - 5, 3, x + 20, 18), DT_LEFT | DT_SINGLELINE);
    }
}

// ---- the mouse ----

void CRecSchCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (!created_) return;
    const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
    // During a press the row, label and segment stay as they were, so a drag cannot slip into
    // another row.
    if (!dragging_ && !labelPressed_) {
        int label = -1, row = -1;
        for (int k = 0; k < 8; ++k)
            if (labelRects_[k].Contains(x, y)) label = k;
        for (int k = 0; k < 7; ++k)
            if (rowRects_[k].Contains(x, y)) row = k;
        if (label != hoveredLabel_ || row != hoveredRow_) {
            hoveredLabel_ = label;
            hoveredRow_ = row;
            update();
        }
        const Node* seg = nullptr;
        if (row >= 0)
            for (const Node* s = heads_[row]; s; s = s->next)
                if (SegmentRect(row, s->seg).Contains(x, y)) {
                    seg = s;
                    break;
                }
        if (seg != hovered_) {
            hovered_ = seg;
            hoveredRect_ = seg ? SegmentRect(row, seg->seg) : Rect();
            update();
        }
    }
    // A drag counts as over its row wherever the pointer is, so the time tip keeps following it
    // outside.
    const bool overRow = dragging_ || (hoveredRow_ >= 0 && rowRects_[hoveredRow_].Contains(x, y));
    if (overRow) {
        if (!ibeam_) {
            setCursor(Qt::IBeamCursor);
            ibeam_ = true;
        }
        dragEnd_ = SnapSecond(x);
        QString text;
        if (dragging_) {
            dragRect_.right = x;
            text = TimeText(std::min(dragStart_, dragEnd_)) + QStringLiteral(" ~ ") + TimeText(std::max(dragStart_, dragEnd_));
            update();
        } else if (hovered_) {
            text = TimeText(hovered_->seg.start) + QStringLiteral(" ~ ") + TimeText(hovered_->seg.end);
        } else {
            text = TimeText(dragEnd_);
        }
        const QPoint g = e->globalPosition().toPoint();
        tip_.Show(g.x(), g.y(), text);
    } else {
        if (ibeam_) {
            setCursor(ArrowCursor());
            ibeam_ = false;
        }
        tip_.hide();
    }
}

void CRecSchCtrl::mousePressEvent(QMouseEvent* e) {
    if (!created_ || e->button() != Qt::LeftButton) return;
    const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
    int row = -1, label = -1;
    for (int k = 0; k < 7; ++k)
        if (rowRects_[k].Contains(x, y)) row = k;
    for (int k = 0; k < 8; ++k)
        if (labelRects_[k].Contains(x, y)) label = k;
    if (row < 0 && label < 0) return;
    if (hovered_) segmentPressed_ = 1;
    pressX_ = x;
    if (row >= 0) {
        dragging_ = 1;
        hoveredRow_ = row;
        dragRect_ = Rect(x, rowRects_[row].top, x, rowRects_[row].bottom);
        dragStart_ = dragEnd_ = SnapSecond(x);
    } else {
        labelPressed_ = 1;
        hoveredLabel_ = label;
        // Label 0 covers all days and borrows row 0; label 3 selects row 2. The lines below preset
        // the range to the whole day.
        hoveredRow_ = label == 0 ? 0 : label - 1;
        dragStart_ = SnapSecond(labelWidth_);
        dragEnd_ = kScheduleDaySeconds;
        dragRect_ = rowRects_[hoveredRow_];
    }
    update();
}

// result and days are written only on IDOK, so after any other answer the caller must not use
// them. A day of -1 stands for all days.
int CRecSchCtrl::RunDialog(uint8_t type, int32_t start, int32_t end, int day, bool editing, ScheduleSegment* result,
                           int days[7]) {
    tip_.hide();
    CSchDlg dlg(type, start, end, day, editing ? 1 : 0, this);
    const int r = DialogRunner()(dlg);
    if (r == IDOK) {
        *result = ScheduleSegment{dlg.type, dlg.start, dlg.end};
        for (int d = 0; d < 7; ++d) days[d] = dlg.days[d];
    }
    return r;
}

void CRecSchCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (!created_ || e->button() != Qt::LeftButton || (!dragging_ && !labelPressed_)) return;
    segmentPressed_ = 0;
    const int x = e->position().toPoint().x();
    // A small slip during a click is ignored: after a press at 100, a release at 103 opens nothing
    // and one at 104 opens the dialog. A label press needs no movement.
    const bool open = labelPressed_ || std::abs(x - pressX_) > 3;
    if (open) {
        const int day = labelPressed_ ? (hoveredLabel_ == 0 ? -1 : hoveredLabel_ - 1) : hoveredRow_;
        ScheduleSegment result;
        int days[7] = {};
        if (RunDialog(newSegmentType, dragStart_, dragEnd_, day, false, &result, days) == IDOK) {
            Rect touched;
            ApplyToDays(result, days, &touched);
        }
        ForgetHover();  // found again by the next move
    }
    // Cleared only after the dialog returns, so paintEvent keeps showing the pending range while
    // it is open.
    dragging_ = labelPressed_ = 0;
    hoveredLabel_ = -1;
    update();
}

void CRecSchCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!created_ || !hovered_ || e->button() != Qt::LeftButton || hoveredRow_ < 0 || hoveredRow_ > 6) return;
    // The dialog works on a copy: the lists may change under it.
    const ScheduleSegment seg = hovered_->seg;
    const int row = hoveredRow_;
    // The release that ends the double-click also reaches mouseReleaseEvent; with both flags 0 it
    // returns early and opens no second dialog.
    dragging_ = labelPressed_ = 0;
    segmentPressed_ = 1;
    // repaint draws at once, so the sunken edge appears before ForgetHover resets the flag and the
    // dialog opens.
    repaint(hoveredRect_.Inflated(2, 2).ToQRect());
    ForgetHover();
    ScheduleSegment result;
    int days[7] = {};
    if (RunDialog(seg.type, seg.start, seg.end, row, true, &result, days) == IDOK) {
        // The old segment goes first, or shortening would have no effect: with 08:00-12:00 still
        // listed, 09:00-10:00 of the same type would count as already covered. It stays if its own
        // day is not chosen, and the clear type removes just the range from the dialog.
        if (result.type != kScheduleClearType && days[row]) RemoveExactSegment(seg, row);
        ApplyToDays(result, days, nullptr);
    }
    update();
}

void CRecSchCtrl::leaveEvent(QEvent*) {
    // A drag keeps its row after the pointer leaves, since mouseReleaseEvent takes the day from
    // hoveredRow_. A label press keeps hoveredLabel_ for the same reason.
    if (!dragging_) {
        hoveredRow_ = -1;
        hovered_ = nullptr;
        segmentPressed_ = 0;
    }
    if (!labelPressed_) hoveredLabel_ = -1;
    setCursor(ArrowCursor());
    ibeam_ = false;
    tip_.hide();
    update();
}
