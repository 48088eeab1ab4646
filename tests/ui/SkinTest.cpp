#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <cstdlib>

#include "TestSkin.h"
#include "Recorder.h"
#include "ui/SkinResources.h"

using namespace platform;
using testskin::CellAt;

TEST(Skin, CommittedBitmapsHaveTheStatedSizes) {
    for (const auto& l : testskin::AllLayouts()) {
        QImage img(QStringLiteral(":/skin/%1.png").arg(l.id));
        ASSERT_FALSE(img.isNull()) << l.id;
        EXPECT_EQ(img.width(), l.width) << l.id;
        EXPECT_EQ(img.height(), l.height) << l.id;
    }
    // Lists built from the test skin get width / cell width cells.
    EXPECT_EQ(g_IlWorkAreaIcons.Count(), 11);
    EXPECT_EQ(g_IlPlaybackIcons.Count(), 44);
    EXPECT_EQ(g_IlCheckGlyphs.Count(), 16);
    EXPECT_EQ(g_IlMenuIcons.Count(), 36);
    // A second call keeps the same objects: the windows that hold them never see them replaced.
    const QImage* cell = g_IlWorkAreaIcons.Cell(0);
    const qint64 grid = g_SkinGridBitmapA.cacheKey();
    const qint64 title = g_SkinTitleBrush.textureImage().cacheKey();
    const QFont font = g_SkinFont, small = g_SkinSmallFont;  // copies that share the fonts' data
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(LoadSkinResources());
    EXPECT_EQ(g_IlWorkAreaIcons.Cell(0), cell);
    EXPECT_EQ(g_IlWorkAreaIcons.Count(), 11);
    EXPECT_EQ(g_SkinGridBitmapA.cacheKey(), grid);
    EXPECT_EQ(g_SkinTitleBrush.textureImage().cacheKey(), title);
    // The same font objects, not equal new ones.
    EXPECT_TRUE(g_SkinFont.isCopyOf(font));
    EXPECT_TRUE(g_SkinSmallFont.isCopyOf(small));
}

namespace {
QImage FrameImage(int w, int h) {
    QImage img(w + 4, h + 4, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    QPainter p(&img);
    DrawSkinFrame(p, g_IlPageFrame, 4, 3, 2, 2, w, h);
    return img;
}
}  // namespace

TEST(Skin, FrameTilesAroundTheRectangle) {
    // 20 x 9: sides at y = 3 (one), corners, top and bottom tiles at x = 4, 8, 12 (m = 3).
    QImage img = FrameImage(20, 9);
    EXPECT_EQ(CellAt(img, 2, 2), std::pair(234, 0));
    EXPECT_EQ(CellAt(img, 6, 2), std::pair(234, 1));
    EXPECT_EQ(CellAt(img, 19, 2), std::pair(234, 2));
    EXPECT_EQ(CellAt(img, 2, 5), std::pair(234, 3));
    EXPECT_EQ(CellAt(img, 19, 5), std::pair(234, 4));
    EXPECT_EQ(CellAt(img, 2, 8), std::pair(234, 5));
    EXPECT_EQ(CellAt(img, 6, 8), std::pair(234, 6));
    EXPECT_EQ(CellAt(img, 19, 9), std::pair(234, 7));
    EXPECT_EQ(img.pixel(8, 5), qRgb(1, 2, 3));  // the interior is left alone

    // Exactly two tiles high: no side tiles.
    img = FrameImage(20, 6);
    EXPECT_EQ(CellAt(img, 2, 4), std::pair(234, 0));
    EXPECT_EQ(CellAt(img, 2, 5), std::pair(234, 5));
    // 2b + 1 high: one extra pair at by - b, overlapped by the bottom corner row.
    img = FrameImage(20, 7);
    EXPECT_EQ(CellAt(img, 2, 5), std::pair(234, 3));
    EXPECT_EQ(CellAt(img, 19, 5), std::pair(234, 4));
    // Narrower than two tiles: overlapping corners, no top or bottom tiles.
    img = FrameImage(6, 9);
    EXPECT_EQ(CellAt(img, 2, 2), std::pair(234, 0));
    EXPECT_EQ(CellAt(img, 4, 2), std::pair(234, 2));
    EXPECT_EQ(CellAt(img, 7, 2), std::pair(234, 2));
}

namespace {
class Page : public Window {
public:
    bool initialised = false;
    int w = 0, h = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        PaintSkinPage(this, initialised, w, h);
    }
    const QBrush* OnCtlColor(CtlColorDC& dc, QWidget*, int kind) override {
        return SkinPageCtlColor(dc, kind, initialised);
    }
};
}  // namespace

