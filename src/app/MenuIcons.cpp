/*
 * Draws every menu, status-bar and program icon in code with QPainter instead of loading image
 * files. Each pictogram function paints in one ink colour on a 64 x 64 grid. render scales that
 * grid to the pixel size, can draw a gradient tile first, and then shrinks the pictogram into it.
 * iconOf collects five sizes into one QIcon. MenuIcon looks an action name up in a static table
 * that pairs a category with a pictogram, and the category picks the tile colour. Icons are drawn
 * anew on each call.
 */
#include "MenuIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

// Every pictogram is drawn on a 64 x 64 grid in one colour (the ink); on a tile it is shrunk
// to leave a margin.
void fill(QPainter& p, const QColor& ink) {
    // No outline, so filled shapes cover exactly their geometry and do not grow with a pen width.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
}

void stroke(QPainter& p, const QColor& ink, qreal width = 5) {
    // Round caps and joins make line ends and corners rounded at every size.
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void person(QPainter& p, const QColor& ink, qreal cx, qreal cy, qreal s) {
    fill(p, ink);
    // The head is a circle of radius 7.5·s centred 9·s above cy. drawPie from 0 over 180 × 16 (Qt
    // counts sixteenths of a degree) draws the upper half of the ellipse as shoulders.
    p.drawEllipse(QPointF(cx, cy - 9 * s), 7.5 * s, 7.5 * s);
    p.drawPie(QRectF(cx - 14 * s, cy + 1 * s, 28 * s, 30 * s), 0, 180 * 16);
}

// A filled arrow head with its tip at `tip`, pointing along `dir` (a unit vector).
void arrowHead(QPainter& p, const QColor& ink, QPointF tip, QPointF dir, qreal size = 8) {
    // The base of the head lies 1.2·size behind the tip, and side is dir turned by 90° times size.
    // For a tip at (40, 32), dir (1, 0) and size 8, the corners are (30.4, 40) and (30.4, 24).
    const QPointF back = tip - dir * size * 1.2;
    const QPointF side(-dir.y() * size, dir.x() * size);
    fill(p, ink);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

void arrow(QPainter& p, const QColor& ink, QPointF from, QPointF to, qreal head = 8) {
    const QLineF line(from, to);
    // The shaft stops size units short of the tip, so the round cap does not stick out past the
    // head's point.
    const QPointF dir = (to - from) / line.length();
    stroke(p, ink);
    p.drawLine(from, to - dir * head);
    arrowHead(p, ink, to, dir, head);
}

void document(QPainter& p, const QColor& ink) {
    QPainterPath page;
    // The top edge is cut off from (38, 10) to (48, 20) to make a folded corner, and the polyline
    // below draws the fold.
    page.moveTo(16, 10);
    page.lineTo(38, 10);
    page.lineTo(48, 20);
    page.lineTo(48, 54);
    page.lineTo(16, 54);
    page.closeSubpath();
    stroke(p, ink, 4);
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(37, 11), QPointF(37, 21), QPointF(47, 21)}));
}

void drawUser(QPainter& p, const QColor& ink) {
    person(p, ink, 32, 28, 1.15);
}

void drawUsers(QPainter& p, const QColor& ink) {
    QColor back = ink;
    // The rear figure is drawn first and translucent, so the full-ink front figure reads as
    // standing before it.
    back.setAlphaF(0.65);
    person(p, back, 40, 26, 0.95);
    person(p, ink, 26, 30, 1.05);
}

void drawLogin(QPainter& p, const QColor& ink) {
    stroke(p, ink);
    p.drawPolyline(QPolygonF({QPointF(36, 12), QPointF(50, 12), QPointF(50, 52), QPointF(36, 52)}));
    arrow(p, ink, QPointF(10, 32), QPointF(40, 32));
}

void drawLogout(QPainter& p, const QColor& ink) {
    stroke(p, ink);
    p.drawPolyline(QPolygonF({QPointF(28, 12), QPointF(14, 12), QPointF(14, 52), QPointF(28, 52)}));
    arrow(p, ink, QPointF(24, 32), QPointF(54, 32));
}

void drawPower(QPainter& p, const QColor& ink) {
    stroke(p, ink, 5.5);
    // The arc starts at 120° and spans 300°, leaving a 60° gap at the top for the stem line.
    p.drawArc(QRectF(13, 15, 38, 38), 120 * 16, 300 * 16);
    p.drawLine(QPointF(32, 9), QPointF(32, 31));
}

