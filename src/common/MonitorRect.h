#pragma once
// The monitor a window is on, shared by the skin helpers and the display window's full screen.
#include "platform/ui/Gdi.h"

class QWidget;

// The full rectangle (not the work area) of the screen nearest to `window`; 0 when an argument is
// missing, else 1.
int GetMonitorRect(QWidget* window, platform::Rect* out);
