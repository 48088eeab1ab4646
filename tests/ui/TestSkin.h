#pragma once
// The test skin: every cell of every bitmap is one solid colour that names the bitmap and the cell, so a
// pixel read back from a control says what was drawn there. Red = bitmap id & 0xFF, green = 16 + cell,
// blue = 0x60 + (id >> 8). No cell is black, white or magenta (the mask colours), except the right four
// columns of each horizontal slider thumb cell (241), which are magenta, the thumb's transparent colour.
#include <QImage>
#include <QWidget>
#include <utility>
#include <vector>

namespace testskin {

// Installs the test skin (before anything loads a bitmap) and loads the eager members.
void Install();

// (bitmap id, cell) of a pixel; (-1, -1) for a colour that is not a cell of the test skin.
std::pair<int, int> CellOf(QRgb pixel);
// The colour of a cell.
QRgb ColourOf(int bitmap, int cell);
// The widget painted into an image.
QImage Grab(QWidget* w);
inline std::pair<int, int> CellAt(const QImage& img, int x, int y) { return CellOf(img.pixel(x, y)); }

// The stated size and cell width of every skin bitmap.
struct Layout {
    int id, width, height, cellWidth;
};
std::vector<Layout> AllLayouts();

// Synthetic input.
void MouseMove(QWidget* w, int x, int y, Qt::MouseButtons buttons = Qt::NoButton);
void MousePress(QWidget* w, int x, int y);
void MouseRelease(QWidget* w, int x, int y);
void Leave(QWidget* w);

}  // namespace testskin
