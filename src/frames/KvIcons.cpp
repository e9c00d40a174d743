/*
 * KvGlyph turns a glyph index into a resource SVG path, renders it once at five sizes into both a
 * normal pixmap and a greyed disabled pixmap, and keeps the finished icon in a per-index cache.
 * Indexes without a file (6, 11, 16 and anything outside the switch) give an empty icon. That
 * empty icon is cached too, so every later request for them returns at once. An SVG that fails to
 * load also yields an empty icon.
 */
#include "KvIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Maps only the listed indexes to files; every other index returns null, which KvGlyph turns into
// an empty icon.
const char* glyphFile(int index) {
    switch (index) {
    case 0:
        return ":/glyphs/00-close.svg";
    case 1:
        return ":/glyphs/01-insert.svg";
    case 2:
        return ":/glyphs/02-edit.svg";
    case 3:
        return ":/glyphs/03-delete.svg";
    case 4:
        return ":/glyphs/04-refresh.svg";
    case 5:
        return ":/glyphs/05-view.svg";
    case 7:
        return ":/glyphs/07-save.svg";
    case 8:
        return ":/glyphs/08-ok.svg";
    case 9:
        return ":/glyphs/09-cancel.svg";
    case 10:
        return ":/glyphs/10-preview.svg";
    case 12:
        return ":/glyphs/12-layout.svg";
    case 13:
        return ":/glyphs/13-today.svg";
    case 14:
        return ":/glyphs/14-previous.svg";
    case 15:
        return ":/glyphs/15-next.svg";
    case 17:
        return ":/glyphs/17-filter.svg";
    default:
        return nullptr;
    }
}

// The disabled look of the original buttons: each pixel the average of its red, green and
// blue, lightened so that it reads as inactive next to enabled glyphs.
QPixmap greyed(const QImage& image) {
    // Converted to non-premultiplied ARGB32 so each pixel can be rewritten as a plain QRgb with
    // its own alpha. Lightening worked through: avg 0 gives 96 and avg 255 gives 96 + 159 = 255,
    // so all greys fall between 96 and 255. Alpha drops to three quarters, so an opaque 255
    // becomes 191.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            const int avg = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            const int light = 96 + avg * 5 / 8;
            line[x] = qRgba(light, light, light, qAlpha(p) * 3 / 4);
        }
    }
    return QPixmap::fromImage(grey);
}

QIcon render(const char* file) {
    // An SVG that does not load gives an empty icon instead of five blank pixmaps.
    QSvgRenderer svg(QString::fromLatin1(file));
    if (!svg.isValid())
        return QIcon();
    QIcon icon;
    // Drawn once per size the screens use, so small sizes stay crisp.
    for (int size : {16, 20, 24, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent, so the areas the SVG leaves undrawn stay see-through in both
        // pixmaps.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        icon.addPixmap(greyed(image), QIcon::Disabled);
    }
    return icon;
}

} // namespace

QIcon KvGlyph(int index) {
    // Function-local cache shared by all callers; a result is computed only on the first request
    // for each index.
    static QHash<int, QIcon> cache;
    if (auto it = cache.constFind(index); it != cache.constEnd())
        return it.value();
    const char* file = glyphFile(index);
    const QIcon icon = file ? render(file) : QIcon();
    cache.insert(index, icon);
    return icon;
}
