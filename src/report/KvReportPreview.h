#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolButton;
class TKvDataset;
class TKvPageView;
class TKvPreparedReport;
class TKvRenderedReport;

// The preview of a rendered report: a tool bar (pages, zoom, print, export, close) above the
// pages. Embedded in a screen's panel or inside TKvPreviewDialog.
class TKvReportPreview : public QWidget {
    Q_OBJECT
public:
    enum TExport { exPdf, exOdt, exHtml, exCsv, exXlsx, exPng, exJpeg };

    // dataset is the report's main dataset, which the CSV and XLSX exports write row by row.
    TKvReportPreview(std::unique_ptr<TKvRenderedReport> report, TKvDataset* dataset, const QString& title,
                     QWidget* parent = nullptr);
    ~TKvReportPreview() override;

    const TKvRenderedReport& report() const { return *m_report; }
    const QString& title() const { return m_title; }
    // The pages: the widget that takes the keys while the preview shows.
    TKvPageView* pageView() const { return m_view; }

    // A long report of which only the first pages were laid out: the whole is laid out on
    // another thread from what prepare returns (called on this thread once those pages are on
    // the screen) and then takes their place. Meanwhile the last of those pages (which may be
    // cut short) is held back, printing and exporting wait, and "Menyusun halaman..." shows.
    void completeInBackground(std::function<std::shared_ptr<const TKvPreparedReport>()> prepare);
    // False while the whole report is still being laid out.
    bool isComplete() const { return !m_pending; }

    int pageCount() const;   // the pages shown so far
    int currentPage() const; // from 1
    void setCurrentPage(int page);
    // A mouse-wheel movement (in eighths of a degree); horizontal with Shift.
    void scrollBy(int delta, bool horizontal);

    // Prints after the print dialog; false when the user cancelled or printing failed (shown).
    bool printWithDialog();
    // Asks for a file name and exports; false when the user cancelled or the export failed (shown).
    bool exportAs(TExport kind);

    // Test hooks. The print dialog is replaced by hook (true = print with the printer as the
    // hook left it) while one is set; the save dialogs return the queued names first (an
    // empty name: the user cancelled).
    static void setPrintDialogHook(std::function<bool(QPrinter&)> hook);
    static void setNextSaveFileName(const QString& fileName);

    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QLineEdit* edtPage = nullptr;
    QLabel* lblPageCount = nullptr; // "dari N"
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnFitWidth = nullptr;
    QToolButton* btnFitPage = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnClose = nullptr;
    QMenu* pmExport = nullptr;
    QLabel* lblProgress = nullptr; // "Menyusun halaman..." while laid out in the background
    QProgressBar* pbLayout = nullptr;

Q_SIGNALS:
    // The whole report took the place of its first pages (or failed: see lblProgress).
    void completed();
    // Tutup or Esc: whoever shows the preview closes it.
    void closeRequested();

private:
    void buildToolBar();
    void updatePageInfo();
    void goToPage(int page);
    QString askFileName(TExport kind);
    void exportTo(TExport kind, const QString& path);
    void finishLayout(std::unique_ptr<TKvRenderedReport> whole, const QString& error);
    bool refusedWhilePending();

    std::unique_ptr<TKvRenderedReport> m_report;
    QPointer<TKvDataset> m_dataset;
    QString m_title;
    TKvPageView* m_view = nullptr;
    bool m_pending = false;
};

// The modal preview window: "Pratinjau - " and the report's title.
class TKvPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the preview over as its only content.
    explicit TKvPreviewDialog(TKvReportPreview* preview, QWidget* parent = nullptr);
    TKvReportPreview* preview() const { return m_preview; }

private:
    TKvReportPreview* m_preview;
};