void drawDatabase(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4);
    p.drawLine(QPointF(14, 17), QPointF(14, 47));
    p.drawLine(QPointF(50, 17), QPointF(50, 47));
    // Two lower half-arcs draw the cylinder's bands; the filled ellipse drawn last is its lid.
    p.drawArc(QRectF(14, 41, 36, 12), 180 * 16, 180 * 16);
    p.drawArc(QRectF(14, 27, 36, 12), 180 * 16, 180 * 16);
    fill(p, ink);
    p.drawEllipse(QRectF(12, 9, 40, 16));
}

void drawGear(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.save();
    p.translate(32, 32);
    // Each tooth is drawn at the top and the painter then turns 45° about the centre, giving eight
    // teeth. save/restore undoes the turn and the translation.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-5, -23, 10, 12), 2, 2);
        p.rotate(45);
    }
    p.restore();
    QPainterPath ring;
    ring.addEllipse(QPointF(32, 32), 16, 16);
    // Both circles are in one path, and the path's default odd-even fill leaves the inner circle
    // as a hole.
    ring.addEllipse(QPointF(32, 32), 6.5, 6.5);
    p.drawPath(ring);
}

void drawKey(QPainter& p, const QColor& ink) {
    fill(p, ink);
    QPainterPath bow;
    bow.addEllipse(QPointF(21, 32), 11, 11);
    // The small circle becomes the bow's hole by the same odd-even fill.
    bow.addEllipse(QPointF(18, 32), 4, 4);
    p.drawPath(bow);
    p.drawRect(QRectF(30, 29, 24, 6));
    p.drawRect(QRectF(46, 35, 5, 9));
    p.drawRect(QRectF(38, 35, 4, 6));
}

void drawStar(QPainter& p, const QColor& ink) {
    QPolygonF star;
    // Points alternate between radius 22 and 9.5 every 36°, starting at -90°, which is straight up
    // because y grows downward. i = 0 gives (32, 12).
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 9.5 : 22;
        const qreal a = (i * 36 - 90) * M_PI / 180;
        star << QPointF(32 + r * std::cos(a), 34 + r * std::sin(a));
    }
    fill(p, ink);
    p.drawPolygon(star);
}

void drawIdCard(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4);
    p.drawRoundedRect(QRectF(8, 14, 48, 36), 4, 4);
    // person() switches to fill mode, so the pen is set again before the text lines.
    person(p, ink, 22, 30, 0.65);
    stroke(p, ink, 4);
    p.drawLine(QPointF(35, 27), QPointF(48, 27));
    p.drawLine(QPointF(35, 36), QPointF(45, 36));
}

void drawTruck(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.drawRect(QRectF(8, 18, 30, 24));
    p.drawPolygon(
        QPolygonF({QPointF(40, 24), QPointF(50, 24), QPointF(56, 33), QPointF(56, 42), QPointF(40, 42)}));
    p.drawEllipse(QPointF(18, 46), 6, 6);
    p.drawEllipse(QPointF(47, 46), 6, 6);
}

void drawWarehouse(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(32, 8), QPointF(57, 24), QPointF(53, 28), QPointF(32, 15),
                             QPointF(11, 28), QPointF(7, 24)}));
    QPainterPath body;
    body.addRect(QRectF(14, 27, 36, 27));
    body.addRect(QRectF(22, 34, 20, 20));
    p.drawPath(body);
    stroke(p, ink, 3);
    p.drawLine(QPointF(24, 40), QPointF(40, 40));
    p.drawLine(QPointF(24, 47), QPointF(40, 47));
}

void drawCalendar(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4);
    p.drawRoundedRect(QRectF(11, 15, 42, 38), 3, 3);
    p.drawLine(QPointF(22, 9), QPointF(22, 18));
    p.drawLine(QPointF(42, 9), QPointF(42, 18));
    fill(p, ink);
    p.drawRect(QRectF(11, 15, 42, 9));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(18 + c * 11, 30 + r * 10, 7, 6));
}

