#pragma once
// The skinned up-down control: two arrows painted by state, auto-repeat while held. Each step goes to
// the parent as WM_NOTIFY UDN_DELTAPOS (a non-zero answer cancels it) and then WM_VSCROLL
// (SB_THUMBPOSITION, the new position); with notify owner set, each press also posts WM_COMMAND with
// wParam 1 and lParam = its handle.
#include <QPoint>

#include "platform/ui/Window.h"

constexpr int UDN_DELTAPOS = -722;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_ENDSCROLL = 8;

struct NMUPDOWN : platform::NMHDR {
    int iPos = 0;
    int iDelta = 0;
};

class CNRSpinCtrl : public platform::Window {
public:
    explicit CNRSpinCtrl(QWidget* parent = nullptr, int id = 0);

    bool hover = false;
    bool pressed = false;
    bool notifyOwner = false;

    // The platform's operations. The up arrow moves towards `upper`.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const {
        lower = lower_;
        upper = upper_;
    }
    int SetPos(int pos);
    int GetPos() const { return pos_; }
    // Wrap around at the ends instead of stopping.
    bool wrap = false;

    // Where a point lies: 1 upper half, 2 lower half, 0 elsewhere.
    int Zone(const QPoint& p) const;
    // The cells drawn for the arrows (up, down).
    std::pair<int, int> Cells() const;

    static constexpr uint32_t kRepeatTimer = 1;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    intptr_t OnMessage(platform::Message& m) override;

private:
    void Step();
    int lower_ = 0, upper_ = 100, pos_ = 0;
    QPoint cursor_{-1, -1};
    int pressZone_ = 0;
    int repeats_ = 0;
};
