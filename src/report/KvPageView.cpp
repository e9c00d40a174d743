/*
 * Shows a rendered report as pages stacked vertically, with Gap pixels around and between them, on
 * a scroll area. The page size follows m_zoom, and pageStep and the content size follow the page
 * size, so every change of zoom goes through applyZoom, which recomputes the page size and the
 * scroll bars and keeps an anchor point still. The current page comes from the vertical scroll
 * position, except while m_adjusting marks scroll changes made by the view itself. The painter
 * draws only the pages that intersect the exposed area. It takes each page from an LRU pixmap
 * cache, which is emptied whenever the page size, the device pixel ratio or the report changes, or
 * it paints the page directly when it is too big to keep.
 */
#include "KvPageView.h"

#include "KvReportEngine.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

const QColor DeskColor(0x8a, 0x8f, 0x94);
const QColor BorderColor(0x5a, 0x5f, 0x64);
const QColor ShadowColor(0, 0, 0, 70);
constexpr int ShadowOffset = 3;
constexpr int ScrollStep = 20;
// A page bigger than this (a strong zoom) is painted straight onto the screen instead of
// being kept; the kept pages together stay under the second figure.
constexpr qint64 MaxPixmapBytes = 32LL << 20;
constexpr qint64 CacheBytes = 96LL << 20;

// Four bytes per device pixel, so an 800x1131 page takes 3,618,400 bytes.
qint64 bytesOf(const QPixmap& pixmap) {
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

void setPageHints(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace

// The page size must be known before updateScrollBars, because the ranges derive from it. The
// fitting for the default mode happens in resizeEvent.
TKvPageView::TKvPageView(const TKvRenderedReport& report, QWidget* parent)
    : QAbstractScrollArea(parent), m_report(&report) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_pageSize = pagePixels(m_zoom);
    updateScrollBars();
}

// The view always has at least one page, so clamps such as std::clamp(page, 1, pageCount()) never
// get an upper bound of 0. For example, a limit of 3 on a 10-page report gives 3 pages.
int TKvPageView::pageCount() const {
    const int pages = std::max(1, m_report->pageCount());
    return m_pageLimit > 0 ? std::min(pages, m_pageLimit) : pages;
}

// The old report's pixmaps must go before any page is painted again. The saved page is cut down to
// the new count, so page 7 of a 3-page limit becomes page 3.
void TKvPageView::setReport(const TKvRenderedReport& report, int pageLimit) {
    const int page = m_current;
    m_report = &report;
    m_pageLimit = pageLimit;
    m_cache.clear();
    if (m_mode != zmCustom)
        m_zoom = fittingZoom();
    m_pageSize = pagePixels(m_zoom);
    updateScrollBars();
    setCurrentPage(std::min(page, pageCount()));
    viewport()->update();
}

qreal TKvPageView::screenDpi() const {
    return qreal(viewport()->logicalDpiY());
}

// For example, A4 (210 x 297 mm) at 96 dpi and zoom 1 gives 3.7795 px per mm and a page of 793 x
// 1122.
QSize TKvPageView::pagePixels(qreal zoom) const {
    const QSizeF mm = m_report->pageSizeMm();
    const qreal perMm = screenDpi() * zoom / 25.4;
    // Rounded down, so that a page fitted to the width never needs a horizontal scroll bar.
    return QSize(std::max(1, int(std::floor(mm.width() * perMm))),
                 std::max(1, int(std::floor(mm.height() * perMm))));
}

// Each page takes a page height plus a gap, and one more gap sits above the first page.
int TKvPageView::contentHeight() const {
    return pageCount() * pageStep() + Gap;
}

// The page is centred while the content is no wider than the viewport, and otherwise follows the
// horizontal bar. For example, with a page height of 1122 and a step of 1134, page 3's top is at
// 12 + 2268 minus the vertical scroll value.
QRect TKvPageView::pageRect(int page) const {
    const int x = contentWidth() <= viewport()->width() ? (viewport()->width() - m_pageSize.width()) / 2
                                                        : Gap - horizontalScrollBar()->value();
    const int y = Gap + (page - 1) * pageStep() - verticalScrollBar()->value();
    return QRect(QPoint(x, y), m_pageSize);
}

// The ranges are the content size less the viewport size, floored at 0, so content that fits
// leaves a bar with nothing to scroll.
void TKvPageView::updateScrollBars() {
    const QSize area = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, contentHeight() - area.height()));
    v->setPageStep(std::max(1, area.height()));
    v->setSingleStep(ScrollStep);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth() - area.width()));
    h->setPageStep(std::max(1, area.width()));
    h->setSingleStep(ScrollStep);
}

