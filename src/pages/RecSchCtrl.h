#pragma once
// The weekly schedule grid: seven day rows (Sunday to Saturday) of 24 hours on which time ranges are
// marked in 20-minute steps. A drag across a row, or a click on a day label or the "ALL" corner, opens
// the segment dialog; a double-click on a marked range opens it to change or clear that range. Each day
// keeps a sorted, overlap-free list of typed segments, painted into a cached week bitmap.
#include <QImage>
#include <QString>
#include <functional>

#include "pages/ScheduleTypes.h"
#include "platform/ui/Window.h"
#include "ui/ToolTip.h"

class CSchDlg;

class CRecSchCtrl : public platform::Window {
public:
    CRecSchCtrl();
    ~CRecSchCtrl() override;

    // A visible child of `owner` with an empty rectangle; the owner sizes it. 1 on success.
    int Create(QWidget* owner);

    // Inserts into the day's list (no painting); 0 only when memory runs out.
    int AddSegment(const ScheduleSegment& segment, int day);
    // Removes [start, end) from the day's list (no painting); 0 when the day is empty.
    int RemoveRange(const ScheduleSegment& range, int day);
    // AddSegment, then the range painted into the week bitmap.
    void AddDaySegment(const ScheduleSegment& segment, int day);
    // For each flagged day: RemoveRange for the clear type, else AddSegment, and the range painted.
    // `touched`, when given, grows to cover the range and every changed row.
    void ApplyToDays(const ScheduleSegment& segment, const int days[7], platform::Rect* touched = nullptr);
    // Removes the first node whose start and end equal the segment's (any type) and paints it empty.
    void RemoveExactSegment(const ScheduleSegment& segment, int day);
    // Fills the export from the lists, in list order.
    void GetSchedule(ScheduleWeekBuffers* out) const;
    // Frees every node and zeroes the counts (the bitmaps are left).
    void ClearSchedule();
    // Rebuilds the row and week bitmaps empty.
    void BuildGridBitmaps();

    uint8_t newSegmentType = 0;
    int DayCount(int day) const { return counts_[day]; }

    // Geometry, for tests and the page.
    int HourWidth() const { return hourWidth_; }
    int GridWidth() const { return gridWidth_; }
    int LabelWidth() const { return labelWidth_; }
    int SecondsPerPixel() const { return secondsPerPixel_; }
    const QImage& WeekBitmap() const { return week_; }
    const QString& TipText() const { return tip_.text; }

    // Runs the segment dialog modally and returns its result (tests replace it to answer the dialog).
    static std::function<int(CSchDlg&)>& DialogRunner();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    struct Node {
        ScheduleSegment seg;
        Node* next = nullptr;
    };
    // Drops the hovered segment and its pressed mark; every change of the lists calls it.
    void ForgetHover();
    int SnapSecond(int x) const;
    int SegmentX(int32_t second) const { return second / secondsPerPixel_; }
    platform::Rect RowRect(int day) const;
    platform::Rect SegmentRect(int day, const ScheduleSegment& s) const;
    void DrawSegment(QImage& target, int x1, int y1, int x2, int y2, int sourceX, uint8_t type) const;
    void PaintRange(int day, int32_t start, int32_t end, uint8_t type);
    void RepaintRect(const platform::Rect& r) { update(r.Inflated(2, 2).ToQRect()); }
    int RunDialog(uint8_t type, int32_t start, int32_t end, int day, bool editing, ScheduleSegment* result,
                  int days[7]);
    QString TimeText(int32_t second) const;

    QWidget* owner_ = nullptr;
    int created_ = 0;
    int dragging_ = 0, labelPressed_ = 0, segmentPressed_ = 0;
    Node* heads_[7] = {};
    const Node* hovered_ = nullptr;
    uint8_t counts_[7] = {};
    int width_ = 0, height_ = 0;
    int hourWidth_ = 0, labelWidth_ = 0, gridWidth_ = 0, secondsPerPixel_ = 1;
    int hoveredRow_ = -1;
    int dragStart_ = 0, dragEnd_ = 0, pressX_ = 0;
    int hoveredLabel_ = -1;
    CToolTip tip_;
    QImage week_, row_;
    QString allText_, dayNames_[7];
    platform::Rect labelRects_[8], rowRects_[7], dragRect_, hoveredRect_;
    bool ibeam_ = false;
};
