#pragma once

#include "KvReportEngine.h"
#include "TypeUnit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TKvDataset;
class TKvReportPreview;

enum NShowReport { srPreview, srPrint, srDesign };

// A report: a template file fed with a main dataset, extra datasets and variables, shown as a
// preview (embedded in PreviewIn, or modal), printed at once on the default printer, or opened
// in the template designer.
//
// The engine reads the datasets by row index; the current row of a dataset (and so the grid
// showing it) is left where it was, which is why nothing needs freezing while a report runs.
class TKvReport : public QObject {
    Q_OBJECT
public:
    explicit TKvReport(QObject* parent = nullptr);
    ~TKvReport() override;

    bool ControlEnable = false; // kept for callers; the engine never moves a dataset's row
    NShowReport ShowFor = srPreview;
    QString FileName; // full path of the template
    TKvDataset* Dataset = nullptr;
    QString Alias;
    bool DotMatrix = false;
    QPointer<QWidget> PreviewIn; // empty: the preview is a modal window

    std::function<void(TKvReport&)> OnPrepare;   // before each run: variables, extra datasets
    std::function<void(TKvReport&)> OnAfterShow; // after each run
    std::function<void(TKvReport&)> OnPreview;   // a preview window was created

    // Replaces the variables; lists of different lengths change nothing.
    void SetVariables(const QStringList& names, const QVariantList& values);
    const QList<TKvReportVariable>& variables() const { return m_variables; }
    // The variable's value, matched without regard to case; invalid when absent.
    QVariant variable(const QString& name) const;

    void AddDataset(TKvDataset* dataset, const QString& name);
    void ClearDatasets();
    const QList<TKvReportSource>& extraDatasets() const { return m_datasets; }

    // The run: see Run. Preview and Design set ShowFor first.
    void Preview();
    void Design();
    void Print();
    // Closes a showing preview, calls OnPrepare, opens the datasets, and, when the main dataset
    // has rows, previews, prints (EKvError when printing fails) or opens the designer;
    // then OnAfterShow. With an empty dataset nothing at all is shown.
    void Run();

    bool IsShowing() const;
    void ClosePreview();
    void ResizePreview();
    void ScrollPreview(int delta, bool shift);
    TKvReportPreview* preview() const;

    // The template file's text; empty when the file does not exist, EKvError when it exists
    // but cannot be read.
    QString templateText() const;
    // What a run hands the engine with the template's current text.
    TKvReportInput input(const QString& templateText) const;
    std::unique_ptr<TKvRenderedReport> Render() const;
    // The preview's and the print job's title: the variable Judul, else the template's name.
    QString title() const;

Q_SIGNALS:
    void previewClosed();

protected:
    // Keeps an embedded preview filling PreviewIn.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void showPreview(const QString& templateText);
    QWidget* dialogParent() const;

    QList<TKvReportVariable> m_variables;
    QList<TKvReportSource> m_datasets;
    // Guards of m_datasets: a dataset freed after it was added is left out rather than read.
    QList<QPointer<TKvDataset>> m_datasetGuards;
    QPointer<TKvReportPreview> m_preview;
    QPointer<QDialog> m_previewDialog; // the modal window around m_preview
    QPointer<QWidget> m_watched;       // the PreviewIn whose resizes are followed
};

// The process-wide one-row "Company" dataset (company name, address, phone, logo), re-read with
// the current company texts on every call. The second form adds Judul, Tgl1, Tgl2 and NamaUser
// for the register and report screens. Null without a data module.
TKvDataset* CompanyDataset();
TKvDataset* CompanyDataset(const QString& judul, const QDate& tgl1, const QDate& tgl2,
                           const QString& namaUser);

// The variables every report gets: NamaPerusahaan, AlamatPerusahaan, TelpPerusahaan.
QStringList CompanyVariableNames();
QVariantList CompanyVariableValues();

// The receipt of a stored document: mode 0 preview (modal), 1 print on the default printer,
// 2 the template in the designer. A null key does nothing (mode 2: key 0). A kind without a
// receipt warns "Setting nota belum tersedia"; a document without rows warns "Data tidak
// ditemukan" (mode 2 shows nothing). Printing failures raise EKvError.
void PrintNota(NDokumen kind, const QVariant& key, int mode);
// The receipt as PrintNota would show it, without showing it; null when the kind has no
// receipt or the document has no rows.
std::unique_ptr<TKvRenderedReport> RenderNota(NDokumen kind, const QString& key);
