#pragma once
// The few GDI notions the skinned user interface draws with, over QPainter: rectangles with exclusive
// right and bottom edges, COLORREF colours (0x00BBGGRR, converted here and nowhere else), the DrawText
// format flags with GDI's rules, DrawEdge, line drawing with a current position, and saved DC states.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <vector>

namespace platform {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The one conversion between COLORREF and Qt's colours.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// The baseline for one line of `text` in a box `height` px high from `top` that is lower than the font's
// line (a 15-px check box under a 18-px line): the font's nominal ascent reserves room its glyphs do not
// use, so the line is placed from the real ink instead: the band from the top of the font's capitals and
// ascenders to the bottom of its descenders centred in the box, then moved so that the text's own ink
// (another script's taller glyphs) stays inside the box where it can.
int ShortBoxBaseline(const QFontMetrics& fm, const QString& text, int top, int height);

// A GDI rectangle: right and bottom lie outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    static Rect FromQRect(const QRect& r) { return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
    static constexpr Rect XYWH(int x, int y, int w, int h) { return Rect(x, y, x + w, y + h); }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr Rect Inflated(int dx, int dy) const { return Rect(left - dx, top - dy, right + dx, bottom + dy); }
    constexpr Rect Deflated(int dx, int dy) const { return Inflated(-dx, -dy); }
    constexpr Rect Offset(int dx, int dy) const { return Rect(left + dx, top + dy, right + dx, bottom + dy); }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    constexpr bool operator==(const Rect&) const = default;
};

// DrawText format flags (GDI values).
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawEdge.
constexpr uint32_t BDR_RAISEDOUTER = 0x0001;
constexpr uint32_t BDR_SUNKENOUTER = 0x0002;
constexpr uint32_t BDR_RAISEDINNER = 0x0004;
constexpr uint32_t BDR_SUNKENINNER = 0x0008;
constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr uint32_t BF_LEFT = 0x0001;
constexpr uint32_t BF_TOP = 0x0002;
constexpr uint32_t BF_RIGHT = 0x0004;
constexpr uint32_t BF_BOTTOM = 0x0008;
constexpr uint32_t BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// The classic three-dimensional system colours DrawEdge uses.
constexpr COLORREF kColor3DHighlight = RGB(255, 255, 255);
constexpr COLORREF kColor3DLight = RGB(227, 227, 227);
constexpr COLORREF kColor3DShadow = RGB(160, 160, 160);
constexpr COLORREF kColor3DDarkShadow = RGB(105, 105, 105);

// A device context over a QPainter. Text colour, background colour and mode, the font, the pen and the
// current position are state, as in GDI, and Save/Restore keep and bring back all of it.
class DrawContext {
public:
    explicit DrawContext(QPainter& painter);
    QPainter& Painter() { return painter_; }

    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    COLORREF TextColor() const { return state_.text; }
    COLORREF BkColor() const { return state_.back; }
    int BkMode() const { return state_.bkMode; }
    void SelectFont(const QFont& font);
    const QFont& Font() const { return state_.font; }
    // A solid pen of `width` pixels (0 counts as 1).
    void SelectPen(COLORREF colour, int width = 1);

    void FillRect(const Rect& r, COLORREF c);
    void FillRect(const Rect& r, const QBrush& brush);
    // A one-pixel frame just inside `r`.
    void FrameRect(const Rect& r, COLORREF c);
    // GDI Rectangle: the current pen's outline just inside `r`, the interior filled with `brush`.
    void Rectangle(const Rect& r, const QBrush& brush);
    void MoveTo(int x, int y);
    // Draws from the current position to (x, y), the end point excluded, and moves there.
    void LineTo(int x, int y);
    // GDI DrawText. DT_VCENTER and DT_BOTTOM only act with DT_SINGLELINE (otherwise the lines start at
    // the top); with DT_SINGLELINE line breaks are not honoured. One line in a box lower than the font's
    // line is placed by its ink (ShortBoxBaseline) and not cut at the box's top and bottom. With
    // DT_CALCRECT nothing is drawn and `r` gets the text's extent (right and bottom moved). Returns the
    // height of the text.
    int DrawText(const QString& text, Rect& r, uint32_t format);
    int DrawText(const QString& text, const Rect& r, uint32_t format) {
        Rect copy = r;
        return DrawText(text, copy, format);
    }
    void DrawEdge(const Rect& r, uint32_t edge, uint32_t flags);
    void SetPixel(int x, int y, COLORREF c);
    // Copies `src` (within the source image) to `dst`, stretching when the sizes differ.
    void StretchBlt(const Rect& dst, const QImage& image, const Rect& src);
    void BitBlt(int x, int y, const QImage& image) {
        StretchBlt(Rect::XYWH(x, y, image.width(), image.height()), image,
                   Rect::XYWH(0, 0, image.width(), image.height()));
    }

    void SaveDC();
    void RestoreDC();

private:
    struct State {
        COLORREF text = 0x000000;
        COLORREF back = 0xFFFFFF;
        int bkMode = OPAQUE;
        QFont font;
        COLORREF pen = 0x000000;
        int penWidth = 1;
        int x = 0, y = 0;
    };
    void Line(int x0, int y0, int x1, int y1);
    QPainter& painter_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace platform
