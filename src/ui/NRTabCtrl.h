#pragma once
// The work area's mode bar: three tabs (Live, Setup, Playback) with per-tab enabling, hover and
// selection, drawn by itself. Every release posts WM_COMMAND (wParam 1003, lParam its handle) to the
// owner, which reads the selected tab.
#include <QFont>
#include <QString>

#include "platform/ui/Gdi.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

class CNRTabCtrl : public platform::Window {
public:
    CNRTabCtrl();
    ~CNRTabCtrl() override;

    // Creates the bar as a hidden child of `owner` with an empty rectangle; the other arguments are
    // ignored. Returns 1.
    int Create(int ignored, QWidget* owner, int ignored2 = 0);

    QWidget* owner = nullptr;
    int commandId = 1003;
    bool ready = false;
    bool tabEnabled[3] = {true, true, true};
    QString captions[3];
    int width = 0, height = 0;
    int selected = 0;
    int hoverTab = -1;
    platform::Rect tabRects[3];
    platform::ImageList slices;
    platform::ImageList icons;
    QFont tabFont;

    // The first enabled tab containing the point, else -1.
    int HitTest(int x, int y) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void InvalidateSpan(int a, int b);
    void TrackHover(const QPoint& pt);  // hover := the tab under pt, repainting what changes
};
