/*
 * Owns the images, fonts and brushes that the skinned controls share, and the painting, layout and
 * busy-state helpers built on them. LoadSkinResources fills the common set and the Ensure
 * functions fill the rest on demand, all through LoadSkinBitmap, so a replacement bitmap source
 * has to be set before the first of them runs. The loaders work once and remember that they ran,
 * even after a failure. The drawing helpers read the shared objects without loading them, so the
 * loader must come first. BeginWait and EndWait share one table of busy windows, which pairs each
 * wait cursor pushed with one restore.
 */
#include "ui/SkinResources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <map>

using platform::COLORREF;
using platform::ImageList;
using platform::Rect;

QFont g_SkinFont;
QFont g_SkinSmallFont;
QBrush g_SkinBackBrush;
QBrush g_SkinDarkBrush;
QBrush g_SkinTitleBrush;
QImage g_SkinGridBitmapA;
QImage g_SkinGridBitmapB;
QImage g_SkinButtonStrip;
ImageList g_IlPageFrame, g_IlPanelFrame, g_IlFieldSlices, g_IlDropButton, g_IlCheckGlyphs, g_IlToolButtons,
    g_IlButtonIcons, g_IlButtonSlices, g_IlMenuIcons, g_IlMenuSlices, g_IlWorkAreaIcons, g_IlWorkAreaSlices,
    g_IlCameraPageIcons, g_IlPlaybackIcons;
ImageList g_IlComboItem;
QImage g_ComboFaceBitmap;
ImageList g_IlHeader;
ImageList g_IlSliderThumb[2];
ImageList g_IlSliderChannel[2];
ImageList g_IlSpinArrows;
QPen g_SchedulePens[2];
QBrush g_ScheduleBrushes[3];

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kMagenta = 0xFF00FF;

// A function-local static is built on first use, so the hook works whatever the order in which
// other globals are initialised.
std::function<QImage(int)>& Source() {
    static std::function<QImage(int)> source;
    return source;
}

bool FillList(ImageList& list, int bitmap, int cx, int cy, COLORREF mask, bool withMask = false) {
    return list.Create(LoadSkinBitmap(bitmap), cx, cy, mask, withMask);
}

// Busy windows, with the connection that ends the busy state should the window go first.
std::map<platform::HWND, QMetaObject::Connection>& Waiting() {
    static std::map<platform::HWND, QMetaObject::Connection> w;
    return w;
}

// Removes one table entry and pops one override cursor, the one BeginWait pushed for it. A handle
// without an entry changes nothing, so the cursor stack stays balanced when EndWait and the
// window's destruction both get here. Disconnecting keeps a finished wait from firing later.
void DropWait(platform::HWND h) {
    auto it = Waiting().find(h);
    if (it == Waiting().end()) return;
    QObject::disconnect(it->second);
    Waiting().erase(it);
    QApplication::restoreOverrideCursor();
}

}  // namespace

QImage LoadSkinBitmap(int id) {
    // A replacement source takes over completely: its image is returned as it is, with no fallback
    // to the resources and no conversion.
    if (Source()) return Source()(id);
    QImage img(QStringLiteral(":/skin/%1.png").arg(id));
    // RGB32 drops any alpha channel, so the image lists get their transparency from the mask
    // colour instead.
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

// Affects later loads only; sets that are already loaded keep their images.
void SetSkinBitmapSource(std::function<QImage(int)> source) { Source() = std::move(source); }

const QCursor& ArrowCursor() {
    // Built on the first call, because a QCursor needs the application object, which does not
    // exist during static initialisation.
    static const QCursor cursor(Qt::ArrowCursor);
    return cursor;
}

QFont MakeSkinFont(int pixelHeight) {
    QFont f;
    // "Helvetica Neue" where it exists; else Nimbus Sans, which has Helvetica's metrics (the layouts'
    // labels were measured for them) and covers Latin and Cyrillic, then Noto Sans CJK KR for Hangul.
    f.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("Noto Sans CJK KR")});
    // A size in pixels keeps the text in step with the fixed pixel sizes of the bitmaps.
    f.setPixelSize(pixelHeight);
    f.setWeight(QFont::Normal);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