// For example, with a room 1000 px wide, a 17 px bar and an A4 page 793.7 px wide at zoom 1, the
// width fit is 976/793.7, about 1.23. When the pages at that zoom are taller than the room, the
// fit becomes 959/793.7, about 1.21.
qreal TKvPageView::fittingZoom() const {
    // The room without scroll bars, and the vertical bar taken off only when the pages will
    // need it: a fit that depends on whether the bar shows now could make it come and go.
    const QSize room = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const QSizeF mm = m_report->pageSizeMm();
    const qreal perMm = screenDpi() / 25.4;
    const qreal pageWidth = mm.width() * perMm, pageHeight = mm.height() * perMm;
    const auto widthZoom = [&](int width) { return std::max(1, width - 2 * Gap) / pageWidth; };
    qreal zoom = 0;
    if (m_mode == zmFitInView) {
        const qreal heightZoom = std::max(1, room.height() - 2 * Gap) / pageHeight;
        zoom = std::min(widthZoom(room.width()), heightZoom);
        if (pageCount() > 1)
            zoom = std::min(widthZoom(room.width() - bar), heightZoom);
    } else {
        zoom = widthZoom(room.width());
        const qreal tallness = pageCount() * (pageHeight * zoom + Gap) + Gap;
        if (tallness > room.height())
            zoom = widthZoom(room.width() - bar);
    }
    return std::clamp(zoom, MinZoom, MaxZoom);
}

// For example, with an old step of 1134, a vertical value of 2000 and an anchor y of 0, the anchor
// lies on page index 1 at 0.764 of the way down. With a new step of 567, the value becomes
// round(1.764 * 567), which is 1000.
void TKvPageView::applyZoom(qreal zoom, QPoint anchor) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // The anchor as a page and a fraction of its height (with the gap above it), and as a
    // fraction of the width.
    const int oldStep = pageStep();
    const qreal y = v->value() + anchor.y();
    const int page = std::clamp(int(std::floor(y / oldStep)), 0, pageCount() - 1);
    const qreal within = (y - qreal(page) * oldStep) / oldStep;
    const qreal across =
        (h->value() + anchor.x()) / qreal(std::max({1, contentWidth(), viewport()->width()}));

    // The comparison is made before m_zoom is overwritten, so zoomChanged fires only when the zoom
    // really moved, and not on a refit that lands on the same value.
    const bool zoomed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    const QSize size = pagePixels(zoom);
    // Cached pixmaps are keyed by page and pixel size, and a new size makes every one of them
    // useless.
    if (size != m_pageSize) {
        m_pageSize = size;
        m_cache.clear();
    }
    {
        const QScopedValueRollback guard(m_adjusting, true);
        updateScrollBars();
        // Shows or hides the scroll bars now rather than at the next event loop turn, so that
        // the viewport has its final size before the positions are set (and before a grab).
        setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
        v->setValue(qRound((page + within) * pageStep() - anchor.y()));
        h->setValue(qRound(across * std::max(contentWidth(), viewport()->width()) - anchor.x()));
    }
    // The current page is recomputed once here, after the guarded scroll changes, from the final
    // scroll position.
    updateCurrentPage();
    viewport()->update();
    if (zoomed)
        Q_EMIT zoomChanged(m_zoom);
}

void TKvPageView::setZoomFactor(qreal zoom) {
    m_mode = zmCustom;
    // The toolbar's zoom keeps the top of the view on the same line of the same page.
    applyZoom(zoom, QPoint(viewport()->width() / 2, 0));
}

// applyZoom clamps the result, so zooming in from 5.0 stays at MaxZoom.
void TKvPageView::zoomIn(qreal factor) {
    setZoomFactor(m_zoom * factor);
}

void TKvPageView::zoomOut(qreal factor) {
    setZoomFactor(m_zoom / factor);
}

// An anchor at (0, 0) keeps the top line of the view in place.
void TKvPageView::fitToWidth() {
    m_mode = zmFitToWidth;
    applyZoom(fittingZoom(), QPoint());
}

void TKvPageView::fitInView() {
    m_mode = zmFitInView;
    // The whole of the current page in sight, its top at the top.
    const int page = m_current;
    applyZoom(fittingZoom(), QPoint());
    setCurrentPage(page);
}

// The guard stops scrollContentsBy from deriving the page from the position. Near the end, that
// position would report the last page instead of the requested one.
void TKvPageView::setCurrentPage(int page) {
    page = std::clamp(page, 1, pageCount());
    {
        const QScopedValueRollback guard(m_adjusting, true);
        verticalScrollBar()->setValue((page - 1) * pageStep());
    }
    // Near the end the view cannot scroll that far; the page asked for is still the current one.
    setCurrent(page);
}

// At the bottom of the scroll range the last page is current, even when its top lies above the
// view. Otherwise the current page is the page whose step contains the top edge, so a value of
// 2300 with a step of 1134 gives page 3. With nothing to scroll, the maximum is 0 and the page is
// 1.
void TKvPageView::updateCurrentPage() {
    const QScrollBar* v = verticalScrollBar();
    const int page =
        v->maximum() > 0 && v->value() >= v->maximum() ? pageCount() : v->value() / pageStep() + 1;
    setCurrent(std::clamp(page, 1, pageCount()));
}

// Listeners hear about the page only when it changes.
void TKvPageView::setCurrent(int page) {
    if (page == m_current)
        return;
    m_current = page;
    Q_EMIT currentPageChanged(page);
}