void drawRuler(QPainter& p, const QColor& ink) {
    p.save();
    p.translate(32, 32);
    // The ruler is drawn level around the origin and turned -35° about the grid centre.
    p.rotate(-35);
    stroke(p, ink, 4);
    p.drawRect(QRectF(-26, -10, 52, 20));
    for (int i = 0; i < 7; ++i) {
        const qreal x = -18 + i * 6;
        // Even ticks run down to y = 1 (long) and odd ticks to y = -4 (short).
        p.drawLine(QPointF(x, -10), QPointF(x, i % 2 ? -4 : 1));
    }
    p.restore();
}

void drawTag(QPainter& p, const QColor& ink) {
    QPainterPath tag;
    tag.moveTo(11, 11);
    tag.lineTo(32, 11);
    tag.lineTo(55, 34);
    tag.lineTo(34, 55);
    tag.lineTo(11, 32);
    tag.closeSubpath();
    // The ellipse punches the tag's hole through the odd-even fill.
    tag.addEllipse(QPointF(22, 22), 4.5, 4.5);
    fill(p, ink);
    p.drawPath(tag);
}

void drawShapes(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.drawEllipse(QPointF(21, 21), 10, 10);
    p.drawRect(QRectF(35, 11, 19, 19));
    p.drawPolygon(QPolygonF({QPointF(32, 34), QPointF(46, 55), QPointF(18, 55)}));
}

void drawBank(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(32, 8), QPointF(56, 21), QPointF(8, 21)}));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(12 + i * 11.5, 25, 6, 20));
    p.drawRect(QRectF(8, 48, 48, 6));
}

void drawGrid(QPainter& p, const QColor& ink) {
    fill(p, ink);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRoundedRect(QRectF(11 + c * 23, 11 + r * 23, 19, 19), 3, 3);
}

void drawBox(QPainter& p, const QColor& ink) {
    fill(p, ink);
    // The top face is full ink and the sides are 85 % and 65 % opaque, so the box looks shaded.
    p.drawPolygon(QPolygonF({QPointF(32, 8), QPointF(54, 19), QPointF(32, 30), QPointF(10, 19)}));
    QColor side = ink;
    side.setAlphaF(0.85);
    fill(p, side);
    p.drawPolygon(QPolygonF({QPointF(10, 23), QPointF(30, 33), QPointF(30, 56), QPointF(10, 45)}));
    side.setAlphaF(0.65);
    fill(p, side);
    p.drawPolygon(QPolygonF({QPointF(54, 23), QPointF(34, 33), QPointF(34, 56), QPointF(54, 45)}));
}

void drawClipboard(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4);
    p.drawRoundedRect(QRectF(14, 13, 36, 42), 3, 3);
    stroke(p, ink, 5);
    p.drawPolyline(QPolygonF({QPointF(22, 35), QPointF(29, 42), QPointF(42, 27)}));
    fill(p, ink);
    p.drawRoundedRect(QRectF(24, 8, 16, 9), 2, 2);
}

void drawTransfer(QPainter& p, const QColor& ink) {
    arrow(p, ink, QPointF(10, 22), QPointF(52, 22));
    arrow(p, ink, QPointF(54, 42), QPointF(12, 42));
}

void drawChart(QPainter& p, const QColor& ink) {
    fill(p, ink);
    p.drawRect(QRectF(12, 34, 10, 19));
    p.drawRect(QRectF(27, 22, 10, 31));
    p.drawRect(QRectF(42, 11, 10, 42));
}

void drawCard(QPainter& p, const QColor& ink) {
    document(p, ink);
    for (int y : {29, 37, 45})
        p.drawLine(QPointF(22, y), QPointF(42, y));
}

void drawBarcode(QPainter& p, const QColor& ink) {
    fill(p, ink);
    // Entries alternate between bar and gap: even indices are drawn and odd ones are skipped. Each
    // step also adds 1.8 of space.
    const qreal widths[] = {3.5, 1.5, 2, 1.5, 4.5, 1.5, 2, 2, 3.5, 1.5, 2, 1.5, 4.5, 1.5, 2};
    qreal x = 10;
    for (int i = 0; i < int(std::size(widths)); ++i) {
        if (i % 2 == 0)
            p.drawRect(QRectF(x, 12, widths[i], 32));
        x += widths[i] + 1.8;
    }
    // The widths sum to 35 and fifteen spacings add 27, so x ends at 72. Subtracting 11.8 (the
    // start at 10 plus the last spacing) makes the baseline end at 70.2, flush with the last bar.
    p.drawRect(QRectF(10, 48, x - 11.8, 5));
}

