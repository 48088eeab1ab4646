#pragma once
// The digital-zoom control: a 176 x 120 thumbnail of the live picture with a rectangle the user drags,
// resizes or moves with the keyboard. The rectangle keeps the picture's 176 : 120 proportion; (0, 0,
// 176, 120) is the whole picture (no zoom). Each change posts WM_ZOOM_RECT_CHANGED to the owner with
// the rectangle, by value, as its payload.
#include <QImage>
#include <QPoint>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

class CDZoomCtrl : public platform::Window {
public:
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 120;
    static constexpr platform::Rect kWhole{0, 0, kWidth, kHeight};

    // `owner` receives the notifications; the second argument is not used.
    CDZoomCtrl(platform::MessageTarget* owner, int unused = 0);

    bool Create(QWidget* parent, int x, int y);
    void Reset();
    // Stretches a 32-bit top-down picture (B, G, R, x) into the thumbnail and draws the outline.
    bool DrawFrame(const uint8_t* bgrx, int width, int height);

    // Input, in the control's own coordinates (also what the Qt events call).
    int HitTest(int x, int y) const;
    void OnLButtonDown(int x, int y);
    void OnMouseMove(uintptr_t flags, int x, int y);
    void OnLButtonUp(int x, int y);
    void OnKillFocus();
    // Qt key codes; `repeat` times.
    void OnKeyDown(int key, int repeat);

    platform::Rect ZoomRect() const { return zoom_; }
    void SetZoomRect(const platform::Rect& r) { zoom_ = r; }
    platform::Rect WorkingRect() const { return working_; }
    int HitCode() const { return hit_; }
    bool Focused() const { return focused_; }
    const QImage& Composite() const { return composite_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Resize(int x, int y);
    void Move(int x, int y);
    void DrawOutline();
    void Notify();
    void CursorFor(int hit);

    bool created_ = false;
    platform::MessageTarget* owner_ = nullptr;
    platform::Rect zoom_ = kWhole;
    platform::Rect working_;
    QPoint anchor_, last_;
    int hit_ = 0;
    bool buttonDown_ = false, moved_ = false, focused_ = false;
    QImage thumbnail_, composite_;
};
