/*
 * Makes the skin bitmaps from a size table, feeds them to the skin loader and turns pixels read
 * from a painted widget back into bitmap and cell numbers. ColourOf and CellOf are inverses and
 * must change together. A global test environment runs Install before the first test, so tests
 * needn't call it.
 */
#include "TestSkin.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <map>

#include "ui/SkinResources.h"

namespace testskin {
namespace {

// id -> (width, height, cell width).
const std::map<int, std::tuple<int, int, int>>& Layouts() {
    // Width divided by cell width gives the cells: 238 has 105 / 35 = 3. Bitmap 227 is 263 wide at
    // 22, so its twelfth cell is one column short.
    static const std::map<int, std::tuple<int, int, int>> m = {
        {257, {2, 21, 2}},     {238, {105, 30, 35}},  {237, {63, 30, 63}},  {236, {112, 18, 28}},
        {234, {32, 3, 4}},     {235, {104, 13, 13}},  {232, {30, 21, 10}},  {245, {76, 21, 19}},
        {243, {240, 15, 15}},  {249, {432, 23, 27}},  {225, {252, 21, 21}}, {223, {8, 21, 2}},
        {226, {1188, 45, 33}}, {224, {8, 45, 2}},     {227, {263, 22, 22}}, {229, {36, 22, 3}},
        {230, {360, 21, 18}},  {231, {1012, 21, 23}}, {244, {30, 15, 10}},  {258, {150, 23, 30}},
        {250, {84, 23, 7}},    {241, {44, 15, 11}},   {242, {60, 11, 15}},  {239, {24, 9, 4}},
        {240, {54, 4, 9}},     {246, {152, 11, 19}},  {255, {18, 25, 3}},   {256, {288, 25, 24}},
        {251, {200, 178, 200}}, {252, {172, 18, 43}}, {253, {384, 18, 24}}, {132, {52, 60, 52}},
        {133, {52, 60, 52}},   {134, {52, 60, 52}},   {135, {52, 60, 52}},   {248, {2, 24, 2}},
        {254, {756, 21, 21}},  {260, {528, 23, 33}},  {261, {104, 26, 26}},
    };
    return m;
}

// An id outside the table gives a null image.
QImage TestBitmap(int id) {
    auto it = Layouts().find(id);
    if (it == Layouts().end()) return {};
    auto [w, h, cw] = it->second;
    QImage img(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        QRgb c = ColourOf(id, x / cw);
        // The horizontal thumb's right four columns are the mask colour (transparent).
        if (id == 241 && x % cw >= 7) c = qRgb(255, 0, 255);
        for (int y = 0; y < h; ++y) img.setPixel(x, y, c);
    }
    return img;
}

}  // namespace

std::vector<Layout> AllLayouts() {
    std::vector<Layout> v;
    for (const auto& [id, l] : Layouts()) v.push_back({id, std::get<0>(l), std::get<1>(l), std::get<2>(l)});
    return v;
}

// Bitmap 257 (0x101), cell 2, becomes red 1, green 18, blue 0x61.
QRgb ColourOf(int bitmap, int cell) { return qRgb(bitmap & 0xFF, 16 + cell, 0x60 + (bitmap >> 8)); }

std::pair<int, int> CellOf(QRgb p) {
    int id = qRed(p) | ((qBlue(p) - 0x60) << 8);
    int cell = qGreen(p) - 16;
    // Blue may only be 0x60 or 0x61 because the table's ids stay below 512. Black and magenta fail
    // this check.
    if (qBlue(p) < 0x60 || qBlue(p) > 0x61 || cell < 0 || !Layouts().count(id)) return {-1, -1};
    return {id, cell};
}

void Install() {
    static bool done = false;
    if (done) return;
    done = true;
    // The source must be set first, since loading takes its bitmaps from it.
    SetSkinBitmapSource(&TestBitmap);
    LoadSkinResources();
}

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

namespace {
void Send(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    // Delivery is synchronous, so the widget has handled the event when this returns.
    QApplication::sendEvent(w, &e);
}
}  // namespace

void MouseMove(QWidget* w, int x, int y, Qt::MouseButtons buttons) {
    Send(w, QEvent::MouseMove, x, y, Qt::NoButton, buttons);
}
void MousePress(QWidget* w, int x, int y) { Send(w, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
void MouseRelease(QWidget* w, int x, int y) {
    // Qt reports the buttons still held after the event, hence none on release.
    Send(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}
void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

namespace {
class Env : public ::testing::Environment {
public:
    void SetUp() override { Install(); }
};
// gtest owns the environment; the variable exists only to register it during static
// initialisation.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Env);
}  // namespace

}  // namespace testskin