void drawCart(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4.5);
    p.drawPolyline(QPolygonF({QPointF(7, 13), QPointF(15, 13), QPointF(22, 41), QPointF(49, 41)}));
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(17, 19), QPointF(56, 19), QPointF(50, 36), QPointF(21, 36)}));
    p.drawEllipse(QPointF(25, 50), 4.5, 4.5);
    p.drawEllipse(QPointF(46, 50), 4.5, 4.5);
}

void drawInvoice(QPainter& p, const QColor& ink) {
    document(p, ink);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    // Text uses the pen's colour, and document() left a 4-wide pen, so a plain ink pen is set.
    p.setPen(ink);
    p.drawText(QRectF(14, 24, 36, 26), Qt::AlignCenter, QStringLiteral("Rp"));
}

void drawReturn(QPainter& p, const QColor& ink) {
    QPainterPath u;
    u.moveTo(50, 50);
    u.lineTo(50, 31);
    // The arc sweeps 180° over the top, from (50, 31) to (20, 31). The head at (20, 50) points
    // down, and its base at 50 − 10.8 = 39.2 leaves a short gap below the line's end at 36.
    u.arcTo(QRectF(20, 16, 30, 30), 0, 180);
    u.lineTo(20, 36);
    stroke(p, ink, 5.5);
    p.drawPath(u);
    arrowHead(p, ink, QPointF(20, 50), QPointF(0, 1), 9);
}

void drawSwap(QPainter& p, const QColor& ink) {
    stroke(p, ink, 5);
    const QRectF circle(13, 13, 38, 38);
    p.drawArc(circle, 25 * 16, 135 * 16);
    p.drawArc(circle, 205 * 16, 135 * 16);
    // at() gives a point on the radius-19 circle; sin is subtracted because screen y grows
    // downward.
    const auto at = [](qreal deg) {
        const qreal a = deg * M_PI / 180;
        return QPointF(32 + 19 * std::cos(a), 32 - 19 * std::sin(a));
    };
    const auto along = [](qreal deg) { // counter-clockwise direction on screen
        const qreal a = deg * M_PI / 180;
        return QPointF(-std::sin(a), -std::cos(a));
    };
    // The arcs end at 160° and 340°. Each head sits 12° past an arc's end, moved 4 units further
    // along the tangent and pointing onward, so the two arcs read as a rotating cycle.
    arrowHead(p, ink, at(172) + along(172) * 4, along(172), 8);
    arrowHead(p, ink, at(352) + along(352) * 4, along(352), 8);
}

void drawPayment(QPainter& p, const QColor& ink, bool incoming) {
    QPainterPath note;
    note.addRoundedRect(QRectF(8, 26, 48, 28), 3, 3);
    note.addEllipse(QPointF(32, 40), 8, 8);
    fill(p, ink);
    p.drawPath(note);
    // Incoming payments point right to left, outgoing ones left to right.
    if (incoming)
        arrow(p, ink, QPointF(50, 13), QPointF(18, 13), 7);
    else
        arrow(p, ink, QPointF(14, 13), QPointF(46, 13), 7);
}

void drawBell(QPainter& p, const QColor& ink) {
    QPainterPath bell;
    bell.moveTo(13, 46);
    // Three cubic curves form the left flank, the dome and the right flank; closeSubpath draws the
    // rim.
    bell.cubicTo(20, 40, 18, 30, 20, 24);
    bell.cubicTo(22, 13, 42, 13, 44, 24);
    bell.cubicTo(46, 30, 44, 40, 51, 46);
    bell.closeSubpath();
    fill(p, ink);
    p.drawPath(bell);
    p.drawEllipse(QPointF(32, 51), 5, 5);
    p.drawEllipse(QPointF(32, 12), 3.5, 3.5);
}

void drawReport(QPainter& p, const QColor& ink) {
    document(p, ink);
    fill(p, ink);
    p.drawRect(QRectF(22, 38, 5, 10));
    p.drawRect(QRectF(29.5, 31, 5, 17));
    p.drawRect(QRectF(37, 26, 5, 22));
}