bool LoadSkinResources() {
    // One set per process: windows of every control share it and it is never replaced under them.
    static bool loaded = false;
    static bool complete = false;
    if (loaded) return complete;
    // Set before the work, so a failed load is not tried again: later calls return the stored
    // result.
    loaded = true;
    g_SkinFont = MakeSkinFont(13);
    g_SkinSmallFont = MakeSkinFont(12);
    g_SkinBackBrush = QBrush(platform::ToQColor(SkinColor::Back));
    g_SkinDarkBrush = QBrush(platform::ToQColor(SkinColor::Dark));
    g_SkinGridBitmapA = LoadSkinBitmap(238);
    g_SkinGridBitmapB = LoadSkinBitmap(237);
    g_SkinButtonStrip = LoadSkinBitmap(236);
    bool ok = !g_SkinGridBitmapA.isNull() && !g_SkinGridBitmapB.isNull() && !g_SkinButtonStrip.isNull();
    // &= evaluates its right side even when ok is already false, so one missing bitmap does not
    // keep the later lists from loading. With && they would be skipped.
    ok &= FillList(g_IlPageFrame, 234, 4, 3, kBlack);
    ok &= FillList(g_IlPanelFrame, 235, 13, 13, kBlack);
    ok &= FillList(g_IlFieldSlices, 232, 10, 21, kBlack);
    ok &= FillList(g_IlDropButton, 245, 19, 21, kBlack);
    ok &= FillList(g_IlCheckGlyphs, 243, 15, 15, kWhite);
    ok &= FillList(g_IlToolButtons, 249, 27, 23, kBlack);
    QImage title = LoadSkinBitmap(257);
    g_SkinTitleBrush = title.isNull() ? QBrush() : QBrush(title);
    ok &= !title.isNull();
    ok &= FillList(g_IlButtonSlices, 223, 2, 21, kBlack);
    ok &= FillList(g_IlMenuSlices, 224, 2, 45, kBlack);
    ok &= FillList(g_IlButtonIcons, 225, 21, 21, kBlack);
    ok &= FillList(g_IlMenuIcons, 226, 33, 45, kBlack);
    ok &= FillList(g_IlWorkAreaIcons, 227, 22, 22, kBlack);
    ok &= FillList(g_IlWorkAreaSlices, 229, 3, 22, kBlack);
    ok &= FillList(g_IlCameraPageIcons, 230, 18, 21, kBlack);
    ok &= FillList(g_IlPlaybackIcons, 231, 23, 21, kBlack);
    complete = ok;
    return ok;
}

// Like the other Ensure functions, this reports nothing: a bitmap that fails to load is not tried
// again.
void EnsureComboImages() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    FillList(g_IlComboItem, 244, 10, 15, kBlack);
    g_ComboFaceBitmap = LoadSkinBitmap(258);
}

void EnsureHeaderImages() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    FillList(g_IlHeader, 250, 7, 23, kBlack);
}

void EnsureSliderImages() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    // The thumbs have their own mask colour and ask for a mask, unlike the channels below. Index 1
    // swaps width and height for the vertical slider.
    FillList(g_IlSliderThumb[0], 241, 11, 15, kMagenta, true);
    FillList(g_IlSliderThumb[1], 242, 15, 11, kMagenta, true);
    FillList(g_IlSliderChannel[0], 239, 4, 9, kBlack);
    FillList(g_IlSliderChannel[1], 240, 9, 4, kBlack);
}

void EnsureSpinImages() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    FillList(g_IlSpinArrows, 246, 19, 11, kBlack);
}

void EnsureScheduleObjects() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    const QColor line(103, 106, 108);
    g_SchedulePens[0] = QPen(line, 1, Qt::SolidLine);
    g_SchedulePens[1] = QPen(line, 1, Qt::DotLine);
    g_ScheduleBrushes[0] = QBrush(QColor(80, 80, 250));
    g_ScheduleBrushes[1] = QBrush(QColor(250, 10, 250));
    g_ScheduleBrushes[2] = QBrush(QColor(150, 200, 250));
}

void PaintSkinPage(QWidget* page, bool initialised, int width, int height) {
    if (!page || !initialised || width <= 0) return;
    QPainter p(page);
    p.fillRect(0, 0, width, height, platform::ToQColor(SkinColor::Back));
    // The tile size must match the cell size given to FillList for this list.
    DrawSkinFrame(p, g_IlPageFrame, 4, 3, 0, 0, width, height);
}

// With a caption the margins are 6, 27, 6, 6 (left, top, right, bottom); without one, 6 on each
// side.
QMargins SkinDialogMargins(bool caption) {
    const int b = kSkinDialogBorder;
    return QMargins(b, caption ? b + kSkinDialogCaption : b, b, b);
}

