#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QSize>

class TKvRenderedReport;

// The pages of a rendered report, one below the other on a grey desk. Only the pages in sight
// are painted, at the zoom's resolution, so that a long report shows its first page without
// drawing all the others first.
class TKvPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum TZoomMode { zmCustom, zmFitToWidth, zmFitInView };

    static constexpr qreal MinZoom = 0.1;
    static constexpr qreal MaxZoom = 5.0;

    // The report must outlive the view.
    explicit TKvPageView(const TKvRenderedReport& report, QWidget* parent = nullptr);

    int pageCount() const;
    // Another report in its place (the whole of a long report whose first pages showed), the
    // view staying on its page; shows no more than pageLimit pages (below 1: all).
    void setReport(const TKvRenderedReport& report, int pageLimit = 0);
    // The page at the top of the view, from 1; the last page once scrolled to the end.
    int currentPage() const { return m_current; }
    // Scrolls the page's top into view.
    void setCurrentPage(int page);

    // 1 is the paper's own size on this screen.
    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal zoom);
    TZoomMode zoomMode() const { return m_mode; }
    void zoomIn(qreal factor = 1.25);
    void zoomOut(qreal factor = 1.25);
    // These keep fitting while the view changes size.
    void fitToWidth();
    void fitInView();

    // Where a page (from 1) lies in the viewport's coordinates.
    QRect pageRect(int page) const;

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged(qreal zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TCachedPage {
        int page;
        QPixmap pixmap;
    };

    qreal screenDpi() const;
    QSize pagePixels(qreal zoom) const;
    int pageStep() const { return m_pageSize.height() + Gap; }
    int contentWidth() const { return m_pageSize.width() + 2 * Gap; }
    int contentHeight() const;
    // Zooms keeping the content under anchor (viewport coordinates) where it is.
    void applyZoom(qreal zoom, QPoint anchor);
    qreal fittingZoom() const;
    void updateScrollBars();
    void updateCurrentPage();
    void setCurrent(int page);
    QPixmap pagePixmap(int page, QSize size, qreal dpr);

    static constexpr int Gap = 12; // around and between the pages

    const TKvRenderedReport* m_report;
    int m_pageLimit = 0;
    TZoomMode m_mode = zmFitToWidth;
    qreal m_zoom = 1.0;
    QSize m_pageSize;
    int m_current = 1;
    bool m_adjusting = false; // scroll bar changes of our own: the current page is already known
    QPoint m_dragFrom;
    bool m_dragging = false;
    QList<TCachedPage> m_cache; // most recently used first
    qreal m_cacheDpr = 0;
};