void drawInfo(QPainter& p, const QColor& ink) {
    stroke(p, ink, 4.5);
    p.drawEllipse(QPointF(32, 32), 21, 21);
    fill(p, ink);
    p.drawEllipse(QPointF(32, 21), 3.5, 3.5);
    p.drawRoundedRect(QRectF(29, 28, 6, 17), 2, 2);
}

// An open book: two pages bent down from the spine, with lines of text.
void drawBook(QPainter& p, const QColor& ink) {
    QPainterPath pages;
    pages.moveTo(32, 19);
    pages.cubicTo(25, 13, 15, 13, 8, 16);
    pages.lineTo(8, 50);
    pages.cubicTo(15, 47, 25, 47, 32, 53);
    pages.cubicTo(39, 47, 49, 47, 56, 50);
    pages.lineTo(56, 16);
    pages.cubicTo(49, 13, 39, 13, 32, 19);
    pages.lineTo(32, 53);
    stroke(p, ink, 4);
    p.drawPath(pages);
    stroke(p, ink, 2.5);
    for (qreal y : {25.0, 32.0, 39.0}) {
        p.drawLine(QPointF(13, y - 1), QPointF(27, y + 1));
        p.drawLine(QPointF(37, y + 1), QPointF(51, y - 1));
    }
}

void drawClock(QPainter& p, const QColor& ink) {
    stroke(p, ink, 5);
    p.drawEllipse(QPointF(32, 32), 21, 21);
    p.drawPolyline(QPolygonF({QPointF(32, 18), QPointF(32, 32), QPointF(42, 38)}));
}

using TPictogram = std::function<void(QPainter&, const QColor&)>;

// Tile colour by ribbon category. Any other category, such as "pengguna", gets the final blue.
QColor pageColor(const QString& category) {
    if (category == QLatin1String("master"))
        return QColor(0x2E, 0x8B, 0x57);
    if (category == QLatin1String("barang"))
        return QColor(0xC0, 0x76, 0x1A);
    if (category == QLatin1String("transaksi"))
        return QColor(0xB0, 0x3A, 0x48);
    if (category == QLatin1String("laporan"))
        return QColor(0x6A, 0x4B, 0xA3);
    if (category == QLatin1String("panduan"))
        return QColor(0x2F, 0x88, 0xA7);
    return QColor(0x2F, 0x6F, 0xB5);
}

QPixmap render(const TPictogram& draw, const QColor& tile, const QColor& ink, int size) {
    QPixmap pm(size, size);
    // A transparent start keeps the tile's rounded corners clear, as well as everything around a
    // tileless pictogram.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 64 grid onto the pixmap, e.g. a scale of 0.25 for 16 px.
    p.scale(size / 64.0, size / 64.0);
    // An invalid QColor, as the status icons pass, means no tile and the pictogram at full size.
    if (tile.isValid()) {
        QLinearGradient g(0, 0, 0, 64);
        // A gradient from a lighter top to the base colour at the bottom, with a darker 1.5-wide
        // border.
        g.setColorAt(0, tile.lighter(135));
        g.setColorAt(1, tile);
        p.setPen(QPen(tile.darker(130), 1.5));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 62, 62), 11, 11);
        // The pictogram sits inside the tile's margin.
        p.translate(32, 32);
        // Shrinking by 0.78 about the centre maps grid 0 to 32 − 32 × 0.78 ≈ 7, so a margin of
        // about 7 units is left inside the tile.
        p.scale(0.78, 0.78);
        p.translate(-32, -32);
    }
    draw(p, ink);
    return pm;
}

QIcon iconOf(const TPictogram& draw, const QColor& tile, const QColor& ink) {
    QIcon icon;
    // QIcon picks the nearest of these sizes when asked for one, so each size is drawn natively
    // rather than scaled.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(render(draw, tile, ink, size));
    return icon;
}

// The category is a Latin-1 C string, turned into a QString only when the colour is looked up.
struct TIconDef {
    const char* category;
    TPictogram draw;
};

