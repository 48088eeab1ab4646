#pragma once
// The work area's three-tab mode bar (Live, Setup, Playback) with per-tab enabling. A press chooses an
// enabled tab; every release posts WM_COMMAND 1003 to the owner, which reads `selected`.
#include <QRect>

#include "platform/ui/Window.h"

class CModeTabBar : public platform::Window {
public:
    static constexpr int kCommandId = 1003;
    explicit CModeTabBar(QWidget* owner);

    bool enabled[3] = {true, true, true};
    int selected = 0;
    int hover = -1;

    int HitTest(int x, int y) const;
    QRect TabRect(int i) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString captions_[3];
};