TEST(Skin, PagePaintingAndControlColours) {
    Page page;
    page.resize(40, 30);
    page.setAutoFillBackground(false);
    QImage before = testskin::Grab(&page);
    EXPECT_NE(CellAt(before, 0, 0).first, 234);  // not initialised: nothing of the skin
    page.initialised = true;
    QImage stillNothing = testskin::Grab(&page);
    EXPECT_NE(CellAt(stillNothing, 0, 0).first, 234);  // width never recorded
    page.w = 40, page.h = 30;
    QImage img = testskin::Grab(&page);
    EXPECT_EQ(CellAt(img, 0, 0), std::pair(234, 0));
    EXPECT_EQ(CellAt(img, 39, 29), std::pair(234, 7));
    EXPECT_EQ(FromQRgb(img.pixel(20, 15)), SkinColor::Back);

    auto* label = new QLabel("x", &page);
    CtlColorResult r = QueryCtlColor(label, CTLCOLOR_STATIC);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.dc.text, SkinColor::Text);
    EXPECT_EQ(r.dc.back, SkinColor::Back);
    EXPECT_FALSE(QueryCtlColor(label, CTLCOLOR_EDIT).valid);  // edits keep the default
    page.initialised = false;
    EXPECT_FALSE(QueryCtlColor(label, CTLCOLOR_STATIC).valid);
}

