#pragma once
// The skinned trackbar: a channel drawn from end and middle cells (filled up to the thumb) and a thumb
// by state. It tells its parent like the platform's trackbar: WM_HSCROLL (WM_VSCROLL when vertical),
// wParam = MAKEWPARAM(code, position for the thumb codes), lParam = its handle. A drag gives a
// TB_THUMBTRACK on every step, then TB_THUMBPOSITION and one TB_ENDTRACK; a key, a page click or a
// wheel step gives its code and one TB_ENDTRACK; a position set by code gives nothing.
#include <vector>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;
constexpr uint32_t TBS_HORZ = 0x0000;
constexpr uint32_t TBS_VERT = 0x0002;

class CNRSliderCtrl : public platform::Window {
public:
    explicit CNRSliderCtrl(QWidget* parent = nullptr, int id = 0, uint32_t style = TBS_HORZ);

    bool vertical = false;
    bool hover = false;

    void SetRange(int minimum, int maximum, bool redraw = true);
    void SetRangeMin(int minimum, bool redraw = true) { SetRange(minimum, max_, redraw); }
    void SetRangeMax(int maximum, bool redraw = true) { SetRange(min_, maximum, redraw); }
    int GetRangeMin() const { return min_; }
    int GetRangeMax() const { return max_; }
    void SetPos(int pos);
    int GetPos() const { return pos_; }
    int SetPageSize(int size);
    int GetPageSize() const { return page_; }
    int SetLineSize(int size);
    int GetLineSize() const { return line_; }
    // Tick marks: one every `frequency` positions from the minimum (0 or less: none), and single ticks
    // at given positions. The two ends always carry one. The skin draws none; they are kept for whoever
    // asks, as the platform's trackbar does.
    void SetTicFreq(int frequency);
    bool SetTic(int pos);  // false for a position outside the range
    void ClearTics();
    // The tick positions between the ends, ascending; GetNumTics counts the two ends too.
    std::vector<int> GetTicPositions() const;
    int GetNumTics() const { return static_cast<int>(GetTicPositions().size()) + 2; }
    // The thumb's fixed length across the channel, in pixels (21 unless set).
    void SetThumbLength(int length);
    int GetThumbLength() const { return thumbLength_; }
    bool IsDragging() const { return dragging_; }

    platform::Rect GetChannelRect() const;
    platform::Rect GetThumbRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    intptr_t OnMessage(platform::Message& m) override;

private:
    // One page towards the held click point while the thumb has not reached it; false when it has.
    bool PageStep();
    void Notify(int code);
    // Moves to `pos` (clamped); true when it changed.
    bool MoveTo(int pos);
    int PosFromPoint(int coordinate) const;
    int min_ = 0, max_ = 100, pos_ = 0, page_ = 20, line_ = 1;
    int ticFreq_ = 0;
    std::vector<int> tics_;  // the single ticks, as set
    int thumbLength_ = 21;
    bool dragging_ = false;
    bool tracking_ = false;  // a key, page or wheel step awaits its TB_ENDTRACK
    int dragOffset_ = 0;
    int pageDir_ = 0;     // -1 / +1 while a page click is held
    int pageTarget_ = 0;  // the held click's coordinate along the channel
    int pageRepeats_ = 0;

public:
    static constexpr uint32_t kPageTimer = 1;
};
