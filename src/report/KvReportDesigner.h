#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TKvRenderedReport;
class TKvReport;

// The template designer: the template's text, the names it can use (variables, datasets and
// their fields), a live preview with the report's current data, and the template language's
// help. Saves to the report's FileName; a missing file starts empty and is created on save.
class TKvReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TKvReportDesigner(TKvReport& report, QWidget* parent = nullptr);
    ~TKvReportDesigner() override;

    const QString& fileName() const { return m_fileName; }
    bool isModified() const;
    // Writes the text to the file (creating its folder); false, with the reason shown, when
    // it cannot or when the text is no template Mustache can read (the file then stays as it was).
    bool save();
    // After a Ya, puts the template the program ships under this file name back into the file.
    bool restoreShipped();
    // Lays the editor's text out now; edits do so by themselves a moment after the last key.
    void refreshPreview();
    // The last layout's failure, empty when it succeeded.
    const QString& previewError() const { return m_error; }
    const TKvRenderedReport* renderedReport() const { return m_rendered.get(); }
    // A starter template: company header, title, and a table of the main dataset's visible
    // fields.
    QString skeleton() const;

    QTabWidget* tabSide = nullptr;
    QTreeWidget* lstNames = nullptr;
    QTextBrowser* txtBantuan = nullptr;
    QPlainTextEdit* mmoTemplate = nullptr;
    QWidget* pnlPreview = nullptr;
    QLabel* lblError = nullptr;
    QPrintPreviewWidget* prvTemplate = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnKerangka = nullptr;
    QPushButton* btnSimpan = nullptr;
    QPushButton* btnBawaan = nullptr; // "Kembalikan ke bawaan"; shown when the program ships one
    QPushButton* btnTutup = nullptr;
    QTimer* tmrPreview = nullptr;

public Q_SLOTS:
    // Tutup, Esc and the window's close button: asks "Simpan perubahan?" when the text changed.
    void reject() override;

private:
    void fillNames();
    void insertTag(QTreeWidgetItem* item);
    void textChanged();
    void updateStatus();

    QPointer<TKvReport> m_report;
    QString m_fileName;
    std::unique_ptr<TKvRenderedReport> m_rendered;
    std::unique_ptr<QPrinter> m_printer;
    QString m_error;
};

// The template the program ships under the file name of templateFile (its folder does not
// matter), or empty when it ships none.
QString ShippedTemplateText(const QString& templateFile);

// The template language in short, for the designer's help tab.
QString TemplateHelpHtml();