// Pages are placed from the scroll values in pageRect, so the viewport is repainted instead of its
// pixels being shifted.
void TKvPageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (!m_adjusting)
        updateCurrentPage();
}

// Outside the guard, a resize refits in the fitting modes and keeps the zoom in custom mode,
// anchored at the top left.
void TKvPageView::resizeEvent(QResizeEvent*) {
    if (m_adjusting) {
        // A scroll bar came or went while we lay the pages out.
        updateScrollBars();
        return;
    }
    applyZoom(m_mode == zmCustom ? m_zoom : fittingZoom(), QPoint());
}

// A change of device pixel ratio, for example after moving the view to another screen, makes every
// cached pixmap the wrong resolution.
void TKvPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, DeskColor);
    const qreal dpr = viewport()->devicePixelRatioF();
    if (!qFuzzyCompare(dpr, m_cacheDpr)) {
        m_cache.clear();
        m_cacheDpr = dpr;
    }
    // This is the first page whose step reaches the exposed top. The loop index counts from 0,
    // while pageRect counts from 1.
    const int first =
        std::clamp((verticalScrollBar()->value() + exposed.top() - Gap) / pageStep(), 0, pageCount() - 1);
    for (int page = first; page < pageCount(); ++page) {
        const QRect sheet = pageRect(page + 1);
        if (sheet.top() > exposed.bottom())
            break;
        // The one-pixel border and the shadow lie outside the sheet, so they are included when
        // testing whether a page needs painting.
        if (!sheet.adjusted(-1, -1, ShadowOffset, ShadowOffset).intersects(exposed))
            continue;
        painter.fillRect(sheet.translated(ShadowOffset, ShadowOffset), ShadowColor);
        painter.setPen(BorderColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(sheet.adjusted(-1, -1, 0, 0));
        const QPixmap pixmap = pagePixmap(page, sheet.size(), dpr);
        // A null pixmap means the page is too big to keep. It is then painted straight onto the
        // viewport, clipped to the part that is exposed.
        if (!pixmap.isNull()) {
            painter.drawPixmap(sheet.topLeft(), pixmap);
            continue;
        }
        painter.save();
        painter.setClipRect(sheet & exposed);
        painter.fillRect(sheet, Qt::white);
        painter.translate(sheet.topLeft());
        setPageHints(painter);
        m_report->paintPage(painter, page, screenDpi() * m_zoom);
        painter.restore();
    }
}

// For example, at a device pixel ratio of 2, a 1587x2245 page needs 3174x4490x4, about 57 MB. That
// is over MaxPixmapBytes, so this returns null.
QPixmap TKvPageView::pagePixmap(int page, QSize size, qreal dpr) {
    const QSize pixels(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    if (qint64(pixels.width()) * pixels.height() * 4 > MaxPixmapBytes)
        return QPixmap();
    // A hit must also match the pixel size, and a hit moves to the front so that trimming removes
    // the least recently used pages first.
    for (int i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].page == page && m_cache[i].pixmap.size() == pixels) {
            m_cache.move(i, 0);
            return m_cache.first().pixmap;
        }
    }
    QPixmap pixmap(pixels);
    // With the ratio set, the painter works in logical pixels, and paintPage draws at the same
    // scale as when it paints directly.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        setPageHints(painter);
        m_report->paintPage(painter, page, screenDpi() * m_zoom);
    }
    m_cache.prepend({page, pixmap});
    // Totals are taken front to back, and the list is cut at the first entry that pushes the total
    // over CacheBytes. The entry at the front, which is the page just painted, always stays.
    qint64 total = 0;
    for (int i = 0; i < m_cache.size(); ++i) {
        total += bytesOf(m_cache[i].pixmap);
        if (i > 0 && total > CacheBytes) {
            m_cache.resize(i);
            break;
        }
    }
    return pixmap;
}

// Each notch of 120 units multiplies the zoom by 1.1, so -240 divides it by 1.21. The event is
// accepted even when the delta is 0, so Ctrl with the wheel never scrolls.
void TKvPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (const int delta = event->angleDelta().y(); delta != 0) {
            m_mode = zmCustom;
            // The point under the mouse stays under it.
            applyZoom(m_zoom * std::pow(1.1, delta / 120.0), event->position().toPoint());
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TKvPageView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::ZoomIn)) {
        zoomIn();
        return;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        zoomOut();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // While a whole page fits, the page keys turn pages; otherwise they scroll a screen.
    const bool pageFits = m_pageSize.height() + Gap <= viewport()->height();
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (pageFits)
            setCurrentPage(m_current + 1);
        else
            v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        if (pageFits)
            setCurrentPage(m_current - 1);
        else
            v->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        setCurrentPage(pageCount());
        break;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Dragging with the left button moves the pages under the mouse.
void TKvPageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

// The offset is subtracted so the content follows the mouse. m_dragFrom moves with every event, so
// each move applies only its own delta.
void TKvPageView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_dragFrom;
    m_dragFrom = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    event->accept();
}

// Only the left button's release ends a drag, matching the press that started it.
void TKvPageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    viewport()->unsetCursor();
    event->accept();
}