TEST(Skin, PopUpDialogsDrawTheirOwnFrameAndCaption) {
    for (bool caption : {false, true}) {
        SCOPED_TRACE(caption);
        QWidget dialog;
        dialog.setFixedSize(200, 100);
        auto* child = new QWidget(&dialog);
        child->setGeometry(10, 20, 30, 15);
        ApplySkinDialogChrome(&dialog, caption);
        const int top = caption ? kSkinDialogBorder + kSkinDialogCaption : kSkinDialogBorder;
        // The client area keeps its size and its children their places inside the frame and strip.
        EXPECT_EQ(dialog.size(), QSize(200 + 2 * kSkinDialogBorder, 100 + top + kSkinDialogBorder));
        EXPECT_EQ(child->geometry(), QRect(10 + kSkinDialogBorder, 20 + top, 30, 15));
        QImage img(dialog.size(), QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        {
            QPainter p(&img);
            PaintSkinDialog(p, &dialog, caption ? QStringLiteral("Set Schedule") : QString());
        }
        EXPECT_EQ(CellAt(img, 0, 0), std::pair(235, 0));
        EXPECT_EQ(CellAt(img, img.width() - 1, img.height() - 1), std::pair(235, 7));
        EXPECT_EQ(CellAt(img, img.width() / 2, kSkinDialogBorder + 2).first, caption ? 257 : 235);
        EXPECT_EQ(FromQRgb(img.pixel(img.width() / 2, top + 40)), SkinColor::Back);
    }
}

TEST(Skin, LayoutTablesSkipMissingControls) {
    QWidget dlg;
    auto* a = new QWidget(&dlg);
    SetDlgCtrlID(a, 10);
    auto* b = new QWidget(&dlg);
    SetDlgCtrlID(b, 12);
    const LayoutRow rows[] = {{10, 5, 6, 55, 30}, {11, 0, 0, 9, 9}, {12, 18, 68, 148, 92}};
    ApplyLayoutTable(&dlg, rows, 3);
    EXPECT_EQ(a->geometry(), QRect(5, 6, 50, 24));
    EXPECT_EQ(b->geometry(), QRect(18, 68, 130, 24));
    // The dump is debugger output: nothing unless asked for, then the same rows back, top of the Z order
    // first.
    ::testing::internal::CaptureStderr();
    DumpChildLayout(&dlg);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    qputenv("ZELK_DEBUG_OUTPUT", "1");
    ::testing::internal::CaptureStderr();
    DumpChildLayout(&dlg);
    std::string dump = ::testing::internal::GetCapturedStderr();
    qunsetenv("ZELK_DEBUG_OUTPUT");
    EXPECT_EQ(dump, "{12, 18, 68, 148, 92},\n{10, 5, 6, 55, 30},\n");
}

TEST(Skin, BusyStatePushesTheWaitCursorOnce) {
    testskin::RecordingParent w;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    BeginWait(&w);
    BeginWait(&w);  // restarts the timer only
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(IsWaiting(&w));
    EndWait(&w);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EndWait(&w);  // not busy: nothing to pop
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The safety timer runs as long as the busy state.
    SetTimerScale(0.001);
    BeginWait(&w);
    EXPECT_TRUE(PumpUntil([&] { return w.Count(WM_TIMER) > 0; }, 5000));
    EXPECT_EQ(w.got.back().wParam, kWaitTimerId);
    EndWait(&w);
    SetTimerScale(1.0);
    // A window that goes while busy takes its wait cursor with it.
    {
        testskin::RecordingParent gone;
        BeginWait(&gone);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Skin, DateOnlyIsLocalMidnightAlsoOnDaylightSavingDays) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::tm tm{};
    tm.tm_year = 2024 - 1900, tm.tm_mon = 2, tm.tm_mday = 31, tm.tm_hour = 15, tm.tm_isdst = -1;
    std::time_t noon = std::mktime(&tm);
    std::time_t d = GetDateOnly(noon);
    std::tm out{};
    localtime_r(&d, &out);
    EXPECT_EQ(out.tm_mday, 31);
    EXPECT_EQ(out.tm_hour, 0);
    EXPECT_EQ(noon - d, 14 * 3600);  // the day lost an hour at 02:00
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Skin, OutlineAndMonitorHelpersRefuseMissingArguments) {
    EXPECT_EQ(DrawRectOutline(nullptr, Rect(0, 0, 5, 5), 1, 0), 0);
    Rect r;
    EXPECT_EQ(GetMonitorRect(nullptr, &r), 0);
    QWidget w;
    EXPECT_EQ(GetMonitorRect(&w, nullptr), 0);
    EXPECT_EQ(GetMonitorRect(&w, &r), 1);
    EXPECT_GT(r.Width(), 0);
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    {
        QPainter p(&img);
        DrawContext dc(p);
        EXPECT_EQ(DrawRectOutline(&dc, Rect(1, 1, 10, 10), 1, 0x0000FF), 1);
    }
    EXPECT_EQ(FromQRgb(img.pixel(1, 1)), 0x0000FFu);
    EXPECT_EQ(FromQRgb(img.pixel(10, 10)), 0x0000FFu);  // the outline closes at right-bottom
    EXPECT_EQ(FromQRgb(img.pixel(5, 5)), 0u);
}

namespace {
int Luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

// A 27 x 23 tool-button cell: its face (the mean brightness left of the mark) and its mark (the pixels
// that stand out from the face on their row) as ink heights per column.
struct ToolCell {
    int face = 0;
    std::vector<int> heights;
    int first = -1, last = -1;
};
ToolCell ReadToolCell(const QImage& strip, int cell) {
    ToolCell t;
    const QImage c = strip.copy(27 * cell, 0, 27, 23);
    int sum = 0, n = 0;
    for (int y = 2; y < 21; ++y) sum += Luma(c.pixel(2, y)) + Luma(c.pixel(24, y)), n += 2;
    t.face = sum / n;
    t.heights.assign(27, 0);
    for (int x = 3; x < 24; ++x)
        for (int y = 2; y < 21; ++y)
            if (std::abs(Luma(c.pixel(x, y)) - Luma(c.pixel(2, y))) > 24) ++t.heights[x];
    for (int x = 0; x < 27; ++x)
        if (t.heights[x] > 0) {
            if (t.first < 0) t.first = x;
            t.last = x;
        }
    return t;
}
}  // namespace

// The camera pages' previous (cells 0-3) and next (4-7) page buttons: an arrow whose point is on its
// side, the next arrow the previous one mirrored, and a disabled face darker than the normal one.
TEST(Skin, PageArrowCellsPointTheirWayAndDarkenWhenDisabled) {
    const QImage strip = QImage(QStringLiteral(":/skin/249.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(432, 23));
    for (int s = kStateDisabled; s <= kStatePressed; ++s) {
        SCOPED_TRACE(s);
        const ToolCell prev = ReadToolCell(strip, s), next = ReadToolCell(strip, 4 + s);
        ASSERT_GE(prev.first, 0);
        ASSERT_GE(next.first, 0);
        // Wide enough to read as an arrow, its tip a few pixels high, its back the whole mark high.
        ASSERT_GE(prev.last - prev.first, 5);
        EXPECT_LT(prev.heights[prev.first + 1] * 2, prev.heights[prev.last - 1]);
        EXPECT_LT(next.heights[next.last - 1] * 2, next.heights[next.first + 1]);
        // Mirrored about the cell's middle, to a pixel.
        EXPECT_LE(std::abs(prev.first + prev.last + next.first + next.last - 52), 2);
        for (int x = prev.first; x <= prev.last; ++x) EXPECT_LE(std::abs(prev.heights[x] - next.heights[26 - x]), 2) << x;
        EXPECT_EQ(prev.face, next.face);
    }
    const ToolCell disabled = ReadToolCell(strip, kStateDisabled), normal = ReadToolCell(strip, kStateNormal);
    EXPECT_LT(disabled.face + 15, normal.face);
    // The hover and pressed faces stand apart from the normal one.
    EXPECT_GT(std::abs(ReadToolCell(strip, kStateHover).face - normal.face), 40);
    EXPECT_GT(std::abs(ReadToolCell(strip, kStatePressed).face - normal.face), 40);
}

// Every set-up menu entry has a mark of its own (the schedule and the date and time once shared one).
TEST(Skin, MenuIconsAreDistinct) {
    const QImage strip = QImage(QStringLiteral(":/skin/226.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.width(), 9 * 4 * 33);
    for (int a = 0; a < 9; ++a) {
        for (int b = a + 1; b < 9; ++b) {
            const QImage x = strip.copy(33 * (4 * a + kStateNormal), 0, 33, 45);
            const QImage y = strip.copy(33 * (4 * b + kStateNormal), 0, 33, 45);
            int differ = 0;
            for (int j = 0; j < 45; ++j)
                for (int i = 0; i < 33; ++i) differ += std::abs(Luma(x.pixel(i, j)) - Luma(y.pixel(i, j))) > 40;
            EXPECT_GT(differ, 20) << a << " " << b;
        }
    }
}
