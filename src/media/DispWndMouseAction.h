#pragma once
// The area-editor interface of a display window: the active editor receives the window's mouse input
// and draws its overlay on top of every presented picture.
#include <QRect>
#include <cstdint>

class QPainter;

// Key flags of the mouse calls.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

class IDispWndMouseActionHandler {
public:
    virtual ~IDispWndMouseActionHandler() = default;
    virtual void OnLButtonDown(uint32_t flags, int x, int y) = 0;
    virtual void OnMouseMove(uint32_t flags, int x, int y) = 0;
    virtual void OnLButtonUp(uint32_t flags, int x, int y) = 0;
    virtual void OnReserved(uint32_t flags, int x, int y) = 0;  // never called
    virtual void OnRButtonDown(uint32_t flags, int x, int y) = 0;
    // Draws the overlay; `dc` paints on the window's picture, `client` is the window's client rectangle.
    virtual void Draw(QPainter& dc, const QRect& client) = 0;
};

class DispWndMouseActionDefaultHandler final : public IDispWndMouseActionHandler {
public:
    void OnLButtonDown(uint32_t, int, int) override {}
    void OnMouseMove(uint32_t, int, int) override {}
    void OnLButtonUp(uint32_t, int, int) override {}
    void OnReserved(uint32_t, int, int) override {}
    void OnRButtonDown(uint32_t, int, int) override {}
    void Draw(QPainter&, const QRect&) override {}
};