const QHash<QString, TIconDef>& iconDefs() {
    // Built once, on the first call. Several actions share a pictogram, such as _User and
    // _Pelanggan or the two returns, and differ only by their category's tile colour.
    static const QHash<QString, TIconDef> defs = {
        {QStringLiteral("_Login"), {"pengguna", drawLogin}},
        {QStringLiteral("_Logout"), {"pengguna", drawLogout}},
        {QStringLiteral("_SettingDB"), {"pengguna", drawDatabase}},
        {QStringLiteral("_Setting"), {"pengguna", drawGear}},
        {QStringLiteral("_Keluar"), {"pengguna", drawPower}},
        {QStringLiteral("_User"), {"pengguna", drawUser}},
        {QStringLiteral("_GantiPassword"), {"pengguna", drawKey}},
        {QStringLiteral("_UserLevel"), {"pengguna", drawUsers}},
        {QStringLiteral("_Jabatan"), {"master", drawStar}},
        {QStringLiteral("_Karyawan"), {"master", drawIdCard}},
        {QStringLiteral("_Satuan"), {"master", drawRuler}},
        {QStringLiteral("_Kategori"), {"master", drawGrid}},
        {QStringLiteral("_Termin"), {"master", drawCalendar}},
        {QStringLiteral("_Gudang"), {"master", drawWarehouse}},
        {QStringLiteral("_Supplier"), {"master", drawTruck}},
        {QStringLiteral("_Pelanggan"), {"master", drawUser}},
        {QStringLiteral("_Merk"), {"master", drawTag}},
        {QStringLiteral("_Tipe"), {"master", drawShapes}},
        {QStringLiteral("_Bank"), {"master", drawBank}},
        {QStringLiteral("_Barang"), {"barang", drawBox}},
        {QStringLiteral("_PenyesuaianStok"), {"barang", drawClipboard}},
        {QStringLiteral("_MutasiStok"), {"barang", drawTransfer}},
        {QStringLiteral("_AktifitasBarang"), {"barang", drawChart}},
        {QStringLiteral("_KartuStok"), {"barang", drawCard}},
        {QStringLiteral("_PenjualanPOS"), {"transaksi", drawBarcode}},
        {QStringLiteral("_PenjualanBarang"), {"transaksi", drawInvoice}},
        {QStringLiteral("_PembelianBarang"), {"transaksi", drawCart}},
        {QStringLiteral("_ReturBeli"), {"transaksi", drawReturn}},
        {QStringLiteral("_ReturJual"), {"transaksi", drawReturn}},
        {QStringLiteral("_PembayaranHutang"),
         {"transaksi", [](QPainter& p, const QColor& ink) { drawPayment(p, ink, false); }}},
        {QStringLiteral("_PenerimaanPiutang"),
         {"transaksi", [](QPainter& p, const QColor& ink) { drawPayment(p, ink, true); }}},
        {QStringLiteral("_Reminder"), {"transaksi", drawBell}},
        {QStringLiteral("_PenukaranBarangPembeli"), {"transaksi", drawSwap}},
        {QStringLiteral("_PenukaranBarangSupplier"), {"transaksi", drawSwap}},
        {QStringLiteral("_LaporanStok"), {"laporan", drawReport}},
        {QStringLiteral("_Panduan"), {"panduan", drawBook}},
        {QStringLiteral("_About"), {"panduan", drawInfo}},
    };
    return defs;
}

} // namespace

QIcon MenuIcon(const QString& actionName) {
    // Unknown names give a null QIcon.
    const auto it = iconDefs().constFind(actionName);
    if (it == iconDefs().constEnd())
        return QIcon();
    return iconOf(it->draw, pageColor(QString::fromLatin1(it->category)), Qt::white);
}

QIcon StatusIcon(int panel) {
    switch (panel) {
    case 0:
        // Status icons have no tile and use coloured ink on a transparent background. Panel 3 and
        // any other number give an empty icon.
        return iconOf(drawDatabase, QColor(), QColor(0x00, 0x00, 0x80));
    case 1:
        return iconOf(drawCalendar, QColor(), QColor(0x2F, 0x88, 0xA7));
    case 2:
        return iconOf(drawClock, QColor(), QColor(0x2F, 0x88, 0xA7));
    case 4:
        return iconOf(drawUser, QColor(), QColor(0x29, 0x47, 0x5F));
    default:
        return QIcon();
    }
}

QIcon AppIcon() {
    // The program icon is the cart on a fixed blue tile with white ink.
    return iconOf(drawCart, QColor(0x00, 0x66, 0xCC), Qt::white);
}
