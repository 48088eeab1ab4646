#pragma once
// A horizontal track bar that tells its parent window about every move with WM_HSCROLL, as the
// platform's trackbar does: wParam = MAKEWPARAM(code, position), lParam = the slider's handle; the
// code is TB_THUMBTRACK while the thumb is dragged, TB_THUMBPOSITION when a drag ends, TB_ENDTRACK
// (= SB_ENDSCROLL) last. Used where the skinned slider is not available yet.
#include <QSlider>

#include "platform/ui/Window.h"

constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_ENDTRACK = 8;
constexpr int SB_ENDSCROLL = 8;

class CTrackSlider : public platform::WindowT<QSlider> {
public:
    explicit CTrackSlider(QWidget* parent = nullptr, int id = 0);
    void SetRange(int low, int high) { setRange(low, high); }
    void SetPos(int pos);
    int GetPos() const { return value(); }

private:
    void Notify(int code);
    bool setting_ = false;
};
