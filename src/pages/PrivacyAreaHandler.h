#pragma once
// The privacy-area editor of a display window: a mouse drag draws the one rectangle the camera masks,
// painted over every frame in the mask colour. The camera measures the rectangle in a 1280 x 720 frame.
#include <QString>
#include <cstdint>
#include <mutex>

#include "media/DispWndMouseAction.h"
#include "platform/ui/Gdi.h"

class DispWnd;

class PrivacyAreaHandler final : public IDispWndMouseActionHandler {
public:
    static constexpr int kFrameWidth = 1280;
    static constexpr int kFrameHeight = 720;

    explicit PrivacyAreaHandler(DispWnd* owner);

    void OnLButtonDown(uint32_t flags, int x, int y) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonUp(uint32_t flags, int x, int y) override;
    void OnReserved(uint32_t, int, int) override {}
    void OnRButtonDown(uint32_t flags, int x, int y) override;
    void Draw(QPainter& dc, const QRect& client) override;

    // "none" switches the mask off and empties the rectangle; "black", "gray", "white" (any case) set
    // the colour; any other name switches the mask off and keeps the rectangle.
    void SetColor(const QString& name);
    // The rectangle in camera units, in the order left, right, top, bottom.
    void SetArea(int left, int right, int top, int bottom);
    int GetArea(int* left, int* right, int* top, int* bottom) const;
    // Empties the rectangle.
    void ClearArea();

    bool MaskOff() const;
    platform::COLORREF Colour() const;
    platform::Rect MaskRect() const;
    bool Dragging() const;

    // The colour of a table name (any case); false when the name is not in the table.
    static bool ColourOf(const QString& name, platform::COLORREF* colour);

private:
    std::unique_lock<std::recursive_mutex> Lock() const;
    QSize ClientSize() const;

    DispWnd* owner_ = nullptr;
    int maskOff_ = 0;
    platform::COLORREF colour_ = platform::RGB(0, 0, 0);
    int dragging_ = 0;
    int downX_ = 0, downY_ = 0;
    int curX_ = 0, curY_ = 0;
    platform::Rect rect_;
};
