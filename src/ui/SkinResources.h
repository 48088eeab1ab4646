#pragma once
// The shared skin: fonts, brushes, bitmaps and image lists of process lifetime, the fixed palette, the
// control-state convention, and the painting and layout helpers the pages share.
#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPen>
#include <ctime>
#include <functional>

#include "common/MonitorRect.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

class QWidget;

// The skin's palette (COLORREF).
namespace SkinColor {
constexpr platform::COLORREF Text = 0xFAFAFA;
constexpr platform::COLORREF DisabledText = 0x5A5853;
constexpr platform::COLORREF Highlight = 0x1EB1FF;
constexpr platform::COLORREF MarkedRow = 0x03C00D;
constexpr platform::COLORREF SelectedField = 0xFA9632;
constexpr platform::COLORREF Back = 0x32302B;
constexpr platform::COLORREF Dark = 0x1C1A18;
}  // namespace SkinColor

// The cell offset of a state inside a strip that carries states.
enum ControlState : int { kStateDisabled = 0, kStateNormal = 1, kStateHover = 2, kStatePressed = 3 };

// One row of a layout table: control id and its rectangle in the dialog's client coordinates.
struct LayoutRow {
    int32_t id, left, top, right, bottom;
};

// Eager members, built by LoadSkinResources.
extern QFont g_SkinFont;       // 13 px
extern QFont g_SkinSmallFont;  // 12 px
extern QBrush g_SkinBackBrush;
extern QBrush g_SkinDarkBrush;
extern QBrush g_SkinTitleBrush;     // pattern from bitmap 257
extern QImage g_SkinGridBitmapA;    // 238
extern QImage g_SkinGridBitmapB;    // 237
extern QImage g_SkinButtonStrip;    // 236
extern platform::ImageList g_IlPageFrame, g_IlPanelFrame, g_IlFieldSlices, g_IlDropButton, g_IlCheckGlyphs,
    g_IlToolButtons, g_IlButtonIcons, g_IlButtonSlices, g_IlMenuIcons, g_IlMenuSlices, g_IlWorkAreaIcons,
    g_IlWorkAreaSlices, g_IlCameraPageIcons, g_IlPlaybackIcons;
// Lazy members, built once per process by the first control that needs them.
extern platform::ImageList g_IlComboItem;
extern QImage g_ComboFaceBitmap;
extern platform::ImageList g_IlHeader;
extern platform::ImageList g_IlSliderThumb[2];    // 0 horizontal, 1 vertical
extern platform::ImageList g_IlSliderChannel[2];  // 0 horizontal, 1 vertical
extern platform::ImageList g_IlSpinArrows;
// The schedule grid's objects: a solid and a dotted 1-px pen; three segment brushes.
extern QPen g_SchedulePens[2];
extern QBrush g_ScheduleBrushes[3];

// The system arrow cursor.
const QCursor& ArrowCursor();

// A font of the skin's family (with a fallback covering Latin, Cyrillic and Hangul) at `pixelHeight`.
QFont MakeSkinFont(int pixelHeight);

// Builds the eager members. Runs once per process: later calls keep the objects that windows already
// use. Returns false when any bitmap failed to load (its objects stay empty).
bool LoadSkinResources();
void EnsureComboImages();
void EnsureHeaderImages();
void EnsureSliderImages();
void EnsureSpinImages();
void EnsureScheduleObjects();

// Bitmap resource `id` (a null image when missing). Tests replace the source before anything is loaded.
QImage LoadSkinBitmap(int id);
void SetSkinBitmapSource(std::function<QImage(int)> source);

// WM_PAINT of the skinned pages: nothing before the page is initialised or while its width is not
// positive; else the page background and its frame. Call from the page's paintEvent.
void PaintSkinPage(QWidget* page, bool initialised, int width, int height);
// The skin's pop-up dialogs draw their own frame (and caption strip, for a dialog with a caption), so
// they look the same with or without a window manager. The frame and strip lie around the dialog's
// client area: `ApplySkinDialogChrome` grows the window by the margins and moves every child into the
// client area; `PaintSkinDialog` fills the background and draws strip and frame.
constexpr int kSkinDialogBorder = 6;
constexpr int kSkinDialogCaption = 21;
QMargins SkinDialogMargins(bool caption);
void ApplySkinDialogChrome(QWidget* dialog, bool caption);
void PaintSkinDialog(QPainter& painter, QWidget* dialog, const QString& caption);
// WM_CTLCOLOR of the skinned pages: light text on the page colour for static controls once the page is
// initialised; null (the default colours) otherwise.
const QBrush* SkinPageCtlColor(platform::CtlColorDC& dc, int kind, bool initialised);

// A field face across `width`: left slice at 0, middles every 10 px and once more at width - 20, the right
// slice at width - 10 (CNRStatic's field look, the date and time controls).
void DrawFieldSlices(QPainter& painter, int width);
// The face of the date and time controls: the field slices and `text` in (0, 0, width - 19, height) in
// the skin font, light when enabled and dim when disabled.
void DrawPickerFace(platform::DrawContext& dc, int width, int height, const QString& text, uint32_t format,
                    bool enabled);
// The eight frame tiles of `list` (tile size a x b) around (x, y, width, height); the interior is left.
void DrawSkinFrame(QPainter& painter, const platform::ImageList& list, int a, int b, int x, int y, int width,
                   int height);
// Left-top, right-top, right-bottom, left-bottom and back with a solid pen; 0 without a DC.
int DrawRectOutline(platform::DrawContext* dc, const platform::Rect& r, int penWidth, platform::COLORREF colour);
// Local midnight of the calendar day of `t`.
std::time_t GetDateOnly(std::time_t t);
// Writes the children's rectangles as a LayoutRow table in source form (the debugger output).
void DumpChildLayout(QWidget* dialog);
// Moves each listed child that exists to its rectangle; missing children are skipped.
void ApplyLayoutTable(QWidget* dialog, const LayoutRow* rows, int count);
// Switches the platform's visual styles off for every child (the children paint in the skin's colours).
void DisableChildThemes(QWidget* window);

// The busy state of a window: the wait cursor and the mouse captured, a 10-second safety timer 1000.
// Begin while busy only restarts the timer; End while not busy does nothing.
void BeginWait(platform::WindowBase* window);
void EndWait(platform::WindowBase* window);
bool IsWaiting(const platform::WindowBase* window);
constexpr uint32_t kWaitTimerId = 1000;