// Call it once per dialog, after its children are placed: each call moves them and grows the
// window again. With a caption, a 200 x 100 dialog becomes 212 x 133 and a child at (10, 10) moves
// to (16, 37).
void ApplySkinDialogChrome(QWidget* dialog, bool caption) {
    if (!dialog) return;
    const QMargins m = SkinDialogMargins(caption);
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->move(child->pos() + QPoint(m.left(), m.top()));
    const QSize client = dialog->size();
    const QSize outer(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
    // Equal minimum and maximum sizes mean a fixed-size dialog, where resize would be held to the
    // old limits, so the limits move too.
    if (dialog->minimumSize() == dialog->maximumSize()) dialog->setFixedSize(outer);
    else dialog->resize(outer);
}

void PaintSkinDialog(QPainter& p, QWidget* dialog, const QString& caption) {
    if (!dialog) return;
    const int w = dialog->width(), h = dialog->height();
    p.fillRect(0, 0, w, h, platform::ToQColor(SkinColor::Back));
    DrawSkinFrame(p, g_IlPanelFrame, 13, 13, 0, 0, w, h);
    if (caption.isEmpty()) return;
    // The caption strip: the light title gradient with dark text, as the pages' titles.
    const int b = kSkinDialogBorder - 2;
    // The strip starts at 4 and is 21 px high, so it ends at 25, two pixels above the client area
    // that starts at 27.
    const QRect strip(b, b, w - 2 * b, kSkinDialogCaption);
    // The gradient's rows start at the strip's top (a brush's tiles start at the painter's origin).
    p.save();
    p.setBrushOrigin(strip.topLeft());
    p.fillRect(strip, g_SkinTitleBrush);
    p.setFont(g_SkinFont);
    p.setPen(platform::ToQColor(SkinColor::Back));
    p.setClipRect(strip, Qt::IntersectClip);
    p.drawText(strip.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    p.restore();
}

const QBrush* SkinPageCtlColor(platform::CtlColorDC& dc, int kind, bool initialised) {
    if (!initialised || kind != platform::CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(SkinColor::Back);
    dc.SetTextColor(SkinColor::Text);
    // The brush is shared and lives as long as the process, so the caller must not delete it.
    return &g_SkinBackBrush;
}

// Uses cells 0, 1, 2 for the top left, top and top right, 3 and 4 for the left and right sides,
// and 5, 6, 7 for the bottom row. The sides are drawn before the corners, so the corners cover any
// overlap.
void DrawSkinFrame(QPainter& p, const ImageList& list, int a, int b, int x, int y, int width, int height) {
    if (a <= 0 || b <= 0) return;
    const int rx = x + width - a;
    const int by = y + height - b;
    // Whole tiles that fit between the corners. For height 50 and b 13 this is 24 / 13 = 1,
    // leaving 11 px uncovered.
    int n = (height - 2 * b) / b;
    for (int k = 1; k <= n; ++k) {
        list.Draw(p, 3, x, y + k * b);
        list.Draw(p, 4, rx, y + k * b);
    }
    int lastY = n > 0 ? y + n * b : y;
    // One more tile, set against the bottom corner, closes the remainder: in the example it is
    // drawn at 24 and overlaps the tile at 13 by two pixels. The second test skips it when the
    // frame is too low to hold it below the top edge.
    if (lastY < by && by - b > y) {
        list.Draw(p, 3, x, by - b);
        list.Draw(p, 4, rx, by - b);
    }
    list.Draw(p, 0, x, y);
    list.Draw(p, 5, x, by);
    int m = (width - 2 * a) / a;
    for (int k = 1; k <= m; ++k) {
        list.Draw(p, 1, x + k * a, y);
        list.Draw(p, 6, x + k * a, by);
    }
    int lastX = m > 0 ? x + m * a : x;
    // The same closing step for the top and bottom edges.
    if (lastX < rx && rx - a > x) {
        list.Draw(p, 1, rx - a, y);
        list.Draw(p, 6, rx - a, by);
    }
    list.Draw(p, 2, rx, y);
    list.Draw(p, 7, rx, by);
}

void DrawFieldSlices(QPainter& p, int width) {
    g_IlFieldSlices.Draw(p, 0, 0, 0);
    // Width 105 gives middles at 10 to 80; the extra one at 85 fills the gap before the right
    // slice at 95.
    for (int k = 1; k <= (width - 20) / 10; ++k) g_IlFieldSlices.Draw(p, 1, 10 * k, 0);
    g_IlFieldSlices.Draw(p, 1, width - 20, 0);
    g_IlFieldSlices.Draw(p, 2, width - 10, 0);
}

void DrawPickerFace(platform::DrawContext& dc, int width, int height, const QString& text, uint32_t format,
                    bool enabled) {
    DrawFieldSlices(dc.Painter(), width);
    // Lets the slices show through behind the text. The mode, font and colour stay set on return,
    // and CNRTimeCtrl::paintEvent relies on that for its highlighted field.
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(enabled ? SkinColor::Text : SkinColor::DisabledText);
    dc.DrawText(text, Rect(0, 0, width - 19, height), format);
}

int DrawRectOutline(platform::DrawContext* dc, const Rect& r, int penWidth, COLORREF colour) {
    if (!dc) return 0;
    // Saved and restored so that the caller's pen is kept.
    dc->SaveDC();
    dc->SelectPen(colour, penWidth);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->RestoreDC();
    return 1;
}

std::time_t GetDateOnly(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Makes mktime work out daylight saving for midnight itself. On a day when the clocks change,
    // the flag of an afternoon time would put the result an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void DumpChildLayout(QWidget* dialog) {
    // Debugger output: written only while ZELK_DEBUG_OUTPUT is set, so that pages stay quiet otherwise.
    if (!dialog || qEnvironmentVariableIsEmpty("ZELK_DEBUG_OUTPUT")) return;
    const QObjectList& kids = dialog->children();
    // Qt keeps children bottom first; the dump goes from the top of the Z order down.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (!w || w->isWindow()) continue;
        QRect g = w->geometry();
        // Right and bottom are left plus width and top plus height, the form ApplyLayoutTable
        // subtracts again: a 30 x 8 child at (10, 20) is written as 10, 20, 40, 28.
        std::fprintf(stderr, "{%d, %d, %d, %d, %d},\n", platform::GetDlgCtrlID(w), g.x(), g.y(),
                     g.x() + g.width(), g.y() + g.height());
    }
}

void ApplyLayoutTable(QWidget* dialog, const LayoutRow* rows, int count) {
    if (!dialog || !rows) return;
    for (int i = 0; i < count; ++i) {
        QWidget* child = platform::GetDlgItem(dialog, rows[i].id);
        if (!child) continue;
        child->setGeometry(rows[i].left, rows[i].top, rows[i].right - rows[i].left, rows[i].bottom - rows[i].top);
        child->update();
    }
}

void DisableChildThemes(QWidget* window) {
    // Qt widgets have no per-window visual style to switch off: the skin's palette applies to all of
    // them through their colour requests. Kept so that pages call it where the layout asks for it.
    (void)window;
}

void BeginWait(platform::WindowBase* window) {
    if (!window) return;
    // The timer restarts on each call, so the 10 seconds count from the latest BeginWait.
    window->KillTimer(kWaitTimerId);
    window->SetTimer(kWaitTimerId, 10000);
    const platform::HWND h = window->Handle();
    if (Waiting().count(h)) return;  // already busy: only the timer restarts
    QWidget* w = window->Widget();
    QMetaObject::Connection gone;
    // Captures the handle and not the widget, because destroyed is emitted when the widget part of
    // the object is already gone.
    if (w) gone = QObject::connect(w, &QObject::destroyed, [h] { DropWait(h); });
    Waiting().emplace(h, gone);
    // Qt lets only a visible widget grab the mouse, so a hidden window gets the cursor and the
    // timer alone.
    if (w && w->isVisible()) w->grabMouse();
    // Override cursors stack: with two busy windows the wait cursor stays until both have ended.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWait(platform::WindowBase* window) {
    if (!window) return;
    window->KillTimer(kWaitTimerId);
    // A window that is not busy must not pop a cursor that belongs to another one.
    if (!Waiting().count(window->Handle())) return;
    DropWait(window->Handle());
    QWidget* w = window->Widget();
    // BeginWait may not have grabbed the mouse, or another widget may hold it by now, so only this
    // window's own grab is released.
    if (w && QWidget::mouseGrabber() == w) w->releaseMouse();
}

bool IsWaiting(const platform::WindowBase* window) {
    return window && Waiting().count(window->Handle()) != 0;
}
