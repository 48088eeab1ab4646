#pragma once
// The motion-area editor of a display window: a 10 x 8 grid over the live picture in which a mouse drag
// selects one block of cells, the block the camera watches for motion.
#include <cstdint>
#include <mutex>

#include "media/DispWndMouseAction.h"
#include "platform/ui/Gdi.h"

class DispWnd;
class QString;

class MotionAreaHandler final : public IDispWndMouseActionHandler {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 8;
    static constexpr platform::COLORREF kGridColour = platform::RGB(0, 255, 0);
    static constexpr platform::COLORREF kSelectionColour = platform::RGB(171, 18, 94);

    explicit MotionAreaHandler(DispWnd* owner);

    void OnLButtonDown(uint32_t flags, int x, int y) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonUp(uint32_t flags, int x, int y) override;
    void OnReserved(uint32_t, int, int) override {}
    void OnRButtonDown(uint32_t flags, int x, int y) override;
    void Draw(QPainter& dc, const QRect& client) override;

    // Selects the cells (c1, r1) to (c2, r2) in the current client rectangle.
    void SetArea(int c1, int r1, int c2, int r2);
    // "a..." clears the selection; otherwise four decimal digits c1 r1 c2 r2 (a non-digit counts as 0).
    void SetAreaFromString(const QString& text);

    // The selected cells (first column, first row, last column, last row); -1 in all four when none.
    void GetCells(int* c1, int* r1, int* c2, int* r2) const;
    platform::Rect SelectionRect() const;
    bool Dragging() const;

    // Cell (c, r) of the grid over `client`.
    static platform::Rect CellRect(const platform::Rect& client, int c, int r);

private:
    std::unique_lock<std::recursive_mutex> Lock() const;
    platform::Rect ClientRect() const;
    // The cell that holds (x, y); false when it lies in no cell.
    static bool CellAt(const platform::Rect& client, int x, int y, int* c, int* r);

    DispWnd* owner_ = nullptr;
    int downX_ = 0, downY_ = 0;
    int upX_ = 0, upY_ = 0;
    int moveX_ = 0, moveY_ = 0;
    int dragging_ = 0;
    int cells_[4] = {-1, -1, -1, -1};
    platform::Rect selection_;
};
