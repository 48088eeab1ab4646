// Draws the skin bitmaps of the user interface into PNG files (res/skin/<id>.png): our own artwork in the
// skin's palette, at the sizes and cell layouts the drawing code indexes.
//   zelk-skingen <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <functional>

namespace {

// Shared palette for the drawing below. The tone of kBack is also written out as a literal in Ink,
// in the normal arrow ink of strip 249 and in the tab gradients of 255 and 256, so a change here
// alone leaves those on the former colour.
const QColor kBack(0x2B, 0x30, 0x32);
const QColor kDark(0x18, 0x1A, 0x1C);
const QColor kText(0xFA, 0xFA, 0xFA);
const QColor kDim(0x53, 0x58, 0x5A);
const QColor kOrange(255, 177, 30);
const QColor kOrangeDeep(224, 138, 12);
const QColor kLine(0x5A, 0x58, 0x53);

// Set once in main before the first Save, which puts it in front of the file name.
QString g_out;
// Counts images that could not be written. Save only adds to it, so one failed file does not stop
// the rest from being drawn, and main turns a non-zero count into the exit code.
int g_failures = 0;

// Face colours per control state: 0 disabled, 1 normal, 2 hover, 3 pressed.
QColor FaceTop(int s) {
    // The upper end of the vertical gradient; FaceBottom gives the lower end for the same state.
    // The default branch takes state 3 and would also take a number outside the range, so callers
    // reduce a cell index to 0..3 first.
    switch (s) {
        case 0: return QColor(0x8C, 0x8E, 0x90);
        case 1: return QColor(0x4E, 0x54, 0x58);
        case 2: return QColor(255, 206, 110);
        default: return QColor(250, 160, 40);
    }
}
// Must keep the same state order as FaceTop, because Face and the other gradients ask both
// functions with one state number. The hover value equals kOrange, so a hovered face ends in the
// accent colour.
QColor FaceBottom(int s) {
    switch (s) {
        case 0: return QColor(0x70, 0x72, 0x74);
        case 1: return QColor(0x2E, 0x32, 0x35);
        case 2: return QColor(255, 177, 30);
        default: return QColor(200, 118, 8);
    }
}
// Glyph colour on a face of state s.
QColor Ink(int s) { return s == 1 ? kText : QColor(0x2B, 0x30, 0x32); }
QColor Accent(int s) {
    switch (s) {
        case 0: return kDim;
        case 1: return kText;
        case 2: return kOrange;
        default: return kOrangeDeep;
    }
}

// Writes the image as <id>.png under g_out, for example 257 becomes "257.png". The conversion to
// RGB888 drops the unused fourth byte, so the files carry no alpha and any transparency has to
// come from a mask colour painted into the picture. An existing file of that name is replaced.
void Save(const QImage& img, int id) {
    QString path = QStringLiteral("%1/%2.png").arg(g_out).arg(id);
    if (!img.convertToFormat(QImage::Format_RGB888).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// The fill is needed because a new QImage of a given size starts with undefined pixels. The format
// is opaque, so a bitmap that is only partly painted shows the fill colour in the rest.
QImage Blank(int w, int h, const QColor& c = Qt::black) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A strip of `count` cells of cw x ch, each drawn by `cell(painter, index, rect)`.
void Strip(int id, int cw, int ch, int count, int totalWidth,
           const std::function<void(QPainter&, int, const QRect&)>& cell, const QColor& fill = Qt::black) {
    // The image width is given separately from count and cw. Columns beyond the last cell keep the
    // fill colour, and cells beyond the width would be lost.
    QImage img = Blank(totalWidth, ch, fill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < count; ++i) {
        QRect r(i * cw, 0, cw, ch);
        p.save();
        // The clip holds a cell's drawing inside its own rectangle, since thick pens and smoothed
        // edges would otherwise colour the neighbouring state. Strip 258 relies on it to cut off
        // one side of an outline.
        p.setClipRect(r);
        cell(p, i, r);
        // Restoring drops the clip together with the pen, brush, font and render hints the
        // callback set. The slider thumbs switch smoothing off, for instance, and the next cell
        // still starts with it on.
        p.restore();
    }
    // Painting has to be finished before Save reads the image, so the painter is ended here and
    // not left to its destructor at the end of the function.
    p.end();
    Save(img, id);
}

// Fills a cell with the state gradient and marks only its top and bottom rows. Left and right
// edges are left out on purpose of the layout: slices such as 223 and 224 can then be set side by
// side without a vertical seam, and callers that want a side edge draw it themselves.
void Face(QPainter& p, const QRect& r, int s, bool frame = true) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, FaceTop(s));
    g.setColorAt(1, FaceBottom(s));
    p.fillRect(r, g);
    if (frame) {
        // The same pair of edge colours, lighter for the normal state and dark for the others, is
        // written again in Rim and in strips 229, 245 and 258. Change them together or the side
        // edges no longer match these lines.
        p.setPen(s == 1 ? QColor(0x66, 0x6A, 0x6E) : QColor(0x40, 0x40, 0x40));
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}

// The size is in pixels, not points, so text keeps its place in the fixed-size bitmaps whatever
// the screen resolution. The families are tried in order; if neither is installed Qt substitutes
// another font, and the text in the images may come out with other widths.
QFont Font(int px, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK KR"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Simple icon shapes drawn in a cell.
enum class Icon { Check, Cross, Reset, Folder, Gear, Net, Clock, Info, User, Update, List, Motion, Privacy,
                  Video, Osd, Light, Camera, Advanced, Play, Pause, Stop, Prev, Next, Save, Trash, Speaker,
                  Mic, Dual, Ptz, Zoom, LogOut, Plus, Minus, Up, Down, Left, Right, Dot, Live, Setup, Film,
                  Snapshot, Full, Record, Refresh, Contrast, Saturation, Hue, Calendar };

// Draws an icon scaled to the box, in a single colour. All shapes are given in units around the
// box centre, so one description serves every size. The painter's state is saved at the start and
// restored at the end, which lets the cases change pen and brush freely.
void DrawIcon(QPainter& p, Icon icon, const QRectF& r, const QColor& c) {
    p.save();
    // A tenth of the box width, but at least 1.5 pixels so that small icons stay visible: a
    // 24-pixel box gives 2.4, a 12.6-pixel box would give 1.26 and is raised to 1.5.
    QPen pen(c, std::max(1.5, r.width() / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPointF m = r.center();
    // One unit is 80 % of half the shorter side, which leaves a margin for the pen width. For the
    // login button's box (14, 8, 24, 24) the centre is (26, 20) and u is 9.6, so P(0, -0.85) lands
    // at (26, 11.84); y grows downwards.
    double u = std::min(r.width(), r.height()) / 2.0 * 0.8;
    auto P = [&](double x, double y) { return QPointF(m.x() + x * u, m.y() + y * u); };
    // Fills a polygon without an outline, then puts back the stroke pen and the empty brush. Cases
    // such as Prev and Speaker draw lines or arcs straight afterwards and would otherwise get no
    // stroke.
    auto filled = [&](const QPolygonF& poly) {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawPolygon(poly);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    // There is no default branch, so an icon added to the enum without a case here leaves its cell
    // with the background only.
    switch (icon) {
        case Icon::Check: p.drawPolyline(QPolygonF({P(-0.8, 0), P(-0.25, 0.6), P(0.8, -0.6)})); break;
        case Icon::Cross: p.drawLine(P(-0.6, -0.6), P(0.6, 0.6)); p.drawLine(P(-0.6, 0.6), P(0.6, -0.6)); break;
        case Icon::Reset:
        case Icon::Refresh:
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // This one starts at 60 degrees and runs 280, ending at 340, which leaves an 80-degree
            // gap on the right; the arrowhead below covers the starting end.
            p.drawArc(QRectF(P(-0.7, -0.7), P(0.7, 0.7)), 60 * 16, 280 * 16);
            filled(QPolygonF({P(0.2, -0.95), P(0.75, -0.6), P(0.2, -0.3)}));
            break;
        case Icon::Folder: p.drawRect(QRectF(P(-0.8, -0.4), P(0.8, 0.7))); p.drawLine(P(-0.8, -0.4), P(-0.4, -0.7)); p.drawLine(P(-0.4, -0.7), P(0, -0.4)); break;
        case Icon::Gear:
            p.drawEllipse(QRectF(P(-0.45, -0.45), P(0.45, 0.45)));
            // Eight teeth, 45 degrees apart. They start at 0.5, just outside the 0.45 circle, so
            // they seem to grow out of it; the Light icon uses the same loop with a wider gap to
            // look like rays.
            for (int k = 0; k < 8; ++k) {
                double a = k * M_PI / 4;
                p.drawLine(P(0.5 * std::cos(a), 0.5 * std::sin(a)), P(0.85 * std::cos(a), 0.85 * std::sin(a)));
            }
            break;
        case Icon::Net:
            p.drawRect(QRectF(P(-0.25, -0.85), P(0.25, -0.4)));
            p.drawLine(P(0, -0.4), P(0, 0.1)); p.drawLine(P(-0.65, 0.1), P(0.65, 0.1));
            p.drawRect(QRectF(P(-0.9, 0.4), P(-0.4, 0.85))); p.drawRect(QRectF(P(0.4, 0.4), P(0.9, 0.85)));
            p.drawLine(P(-0.65, 0.1), P(-0.65, 0.4)); p.drawLine(P(0.65, 0.1), P(0.65, 0.4));
            break;
        case Icon::Calendar:
            // A week sheet: the binding rings over the top bar and two rows of days.
            p.drawRect(QRectF(P(-0.85, -0.6), P(0.85, 0.85)));
            p.drawLine(P(-0.85, -0.25), P(0.85, -0.25));
            p.drawLine(P(-0.45, -0.9), P(-0.45, -0.45));
            p.drawLine(P(0.45, -0.9), P(0.45, -0.45));
            // The day marks step by 0.5 across and 0.42 down. The last one spans x 0.4 to 0.65 and
            // y 0.42 to 0.64, still inside the sheet's 0.85 edges.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    p.fillRect(QRectF(P(-0.6 + 0.5 * col, 0.0 + 0.42 * row), P(-0.35 + 0.5 * col, 0.22 + 0.42 * row)), c);
            break;
        case Icon::Clock: p.drawEllipse(QRectF(P(-0.85, -0.85), P(0.85, 0.85))); p.drawPolyline(QPolygonF({P(0, -0.55), P(0, 0), P(0.4, 0.25)})); break;
        // The dot of the "i" is a single point that shows as a round spot of the pen's width,
        // thanks to the round cap set above. The List icon's bullets work the same way.
        case Icon::Info: p.drawEllipse(QRectF(P(-0.85, -0.85), P(0.85, 0.85))); p.drawLine(P(0, -0.1), P(0, 0.5)); p.drawPoint(P(0, -0.45)); break;
        // The shoulders are the upper half of an ellipse reaching down to 1.6. Only 0 to 180
        // degrees are drawn, so the visible part ends at the ellipse's middle, y 0.825, inside the
        // box.
        case Icon::User: p.drawEllipse(QRectF(P(-0.35, -0.85), P(0.35, -0.15))); p.drawArc(QRectF(P(-0.8, 0.05), P(0.8, 1.6)), 0, 180 * 16); break;
        case Icon::Update: p.drawLine(P(0, 0.6), P(0, -0.7)); p.drawPolyline(QPolygonF({P(-0.5, -0.2), P(0, -0.7), P(0.5, -0.2)})); p.drawLine(P(-0.8, 0.85), P(0.8, 0.85)); break;
        case Icon::List: for (int k = -1; k <= 1; ++k) { p.drawPoint(P(-0.7, 0.55 * k)); p.drawLine(P(-0.35, 0.55 * k), P(0.8, 0.55 * k)); } break;
        case Icon::Motion: p.drawRect(QRectF(P(-0.85, -0.65), P(0.85, 0.65))); p.drawLine(P(-0.5, 0.3), P(-0.1, -0.2)); p.drawLine(P(-0.1, -0.2), P(0.2, 0.15)); p.drawLine(P(0.2, 0.15), P(0.55, -0.35)); break;
        case Icon::Privacy: p.drawRect(QRectF(P(-0.85, -0.65), P(0.85, 0.65))); p.fillRect(QRectF(P(-0.4, -0.35), P(0.45, 0.35)), c); break;
        case Icon::Video:
        case Icon::Film: p.drawRect(QRectF(P(-0.85, -0.5), P(0.35, 0.5))); filled(QPolygonF({P(0.4, 0), P(0.9, -0.45), P(0.9, 0.45)})); break;
        case Icon::Osd: p.drawRect(QRectF(P(-0.85, -0.65), P(0.85, 0.65))); p.drawLine(P(-0.55, -0.3), P(0.2, -0.3)); p.drawLine(P(-0.55, 0.3), P(0.55, 0.3)); break;
        case Icon::Light:
            p.drawEllipse(QRectF(P(-0.35, -0.35), P(0.35, 0.35)));
            for (int k = 0; k < 8; ++k) {
                double a = k * M_PI / 4;
                p.drawLine(P(0.55 * std::cos(a), 0.55 * std::sin(a)), P(0.9 * std::cos(a), 0.9 * std::sin(a)));
            }
            break;
        case Icon::Camera:
        case Icon::Snapshot: p.drawRoundedRect(QRectF(P(-0.9, -0.45), P(0.9, 0.7)), 2, 2); p.drawEllipse(QRectF(P(-0.35, -0.3), P(0.35, 0.4))); p.drawLine(P(-0.4, -0.45), P(-0.2, -0.75)); p.drawLine(P(-0.2, -0.75), P(0.2, -0.75)); p.drawLine(P(0.2, -0.75), P(0.4, -0.45)); break;
        case Icon::Advanced: p.drawLine(P(-0.8, -0.5), P(0.8, -0.5)); p.drawLine(P(-0.8, 0.5), P(0.8, 0.5)); p.drawEllipse(QRectF(P(-0.5, -0.7), P(-0.1, -0.3))); p.drawEllipse(QRectF(P(0.1, 0.3), P(0.5, 0.7))); break;
        case Icon::Play: filled(QPolygonF({P(-0.5, -0.75), P(0.75, 0), P(-0.5, 0.75)})); break;
        case Icon::Pause: p.fillRect(QRectF(P(-0.6, -0.7), P(-0.15, 0.7)), c); p.fillRect(QRectF(P(0.15, -0.7), P(0.6, 0.7)), c); break;
        case Icon::Stop: p.fillRect(QRectF(P(-0.6, -0.6), P(0.6, 0.6)), c); break;
        case Icon::Prev: filled(QPolygonF({P(0.7, -0.7), P(-0.2, 0), P(0.7, 0.7)})); p.drawLine(P(-0.55, -0.7), P(-0.55, 0.7)); break;
        case Icon::Next: filled(QPolygonF({P(-0.7, -0.7), P(0.2, 0), P(-0.7, 0.7)})); p.drawLine(P(0.55, -0.7), P(0.55, 0.7)); break;
        case Icon::Save: p.drawRect(QRectF(P(-0.8, -0.8), P(0.8, 0.8))); p.drawRect(QRectF(P(-0.45, -0.8), P(0.45, -0.25))); p.drawRect(QRectF(P(-0.5, 0.15), P(0.5, 0.8))); break;
        case Icon::Trash: p.drawLine(P(-0.8, -0.55), P(0.8, -0.55)); p.drawLine(P(-0.25, -0.8), P(0.25, -0.8)); p.drawPolyline(QPolygonF({P(-0.6, -0.55), P(-0.45, 0.85), P(0.45, 0.85), P(0.6, -0.55)})); break;
        // Both sound waves run from -60 to +60 degrees, so they open to the right, away from the
        // horn.
        case Icon::Speaker: filled(QPolygonF({P(-0.85, -0.3), P(-0.4, -0.3), P(0.1, -0.8), P(0.1, 0.8), P(-0.4, 0.3), P(-0.85, 0.3)})); p.drawArc(QRectF(P(0, -0.5), P(0.6, 0.5)), -60 * 16, 120 * 16); p.drawArc(QRectF(P(0, -0.85), P(0.95, 0.85)), -60 * 16, 120 * 16); break;
        case Icon::Mic: p.drawRoundedRect(QRectF(P(-0.3, -0.9), P(0.3, 0.25)), 3, 3); p.drawArc(QRectF(P(-0.6, -0.4), P(0.6, 0.55)), 180 * 16, 180 * 16); p.drawLine(P(0, 0.55), P(0, 0.9)); break;
        case Icon::Dual: p.drawRect(QRectF(P(-0.9, -0.55), P(-0.05, 0.55))); p.drawRect(QRectF(P(0.05, -0.55), P(0.9, 0.55))); break;
        case Icon::Ptz:
            filled(QPolygonF({P(0, -0.95), P(0.3, -0.55), P(-0.3, -0.55)}));
            filled(QPolygonF({P(0, 0.95), P(0.3, 0.55), P(-0.3, 0.55)}));
            filled(QPolygonF({P(-0.95, 0), P(-0.55, 0.3), P(-0.55, -0.3)}));
            filled(QPolygonF({P(0.95, 0), P(0.55, 0.3), P(0.55, -0.3)}));
            p.drawEllipse(QRectF(P(-0.25, -0.25), P(0.25, 0.25)));
            break;
        case Icon::Zoom: p.drawEllipse(QRectF(P(-0.8, -0.8), P(0.35, 0.35))); p.drawLine(P(0.25, 0.25), P(0.85, 0.85)); p.drawLine(P(-0.45, -0.22), P(0.0, -0.22)); p.drawLine(P(-0.22, -0.45), P(-0.22, 0.0)); break;
        case Icon::LogOut: p.drawPolyline(QPolygonF({P(0.2, -0.85), P(-0.7, -0.85), P(-0.7, 0.85), P(0.2, 0.85)})); p.drawLine(P(-0.2, 0), P(0.85, 0)); p.drawPolyline(QPolygonF({P(0.5, -0.35), P(0.85, 0), P(0.5, 0.35)})); break;
        case Icon::Plus: p.drawLine(P(-0.7, 0), P(0.7, 0)); p.drawLine(P(0, -0.7), P(0, 0.7)); break;
        case Icon::Minus: p.drawLine(P(-0.7, 0), P(0.7, 0)); break;
        case Icon::Up: filled(QPolygonF({P(-0.7, 0.4), P(0, -0.45), P(0.7, 0.4)})); break;
        case Icon::Down: filled(QPolygonF({P(-0.7, -0.4), P(0, 0.45), P(0.7, -0.4)})); break;
        case Icon::Left: filled(QPolygonF({P(0.4, -0.7), P(-0.45, 0), P(0.4, 0.7)})); break;
        case Icon::Right: filled(QPolygonF({P(-0.4, -0.7), P(0.45, 0), P(-0.4, 0.7)})); break;
        // The brush is set while the pen stays active, so the disc grows by half the pen width all
        // round. The restore at the end clears the brush again.
        case Icon::Dot: p.setBrush(c); p.drawEllipse(QRectF(P(-0.3, -0.3), P(0.3, 0.3))); break;
        case Icon::Live: p.drawEllipse(QRectF(P(-0.85, -0.85), P(0.85, 0.85))); p.setBrush(c); p.drawEllipse(QRectF(P(-0.35, -0.35), P(0.35, 0.35))); break;
        case Icon::Setup: p.drawLine(P(-0.7, 0.7), P(0.2, -0.2)); p.drawEllipse(QRectF(P(0.05, -0.85), P(0.85, -0.05))); break;
        case Icon::Full: p.drawPolyline(QPolygonF({P(-0.8, -0.3), P(-0.8, -0.8), P(-0.3, -0.8)})); p.drawPolyline(QPolygonF({P(0.3, -0.8), P(0.8, -0.8), P(0.8, -0.3)})); p.drawPolyline(QPolygonF({P(0.8, 0.3), P(0.8, 0.8), P(0.3, 0.8)})); p.drawPolyline(QPolygonF({P(-0.3, 0.8), P(-0.8, 0.8), P(-0.8, 0.3)})); break;
        case Icon::Record: p.setBrush(c); p.drawEllipse(QRectF(P(-0.6, -0.6), P(0.6, 0.6))); break;
        case Icon::Contrast: {
            p.drawEllipse(QRectF(P(-0.8, -0.8), P(0.8, 0.8)));
            QPainterPath half;
            half.moveTo(P(0, -0.8));
            // From the top of the circle the arc runs 180 degrees counter-clockwise, over the left
            // side to the bottom. Closing the path draws the straight diameter, so the left half
            // is filled and the right half stays an outline.
            half.arcTo(QRectF(P(-0.8, -0.8), P(0.8, 0.8)), 90, 180);
            half.closeSubpath();
            p.fillPath(half, c);
            break;
        }
        case Icon::Saturation: {
            QPainterPath drop;
            drop.moveTo(P(0, -0.9));
            drop.cubicTo(P(0.2, -0.5), P(0.7, -0.1), P(0.7, 0.3));
            // The negative sweep goes clockwise from the right end (0.7, 0.3) through the bottom
            // to (-0.7, 0.3). Those are the points where the first curve ends and the last one
            // starts, so the drop closes without a step.
            drop.arcTo(QRectF(P(-0.7, -0.4), P(0.7, 1.0)), 0, -180);
            drop.cubicTo(P(-0.7, -0.1), P(-0.2, -0.5), P(0, -0.9));
            p.fillPath(drop, c);
            break;
        }
        case Icon::Hue:
            p.drawEllipse(QRectF(P(-0.8, -0.8), P(0.8, 0.8)));
            for (int k = 0; k < 3; ++k) {
                // With y pointing down, the three angles of -90, 30 and 150 degrees give spokes
                // straight up, to the lower right and to the lower left.
                double a = -M_PI / 2 + k * 2 * M_PI / 3;
                p.drawLine(P(0, 0), P(0.8 * std::cos(a), 0.8 * std::sin(a)));
            }
            break;
    }
    p.restore();
}

// A strip of icons, 4 cells per icon in ControlState order, on a transparent-looking (black) ground
// unless `onFace` puts each on a state face.
// A button's raised rim: a frame all round in the face's edge colour, a light line inside its top
// and left edges (none when pressed), drawn on whole pixels.
void Rim(QPainter& p, const QRect& r, int s) {
    p.save();
    // Strip turns smoothing on for its painter; with it, one-pixel lines at whole coordinates
    // would spread over two rows or columns.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(s == 1 ? QColor(0x66, 0x6A, 0x6E) : QColor(0x40, 0x40, 0x40));
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width and
    // height. Taking one off each keeps the right and bottom edges in the cell: a 23 x 21 cell is
    // drawn as 22 x 20.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (s != 3) {
        p.setPen(s == 0 ? QColor(0x90, 0x92, 0x94) : s == 1 ? QColor(0x5A, 0x5E, 0x62) : QColor(255, 214, 140));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    }
    p.restore();
}

void IconStrip(int id, int cw, int ch, int totalWidth, const std::vector<Icon>& icons, bool onFace,
               double scale = 0.8, bool rim = false) {
    // The number of cells follows from the width, not from the icon list, and only whole cells
    // count: 252 / 21 gives 12 cells, enough for three icons. A new icon in the list therefore
    // needs a wider strip too.
    int count = totalWidth / cw;
    Strip(id, cw, ch, count, totalWidth, [&](QPainter& p, int i, const QRect& r) {
        // The state changes fastest and the icon every fourth cell. In strip 231, cell 40 is state
        // 0 of icon 10, Save.
        int s = i % 4;
        size_t which = static_cast<size_t>(i / 4);
        if (onFace) Face(p, r, s);
        if (onFace && rim) Rim(p, r, s);
        else if (!onFace) p.fillRect(r, FaceBottom(s) == FaceBottom(1) ? FaceBottom(1) : FaceBottom(s));
        // A strip may have more cells than icons. The background is already painted at this point,
        // so such a cell stays an empty button and the list is not read past its end.
        if (which >= icons.size()) return;
        double side = std::min(cw, ch) * scale;
        // QRect's centre is a whole pixel, so half a pixel is added to reach the true middle of an
        // odd-sized cell. For strip 225 the first cell's centre is 10, the side 21 * 0.6 = 12.6,
        // and the box runs from 4.2 to 16.8. In an even-sized cell the icon sits half a pixel
        // towards the top left.
        QRectF box(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side);
        DrawIcon(p, icons[which], box, onFace ? Ink(s) : Accent(s == 1 ? 1 : (s == 0 ? 0 : 1)));
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which chooses its platform plugin while it is
    // constructed. With "offscreen" the tool runs on machines without a display, yet the
    // application object still provides the fonts that the text needs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object has taken Qt's own options out of argc and argv, so
    // what remains is the tool's argument. Exit code 2 means wrong usage, as opposed to 1 for
    // files that could not be written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelk-skingen <output folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well and accepts a folder that exists. If it cannot be
    // created, that shows up as failed writes in Save.
    QDir().mkpath(g_out);

    // 257: title gradient (2 x 21), a light face under dark title text.
    {
        QImage img = Blank(2, 21);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 21);
        g.setColorAt(0, QColor(0xEE, 0xEF, 0xF0));
        g.setColorAt(1, QColor(0xA8, 0xAD, 0xB2));
        p.fillRect(img.rect(), g);
        p.end();
        Save(img, 257);
    }
    // 236: four 28 x 18 cells: plain, hover, today, selected (calendar days, schedule grid).
    Strip(236, 28, 18, 4, 112, [](QPainter& p, int i, const QRect& r) {
        QRect in = r.adjusted(1, 1, -2, -2);
        switch (i) {
            case 0: p.fillRect(r, kBack); p.setPen(kLine); p.drawRect(in); break;
            case 1: p.fillRect(r, QColor(0x4A, 0x50, 0x54)); p.setPen(QColor(0x80, 0x84, 0x88)); p.drawRect(in); break;
            // A two-pixel pen is centred on its path. Lines at x 1 and 27 of the 28-pixel cell
            // cover 0 to 2 and 26 to 28, so the frame meets the cell's edges without being
            // clipped.
            case 2: p.fillRect(r, kBack); p.setPen(QPen(kOrange, 2)); p.drawRect(r.adjusted(1, 1, -1, -1)); break;
            default: p.fillRect(r, kOrange); p.setPen(kOrangeDeep); p.drawRect(in); break;
        }
    });
    // 238: three 35 x 30 header tiles of the schedule grid; 237: the row bitmap source (63 x 30).
    Strip(238, 35, 30, 3, 105, [](QPainter& p, int i, const QRect& r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x50, 0x56, 0x5A));
        g.setColorAt(1, QColor(0x34, 0x38, 0x3B));
        p.fillRect(r, g);
        p.setPen(kLine);
        // Only the outer tiles get a side line, left on the first and right on the last. The
        // middle tile has none, so it can be repeated between them without inner lines.
        if (i == 0) p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        if (i == 2) p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    });
    {
        QImage img = Blank(63, 30, QColor(0x24, 0x27, 0x29));
        QPainter p(&img);
        p.setPen(kLine);
        p.drawLine(0, 0, 62, 0);
        p.drawLine(0, 29, 62, 29);
        p.drawLine(0, 0, 0, 29);
        p.drawLine(62, 0, 62, 29);
        p.end();
        Save(img, 237);
    }
    // 234: page frame tiles 4 x 3 (top-left, top, top-right, left, right, bottom-left, bottom, bottom-right).
    auto frame = [](int id, int a, int b, int radius, QColor edge, QColor inner) {
        // The frame is painted once as a picture of three by three tiles and then cut up, so that
        // lines and curves meet exactly across tile borders. For 234, with tiles of 4 x 3, that is
        // a 12 x 9 picture and a 32 x 3 strip.
        QImage whole = Blank(3 * a, 3 * b, kBack);
        {
            // The inner block ends this painter before the picture is used as a source below.
            QPainter p(&whole);
            // Straight frames are drawn without smoothing at whole coordinates. Rounded ones need
            // smoothing, and therefore start at 0.5 so that a one-pixel line fills one row of
            // pixels instead of half of two.
            p.setRenderHint(QPainter::Antialiasing, radius > 0);
            p.setPen(edge);
            p.setBrush(Qt::NoBrush);
            if (radius > 0)
                p.drawRoundedRect(QRectF(0.5, 0.5, 3 * a - 1, 3 * b - 1), radius, radius);
            else
                p.drawRect(0, 0, 3 * a - 1, 3 * b - 1);
            // The second line runs one pixel further in. Its radius is one smaller, which keeps it
            // parallel to the outer line around the corners.
            p.setPen(inner);
            if (radius > 0)
                p.drawRoundedRect(QRectF(1.5, 1.5, 3 * a - 3, 3 * b - 3), radius - 1, radius - 1);
            else
                p.drawRect(1, 1, 3 * a - 3, 3 * b - 3);
        }
        // Column and row of the source tile for each cell of the strip, in the order given above.
        // The middle tile (1, 1) is left out because it holds only background. Drawing code picks
        // tiles by position, so the order must not change.
        const int order[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
        QImage strip = Blank(8 * a, b);
        QPainter p(&strip);
        for (int i = 0; i < 8; ++i) p.drawImage(i * a, 0, whole, order[i][0] * a, order[i][1] * b, a, b);
        p.end();
        Save(strip, id);
    };
    frame(234, 4, 3, 0, QColor(0x14, 0x15, 0x16), QColor(0x4A, 0x4E, 0x52));
    // The radius of 8 fits inside a 13-pixel corner tile, so the edge tiles hold straight lines
    // only and can be repeated.
    frame(235, 13, 13, 8, QColor(0x6A, 0x6E, 0x72), QColor(0x22, 0x24, 0x26));
    // 232: field slices (left, middle, right) 10 x 21: a dark inset field.
    {
        QImage whole = Blank(30, 21, kBack);
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(0x60, 0x64, 0x68));
        p.setBrush(QColor(0x1C, 0x1E, 0x20));
        // The corner radius of 4 stays within the outer 10-pixel slices, which leaves the middle
        // slice free of curves for repeating.
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 20), 4, 4);
        p.end();
        Save(whole, 232);
    }
    // 245: drop button 19 x 21 by state.
    Strip(245, 19, 21, 4, 76, [](QPainter& p, int s, const QRect& r) {
        Face(p, r, s);
        // Face leaves the sides open, so the line that separates the button from what lies to its
        // left is added here; the right side gets none.
        p.setPen(s == 1 ? QColor(0x66, 0x6A, 0x6E) : QColor(0x40, 0x40, 0x40));
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        DrawIcon(p, Icon::Down, QRectF(r.left() + 4.5, r.top() + 6, 10, 10), Ink(s));
    });
    // 243: check glyphs 15 x 15, mask colour white (so no pure white here): empty square, ticked square,
    // empty circle, dotted circle, each by state.
    Strip(243, 15, 15, 16, 240, [](QPainter& p, int i, const QRect& r) {
        int s = i % 4, kind = i / 4;
        p.fillRect(r, kBack);
        QColor border = s == 0 ? kDim : (s == 1 ? QColor(0xB0, 0xB4, 0xB8) : (s == 2 ? kOrange : kOrangeDeep));
        QColor fill = s == 0 ? QColor(0x26, 0x28, 0x2A) : QColor(0x1C, 0x1E, 0x20);
        // The normal mark stops at 0xFA to stay clear of the white mask colour. Smoothed edges mix
        // it with darker tones only, so they cannot reach white either.
        QColor mark = s == 0 ? kDim : (s == 1 ? QColor(0xFA, 0xFA, 0xFA) : kOrange);
        QRectF box(r.left() + 1.5, r.top() + 1.5, 12, 12);
        p.setPen(border);
        p.setBrush(fill);
        if (kind < 2) {
            p.drawRect(box);
            if (kind == 1) {
                p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({QPointF(r.left() + 4, r.top() + 7.5), QPointF(r.left() + 6.5, r.top() + 10),
                                          QPointF(r.left() + 11, r.top() + 4.5)}));
            }
        } else {
            p.drawEllipse(box);
            if (kind == 3) {
                p.setPen(Qt::NoPen);
                p.setBrush(mark);
                // The dot's centre is 4.5 + 3 = 7.5 in both directions, the same as the circle's
                // 1.5 + 6, so changing one size means moving its offset too.
                p.drawEllipse(QRectF(r.left() + 4.5, r.top() + 4.5, 6, 6));
            }
        }
    });
    // 249: four tool-button faces 27 x 23: the camera pages' previous and next arrows (cells 0 and 4),
    // OSD apply, update browse. The arrows sit on a face of their own whose disabled state is darker
    // than the normal one (the first or last page has no page beyond it).
    Strip(249, 27, 23, 16, 432, [](QPainter& p, int i, const QRect& r) {
        const int s = i % 4;
        if (i < 8) {
            // Indexed by state like FaceTop and FaceBottom. Hover and pressed reuse those
            // functions, so only the disabled and normal arrows have colours of their own.
            static const QColor top[] = {QColor(0x26, 0x29, 0x2B), QColor(0x5E, 0x64, 0x68), FaceTop(2), FaceTop(3)};
            static const QColor bottom[] = {QColor(0x1A, 0x1C, 0x1E), QColor(0x3A, 0x3F, 0x42), FaceBottom(2),
                                            FaceBottom(3)};
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, top[s]);
            g.setColorAt(1, bottom[s]);
            p.fillRect(r, g);
            p.setPen(s == 0 ? QColor(0x30, 0x33, 0x35) : s == 1 ? QColor(0x70, 0x74, 0x78) : QColor(0x40, 0x40, 0x40));
            // Half-pixel insets put the one-pixel outline on whole pixels while smoothing is on:
            // the lines lie at 0.5 and 26.5 of the 27-pixel cell.
            p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
            const QColor ink = s == 0 ? QColor(0x62, 0x66, 0x6A) : s == 1 ? kText : QColor(0x2B, 0x30, 0x32);
            const double side = 23 * 0.8;
            const QRectF box(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side);
            DrawIcon(p, i < 4 ? Icon::Left : Icon::Right, box, ink);
            return;
        }
        Face(p, r, s);
        const double side = 23 * 0.75;
        const QRectF box(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side);
        DrawIcon(p, i < 12 ? Icon::Check : Icon::Folder, box, Ink(s));
    });
    // 225: Apply, Cancel, Default icons 21 x 21 by state; 223: button background slices 2 x 21.
    IconStrip(225, 21, 21, 252, {Icon::Check, Icon::Cross, Icon::Reset}, true, 0.6);
    Strip(223, 2, 21, 4, 8, [](QPainter& p, int s, const QRect& r) { Face(p, r, s); });
    // 226: set-up menu icons 33 x 45 (9 entries x 4 states); 224: menu slices 2 x 45.
    IconStrip(226, 33, 45, 1188,
              {Icon::Calendar, Icon::Net, Icon::Clock, Icon::Info, Icon::User, Icon::Update, Icon::List, Icon::Motion,
               Icon::Privacy},
              true, 0.7);
    Strip(224, 2, 45, 4, 8, [](QPainter& p, int s, const QRect& r) { Face(p, r, s); });
    // 227: work-area icons 22 x 22 (the stream, then the one mark that Digital Zoom, PTZ, Microphone and
    // Speaker share, then Log Out); 229: caps and middles 3 x 22 by state.
    IconStrip(227, 22, 22, 263, {Icon::Film, Icon::Dot, Icon::LogOut}, true, 0.65);
    Strip(229, 3, 22, 12, 36, [](QPainter& p, int i, const QRect& r) {
        // Here the slice changes fastest and the state every third cell, the reverse of the icon
        // strips. Cell 7 is state 2, slice 1: the hovered middle.
        int s = i / 3, part = i % 3;
        Face(p, r, s);
        p.setPen(s == 1 ? QColor(0x66, 0x6A, 0x6E) : QColor(0x40, 0x40, 0x40));
        // Only the caps get a side line; the middle slice stays open so that it can be repeated to
        // the button's width.
        if (part == 0) p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        if (part == 2) p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    });
    // 230: camera-page buttons 18 x 21 (video, OSD, lighting, camera, advanced).
    IconStrip(230, 18, 21, 360, {Icon::Video, Icon::Osd, Icon::Light, Icon::Camera, Icon::Advanced}, true, 0.75);
    // 231: playback buttons 23 x 21 (11 buttons x 4 states) with a raised rim: the playback page takes
    // stop from cell 0, pause from 12, play from 16 and save from 40.
    IconStrip(231, 23, 21, 1012,
              {Icon::Stop, Icon::Prev, Icon::Next, Icon::Pause, Icon::Play, Icon::Snapshot, Icon::Full,
               Icon::Speaker, Icon::Trash, Icon::Refresh, Icon::Save},
              true, 0.62, true);
    // 244: combo list item slices 10 x 15; 258: five combo faces 30 x 23.
    {
        QImage whole = Blank(30, 15);
        QPainter p(&whole);
        p.fillRect(whole.rect(), QColor(0x26, 0x29, 0x2B));
        p.setPen(QColor(0x3A, 0x3E, 0x41));
        p.drawLine(0, 14, 29, 14);
        p.end();
        Save(whole, 244);
    }
    Strip(258, 30, 23, 5, 150, [](QPainter& p, int i, const QRect& r) {
        if (i == 4) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(0xF4, 0xF5, 0xF6));
            g.setColorAt(1, QColor(0xC4, 0xC8, 0xCC));
            p.fillRect(r, g);
        } else {
            Face(p, r, i);
        }
        p.setPen(i == 1 ? QColor(0x66, 0x6A, 0x6E) : QColor(0x40, 0x40, 0x40));
        // The outline is made five pixels wider than the cell, which puts its right side outside
        // the clip. What remains is left, top and bottom, open towards the right.
        p.drawRect(r.adjusted(0, 0, 5, -1));
    });
    // 250: header cells 7 x 23 (left end, middle, right end; the rest spare).
    Strip(250, 7, 23, 12, 84, [](QPainter& p, int i, const QRect& r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x58, 0x5E, 0x62));
        g.setColorAt(1, QColor(0x38, 0x3C, 0x3F));
        p.fillRect(r, g);
        p.setPen(QColor(0x20, 0x22, 0x24));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        // The pattern repeats every three cells, so the spare ones are copies of the first three.
        // The side lines stop three pixels short of the top and bottom.
        if (i % 3 == 0) {
            p.setPen(QColor(0x70, 0x76, 0x7A));
            p.drawLine(r.left(), r.top() + 3, r.left(), r.bottom() - 3);
        }
        if (i % 3 == 2) {
            p.setPen(QColor(0x20, 0x22, 0x24));
            p.drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 3);
        }
    });
    // 241 / 242: slider thumbs (horizontal 11 x 15, vertical 15 x 11), magenta transparent.
    auto thumb = [](int id, int cw, int ch) {
        Strip(id, cw, ch, 4, cw * 4, [cw, ch](QPainter& p, int s, const QRect& r) {
            // The whole cell is painted in the mask colour first; what the path leaves uncovered
            // is the part meant to be transparent.
            p.fillRect(r, QColor(255, 0, 255));
            QPainterPath path;
            // The cell's proportions choose the shape. A cell taller than wide gets its point at
            // the bottom, a wider one at the right. For 11 x 15 the sides end at y 10 and the tip
            // is at (5.5, 14.5).
            if (cw < ch) {
                path.moveTo(r.left() + 0.5, r.top() + 0.5);
                path.lineTo(r.right() + 0.5, r.top() + 0.5);
                path.lineTo(r.right() + 0.5, r.bottom() - 4);
                path.lineTo(r.left() + cw / 2.0, r.bottom() + 0.5);
                path.lineTo(r.left() + 0.5, r.bottom() - 4);
            } else {
                path.moveTo(r.left() + 0.5, r.top() + 0.5);
                path.lineTo(r.right() - 4, r.top() + 0.5);
                path.lineTo(r.right() + 0.5, r.top() + ch / 2.0);
                path.lineTo(r.right() - 4, r.bottom() + 0.5);
                path.lineTo(r.left() + 0.5, r.bottom() + 0.5);
            }
            path.closeSubpath();
            // Smoothing would mix the outline with the magenta, and those in-between pixels would
            // not match the mask colour and would show as a pink fringe.
            p.setRenderHint(QPainter::Antialiasing, false);
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, FaceTop(s));
            g.setColorAt(1, FaceBottom(s));
            p.setPen(s == 1 ? QColor(0xA0, 0xA4, 0xA8) : QColor(0x40, 0x40, 0x40));
            p.setBrush(g);
            p.drawPath(path);
        });
    };
    thumb(241, 11, 15);
    thumb(242, 15, 11);
    // 239 / 240: slider channels, six cells: empty left, middle, right; filled left, middle, right.
    auto channel = [](int id, int cw, int ch) {
        Strip(id, cw, ch, 6, cw * 6, [cw, ch](QPainter& p, int i, const QRect& r) {
            bool filledPart = i >= 3;
            p.fillRect(r, kBack);
            // A cell taller than wide is a piece of a horizontal channel, otherwise of a vertical
            // one. The groove keeps two pixels clear on both long sides: 4 x 9 gives a groove five
            // pixels high, 9 x 4 one five pixels wide.
            QRect groove = cw < ch ? QRect(r.left(), r.top() + 2, r.width(), ch - 4) : QRect(r.left() + 2, r.top(), cw - 4, r.height());
            int part = i % 3;
            if (cw < ch) {
                // The end pieces start or stop one pixel inside the cell to close the channel. The
                // middle piece fills its full length, so it joins its neighbours when repeated.
                if (part == 0) groove.adjust(1, 0, 0, 0);
                if (part == 2) groove.adjust(0, 0, -1, 0);
            } else {
                if (part == 0) groove.adjust(0, 1, 0, 0);
                if (part == 2) groove.adjust(0, 0, 0, -1);
            }
            p.fillRect(groove, filledPart ? kOrange : QColor(0x16, 0x17, 0x18));
            p.setPen(filledPart ? kOrangeDeep : QColor(0x60, 0x64, 0x68));
            p.drawLine(groove.topLeft(), cw < ch ? groove.topRight() : groove.bottomLeft());
        });
    };
    channel(239, 4, 9);
    channel(240, 9, 4);
    // 246: spin arrows 19 x 11: up by state, down by state.
    Strip(246, 19, 11, 8, 152, [](QPainter& p, int i, const QRect& r) {
        int s = i % 4;
        Face(p, r, s);
        DrawIcon(p, i < 4 ? Icon::Up : Icon::Down, QRectF(r.left() + 5, r.top() + 1, 9, 9), Ink(s));
    });
    // 255: tab slices 3 x 25 (normal left, middle, right; selected left, middle, right);
    // 256: tab icons 24 x 25 (Live, Setup, Playback by state).
    Strip(255, 3, 25, 6, 18, [](QPainter& p, int i, const QRect& r) {
        // The selected gradient ends in the tone of kBack, so the lower edge of a selected tab
        // blends into a background of that colour.
        bool sel = i >= 3;
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, sel ? QColor(0x50, 0x56, 0x5A) : QColor(0x30, 0x34, 0x36));
        g.setColorAt(1, sel ? QColor(0x2B, 0x30, 0x32) : QColor(0x1C, 0x1E, 0x20));
        p.fillRect(r, g);
        p.setPen(sel ? kOrange : kLine);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.setPen(kLine);
        if (i % 3 == 0) p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        if (i % 3 == 2) p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    });
    Strip(256, 24, 25, 12, 288, [](QPainter& p, int i, const QRect& r) {
        int s = i % 4;
        const Icon icons[3] = {Icon::Live, Icon::Setup, Icon::Film};
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // State 3 uses the gradient and top line of the selected slices in 255, the other states
        // those of the normal ones. The values are written out in both strips and must stay equal,
        // or the icon shows as a patch on its tab.
        g.setColorAt(0, s == 3 ? QColor(0x50, 0x56, 0x5A) : QColor(0x30, 0x34, 0x36));
        g.setColorAt(1, s == 3 ? QColor(0x2B, 0x30, 0x32) : QColor(0x1C, 0x1E, 0x20));
        p.fillRect(r, g);
        p.setPen(s == 3 ? kOrange : kLine);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        QColor c = s == 0 ? kDim : (s == 1 ? kText : kOrange);
        DrawIcon(p, icons[i / 4], QRectF(r.left() + 5, r.top() + 6, 14, 14), c);
    });
    // 251: calendar background 200 x 178; 252: Today button 43 x 18; 253: navigation icons 24 x 18.
    {
        QImage img = Blank(200, 178, kBack);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 24);
        g.setColorAt(0, QColor(0x50, 0x56, 0x5A));
        g.setColorAt(1, QColor(0x34, 0x38, 0x3B));
        p.fillRect(0, 0, 200, 24, g);
        p.fillRect(0, 24, 200, 18, QColor(0x22, 0x25, 0x27));
        p.setPen(QColor(0x6A, 0x6E, 0x72));
        // This painter has no smoothing, so the outline covers one pixel more than the size given
        // and ends on the last column 199 and the last row 177.
        p.drawRect(0, 0, 199, 177);
        p.setPen(kLine);
        p.drawLine(1, 155, 198, 155);
        p.end();
        Save(img, 251);
    }
    Strip(252, 43, 18, 4, 172, [](QPainter& p, int s, const QRect& r) {
        Face(p, r, s);
        p.setFont(Font(11));
        p.setPen(Ink(s));
        // The caption is part of the bitmap and is drawn once per state in that state's ink, so a
        // change of wording means generating the file again.
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Today"));
    });
    IconStrip(253, 24, 18, 384, {Icon::Prev, Icon::Left, Icon::Right, Icon::Next}, true, 0.6);
    // 132-135: the login form's picture button 52 x 60 (pressed, normal, hover, spare).
    for (auto [id, s] : {std::pair{132, 3}, std::pair{133, 1}, std::pair{134, 2}, std::pair{135, 0}}) {
        QImage img = Blank(52, 60, kBack);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient g(0, 0, 0, 60);
        g.setColorAt(0, FaceTop(s));
        g.setColorAt(1, FaceBottom(s));
        p.setPen(s == 1 ? QColor(0x70, 0x74, 0x78) : QColor(0x40, 0x40, 0x40));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 51, 59), 5, 5);
        DrawIcon(p, Icon::User, QRectF(14, 8, 24, 24), Ink(s));
        p.setFont(Font(12, true));
        p.setPen(Ink(s));
        p.drawText(QRect(0, 36, 52, 18), Qt::AlignCenter, QStringLiteral("LogIn"));
        p.end();
        Save(img, id);
    }
    // 137-140: the login form's labels on its 0x302D2D face: a person (user id) and a key (password),
    // small enough for the 30 pixels left of their fields; the address and port rows have words.
    const QColor formBack(0x2D, 0x2D, 0x30);
    {
        // The images have no transparency, so they carry the form's own colour as ground; with
        // another one the label would show as a rectangle. QColor takes red first, hence 0x302D2D
        // above, with blue in its high byte, becomes (0x2D, 0x2D, 0x30).
        QImage img = Blank(25, 25, formBack);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawIcon(p, Icon::User, QRectF(2, 2, 21, 21), kText);
        p.end();
        Save(img, 137);
    }
    {
        QImage img = Blank(25, 25, formBack);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kText, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 8, 9, 9));
        // The shaft starts at x 12, where the ring (3 + 9) ends, and at y 12.5, the ring's middle
        // (8 + 4.5). The two lines after it are the teeth.
        p.drawLine(QPointF(12, 12.5), QPointF(22, 12.5));
        p.drawLine(QPointF(18, 12.5), QPointF(18, 17));
        p.drawLine(QPointF(21, 12.5), QPointF(21, 16));
        p.end();
        Save(img, 138);
    }
    for (auto [id, text] : {std::pair{139, "Address"}, std::pair{140, "Port"}}) {
        QImage img = Blank(80, 25, formBack);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(Font(12));
        p.setPen(kText);
        p.drawText(QRect(0, 0, 80, 25), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(text));
        p.end();
        Save(img, id);
    }
    // 131: the logo behind the login form, on black. The control centres it and puts the form's top
    // edge at the centre line, so the artwork keeps to the upper half.
    {
        // The centre line is at y 100. The lowest part of the artwork is the second text box,
        // which ends at 52 + 26 = 78, so the form does not cover it.
        QImage img = Blank(320, 200, Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kOrange, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(12, 17, 56, 56));
        p.setBrush(kOrange);
        p.setPen(Qt::NoPen);
        // Shares the ring's centre: 30 + 10 and 12 + 28 both give x 40, and 35 + 10 and 17 + 28
        // both give y 45.
        p.drawEllipse(QRectF(30, 35, 20, 20));
        p.setFont(Font(30, true));
        p.setPen(kText);
        p.drawText(QRect(82, 10, 238, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelk"));
        p.setFont(Font(16));
        p.setPen(kDim.lighter(170));
        p.drawText(QRect(84, 52, 236, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Live Player"));
        p.end();
        Save(img, 131);
    }
    // 141-146: the loading animation 290 x 58, a bar of six blocks filling from the left.
    for (int frame = 0; frame < 6; ++frame) {
        QImage img = Blank(290, 58, Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setFont(Font(13));
        p.setPen(kText);
        p.drawText(QRect(0, 0, 290, 24), Qt::AlignCenter, QStringLiteral("Loading..."));
        for (int i = 0; i < 6; ++i) {
            // Blocks of 40 pixels with gaps of 6: the first starts at 13 and the sixth ends at 13
            // + 5 * 46 + 40 = 283, inside the 290-pixel image.
            QRectF block(13 + i * 46, 32, 40, 18);
            p.setPen(QPen(kLine, 1));
            // The block that matches the frame number is bright, the ones before it are a deeper
            // orange and the ones after it dark. Frame 0 therefore shows one lit block and frame 5
            // all six.
            p.setBrush(i <= frame ? (i == frame ? kOrange : kOrangeDeep) : kDark);
            p.drawRoundedRect(block, 3, 3);
        }
        p.end();
        Save(img, 141 + frame);
    }
    // 248: the work area's top strip (2 x 24 vertical gradient).
    {
        QImage img = Blank(2, 24);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 24);
        g.setColorAt(0, QColor(0x46, 0x4B, 0x4F));
        g.setColorAt(1, QColor(0x22, 0x25, 0x27));
        p.fillRect(img.rect(), g);
        p.end();
        Save(img, 248);
    }
    // 254: picture-adjustment icons 21 x 21: decrease and increase per row (brightness, contrast,
    // saturation, hue), then Default; 4 states each.
    // Each decrease and increase icon carries its row's mark (brightness, contrast, saturation, hue) with
    // a small minus or plus, so the rows read without labels.
    {
        const Icon marks[] = {Icon::Light, Icon::Contrast, Icon::Saturation, Icon::Hue};
        // Capturing by reference is enough here because Strip calls the function only while it
        // runs, before marks goes out of scope.
        Strip(254, 21, 21, 36, 756, [&](QPainter& p, int i, const QRect& r) {
            const int s = i % 4, which = i / 4;
            Face(p, r, s);
            const QColor ink = Ink(s);
            // Cells 32 to 35 are Default. Returning here also keeps which / 2 within the four
            // entries of marks.
            if (which >= 8) {
                const double side = 21 * 0.55;
                DrawIcon(p, Icon::Reset, QRectF(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side), ink);
                return;
            }
            // Two buttons share a mark, and the odd one of the pair gets the plus. Cell 22 has
            // state 2 and which 5, so it is marks[2], saturation, with a plus, hovered. The sign
            // is drawn second, in the lower right corner, so that it lies on top where the two
            // boxes overlap.
            DrawIcon(p, marks[which / 2], QRectF(r.left() + 2.5, r.top() + 2.5, 11, 11), ink);
            DrawIcon(p, which % 2 ? Icon::Plus : Icon::Minus, QRectF(r.left() + 11.5, r.top() + 11.5, 8, 8), ink);
        });
    }
    // 260: PTZ motor buttons 33 x 23, each drawn as what it does: zoom in "+", zoom out "-", focus in
    // (near) an arrow to the left, focus out (far) an arrow to the right; 261: one-time focus 26 x 26.
    IconStrip(260, 33, 23, 528, {Icon::Plus, Icon::Minus, Icon::Left, Icon::Right}, true, 0.6);
    IconStrip(261, 26, 26, 104, {Icon::Zoom}, true, 0.65);
    // All images have been attempted by now; 1 tells a calling build step that at least one of
    // them could not be written.
    return g_failures ? 1 : 0;
}
